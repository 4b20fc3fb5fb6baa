// The check of journal files on a thread of its own: reads the files, replays their rows (on
// threads of the replay's own) and tells the window's thread of each row as it is done; stops at
// the next row, or the next run of a series, when asked.
#pragma once

#include "journal_check/journal_replay.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

class VerifyWorker : public QObject {
    Q_OBJECT
public:
    explicit VerifyWorker(QObject* parent = nullptr);
    // Stops and joins a check that is still running.
    ~VerifyWorker() override;

    // Checks the files, stopping any check that still runs; threads replay the rows side by side.
    void start(const QStringList& paths, unsigned threads);
    // Asks the check to stop and waits for its thread; emits finished(false) when one was running.
    void stop();
    bool running() const { return m_thread.joinable(); }

    // The files read with their verdicts, named by their names without folders, and their paths
    // in the same order, once finished(true) has arrived.
    const std::vector<journal::CheckedFile>& files() const { return m_files; }
    const QStringList& paths() const { return m_paths; }

signals:
    void fileUnreadable(const QString& path, const QString& reason);
    // Every file has been read: this many rows are to be replayed.
    void rowsToCheck(long total);
    void rowChecked();
    void finished(bool complete);

private:
    void check(const QStringList& paths, unsigned threads, std::uint64_t generation);
    void join();

    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::uint64_t m_generation = 0; // of the check started last; read and written on one thread
    std::vector<journal::CheckedFile> m_files;
    QStringList m_paths;
};
