// The lab report of a session as a department takes it: the title page, the goal of the work, the
// schematics of the setups used, a section for each task of the student's variant with its rows,
// derived tables and figures, the rows of no task, the analysis window's figures, the formulas of
// the theory, the answers to the control questions, the conclusions and the appendix that lets a
// teacher check it (the seed, the journal's SHA-256, the replay commands), laid out on A4 pages
// as a PDF or for a printer.
#pragma once

#include "charts/report_figure.h"
#include "report_title.h"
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
    ReportTitle title;
    QDate date;
    // The session whose shown rows make the journal's table and the figures of the measurements.
    const session::Session* journal = nullptr;
    // The charts of the analysis window's pages, those that have one.
    std::vector<ReportFigure> analysisFigures;
    // The answers to the manual's control questions, in their order; an empty one stays out.
    std::vector<QString> answers;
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
// The report as a PDF document on A4 pages, its title, author, subject and keywords (the seed)
// set.
QByteArray reportPdf(const ReportContent& content);
// The name proposed for the report's file: «Отчёт — Петров П., Р-32, вариант 12.pdf».
QString reportFileName(const ReportContent& content);
// The SHA-256 of the journal as the program saves it, in hexadecimal: the digest the teacher's
// check prints for the file.
QString journalDigest(const session::Session& journal);
