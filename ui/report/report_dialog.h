// The report dialog: the title page's fields (kept from one session to the next), the answers to
// the control questions and the conclusions (kept for the session), and the commands that save
// the report as a PDF and print it.
#pragma once

#include "report_document.h"
#include "ui_report_dialog.h"

#include <QAction>
#include <QDialog>
#include <QPlainTextEdit>

#include <functional>
#include <vector>

class ReportDialog : public QDialog {
    Q_OBJECT
public:
    // The session gives the report's content each time it is made; the dialog adds the title
    // page's fields, the answers and the conclusions.
    using Content = std::function<ReportContent()>;
    explicit ReportDialog(Content content, QWidget* parent = nullptr);

    Ui::ReportDialog& form() { return ui; }
    // Shows the dialog, or brings it to the front when it is open already.
    void open() override;

    ReportContent content() const;
    // Asks for a file and writes the report there as a PDF; a failed write throws a message
    // naming the file and leaves any file there as it was.
    void savePdf();
    // Prints the report on the printer chosen in the system's print dialog.
    void print();

    // The field of the answer to each control question, in their order.
    const std::vector<QPlainTextEdit*>& answerFields() const { return m_answers; }

private:
    void addQuestions();
    // Lists the figures of the runs made since the list was last shown, ticked when a run of
    // theirs belongs to a task of the session's variant.
    void listNewFigures(const ReportContent& content);
    ReportTitle title() const;
    void showTitle(const ReportTitle& title);

    Ui::ReportDialog ui;
    std::vector<QPlainTextEdit*> m_answers;
    Content m_content;
    QAction m_printAction;
};
