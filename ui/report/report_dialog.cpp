/*
 * A dialog where the student finishes the report before saving or printing it. It holds the title
 * fields, a checklist of analysis figures, answers to the control questions and the conclusions.
 * m_content is called each time to get the current ReportContent. listNewFigures adds items for
 * figures made since its last call, and content() merges the ticks and the typed text into a copy
 * of that content. savePdf and print both refresh the list, build the content and store the title
 * before running their own dialog.
 */
#include "report_dialog.h"

#include "analysis/lab_texts.h"
#include "platform/application.h"
#include "platform/atomic_file.h"
#include "platform/print_dialog.h"
#include "platform/save_dialog.h"
#include "session/row_facts.h"

#include <QLabel>
#include <QListWidgetItem>

#include <QPrinter>
#include <algorithm>

ReportDialog::ReportDialog(Content content, QWidget* parent)
    : QDialog(parent), m_content(std::move(content)) {
    ui.setupUi(this);
    // The questions are added after setupUi because they go into ui.questions and their Tab order
    // starts from ui.figures.
    addQuestions();
    showTitle(loadReportTitle());
    m_printAction.setShortcut(QKeySequence::Print);
    m_printAction.setShortcutContext(Qt::WindowShortcut);
    addAction(&m_printAction);
    connect(ui.savePdfButton, &QPushButton::clicked, this,
            platform::guarded(this, &ReportDialog::savePdf));
    connect(ui.printButton, &QPushButton::clicked, this,
            platform::guarded(this, &ReportDialog::print));
    connect(&m_printAction, &QAction::triggered, this,
            platform::guarded(this, &ReportDialog::print));
    // Closing only hides the dialog, so the answers, ticks and title typed so far are still there
    // the next time it opens.
    connect(ui.closeButton, &QPushButton::clicked, this, &QDialog::hide);
}

void ReportDialog::open() {
    // Figures made while the dialog was hidden are added to the list before it is shown.
    listNewFigures(m_content());
    show();
    raise();
    activateWindow();
}

// A question over the field of its answer, the question the field's name for assistive
// technology. The answers follow the figures' list in the Tab order, as their page follows its
// page, and come before the conclusions and the buttons.
void ReportDialog::addQuestions() {
    const auto questions = detector::analysis::controlQuestions();
    QWidget* previous = ui.figures;
    for (std::size_t i = 0; i < questions.size(); ++i) {
        // Line breaks in a question's text become spaces, and the label shows it as rich text.
        auto* question = new QLabel(QStringLiteral("%1. %2").arg(i + 1).arg(
                                        QString::fromUtf8(questions[i]).replace(u'\n', u' ')),
                                    ui.questions);
        question->setWordWrap(true);
        question->setTextFormat(Qt::RichText);
        auto* answer = new QPlainTextEdit(ui.questions);
        answer->setTabChangesFocus(true);
        // The field is four lines high, measured in its own font.
        answer->setFixedHeight(answer->fontMetrics().lineSpacing() * 4);
        answer->setAccessibleName(question->text());
        question->setBuddy(answer);
        QWidget::setTabOrder(previous, answer);
        previous = answer;
        ui.questionsLayout->addWidget(question);
        ui.questionsLayout->addWidget(answer);
        m_answers.push_back(answer);
    }
    ui.questionsLayout->addStretch();
}

ReportTitle ReportDialog::title() const {
    return {ui.university->text(), ui.department->text(), ui.course->text(),
            ui.labNumber->text(),  ui.teacher->text(),    ui.city->text()};
}

void ReportDialog::showTitle(const ReportTitle& title) {
    ui.university->setText(title.university);
    ui.department->setText(title.department);
    ui.course->setText(title.course);
    ui.labNumber->setText(title.labNumber);
    ui.teacher->setText(title.teacher);
    ui.city->setText(title.city);
}

void ReportDialog::listNewFigures(const ReportContent& content) {
    const auto& figures = content.analysisFigures;
    // The loop starts at the list's current count, so figures already listed keep the student's
    // ticks. Item i must therefore stay the content's figure i, which requires new figures to be
    // only appended.
    for (auto i = static_cast<std::size_t>(ui.figures->count()); i < figures.size(); ++i) {
        // A new figure starts ticked when any of its runs is a task's entry in the journal. With
        // no journal, it starts unticked.
        const bool ofTask = std::any_of(
            figures[i].runs.begin(), figures[i].runs.end(), [&](const session::Series& run) {
                return content.journal &&
                       session::entryTask(*content.journal, {0, {}, run}).has_value();
            });
        auto* item = new QListWidgetItem(figures[i].caption, ui.figures);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(ofTask ? Qt::Checked : Qt::Unchecked);
    }
}

ReportContent ReportDialog::content() const {
    ReportContent content = m_content();
    // The runs the student ticked, in the order they were made.
    std::vector<ReportFigure> chosen;
    for (std::size_t i = 0; i < content.analysisFigures.size(); ++i) {
        const QListWidgetItem* item = ui.figures->item(static_cast<int>(i));
        // A figure with no item yet, made after the last listNewFigures, is included.
        if (!item || item->checkState() == Qt::Checked)
            chosen.push_back(std::move(content.analysisFigures[i]));
    }
    content.analysisFigures = std::move(chosen);
    content.title = title();
    for (const QPlainTextEdit* answer : m_answers)
        content.answers.push_back(answer->toPlainText());
    content.conclusions = ui.conclusions->toPlainText();
    return content;
}

void ReportDialog::savePdf() {
    // Refreshing first gives every figure made so far an item, so content() reads ticks that
    // match.
    listNewFigures(m_content());
    const ReportContent report = content();
    // The title is stored before the save dialog runs, so it is kept even if the user cancels.
    saveReportTitle(report.title);
    const std::optional<QString> path =
        platform::runSaveDialog({QStringLiteral("pdf"), QStringLiteral("Документы PDF (*.pdf)"),
                                 reportFileName(report), false});
    if (path)
        platform::saveFile(*path, reportPdf(report));
}

void ReportDialog::print() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setDocName(QStringLiteral("Исследование обнаружителя сигналов"));
    listNewFigures(m_content());
    const ReportContent report = content();
    // As with saving, the title is stored even if the print dialog is cancelled.
    saveReportTitle(report.title);
    if (platform::runPrintDialog(printer))
        paintReport(report, printer);
}
