// The lab report of a session: a title block, the journal as a table with the theory, the
// figures of the student's own measurements and of the analysis window, the formulas of the
// theory and the conclusions, laid out on A4 pages as a PDF or for a printer.
#pragma once

#include "charts/report_figure.h"
#include "session/session.h"

#include <QByteArray>
#include <QDate>
#include <QPicture>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QPagedPaintDevice;
class QTextDocument;

// Who made the session and how it can be made again.
struct ReportSession {
    QString student;
    QString group;
    std::optional<int> variant;
    std::uint32_t seed = 0;
};

struct ReportContent {
    ReportSession session;
    QDate date;
    // The session whose shown rows make the journal's table and the figures of the measurements.
    const session::Session* journal = nullptr;
    // The charts of the analysis window's pages, those that have one.
    std::vector<ReportFigure> analysisFigures;
    QString conclusions;
};

// The width of a figure on the page.
inline constexpr double kFigureWidthCm = 16.0;
// The resolution of the PDF's coordinates.
inline constexpr int kReportDpi = 300;

// The report as a text document, its figures objects that it draws as their painting commands.
std::unique_ptr<QTextDocument> reportDocument(const ReportContent& content);
// Lays the report out on the device's pages, numbered at their foot.
void paintReport(const ReportContent& content, QPagedPaintDevice& device);
// The report as a PDF document on A4 pages.
QByteArray reportPdf(const ReportContent& content);
