#include "verify_worker.h"

#include "journal_check/handed_in_file.h"
#include "model/measure_path.h"

#include <QFile>
#include <QFileInfo>
#include <QMetaObject>

#include <utility>

VerifyWorker::VerifyWorker(QObject* parent) : QObject(parent) {}

VerifyWorker::~VerifyWorker() {
    m_stop = true;
    join();
}

void VerifyWorker::start(const QStringList& paths, unsigned threads) {
    stop();
    m_stop = false;
    m_files.clear();
    m_paths.clear();
    ++m_generation;
    m_thread = std::thread(
        [this, paths, threads, generation = m_generation] { check(paths, threads, generation); });
}

void VerifyWorker::stop() {
    if (!running())
        return;
    m_stop = true;
    join();
    emit finished(false);
}

void VerifyWorker::join() {
    if (m_thread.joinable())
        m_thread.join();
}

// Runs on the worker's thread. Every report goes to the window's thread as a queued call, which
// a later start or a stop makes void; a worker destroyed before a call arrives has joined this
// thread, and Qt drops the call with it.
void VerifyWorker::check(const QStringList& paths, unsigned threads, std::uint64_t generation) {
    const auto post = [this, generation](auto call) {
        QMetaObject::invokeMethod(
            this,
            [this, generation, call = std::move(call)] {
                if (generation == m_generation && running())
                    call();
            },
            Qt::QueuedConnection);
    };
    journal::ReplaySettings settings;
    settings.threads = threads;
    settings.path = detector::measurePathFromEnvironment();
    settings.stop = &m_stop;
    std::vector<journal::CheckedFile> files;
    QStringList checkedPaths;
    long total = 0;
    for (const QString& path : paths) {
        if (m_stop)
            return;
        auto read = journal::readJournalFile(QFile::encodeName(path).toStdString(), settings,
                                             journal::kDefaultWorkBudget);
        if (const auto* unreadable = std::get_if<journal::FileProblem>(&read)) {
            post([this, path, reason = QString::fromStdString(unreadable->reason)] {
                emit fileUnreadable(path, reason);
            });
            continue;
        }
        // Known by its name alone in the verdicts and warnings, as the teacher sees it.
        files.push_back({QFileInfo(path).fileName().toStdString(),
                         std::move(std::get<journal::JournalFile>(read)),
                         {}});
        checkedPaths << path;
        total += static_cast<long>(files.back().journal.rows.size());
    }
    post([this, total] { emit rowsToCheck(total); });

    bool complete = true;
    for (journal::CheckedFile& file : files) {
        complete = journal::replayRows(file.journal.rows, settings,
                                       [&](std::size_t, const journal::Verdict& v) {
                                           file.verdicts.push_back(v);
                                           post([this] { emit rowChecked(); });
                                           return true;
                                       });
        if (!complete)
            break;
    }
    if (complete) {
        // Written before the call that reports the end, which the window's thread reads after.
        m_files = std::move(files);
        m_paths = std::move(checkedPaths);
        post([this] {
            join();
            emit finished(true);
        });
    }
}
