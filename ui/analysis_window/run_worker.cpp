#include "run_worker.h"

#include <QMetaObject>

#include <utility>

RunWorker::RunWorker(QObject* parent) : QObject(parent) {
    // Twice as often as the progress must be shown, so no report is older than 0.1 s.
    m_timer.setInterval(50);
    connect(&m_timer, &QTimer::timeout, this, &RunWorker::poll);
}

RunWorker::~RunWorker() {
    m_stop = true;
    join();
}

void RunWorker::start(long total, Job job) {
    stop();
    m_total = total;
    m_done = 0;
    m_stop = false;
    m_ended = false;
    m_complete = false;
    m_thread = std::thread([this, job = std::move(job)] {
        m_complete = job([this](long done) {
            m_done.store(done, std::memory_order_relaxed);
            return !m_stop.load(std::memory_order_relaxed);
        });
        m_ended = true;
        // Tells the window's thread at once instead of at the next tick; a worker destroyed
        // before the call arrives has joined this thread, and Qt drops the call with it.
        QMetaObject::invokeMethod(this, &RunWorker::poll, Qt::QueuedConnection);
    });
    m_timer.start();
    emit progress(0, m_total);
}

void RunWorker::stop() {
    if (!running())
        return;
    m_stop = true;
    join();
    emit finished(false);
}

void RunWorker::join() {
    m_timer.stop();
    if (m_thread.joinable())
        m_thread.join();
}

void RunWorker::poll() {
    if (!running())
        return;
    // Whether the job has ended is read before its count: a count read first could be older
    // than an end read after it, and the last report would stay short of the end.
    const bool ended = m_ended;
    emit progress(m_done.load(std::memory_order_relaxed), m_total);
    if (!ended)
        return;
    join();
    emit finished(m_complete);
}
