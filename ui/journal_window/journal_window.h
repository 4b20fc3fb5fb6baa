// The journal window: the session's measurements as a table, with copying, saving as CSV, the
// replay command and clearing. One per main window; it stays open beside it while the student
// works.
#pragma once

#include "journal_model.h"
#include "ui_journal_window.h"

#include <QAction>
#include <QWidget>

#include <cstdint>
#include <optional>

class JournalWindow : public QWidget {
    Q_OBJECT
public:
    explicit JournalWindow(QWidget* parent = nullptr);
    ~JournalWindow() override;

    Ui::JournalWindow& form() { return ui; }
    JournalModel& journal() { return m_journal; }
    const JournalModel& journal() const { return m_journal; }

    // Shows the seed in the header and writes it into the replay command.
    void setSeed(std::uint32_t seed);
    // Fills the header's fields of who made the session; the variant is 1 to 99, or none.
    void setStudent(const QString& student, const QString& group, std::optional<int> variant);
    void setVariant(std::optional<int> variant);
    // Shows the window, or brings it to the front when it is open already.
    void open();

    // The selected rows, or all when none is selected, to the clipboard as a table.
    void copyRows();
    // Asks for a file name and writes the journal there as CSV. A failed write throws
    // std::runtime_error naming the file and the reason, and leaves any existing file as it was.
    void saveCsv();
    // The command that replays the session's measurements, to the clipboard.
    void copyReplayCommand();
    // Empties the journal once the user confirms it.
    void clearJournal();

signals:
    // «Отчёт…»: the report is the session's, made by the main window.
    void reportRequested();

private:
    void connectHandlers();
    void fitToColumns();
    void variantEdited();
    std::vector<int> selectedRows() const;

    Ui::JournalWindow ui;
    JournalModel m_journal;
    // Ctrl+C anywhere in the window, the table included, copies rows as the button does.
    QAction m_copyAction;
};
