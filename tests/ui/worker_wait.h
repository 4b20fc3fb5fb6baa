// Waiting in a test for a worker's run to end, the way a window hears of it.
#pragma once

#include "analysis_window/run_worker.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <optional>

// Whether the run ended complete, within a minute. Event loops return at once once another test
// has asked the application to quit, so the events are processed here until the end arrives.
inline bool runFinished(RunWorker& worker) {
    std::optional<bool> complete;
    const auto connection =
        QObject::connect(&worker, &RunWorker::finished, [&](bool c) { complete = c; });
    QElapsedTimer waited;
    waited.start();
    while (!complete && waited.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QObject::disconnect(connection);
    return complete.value_or(false);
}
