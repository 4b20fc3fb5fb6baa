#include "report_dialog.h"

#include "platform/application.h"
#include "platform/atomic_file.h"
#include "platform/print_dialog.h"
#include "platform/save_dialog.h"

#include <QPrinter>

ReportDialog::ReportDialog(Content content, QWidget* parent)
    : QDialog(parent), m_content(std::move(content)) {
    ui.setupUi(this);
    m_printAction.setShortcut(QKeySequence::Print);
    m_printAction.setShortcutContext(Qt::WindowShortcut);
    addAction(&m_printAction);
    connect(ui.savePdfButton, &QPushButton::clicked, this,
            platform::guarded(this, &ReportDialog::savePdf));
    connect(ui.printButton, &QPushButton::clicked, this,
            platform::guarded(this, &ReportDialog::print));
    connect(&m_printAction, &QAction::triggered, this,
            platform::guarded(this, &ReportDialog::print));
    connect(ui.closeButton, &QPushButton::clicked, this, &QDialog::hide);
}

void ReportDialog::open() {
    show();
    raise();
    activateWindow();
}

ReportContent ReportDialog::content() const {
    ReportContent content = m_content();
    content.conclusions = ui.conclusions->toPlainText();
    return content;
}

void ReportDialog::savePdf() {
    const std::optional<QString> path = platform::runSaveDialog(
        {QStringLiteral("pdf"), QStringLiteral("Документы PDF (*.pdf)"),
         QStringLiteral("Отчёт %1.pdf")
             .arg(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))),
         false});
    if (path)
        platform::saveFile(*path, reportPdf(content()));
}

void ReportDialog::print() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setDocName(QStringLiteral("Исследование обнаружителя сигналов"));
    if (platform::runPrintDialog(printer))
        paintReport(content(), printer);
}
