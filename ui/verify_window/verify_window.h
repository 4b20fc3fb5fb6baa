// The window «Проверка журнала»: journal files that students hand in, opened one by one or a
// folder at once, replayed off the window's thread with a progress bar and «Остановить». The
// students' table on top gives each file its line (verdict, tasks done, readings outside their
// interval, SHA-256); below it, the selected file's rows with their verdicts, and the summaries and
// warnings. Files opened later join the list; «Сохранить таблицу…» writes the students' table as
// detector-measure verify --sheet does.
#pragma once

#include "journal_check/student_grade.h"
#include "ui_verify_window.h"
#include "verify_worker.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <utility>
#include <vector>

class VerifyWindow : public QWidget {
    Q_OBJECT
public:
    explicit VerifyWindow(QWidget* parent = nullptr);

    Ui::VerifyWindow& form() { return ui; }
    VerifyWorker& worker() { return m_worker; }

    // Shows the window, or brings it to the front when it is open already.
    void open();
    // Asks for files with the open dialog and checks them.
    void openFiles();
    // Asks for a folder and checks its journal files.
    void openFolder();
    // Checks the files and adds them to the list; a file listed already is checked again and its
    // line replaced.
    void checkFiles(const QStringList& paths);
    // Asks the check to stop; what it had not finished is not listed.
    void stopCheck();
    // Asks for a file and writes the students' table to it, CSV or a .xlsx workbook.
    void saveSheet();
    // The rows shown below the students' table, to the clipboard as a table.
    void copyVerdicts();
    // The rows shown as tab-separated text with a header row.
    QString verdictsTsv() const;

    // A line for each listed file: the files checked in the order they were listed, then those
    // that could not be read.
    const std::vector<journal::StudentGrade>& grades() const { return m_grades; }

private:
    void connectHandlers();
    void noteUnreadable(const QString& path, const QString& reason);
    void countRow();
    void showEnd(bool complete);
    void takeResults();
    void forget(const QString& path);
    void fillStudents(int selected);
    void fillRows();
    void fillSummary();
    void setChecking(bool checking);
    int selectedGrade() const;

    Ui::VerifyWindow ui;
    VerifyWorker m_worker;
    // The files read, with their verdicts, and their paths in the same order.
    std::vector<journal::CheckedFile> m_checked;
    QStringList m_checkedPaths;
    // The files that could not be read, with why: those listed, and those of the running check.
    std::vector<std::pair<QString, QString>> m_unreadable;
    std::vector<std::pair<QString, QString>> m_newUnreadable;
    std::vector<journal::StudentGrade> m_grades;
    long m_total = 0;
    long m_done = 0;
};
