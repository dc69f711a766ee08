/*
 * Classifies an engine error by the kinds of its server entries and looks up who holds the
 * transaction a lock conflict names. The three classifiers only read the error's entries.
 * FindLockHolder borrows the named connection through TConnectionUse for the look-up and copies
 * the attachment details into the holder, decoded and trimmed.
 */
#include "db/lockholder.h"

#include "db/errors.h"
#include "db/connection_use.h"
#include "db/database.h"

bool IsLockConflict(const EDBEngineError &error)
{
    return error.HasEntry(engine::status::LockConflict);
}

bool IsKeyViolation(const EDBEngineError &error)
{
    return error.HasEntry(engine::status::KeyViolation);
}

std::int64_t ConflictingTransaction(const EDBEngineError &error)
{
    // Starts at 1 because entry 0 is the engine status and names no transaction; the first
    // positive number wins.
    for (int i = 1; i < error.ErrorCount(); ++i) {
        if (error.Errors(i).OtherTransaction() > 0)
            return error.Errors(i).OtherTransaction();
    }
    return 0;
}

LockHolder FindLockHolder(const QString &databaseName, std::int64_t transaction)
{
    LockHolder holder;
    holder.transaction = transaction;
    // With no transaction to look up, no server call is made and found stays false.
    if (transaction <= 0)
        return holder;
    // Any database-layer failure, whether borrowing the connection or during the look-up, becomes
    // a holder that was not found.
    try {
        const TConnectionUse use(databaseName);
        const TDatabase &database = use.database();
        engine::AttachmentInfo found;
        Check(engine::transactionAttachment(database.Handle(), transaction, &holder.found,
                                            &found));
        // The engine call sets holder.found; the details are copied only when the transaction was
        // found.
        if (holder.found) {
            holder.user = database.decode(found.user).trimmed();
            holder.address = database.decode(found.remoteAddress).trimmed();
            holder.process = database.decode(found.remoteProcess).trimmed();
            holder.pid = found.remotePid;
        }
    } catch (const EDatabaseError &) {
        holder.found = false;
    }
    return holder;
}
