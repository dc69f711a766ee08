#include "db/engine/engine_internal.h"
#include "db/engine/error_stack.h"

namespace engine {

namespace {

// A connection keeps two transactions. Statements without a cursor run in
// one started with auto-commit: the server commits each statement's work as
// the statement ends, so every statement takes effect on its own and pays no
// round trips for a transaction of its own. Cursors run in the other, whose
// work is committed (retaining the transaction) when the cursor ends, or as
// soon as the row of a select sent with its text has come: the server's
// auto-commit would commit a procedure's work with each row it fetches, and
// a failure after the first would then leave half of it behind. A transaction
// older than this is ended and replaced at a statement's start or end, so
// that none stays open across a run and holds back the server's clean-up of
// old record versions.
constexpr auto TransactionLifetime = std::chrono::milliseconds(500);

bool isReading(const DatabaseObject *db, const Transaction &t)
{
    return &t == &db->reading;
}

bool isOld(const DatabaseObject *db, const Transaction &t)
{
    return t.handle && !(isReading(db, t) && db->serverCursors > 0) &&
           std::chrono::steady_clock::now() - t.since >= TransactionLifetime;
}

} // namespace

// Lets a transaction go: after its connection was lost, or to undo it.
void dropTransaction(DatabaseObject *db, Transaction &t)
{
    if (t.handle && !state().exiting &&
        client::need(client::isc_rollback_transaction) == status::Ok) {
        ISC_STATUS_ARRAY sv;
        client::isc_rollback_transaction.function(sv, &t.handle);
    }
    t.handle = 0;
    if (isReading(db, t))
        db->serverCursors = 0;
}

void dropTransactions(DatabaseObject *db)
{
    dropTransaction(db, db->work);
    dropTransaction(db, db->reading);
}

// Ends a transaction whose statements have committed their work already.
Status endTransaction(DatabaseObject *db, Transaction &t)
{
    if (!t.handle || state().exiting)
        return status::Ok;
    NEED(isc_commit_transaction);
    ISC_STATUS_ARRAY sv;
    if (client::isc_commit_transaction.function(sv, &t.handle)) {
        const Status s = firebirdFailure(sv);
        dropTransaction(db, t);
        return s;
    }
    t.handle = 0;
    return status::Ok;
}

Status beginTransaction(DatabaseObject *db, Transaction &t)
{
    if (isOld(db, t)) {
        const Status s = endTransaction(db, t);
        if (s != status::Ok)
            return s;
    }
    if (t.handle)
        return status::Ok;
    NEED(isc_start_transaction);
    std::string tpb{char(isc_tpb_version3), char(db->readOnly ? isc_tpb_read : isc_tpb_write),
                    char(isc_tpb_read_committed), char(isc_tpb_rec_version), char(isc_tpb_wait)};
    if (!isReading(db, t))
        tpb += char(isc_tpb_autocommit);
    if (const std::int32_t seconds = db->lockTimeout; seconds > 0) {
        tpb += char(isc_tpb_lock_timeout);
        tpb += char(sizeof seconds);
        tpb.append(reinterpret_cast<const char *>(&seconds), sizeof seconds);
    }
    ISC_STATUS_ARRAY sv;
    if (client::isc_start_transaction.function(
            sv, &t.handle, 1, &db->db, static_cast<unsigned short>(tpb.size()), tpb.data())) {
        t.handle = 0;
        return firebirdFailure(sv);
    }
    t.since = std::chrono::steady_clock::now();
    return status::Ok;
}

// After a statement: old transactions end now rather than wait, perhaps long,
// for the next statement. Their work is committed, so a failure here is
// nobody's failure; a lost connection shows at the next call.
void finishStatement(DatabaseObject *db)
{
    for (Transaction *t : {&db->work, &db->reading}) {
        if (isOld(db, *t) && endTransaction(db, *t) != status::Ok)
            errors::clear();
    }
}

// The status of a failed call; the transactions lost with the connection are
// let go.
Status callFailed(DatabaseObject *db, ISC_STATUS *sv, Call call)
{
    const Status s = firebirdFailure(sv, call);
    if (s == status::ConnectionLost || s == status::ConnectionLostInCommit)
        dropTransactions(db);
    return s;
}

// Undoes what is not committed in a transaction and keeps it, so that other
// cursors stay open.
void undo(DatabaseObject *db, Transaction &t)
{
    if (!t.handle || client::need(client::isc_rollback_retaining) != status::Ok)
        return;
    ISC_STATUS_ARRAY sv;
    if (client::isc_rollback_retaining.function(sv, &t.handle))
        dropTransaction(db, t);
}

// A statement failed while running: what it changed is undone.
Status statementFailed(StatementObject *st, ISC_STATUS *sv)
{
    const Status s = callFailed(st->database, sv, Call::Commit);
    if (st->transaction)
        undo(st->database, *st->transaction);
    return s;
}

// Commits the work of the cursors, keeping the transaction for the next one.
// A refusal undoes it.
Status commitReading(DatabaseObject *db)
{
    if (!db->reading.handle || state().exiting)
        return status::Ok;
    NEED(isc_commit_retaining);
    ISC_STATUS_ARRAY sv;
    if (!client::isc_commit_retaining.function(sv, &db->reading.handle))
        return status::Ok;
    const Status s = callFailed(db, sv, Call::Commit);
    undo(db, db->reading);
    return s;
}

Status commitCursorWork(CursorObject *c)
{
    c->committed = true;
    return commitReading(c->statement->database);
}

namespace {

// Ends the transactions no cursor still needs; their statements have
// committed their work already.
Status endIdleTransactions(DatabaseObject *database)
{
    Status result = endTransaction(database, database->work);
    if (database->serverCursors == 0) {
        const Status s = endTransaction(database, database->reading);
        if (result == status::Ok)
            result = s;
    }
    return result;
}

} // namespace

Status endTransactions(DatabaseHandle database)
{
    const Entry entry(database);
    if (!entry)
        return entry.failure();
    return endIdleTransactions(database);
}

Status setLockTimeout(DatabaseHandle database, int seconds)
{
    const Entry entry(database);
    if (!entry)
        return entry.failure();
    const int timeout = seconds > 0 ? seconds : 0;
    if (database->lockTimeout == timeout)
        return status::Ok;
    database->lockTimeout = timeout;
    // The timeout is a transaction's: the next statements start new ones.
    return endIdleTransactions(database);
}

} // namespace engine
