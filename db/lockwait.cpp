#include "db/lockwait.h"

#include "db/database.h"
#include "db/errors.h"

#include <QElapsedTimer>
#include <algorithm>

namespace {

// The server ends a lock wait up to a second before its timeout. A conflict
// that came sooner than that was the other transaction ending (committed),
// which fails the statement at once, as it should.
constexpr qint64 TimeoutToleranceMs = 1000;
// The bound counts as reached this close to it.
constexpr qint64 BoundToleranceMs = 250;

// The connection's statements wait this long for a locked row. The timeout
// stays set after the statement: changing it ends the connection's open
// transactions, which would cost every statement a commit. The statements
// not sent through here only read, and reading waits for no lock.
void UseSlice(TDatabase &database, int seconds)
{
    Check(engine::setLockTimeout(database.Handle(), seconds));
}

} // namespace

TLockWait::TLockWait(TDatabase &database) : m_database(database) {}

int TLockWait::BoundFromText(const QString &text)
{
    bool ok = false;
    const int seconds = text.trimmed().toInt(&ok);
    return ok && seconds > 0 ? seconds : 0;
}

int TLockWait::nextSlice(qint64 waitedMs) const
{
    if (m_boundSeconds == 0)
        return SliceSeconds;
    const qint64 leftMs = qint64(m_boundSeconds) * 1000 - waitedMs;
    return int(std::clamp<qint64>((leftMs + 999) / 1000, 1, SliceSeconds));
}

bool TLockWait::boundReached(qint64 waitedMs) const
{
    return m_boundSeconds > 0 && waitedMs + BoundToleranceMs >= qint64(m_boundSeconds) * 1000;
}

void TLockWait::run(const std::function<void()> &attempt)
{
    QElapsedTimer waited;
    waited.start();
    bool hadToWait = false;
    const auto ended = [&] {
        if (hadToWait && OnWaitEnded)
            OnWaitEnded();
    };
    for (;;) {
        const int slice = nextSlice(waited.elapsed());
        QElapsedTimer thisSlice;
        thisSlice.start();
        try {
            m_database.Open();
            UseSlice(m_database, slice);
            attempt();
            ended();
            return;
        } catch (const EDBEngineError &error) {
            if (!IsLockConflict(error)) {
                ended();
                throw;
            }
            // A holder still at work means the slice ran out; one the server
            // does not show (ended, or not visible to this user) is judged by
            // the time the slice took.
            const qint64 sliceMs = thisSlice.elapsed();
            const LockHolder holder =
                FindLockHolder(m_database.DatabaseName(), ConflictingTransaction(error));
            const bool timedOut = holder.found || sliceMs + TimeoutToleranceMs >= slice * 1000;
            if (!timedOut || boundReached(waited.elapsed())) {
                ended();
                throw;
            }
            hadToWait = true;
            if (OnWaiting)
                OnWaiting(holder, int(waited.elapsed() / 1000));
        }
    }
}
