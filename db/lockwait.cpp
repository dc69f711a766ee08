#include "db/lockwait.h"

#include "db/database.h"
#include "db/errors.h"

#include <QElapsedTimer>
#include <algorithm>

namespace {

// The bound counts as reached this close to it.
constexpr qint64 BoundToleranceMs = 250;
// A key violation answered sooner than this met a committed row: no wait
// came first. The server ends a lock wait at its clock's next whole second,
// so a wait that timed out can be as short; a second one right after is not.
constexpr qint64 KeyAnsweredAtOnceMs = 100;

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

void TLockWait::call(const std::function<void()> &work) const
{
    if (RunCall)
        RunCall(work);
    else
        work();
}

TLockWait::Next TLockWait::afterFailure(const EDBEngineError &error, qint64 attemptMs,
                                        bool lastKeyFast, LockHolder &holder) const
{
    if (IsLockConflict(error)) {
        // A holder still at work means the slice ran out. One the server no
        // longer shows has ended, and its change is there to be read now.
        call([&] {
            holder = FindLockHolder(m_database.DatabaseName(), ConflictingTransaction(error));
        });
        return holder.found ? Next::WaitAgain : Next::SendAgain;
    }
    if (!IsKeyViolation(error))
        return Next::GiveUp;
    // The server names no holder of a key. A violation that came after a
    // wait may be a wait that ran out; one answered at once twice in a row
    // met a committed row and stands.
    if (attemptMs >= KeyAnsweredAtOnceMs)
        return Next::SendAgain;
    return lastKeyFast ? Next::GiveUp : Next::SendAgainAtOnce;
}

void TLockWait::run(const std::function<void()> &attempt)
{
    QElapsedTimer waited;
    waited.start();
    bool hadToWait = false;
    bool lastKeyFast = false;
    const auto ended = [&] {
        if (hadToWait && OnWaitEnded)
            OnWaitEnded();
    };
    for (;;) {
        const int slice = nextSlice(waited.elapsed());
        QElapsedTimer thisAttempt;
        thisAttempt.start();
        try {
            m_database.Open();
            UseSlice(m_database, slice);
            attempt();
            ended();
            return;
        } catch (const EDBEngineError &error) {
            LockHolder holder;
            const Next next = afterFailure(error, thisAttempt.elapsed(), lastKeyFast, holder);
            if (next == Next::GiveUp || boundReached(waited.elapsed())) {
                ended();
                throw;
            }
            lastKeyFast = next == Next::SendAgainAtOnce;
            if (next != Next::WaitAgain)
                call([this] { m_database.EndTransactions(); });
            if (next == Next::SendAgainAtOnce)
                continue;
            hadToWait = true;
            if (OnWaiting)
                OnWaiting(holder, int(waited.elapsed() / 1000));
            if (next == Next::SendAgain && OnRetry)
                OnRetry(IsLockConflict(error) ? Retry::RowChanged : Retry::KeyHeld);
        }
    }
}
