// A figure for the lab report: a chart laid out at the report's size and recorded as painting
// commands, with its caption. The windows that draw charts make them; the report places them.
#pragma once

#include "session/session.h"

#include <QPicture>
#include <QSize>
#include <QString>
#include <QStringList>

#include <vector>

// A figure that a window has drawn, laid out at kReportFigureLayout and recorded as painting
// commands, with the caption that says what it shows.
struct ReportFigure {
    QPicture picture;
    QString caption;
    // The commands of the tool that draw its data again; none when the journal's rows are its data.
    QStringList commands;
    // The runs of the analysis window that it draws; none for a figure of the journal's rows.
    std::vector<session::Series> runs;
};

// The size at which every figure of the report is laid out, as a chart on the screen would be;
// the report draws it scaled to the page's width, as lines and text.
inline constexpr QSize kReportFigureLayout(760, 440);
