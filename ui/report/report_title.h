// The report's title page: the fields a student fills in once (university, department, course,
// the lab's number, who checks it, the city), kept from one session to the next. A department
// presets them for a whole classroom in the system's settings, /etc/xdg/detector-lab/
// detector-lab.conf, group [report]; what a student changes goes to their own settings and
// overrides the preset.
#pragma once

#include <QString>

struct ReportTitle {
    QString university;
    QString department; // faculty and department
    QString course;
    QString labNumber;
    QString teacher; // «Проверил»
    QString city;
    bool operator==(const ReportTitle&) const = default;
};

// The fields as the student left them, or as the system presets them.
ReportTitle loadReportTitle();
// Keeps the fields for the next session: those that differ from the system's preset.
void saveReportTitle(const ReportTitle& title);
