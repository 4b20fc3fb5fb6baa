// The window «Проверка журнала»: opens journal files that students hand in, replays every row off
// the window's thread with a progress bar and «Остановить», and shows each row's verdict, a
// summary per file and the warnings across files; «Копировать» gives the verdicts as a table.
#pragma once

#include "ui_verify_window.h"
#include "verify_worker.h"

#include <QString>
#include <QStringList>
#include <QWidget>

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
    // Checks the files, replacing what the window showed.
    void checkFiles(const QStringList& paths);
    // Asks the check to stop.
    void stopCheck();
    // The verdicts as a tab-separated table with a header row, to the clipboard.
    void copyVerdicts();
    // The verdict table as tab-separated text with a header row.
    QString verdictsTsv() const;

private:
    void connectHandlers();
    void addVerdict(const QString& path, const journal::JournalRow& row,
                    const journal::Verdict& verdict);
    void showUnreadable(const QString& path, const QString& reason);
    void showEnd(bool complete);
    void setChecking(bool checking);

    Ui::VerifyWindow ui;
    VerifyWorker m_worker;
    long m_total = 0;
    long m_done = 0;
    int m_unreadable = 0;
};
