// The grade sheet: the teacher's table of students as a file, one row per handed-in journal, in
// the journal's own spreadsheet format (CSV for a Russian-locale spreadsheet) or as a workbook
// (.xlsx) with column widths, a header that stays in view and each verdict in its colour. The
// tool's --sheet and the check window's «Сохранить таблицу…» write it through here alike.
#pragma once

#include "student_grade.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace journal {

// The titles of the sheet's columns, the same in the tool's text table.
std::vector<std::string> gradeHeader();

// The cells of a student's row as text, in the columns' order.
std::vector<std::string> gradeCells(const StudentGrade& grade);

// A verdict's colour: green for a genuine journal, grey for one not checked, red otherwise.
struct RgbColour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};
RgbColour gradeColour(GradeKind kind);

// The sheet as CSV bytes: UTF-8 with a byte-order mark, `;` between fields, CRLF; what the
// students typed (and the files' names) can never run as a formula.
std::string gradeSheetCsv(std::span<const StudentGrade> grades);

// Writes the sheet to the path: a workbook when the name ends in .xlsx (in any case), CSV
// otherwise; through a file beside it that replaces the path only when whole. Returns why it
// could not be written, in Russian, or nothing.
std::string writeGradeSheet(const std::string& path, std::span<const StudentGrade> grades);

} // namespace journal
