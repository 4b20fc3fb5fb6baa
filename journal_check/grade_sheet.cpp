/*
 * Builds the grade sheet from StudentGrade rows: gradeHeader takes its titles from kColumns, and
 * gradeCells gives each row's text in the same column order. gradeSheetCsv joins the cells with
 * sheetLine after passing the typed ones through sheetText. writeWorkbook writes the same cells
 * with libxlsxwriter, with one coloured format for each verdict kind. writeGradeSheet always
 * writes the CSV to a temporary file, lets a workbook overwrite it when the path ends in .xlsx,
 * and only then renames it over the path.
 */
#include "grade_sheet.h"

#include "analysis/series_table.h"
#include "handed_in_file.h"
#include "session/sheet_text.h"

#include <xlsxwriter.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <map>

namespace journal {
namespace {

// The columns: title, width in the workbook (characters), and whether the cell is what a student
// or a file name made (guarded against running as a formula).
struct GradeColumn {
    const char* title;
    double width;
    // Only the CSV passes typed cells through sheetText.
    bool typed;
};

// The verdict, of any length, comes last, where it can run on.
constexpr GradeColumn kColumns[] = {
    {"Файл", 24, true},     {"Студент", 24, true},  {"Группа", 10, true},
    {"Вариант", 9, true},   {"Задания", 30, false}, {"Вне интервала", 14, false},
    {"SHA-256", 66, false}, {"Вердикт", 80, false},
};
// The index of "Вне интервала" in kColumns and of outsideInterval in gradeCells; the workbook
// stores this column as a number, not as text.
constexpr lxw_col_t kOutsideColumn = 5;
// The index of "Вердикт", whose cells take the kind's coloured format.
constexpr lxw_col_t kVerdictColumn = 7;

bool endsWithXlsx(const std::string& path) {
    // Names shorter than the suffix are turned away before substr; the case is lowered, so
    // "Grades.XLSX" counts.
    if (path.size() < 5)
        return false;
    std::string suffix = path.substr(path.size() - 5);
    std::transform(suffix.begin(), suffix.end(), suffix.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return suffix == ".xlsx";
}

std::string temporaryBeside(const std::string& path) {
    // The process id in the name keeps two runs that write the same path from sharing one
    // temporary file.
    return path + ".tmp" + std::to_string(::getpid());
}

std::string writeCsv(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // Only the folder can be missing when a file is made.
    if (!out)
        return errno == ENOENT ? "нет такой папки" : systemProblem(errno);
    out << bytes;
    // Closing flushes the stream, so a failed write shows up in the state checked on the next
    // line.
    out.close();
    return out ? std::string() : "не удалось записать файл";
}

lxw_format* colouredFormat(lxw_workbook* book, GradeKind kind) {
    const RgbColour c = gradeColour(kind);
    lxw_format* format = workbook_add_format(book);
    // Packs the colour as 0xRRGGBB, so the green {0x1B, 0x7F, 0x3B} becomes 0x1B7F3B.
    format_set_font_color(format, (static_cast<lxw_color_t>(c.red) << 16) |
                                      (static_cast<lxw_color_t>(c.green) << 8) | c.blue);
    format_set_text_wrap(format);
    format_set_align(format, LXW_ALIGN_VERTICAL_TOP);
    return format;
}

std::string writeWorkbook(const std::string& path, std::span<const StudentGrade> grades) {
    lxw_workbook* book = workbook_new(path.c_str());
    if (!book)
        return "не удалось создать книгу";
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Журналы");
    lxw_format* header = workbook_add_format(book);
    format_set_bold(header);
    format_set_bottom(header, LXW_BORDER_THIN);
    lxw_format* plain = workbook_add_format(book);
    format_set_align(plain, LXW_ALIGN_VERTICAL_TOP);
    // Each kind gets one format, made the first time a row of that kind appears.
    std::map<GradeKind, lxw_format*> verdictFormats;
    const std::vector<std::string> titles = gradeHeader();
    for (lxw_col_t c = 0; c < titles.size(); ++c) {
        // titles comes from kColumns, so kColumns[c] is always in range here.
        worksheet_set_column(sheet, c, c, kColumns[c].width, nullptr);
        worksheet_write_string(sheet, 0, c, titles[c].c_str(), header);
    }
    worksheet_freeze_panes(sheet, 1, 0);
    // Row 0 is the header and rows 1 to grades.size() hold the students, so the filter covers them
    // all.
    worksheet_autofilter(sheet, 0, 0, static_cast<lxw_row_t>(grades.size()),
                         static_cast<lxw_col_t>(titles.size() - 1));
    for (std::size_t r = 0; r < grades.size(); ++r) {
        const std::vector<std::string> cells = gradeCells(grades[r]);
        // The reference points into the map, whose new entries start as nullptr; the format made
        // next is stored for later rows.
        lxw_format*& verdict = verdictFormats[grades[r].kind];
        if (!verdict)
            verdict = colouredFormat(book, grades[r].kind);
        const auto row = static_cast<lxw_row_t>(r + 1);
        for (lxw_col_t c = 0; c < cells.size(); ++c) {
            lxw_format* format = c == kVerdictColumn ? verdict : plain;
            if (c == kOutsideColumn)
                worksheet_write_number(sheet, row, c,
                                       static_cast<double>(grades[r].outsideInterval), format);
            else
                worksheet_write_string(sheet, row, c, cells[c].c_str(), format);
        }
    }
    // workbook_close writes the whole file; any error it reports is turned into Russian text with
    // its code.
    const lxw_error error = workbook_close(book);
    return error == LXW_NO_ERROR ? std::string()
                                 : "не удалось записать книгу (ошибка libxlsxwriter " +
                                       std::to_string(static_cast<int>(error)) + ")";
}

} // namespace

std::vector<std::string> gradeHeader() {
    std::vector<std::string> titles;
    for (const GradeColumn& column : kColumns)
        titles.emplace_back(column.title);
    return titles;
}

std::vector<std::string> gradeCells(const StudentGrade& grade) {
    // The order must match kColumns, since both writers pick widths, formats and sheetText by
    // index.
    return {grade.file,
            grade.student,
            grade.group,
            grade.variant,
            tasksText(grade),
            std::to_string(grade.outsideInterval),
            grade.sha256.empty() ? std::string("—") : grade.sha256,
            verdictText(grade)};
}

RgbColour gradeColour(GradeKind kind) {
    switch (kind) {
    case GradeKind::Genuine:
        return {0x1B, 0x7F, 0x3B};
    case GradeKind::Unchecked:
        return {0x70, 0x70, 0x70};
    case GradeKind::Copy:
    case GradeKind::Edited:
    case GradeKind::Deleted:
    case GradeKind::NotOneSession:
        // These four kinds fall through to the red below.
        break;
    }
    return {0xC0, 0x1C, 0x28};
}

std::string gradeSheetCsv(std::span<const StudentGrade> grades) {
    // Only the typed cells of each row are changed; the header titles are written as they stand.
    std::string text =
        std::string(detector::analysis::kSheetStart) + detector::analysis::sheetLine(gradeHeader());
    for (const StudentGrade& grade : grades) {
        std::vector<std::string> cells = gradeCells(grade);
        for (std::size_t c = 0; c < cells.size(); ++c)
            if (kColumns[c].typed)
                cells[c] = sheetText(cells[c]);
        text += detector::analysis::sheetLine(cells);
    }
    return text;
}

std::string writeGradeSheet(const std::string& path, std::span<const StudentGrade> grades) {
    const std::string temporary = temporaryBeside(path);
    // The CSV file is made first either way: a folder that cannot take it is said in Russian,
    // before the workbook's library would say it in English.
    std::string problem = writeCsv(temporary, gradeSheetCsv(grades));
    if (problem.empty() && endsWithXlsx(path))
        problem = writeWorkbook(temporary, grades);
    // The path is replaced only after the file is written in full, so on failure it keeps its old
    // contents.
    if (problem.empty() && std::rename(temporary.c_str(), path.c_str()) != 0)
        problem = systemProblem(errno);
    // On any failure the temporary file is removed, whichever step failed.
    if (!problem.empty())
        std::remove(temporary.c_str());
    return problem;
}

} // namespace journal
