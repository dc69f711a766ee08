#include "db/lockholder.h"

#include "db/errors.h"
#include "db/query.h"

#include <QRegularExpression>

namespace {

// The server's numbers for the failures of a statement that met a locked row.
constexpr std::int32_t Deadlock = 335544336;
constexpr std::int32_t LockConflict = 335544345;
constexpr std::int32_t UpdateConflict = 335544451;
constexpr std::int32_t LockTimeout = 335544510;
constexpr std::int32_t ConcurrentTransaction = 335544878;
// A primary or unique key met a value that is there already, in any of the
// server's words for it, and the SQLCODE that goes with them.
constexpr std::int32_t UniqueKeyViolation = 335544665;
constexpr std::int32_t DuplicateKey = 335544349;
constexpr std::int32_t KeyValueViolation = 335545072;
constexpr std::int32_t DuplicateSqlCode = -803;
// The SQLCODE the first server entry carries for all of them.
constexpr std::int32_t DeadlockSqlCode = -913;

} // namespace

bool IsLockConflict(const EDBEngineError &error)
{
    for (int i = 1; i < error.ErrorCount(); ++i) {
        const std::int32_t code = error.Errors(i).NativeError();
        if (code == Deadlock || code == LockConflict || code == UpdateConflict ||
            code == LockTimeout || code == ConcurrentTransaction || code == DeadlockSqlCode)
            return true;
    }
    return false;
}

bool IsKeyViolation(const EDBEngineError &error)
{
    for (int i = 1; i < error.ErrorCount(); ++i) {
        const std::int32_t code = error.Errors(i).NativeError();
        if (code == UniqueKeyViolation || code == DuplicateKey || code == KeyValueViolation ||
            code == DuplicateSqlCode)
            return true;
    }
    return false;
}

std::int64_t ConflictingTransaction(const EDBEngineError &error)
{
    static const QRegularExpression number(QStringLiteral("(\\d+)\\s*$"));
    for (int i = 1; i < error.ErrorCount(); ++i) {
        if (error.Errors(i).NativeError() != ConcurrentTransaction)
            continue;
        const QRegularExpressionMatch m = number.match(error.Errors(i).Message());
        if (m.hasMatch())
            return m.captured(1).toLongLong();
    }
    return 0;
}

LockHolder FindLockHolder(const QString &databaseName, std::int64_t transaction)
{
    LockHolder holder;
    holder.transaction = transaction;
    if (transaction <= 0)
        return holder;
    try {
        TQuery q;
        q.setDatabaseName(databaseName);
        q.setParamCheck(false);
        q.SQL().setText(
            QStringLiteral("select a.MON$USER, a.MON$REMOTE_ADDRESS, a.MON$REMOTE_PROCESS, "
                           "a.MON$REMOTE_PID from MON$TRANSACTIONS t join MON$ATTACHMENTS a on "
                           "a.MON$ATTACHMENT_ID = t.MON$ATTACHMENT_ID where "
                           "t.MON$TRANSACTION_ID = %1")
                .arg(transaction));
        q.Open();
        if (!q.Eof()) {
            holder.found = true;
            holder.user = q.Fields(0).AsString().trimmed();
            holder.address = q.Fields(1).AsString().trimmed();
            holder.process = q.Fields(2).AsString().trimmed();
            holder.pid = q.Fields(3).AsLargeInt();
        }
        q.Close();
    } catch (const EDatabaseError &) {
        holder.found = false;
    }
    return holder;
}
