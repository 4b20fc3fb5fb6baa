// The system's request that the program end (SIGTERM at a logout or shutdown, SIGHUP when its
// terminal goes), turned into a call on the event loop, where Qt may be used.
#pragma once

#include <functional>

class QObject;

namespace platform {

// From now on each request calls `handler` on the event loop of `context`'s thread, while
// `context` lives, instead of ending the process at once. The signal handler itself only writes
// a byte into a pipe, the one thing it may safely do; a notifier on the pipe's other end calls
// the handler. Installed once per process.
void onEndRequest(QObject* context, std::function<void()> handler);

} // namespace platform
