// The lab report of a session: a title block, the journal as a table with the theory, the
// figures of the student's own measurements and of the analysis window, the formulas of the
// theory and the conclusions, laid out on A4 pages as a PDF or for a printer.
#pragma once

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

class JournalModel;
class QPagedPaintDevice;
class QTextDocument;

// Who made the session and how it can be made again.
struct ReportSession {
    QString student;
    QString group;
    std::optional<int> variant;
    std::uint32_t seed = 0;
};

// A figure that a window has drawn, laid out at kReportFigureLayout and recorded as painting
// commands, with the caption that says what it shows.
struct ReportFigure {
    QPicture picture;
    QString caption;
    // The commands of the tool that draw its data again; none when the journal's rows are its data.
    QStringList commands;
};

struct ReportContent {
    ReportSession session;
    QDate date;
    const JournalModel* journal = nullptr;
    // The charts of the analysis window's pages, those that have one.
    std::vector<ReportFigure> analysisFigures;
    QString conclusions;
};

// The width of a figure on the page, and the size at which every figure of the report is laid
// out, as a chart on the screen would be; it is drawn scaled to the width, as lines and text.
inline constexpr double kFigureWidthCm = 16.0;
inline constexpr QSize kReportFigureLayout(760, 440);
// The resolution of the PDF's coordinates.
inline constexpr int kReportDpi = 300;

// The report as a text document, its figures objects that it draws as their painting commands.
std::unique_ptr<QTextDocument> reportDocument(const ReportContent& content);
// Lays the report out on the device's pages, numbered at their foot.
void paintReport(const ReportContent& content, QPagedPaintDevice& device);
// The report as a PDF document on A4 pages.
QByteArray reportPdf(const ReportContent& content);
