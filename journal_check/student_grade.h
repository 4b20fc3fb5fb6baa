// The teacher's line for each handed-in journal: who made it, one verdict in plain words (genuine,
// rows edited, a copy of another student's journal, rows deleted, positions not of one session,
// not checked), how much of each task of the variant it does, how many readings lie outside their
// 95 % interval, and the file's SHA-256. The facts are typed; the words are made by the functions
// at the end, for the tool's table, its sheet and the window alike.
#pragma once

#include "analysis/variants.h"
#include "journal_replay.h"

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace journal {

// The verdict's kind, the gravest of what the file shows; the order is the sheet's too.
enum class GradeKind { Genuine, Copy, Edited, Deleted, NotOneSession, Unchecked };

// A row whose cells differ from its replay, by its «№» and the titles of the cells.
struct EditedRow {
    std::string number;
    std::vector<std::string> cells;
};

// Another file whose rows start from the same generator states as this one's: shared of this
// file's rows do.
struct CopyPair {
    std::string otherFile;
    std::string otherStudent;
    std::size_t shared = 0;
    std::size_t rows = 0;
};

// Rows missing between two rows that follow each other in the file, by their «№».
struct RowGap {
    std::string before;
    std::string after;
};

struct StudentGrade {
    GradeKind kind = GradeKind::Genuine;
    std::string file;
    std::string student;
    std::string group;
    std::string variant;
    std::vector<CopyPair> copies;
    std::vector<EditedRow> edited;
    std::vector<RowGap> gaps;
    // Why the rows cannot be one session's, when they cannot; empty otherwise.
    std::string sessionProblem;
    // Why the file, or some of its rows, is not checked; empty when every row is.
    std::string uncheckedReason;
    // The variant's tasks, when the file names a variant of the table.
    std::optional<std::array<detector::analysis::TaskProgress, 4>> tasks;
    std::size_t outsideInterval = 0;
    std::string sha256;
};

// The grade of every checked file, in their order: each alone, then copies across them.
std::vector<StudentGrade> gradeFiles(std::span<const CheckedFile> files);

// The grade of a file that is not checked at all.
StudentGrade uncheckedGrade(const std::string& file, const std::string& reason,
                            const std::string& sha256);

// «подлинный», «изменены строки № 3 (Счётчик)», «копия журнала Петров (53 из 53 строк)»,
// «удалены строки между № 4 и № 7», «позиции не из одного сеанса: …», «не проверяется: …»; each
// finding in the order of the kinds, joined by «; ».
std::string verdictText(const StudentGrade& grade);

// What a copy pair means, said once wherever copies are listed.
std::string copyExplanation();

// «1: 25/25, 2: 11/13, 3: 5/10, 4: нет», or «—» without a variant.
std::string tasksText(const StudentGrade& grade);

// The kind as a word for JSON: genuine, copy, edited, deleted, not_one_session, unchecked.
std::string_view gradeKindKey(GradeKind kind);

} // namespace journal
