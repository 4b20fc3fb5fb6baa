// A run of the analysis window on a thread of its own: the job draws its trials there with a
// model of its own, reports each run through an atomic counter that the window's thread reads
// every 50 ms, and stops at the next run when asked. Signals are emitted on the window's thread.
#pragma once

#include "analysis/trial_draws.h"

#include <QObject>
#include <QTimer>

#include <atomic>
#include <functional>
#include <thread>

class RunWorker : public QObject {
    Q_OBJECT
public:
    // Draws on the worker thread, calling back after each run; true when it ran to the end. The
    // job keeps its results where its owner reads them after finished(true).
    using Job = std::function<bool(const detector::analysis::RunCallback& onRun)>;

    explicit RunWorker(QObject* parent = nullptr);
    // Stops and joins a job that is still running.
    ~RunWorker() override;

    // Starts the job, stopping any that still runs; total is the number of runs it reports.
    void start(long total, Job job);
    // Asks the job to stop at its next run and waits for its thread; emits finished(false) when a
    // job was running.
    void stop();
    bool running() const { return m_thread.joinable(); }

signals:
    void progress(long done, long total);
    // The job's results may be read once this arrives with complete true.
    void finished(bool complete);

private:
    void poll();
    void join();

    std::thread m_thread;
    std::atomic<long> m_done{0};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_ended{false};
    bool m_complete = false;
    long m_total = 0;
    QTimer m_timer;
};
