#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

// A server that stops answering (its process stopped, its machine gone
// quiet) holds the GUI thread inside a call, and the run would wait in
// silence. A beat on the GUI thread marks every moment it gets to process
// events; a thread of its own notices when the beats stop and says on
// standard error how long nothing has answered, every reportEvery, and once
// more when the answer has come. It only reports: the run still waits. A call
// waited for on the run's worker thread holds the run, not the GUI thread:
// the beats while it runs do not count.
class ServerWatchdog {
public:
    static constexpr int ReportEveryMs = 10000;

    // On the GUI thread, once the application object exists.
    explicit ServerWatchdog(int reportEveryMs = ReportEveryMs);
    ~ServerWatchdog();
    ServerWatchdog(const ServerWatchdog &) = delete;
    ServerWatchdog &operator=(const ServerWatchdog &) = delete;

    // "server neodpovídá už 10 s, ..." and "server opět odpovídá ...".
    static QString SilentText(int seconds);
    static QString AnsweredText(int seconds);

    // GUI thread: a database call of the run went to the worker thread (true)
    // or has returned (false).
    void setCallInFlight(bool inFlight);

private:
    void watch();

    const int m_reportEveryMs;
    QElapsedTimer m_clock;
    QTimer m_beat;
    std::atomic<qint64> m_lastBeatMs{0};
    bool m_callInFlight = false;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::thread m_watcher;
};
