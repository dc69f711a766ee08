#pragma once

#include "db/lockholder.h"

#include <QString>
#include <functional>

class EDBEngineError;
class TDatabase;

// Runs a statement that may have to wait for a row another connection holds
// locked. The wait goes in slices: the statement's transaction gives up after
// a second (its lock timeout, the shortest the server takes), the caller hears
// who holds the row and may let the window work, and the statement is tried
// again. A statement that failed because the holder committed while it waited
// (an update conflict), or on a key that another connection's uncommitted
// insert held, left nothing behind: it is sent again in a fresh transaction,
// as if it had started after the holder ended. The whole wait has no limit
// unless a bound is set; past it the last failure stands.
class TLockWait {
public:
    static constexpr int SliceSeconds = 1;

    // Why a statement is sent again.
    enum class Retry {
        RowChanged, // the holder committed its change while the statement waited
        KeyHeld,    // another connection's insert held the key, not yet committed
    };

    explicit TLockWait(TDatabase &database);

    // The bound of one statement's whole wait in seconds; 0 waits without limit.
    void setBound(int seconds) { m_boundSeconds = seconds > 0 ? seconds : 0; }
    int bound() const { return m_boundSeconds; }
    // The bound as DIZ.ini writes it: a positive whole number of seconds;
    // anything else (missing, 0, text) means no limit.
    static int BoundFromText(const QString &text);

    // After each slice that ended with the row still locked; may throw to give
    // the statement up.
    std::function<void(const LockHolder &holder, int waitedSeconds)> OnWaiting;
    // Before a statement is sent again in a fresh transaction.
    std::function<void(Retry why)> OnRetry;
    // When a statement that had to wait went through or failed.
    std::function<void()> OnWaitEnded;
    // Runs one of the wait's own calls to the server (looking up the lock's
    // holder, ending the transactions) as the statement's attempts are run;
    // unset, the call is made directly.
    std::function<void(const std::function<void()> &call)> RunCall;

    // Runs attempt (which opens and runs one statement on the connection)
    // until it goes through, fails with anything but a lock time-out, or the
    // bound is reached, when the last lock conflict propagates. The connection
    // is opened first, so its transactions take the slice.
    void run(const std::function<void()> &attempt);

private:
    // What to do after a failed attempt that took attemptMs.
    enum class Next { GiveUp, WaitAgain, SendAgain, SendAgainAtOnce };
    Next afterFailure(const EDBEngineError &error, qint64 attemptMs, bool lastKeyFast,
                      LockHolder &holder) const;
    int nextSlice(qint64 waitedMs) const;
    bool boundReached(qint64 waitedMs) const;
    void call(const std::function<void()> &work) const;

    TDatabase &m_database;
    int m_boundSeconds = 0;
};
