#pragma once

// The engine's objects behind its handles and the registry of the live ones.
// Only the engine's own sources include this header.

#include "db/engine/client_library.h"
#include "db/engine/engine.h"

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <set>
#include <vector>

namespace engine {

struct SessionAlias {
    QByteArray name;
    QByteArray driver;
    ParamList params;
    QByteArray configuredAs; // the alias the operator chose, for error texts
};

struct SessionObject {
    QByteArray name;
    unsigned scopes = ScopeAll;
    QList<SessionAlias> aliases;
    std::set<DatabaseObject *> databases;
};

// One of a connection's two transactions (see beginTransaction).
struct Transaction {
    isc_tr_handle handle = 0;
    std::chrono::steady_clock::time_point since;
};

struct DatabaseObject {
    SessionObject *session = nullptr;
    isc_db_handle db = 0;
    QByteArray charset;
    QByteArray driverType;
    unsigned short dialect = 3;
    bool readOnly = false;
    bool trimFixedText = false;
    int lockTimeout = 0; // seconds a statement waits for a locked row; 0: no limit
    std::set<StatementObject *> statements;
    Transaction work;    // statements without a cursor; auto-commit
    Transaction reading; // cursors
    // Cursors whose rows the server still holds in the reading transaction.
    int serverCursors = 0;
};

// An XSQLDA with the storage of its values.
class Sqlda {
public:
    Sqlda() { resize(8); }
    ~Sqlda() { std::free(m_da); }
    Sqlda(const Sqlda &) = delete;
    Sqlda &operator=(const Sqlda &) = delete;

    XSQLDA *get() { return m_da; }
    XSQLDA *operator->() { return m_da; }
    void resize(int n)
    {
        std::free(m_da);
        const std::size_t bytes = XSQLDA_LENGTH(n < 1 ? 1 : n);
        m_da = static_cast<XSQLDA *>(std::calloc(1, bytes));
        m_da->version = SQLDA_VERSION1;
        m_da->sqln = ISC_SHORT(n < 1 ? 1 : n);
        m_storage.clear();
        m_indicators.clear();
    }
    // Gives each variable a buffer of its own described size.
    void allocate()
    {
        const int n = m_da->sqld;
        m_storage.assign(std::size_t(n), QByteArray());
        m_indicators.assign(std::size_t(n), 0);
        for (int i = 0; i < n; ++i) {
            XSQLVAR &v = m_da->sqlvar[i];
            int size = v.sqllen;
            if ((v.sqltype & ~1) == SQL_VARYING)
                size += 2;
            m_storage[std::size_t(i)] = QByteArray(size + 8, '\0');
            v.sqldata = m_storage[std::size_t(i)].data();
            v.sqlind = &m_indicators[std::size_t(i)];
            v.sqltype |= 1; // always ask for the null indicator
        }
    }
    // Points variable i at bytes kept alive by this object.
    char *store(int i, const QByteArray &bytes)
    {
        if (m_storage.size() < std::size_t(m_da->sqld)) {
            m_storage.resize(std::size_t(m_da->sqld));
            m_indicators.resize(std::size_t(m_da->sqld));
        }
        m_storage[std::size_t(i)] = bytes;
        m_storage[std::size_t(i)].detach();
        return m_storage[std::size_t(i)].data();
    }
    short *indicator(int i) { return &m_indicators[std::size_t(i)]; }

private:
    XSQLDA *m_da = nullptr;
    std::vector<QByteArray> m_storage;
    std::vector<short> m_indicators;
};

struct StatementObject {
    DatabaseObject *database = nullptr;
    isc_stmt_handle stmt = 0;
    Transaction *transaction = nullptr; // the one its execution runs in
    Sqlda in;
    Sqlda out;
    int type = 0;
    bool prepared = false;
    bool uniDirectional = false;
    // Taken without asking the server: the text is sent as it runs.
    bool direct = false;
    QByteArray text;
    std::int64_t rowsAffected = -1;
    bool paramsSet = false;
    std::vector<ParamDesc> params;
    QByteArray paramBuffer;
    CursorObject *cursor = nullptr;
};

struct CursorObject {
    StatementObject *statement = nullptr;
    std::vector<FieldDesc> fields;
    std::vector<std::vector<FieldValue>> rows;
    std::int64_t current = -1; // index into rows; rows.size() past the end
    bool serverOpen = true;    // the server's cursor is still open
    bool serverEnd = false;
    bool failed = false;
    // A failure met while reading ahead, given to the fetch that reaches it.
    Status pendingFailure = status::Ok;
    QList<ErrorEntry> pendingEntries;
    // The outcome of the commit made when the last row came, for the close.
    bool committed = false;
    Status commitStatus = status::Ok;
    QList<ErrorEntry> commitEntries;
};

// ---------------------------------------------------------------- registry

struct State {
    std::recursive_mutex mutex;
    int initCount = 0;
    bool atExitRegistered = false;
    QByteArray language;
    SessionObject *current = nullptr;
    std::set<SessionObject *> sessions;
    std::set<DatabaseObject *> databases;
    std::set<StatementObject *> statements;
    std::set<CursorObject *> cursors;
    bool exiting = false;
};

// Never destroyed: handles may be given back while the process exits.
State &state();

using Lock = std::lock_guard<std::recursive_mutex>;

Status invalid(const char *what);
Status notInitialized();

bool validSession(SessionHandle h);
bool validDatabase(DatabaseHandle h);
bool validStatement(StatementHandle h);
bool validCursor(CursorHandle h);

// What every entry point starts with: the engine's lock, held to its end, the
// last call's errors cleared, and the handle it was given checked.
class Entry {
public:
    Entry();
    explicit Entry(SessionHandle h);
    explicit Entry(DatabaseHandle h);
    explicit Entry(StatementHandle h);
    explicit Entry(CursorHandle h);

    // False for a handle that is not (or no longer) the engine's.
    explicit operator bool() const { return m_status == status::Ok; }
    Status failure() const { return m_status; }

private:
    void check(bool valid, const char *what);

    Lock m_lock;
    Status m_status = status::Ok;
};

// A property number the object does not have.
Status unknownProperty();

// ---------------------------------------------------------------- cleanup

void closeServerCursor(CursorObject *cursor);
// Closes the cursor; its work is committed unless it failed. result gets the
// commit's outcome, also that of the commit made when its last row came.
void dropCursor(CursorObject *cursor, Status *result);
void dropStatement(StatementObject *st);
Status dropDatabase(DatabaseObject *db);
void dropSession(SessionObject *session);
void shutdownAll(bool unloadLibrary);
// At exit the client library has begun to take itself down and must not be
// called any more: only the engine's own objects are let go.
void shutdownAtExit();

} // namespace engine
