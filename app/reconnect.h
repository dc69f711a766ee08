#pragma once

#include <QString>
#include <exception>
#include <functional>

class EDBEngineError;
class RunLog;
class TDatabase;
class UpdateOperator;

// How long a run tries to get a lost connection back, in seconds, when
// DIZ.ini's Reconnect does not say.
inline constexpr int DefaultReconnectSeconds = 60;

// The engine error says that the connection to the server is gone.
bool IsConnectionLost(const EDBEngineError &error);
// ... and that it went while the statement's work was being committed, so
// nobody knows whether that work took effect.
bool IsCommitUncertain(const EDBEngineError &error);

// Raised when a lost connection did not come back in time: the run ends.
class EConnectionAbandoned : public std::exception {
public:
    const char *what() const noexcept override { return "connection not re-established"; }
};

// Gets a lost connection back for a run: logs the server's reason, connects
// again with the same settings, pausing longer after each failed attempt, and
// keeps the window responsive and the operator told meanwhile. GUI thread
// only.
class ConnectionKeeper {
public:
    ConnectionKeeper(TDatabase &database, UpdateOperator &ui, RunLog &log);

    void setLimitSeconds(int seconds) { m_limitSeconds = seconds < 0 ? 0 : seconds; }
    // Runs once a lost connection is back, before the run goes on; may throw
    // to end the run.
    void setAfterReconnect(std::function<void()> check) { m_afterReconnect = std::move(check); }
    int limitSeconds() const { return m_limitSeconds; }

    // Connections made again so far; a change around a call tells that the
    // connection was lost and re-established in between.
    int reconnects() const { return m_reconnects; }

    // Called with the error of a call that lost the connection. Returns once
    // the connection is back; raises EConnectionAbandoned (after logging why)
    // when it is not back within the limit.
    void recover(const EDBEngineError &error);

    // The pause before attempt number attempt (0 for the first, which does not
    // wait): a quarter of a second, doubling up to 5 seconds.
    static int pauseBeforeAttemptMs(int attempt);

private:
    // Attempts until one succeeds (logged) or the limit has passed.
    bool reconnectInTime();
    [[noreturn]] void giveUp(const QString &logText, const QString &reportText);
    bool connectOnce();
    void waitResponsive(int milliseconds);
    void tellOperator(const QString &statusText, const QString &reportText);

    TDatabase &m_database;
    UpdateOperator &m_ui;
    RunLog &m_log;
    int m_limitSeconds = DefaultReconnectSeconds;
    int m_reconnects = 0;
    std::function<void()> m_afterReconnect;
};
