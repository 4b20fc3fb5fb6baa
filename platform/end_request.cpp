/*
 * Turns SIGTERM and SIGHUP into a call on the Qt event loop. The signal handler writes one byte
 * into one end of a local socket pair. A notifier on the other end empties it and calls the
 * handler that onEndRequest was given.
 */
#include "end_request.h"

#include <QObject>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>

#include <sys/socket.h>
#include <unistd.h>

namespace platform {
namespace {

// Index 0 is written by the signal handler and index 1 is read by the notifier; both stay -1 until
// socketpair succeeds.
int requestPipe[2] = {-1, -1};

void signalArrived(int) {
    // write may change errno, and the interrupted code may still be reading it.
    const int savedErrno = errno;
    const char byte = 1;
    // A full pipe already holds a request: this one may be dropped.
    [[maybe_unused]] const ssize_t written = ::write(requestPipe[0], &byte, 1);
    errno = savedErrno;
}

} // namespace

void onEndRequest(QObject* context, std::function<void()> handler) {
    // Non-blocking, so neither the handler's write nor the draining read can stall. If the pair
    // cannot be made, nothing is installed and both signals keep their default action.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, requestPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(requestPipe[1], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context,
                     [handler = std::move(handler)] {
                         char bytes[16];
                         // Reads until the non-blocking socket is empty, so several requests that
                         // arrive together lead to one handler call.
                         while (::read(requestPipe[1], bytes, sizeof bytes) > 0) {
                         }
                         handler();
                     });
    struct sigaction action {};
    action.sa_handler = signalArrived;
    sigemptyset(&action.sa_mask);
    // Calls interrupted by the signal are restarted instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
}

} // namespace platform
