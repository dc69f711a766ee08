#pragma once

#include <QObject>

class QSocketNotifier;

// SIGINT, SIGTERM and SIGHUP (a closed terminal) end the program at a point
// where that is safe; SIGPIPE is ignored, so that output nobody reads any
// more is dropped rather than ending the run. The handler only notes the
// signal (an atomic and a byte on a pipe): the run checks pending() at its
// pumps, and the event loop hears the pipe. The database client takes these
// signals over when its engine starts; restore() gives them back to this
// object. One object at a time.
class SignalWatch : public QObject {
    Q_OBJECT

public:
    SignalWatch();
    ~SignalWatch() override;

    // Installs the handlers again.
    void restore();
    // The signal that arrived (the first of them), 0 while none has.
    int pending() const;
    // The exit status for a signal: 128 and its number (129, 130, 143).
    static int exitStatus(int signal) { return 128 + signal; }
    // "SIGINT", "SIGTERM", "SIGHUP".
    static QString name(int signal);

signals:
    // In the event loop, once for each signal that arrived.
    void arrived(int signal);

private:
    void readPipe();

    QSocketNotifier *m_notifier = nullptr;
};
