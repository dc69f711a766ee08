/*
 * Turns SIGINT, SIGTERM and SIGHUP into an atomic value and a Qt signal. onSignal records the
 * first signal and writes one byte per signal to a nonblocking pipe; a socket notifier on the read
 * end calls readPipe in the event loop, which emits arrived for each byte. The pipe ends and the
 * saved actions live at file scope, which is why only one object may exist; the destructor puts
 * back the actions saved by the constructor.
 */
#include "app/signal_watch.h"

#include <QSocketNotifier>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// What the handler may touch: lock-free atomics and the pipe's write end.
std::atomic<int> arrivedSignal{0};
std::atomic<int> pipeWriteEnd{-1};
int pipeReadEnd = -1;
struct sigaction previousInt, previousTerm, previousHup, previousPipe;

void onSignal(int signal)
{
    int expected = 0;
    // Exchanging only from 0 keeps the first signal; later ones reach only the pipe.
    arrivedSignal.compare_exchange_strong(expected, signal);
    const int fd = pipeWriteEnd.load();
    if (fd >= 0) {
        const char byte = char(signal);
        // errno is saved and restored because the handler may interrupt code between a failing
        // call and its check of errno.
        const int savedErrno = errno;
        // On a full pipe the nonblocking write fails and that byte is dropped.
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
        errno = savedErrno;
    }
}

void install(int signal, struct sigaction *previous)
{
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART makes slow system calls interrupted by these signals resume instead of failing
    // with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, previous);
}

// A reader that has gone (a closed pipe, `| head`) must not end a run: its
// writes fail with EPIPE instead, and what they carried is dropped.
void ignoreBrokenPipe(struct sigaction *previous)
{
    struct sigaction action = {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    sigaction(SIGPIPE, &action, previous);
}

} // namespace

SignalWatch::SignalWatch()
{
    int fds[2];
    // When pipe2 fails there is no notifier and arrived is never emitted, but pending() still
    // reports the signal.
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        pipeReadEnd = fds[0];
        pipeWriteEnd = fds[1];
        m_notifier = new QSocketNotifier(pipeReadEnd, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &SignalWatch::readPipe);
    }
    // Reset so that a signal noted for an earlier object is not taken for a new one.
    arrivedSignal = 0;
    install(SIGINT, &previousInt);
    install(SIGTERM, &previousTerm);
    install(SIGHUP, &previousHup);
    ignoreBrokenPipe(&previousPipe);
}

SignalWatch::~SignalWatch()
{
    sigaction(SIGINT, &previousInt, nullptr);
    sigaction(SIGTERM, &previousTerm, nullptr);
    sigaction(SIGHUP, &previousHup, nullptr);
    sigaction(SIGPIPE, &previousPipe, nullptr);
    // The handlers are put back first, and the write end is taken out of reach before it is
    // closed.
    const int writeEnd = pipeWriteEnd.exchange(-1);
    delete m_notifier;
    if (writeEnd >= 0)
        ::close(writeEnd);
    if (pipeReadEnd >= 0)
        ::close(pipeReadEnd);
    pipeReadEnd = -1;
}

void SignalWatch::restore()
{
    // nullptr keeps the actions saved by the constructor, which the destructor restores.
    install(SIGINT, nullptr);
    install(SIGTERM, nullptr);
    install(SIGHUP, nullptr);
    ignoreBrokenPipe(nullptr);
}

int SignalWatch::pending() const
{
    return arrivedSignal.load();
}

QString SignalWatch::name(int signal)
{
    switch (signal) {
    case SIGINT:
        return QStringLiteral("SIGINT");
    case SIGTERM:
        return QStringLiteral("SIGTERM");
    case SIGHUP:
        return QStringLiteral("SIGHUP");
    }
    return QStringLiteral("%1").arg(signal);
}

void SignalWatch::readPipe()
{
    char bytes[16];
    ssize_t n;
    // Reads until the nonblocking pipe is empty, so a burst of signals is drained in one
    // activation.
    while ((n = ::read(pipeReadEnd, bytes, sizeof bytes)) > 0) {
        for (ssize_t i = 0; i < n; ++i)
            emit arrived(int(static_cast<unsigned char>(bytes[i])));
    }
}
