#include "db/engine/engine_internal.h"
#include "db/engine/error_stack.h"

namespace engine {

// Never destroyed: handles may be given back while the process exits.
State &state()
{
    static State *s = new State;
    return *s;
}

Status invalid(const char *what)
{
    errors::add(status::InvalidHandle, 0, QByteArray("Invalid ") + what + " handle.");
    return status::InvalidHandle;
}

Status notInitialized()
{
    errors::add(status::NotInitialized, 0, "The database engine has not been started.");
    return status::NotInitialized;
}

bool validSession(SessionHandle h)
{
    return h && state().sessions.count(h);
}
bool validDatabase(DatabaseHandle h)
{
    return h && state().databases.count(h);
}
bool validStatement(StatementHandle h)
{
    return h && state().statements.count(h);
}
bool validCursor(CursorHandle h)
{
    return h && state().cursors.count(h);
}

Entry::Entry() : m_lock(state().mutex)
{
    errors::clear();
}

Entry::Entry(SessionHandle h) : Entry()
{
    check(validSession(h), "session");
}

Entry::Entry(DatabaseHandle h) : Entry()
{
    check(validDatabase(h), "database");
}

Entry::Entry(StatementHandle h) : Entry()
{
    check(validStatement(h), "statement");
}

Entry::Entry(CursorHandle h) : Entry()
{
    check(validCursor(h), "cursor");
}

void Entry::check(bool valid, const char *what)
{
    if (!valid)
        m_status = invalid(what);
}

Status unknownProperty()
{
    errors::add(status::InvalidParameter, 0, "Unknown property.");
    return status::InvalidParameter;
}

// ---------------------------------------------------------------- cleanup

void closeServerCursor(CursorObject *cursor)
{
    StatementObject *st = cursor->statement;
    if (!cursor->serverOpen)
        return;
    cursor->serverOpen = false;
    if (st->database->serverCursors > 0)
        --st->database->serverCursors;
    if (!state().exiting && client::need(client::isc_dsql_free_statement) == status::Ok) {
        ISC_STATUS_ARRAY sv;
        client::isc_dsql_free_statement.function(sv, &st->stmt, DSQL_close);
    }
}

// Closes the cursor; its work is committed unless it failed. result gets the
// commit's outcome, also that of the commit made when its last row came.
void dropCursor(CursorObject *cursor, Status *result)
{
    StatementObject *st = cursor->statement;
    closeServerCursor(cursor);
    Status s = status::Ok;
    if (cursor->committed) {
        s = cursor->commitStatus;
        for (const ErrorEntry &e : std::as_const(cursor->commitEntries))
            errors::add(e);
    } else if (cursor->pendingFailure != status::Ok) {
        // Reading ahead met a failure that no fetch reached, and the work was
        // undone: a caller that read only the first rows must still hear of it.
        s = cursor->pendingFailure;
        for (const ErrorEntry &e : std::as_const(cursor->pendingEntries))
            errors::add(e);
    } else if (!cursor->failed) {
        s = commitCursorWork(cursor);
    }
    if (result)
        *result = s;
    st->cursor = nullptr;
    state().cursors.erase(cursor);
    delete cursor;
}

void dropStatement(StatementObject *st)
{
    if (st->cursor)
        dropCursor(st->cursor, nullptr);
    if (!state().exiting && st->stmt &&
        client::need(client::isc_dsql_free_statement) == status::Ok) {
        ISC_STATUS_ARRAY sv;
        client::isc_dsql_free_statement.function(sv, &st->stmt, DSQL_drop);
    }
    st->database->statements.erase(st);
    state().statements.erase(st);
    delete st;
}

Status dropDatabase(DatabaseObject *db)
{
    while (!db->statements.empty())
        dropStatement(*db->statements.begin());
    for (Transaction *t : {&db->reading, &db->work}) {
        if (endTransaction(db, *t) != status::Ok)
            errors::clear();
    }
    Status result = status::Ok;
    if (!state().exiting && db->db && client::need(client::isc_detach_database) == status::Ok) {
        ISC_STATUS_ARRAY sv;
        if (client::isc_detach_database.function(sv, &db->db))
            result = firebirdFailure(sv);
    }
    db->session->databases.erase(db);
    state().databases.erase(db);
    delete db;
    return result;
}

void dropSession(SessionObject *session)
{
    while (!session->databases.empty())
        dropDatabase(*session->databases.begin());
    state().sessions.erase(session);
    if (state().current == session)
        state().current = state().sessions.empty() ? nullptr : *state().sessions.begin();
    delete session;
}

void shutdownAll(bool unloadLibrary)
{
    State &s = state();
    while (!s.sessions.empty())
        dropSession(*s.sessions.begin());
    s.current = nullptr;
    s.initCount = 0;
    if (client::loaded()) {
        // Stops the embedded engine's threads before the library goes.
        if (client::need(client::fb_shutdown) == status::Ok)
            client::fb_shutdown.function(0, fb_shutrsn_app_stopped);
        if (unloadLibrary)
            client::unload();
    }
}

// At exit the client library has begun to take itself down and must not be
// called any more: only the engine's own objects are let go.
void shutdownAtExit()
{
    Lock lock(state().mutex);
    State &s = state();
    s.exiting = true;
    while (!s.sessions.empty())
        dropSession(*s.sessions.begin());
    s.current = nullptr;
    s.initCount = 0;
}

} // namespace engine
