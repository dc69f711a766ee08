#include "db/engine/engine.h"

#include "db/engine/client_library.h"
#include "db/engine/configuration.h"
#include "db/engine/error_stack.h"
#include "db/engine/utf8_ctype.h"
#include "platform/cp1250.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <set>

namespace engine {

// ---------------------------------------------------------------- objects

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
    bool keepWarnings = false;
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

// ---------------------------------------------------------------- state

namespace {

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
State &state()
{
    static State *s = new State;
    return *s;
}

using Lock = std::lock_guard<std::recursive_mutex>;

constexpr std::int32_t IscDateOffset = 678576; // day number of 17 November 1858

// ---------------------------------------------------------------- Firebird errors

// Interprets the clusters of a status vector from p on, one text per cluster.
template <typename F> void eachMessage(const ISC_STATUS *p, F &&f)
{
    if (client::need(client::fb_interpret) != status::Ok)
        return;
    char buffer[1024];
    while (*p != isc_arg_end) {
        if (*p == isc_arg_sql_state) {
            p += 2;
            continue;
        }
        const ISC_STATUS code = (*p == isc_arg_gds || *p == isc_arg_warning) ? p[1] : 0;
        const ISC_STATUS *before = p;
        const ISC_LONG length = client::fb_interpret.function(buffer, sizeof buffer, &p);
        if (length <= 0 || p == before)
            break;
        if (!f(code, QByteArray(buffer, int(std::strlen(buffer)))))
            break;
    }
}

void keepWarnings(const ISC_STATUS *sv, const DatabaseObject *db, bool append = false)
{
    if (!append)
        errors::clearWarnings();
    if (!db || !db->keepWarnings || sv[0] != 1 || sv[1] != 0 || sv[2] != isc_arg_warning)
        return;
    eachMessage(sv + 2, [](ISC_STATUS code, const QByteArray &text) {
        errors::addWarning(std::int32_t(code), text);
        return true;
    });
}

// What a failed call was doing, which decides what a lost connection means.
enum class Call {
    Attach,  // no connection yet: the server is merely unavailable
    Request, // no work of the statement done yet, or undone by the server
    Commit,  // the server may have committed the work before the answer was lost
};

// Codes by which the client library or the server says that an established
// connection is gone.
bool connectionGone(ISC_STATUS code)
{
    switch (code) {
    case isc_network_error:
    case isc_net_read_err:
    case isc_net_write_err:
    case isc_net_connect_err:
    case isc_net_connect_listen_err:
    case isc_net_event_connect_err:
    case isc_net_event_listen_err:
    case isc_net_server_shutdown:
    case isc_lost_db_connection:
    case isc_conn_lost:
    case isc_shutdown:
    case isc_shutinprog:
    case isc_att_shutdown:
        return true;
    }
    return false;
}

// Records the errors of a failed Firebird call as entries and picks the status.
Status fromFirebird(const ISC_STATUS *sv, Call call)
{
    Status s = status::ServerError;
    bool gone = false;
    for (const ISC_STATUS *p = sv; *p != isc_arg_end;) {
        if (*p == isc_arg_warning)
            break;
        if (*p == isc_arg_gds) {
            gone = gone || (call != Call::Attach && connectionGone(p[1]));
            switch (p[1]) {
            case isc_login:
                s = status::LoginFailed;
                break;
            case isc_network_error:
            case isc_net_connect_err:
            case isc_unavailable:
                if (s == status::ServerError)
                    s = status::ServerUnavailable;
                break;
            case isc_except:
            case isc_except2:
                s = status::ServerException;
                break;
            }
        }
        // Step over the cluster element by element.
        switch (*p) {
        case isc_arg_cstring:
            p += 3;
            break;
        default:
            p += 2;
        }
    }
    if (gone)
        s = call == Call::Commit ? status::ConnectionLostInCommit : status::ConnectionLost;
    std::int32_t sqlcode = 0;
    if (client::need(client::isc_sqlcode) == status::Ok)
        sqlcode = std::int32_t(client::isc_sqlcode.function(sv));
    bool first = true;
    const ISC_STATUS *errorsOnly = sv;
    eachMessage(errorsOnly, [&](ISC_STATUS code, const QByteArray &text) {
        // The first entry carries the SQLCODE, the others Firebird's numbers.
        errors::add(s, first && sqlcode != 0 ? sqlcode : std::int32_t(code), text);
        first = false;
        return true;
    });
    if (first)
        errors::add(s, sqlcode, "The server gave no reason.");
    return s;
}

// The status vector ends its errors where warnings begin.
void cutWarnings(ISC_STATUS *sv)
{
    for (ISC_STATUS *p = sv; *p != isc_arg_end;) {
        if (*p == isc_arg_warning) {
            *p = isc_arg_end;
            return;
        }
        p += (*p == isc_arg_cstring) ? 3 : 2;
    }
}

Status firebirdFailure(ISC_STATUS *sv, Call call = Call::Request)
{
    cutWarnings(sv);
    return fromFirebird(sv, call);
}

#define NEED(entry)                                                                                \
    do {                                                                                           \
        const Status needStatus = client::need(client::entry);                                     \
        if (needStatus != status::Ok)                                                              \
            return needStatus;                                                                     \
    } while (false)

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

// ---------------------------------------------------------------- transactions

// A connection keeps two transactions. Statements without a cursor run in
// one started with auto-commit: the server commits each statement's work as
// the statement ends, so every statement takes effect on its own and pays no
// round trips for a transaction of its own. Cursors run in the other, whose
// work is committed (retaining the transaction) when the cursor ends: the
// server's auto-commit would commit a procedure's work with its first row,
// and a failure after it would then leave half of it behind. A transaction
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
            errors::add(e.status, e.nativeCode, e.text);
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

// ---------------------------------------------------------------- aliases

std::optional<SessionAlias> findAlias(const SessionObject *session, const QByteArray &name,
                                      config::Configuration *configOut = nullptr)
{
    if (session->scopes & ScopeSession) {
        for (const SessionAlias &a : session->aliases) {
            if (qstricmp(a.name.constData(), name.constData()) == 0)
                return a;
        }
    }
    if (session->scopes & ScopePersistent) {
        config::Configuration c = config::read();
        if (const config::Alias *a = c.find(name)) {
            const SessionAlias found{a->name, a->driver, a->params, {}};
            if (configOut)
                *configOut = std::move(c);
            return found;
        }
    }
    return std::nullopt;
}

Status unknownAlias(const QByteArray &name)
{
    const ConfigurationProblem problem = configurationProblem();
    if (problem.kind != ConfigurationProblem::Kind::None) {
        errors::add(status::BadConfiguration, 0, config::describe(problem));
        return status::BadConfiguration;
    }
    errors::add(status::UnknownAlias, 0, "Alias: " + name);
    return status::UnknownAlias;
}

bool knownDriver(const QByteArray &driver)
{
    return driver.isEmpty() || qstricmp(driver.constData(), "FIREBIRD") == 0;
}

// A file is taken from the configuration file's folder when relative;
// host[/port]:path goes to a server as it stands. The alias holds code page
// 1250; the name goes out in UTF-8, the file system's encoding, and the
// connection says so (isc_dpb_utf8_filename).
QByteArray connectionString(const QByteArray &serverName)
{
    const QString name = fromCp1250(serverName);
    if (name.contains(u':') || QDir::isAbsolutePath(name))
        return name.toUtf8();
    config::Configuration c = config::read();
    const QString base = c.folder.isEmpty() ? QDir::currentPath() + u'/' : c.folder;
    return QDir::cleanPath(base + name).toUtf8();
}

bool appendDpb(QByteArray &dpb, char item, const QByteArray &value)
{
    if (value.size() > 255)
        return false;
    dpb += item;
    dpb += char(value.size());
    dpb += value;
    return true;
}

// ---------------------------------------------------------------- values

FieldType fieldType(const XSQLVAR &v, bool *fixed)
{
    *fixed = false;
    switch (v.sqltype & ~1) {
    case SQL_SHORT:
        return v.sqlscale < 0 ? FieldType::Numeric : FieldType::SmallInt;
    case SQL_LONG:
        return v.sqlscale < 0 ? FieldType::Numeric : FieldType::Integer;
    case SQL_INT64:
        return v.sqlscale < 0 ? FieldType::Numeric : FieldType::LargeInt;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return FieldType::Float;
    case SQL_TEXT:
        *fixed = true;
        return FieldType::String;
    case SQL_VARYING:
        return FieldType::String;
    case SQL_TIMESTAMP:
        return FieldType::DateTime;
    case SQL_TYPE_DATE:
        return FieldType::Date;
    case SQL_TYPE_TIME:
        return FieldType::Time;
    case SQL_BLOB:
        return v.sqlsubtype == 1 ? FieldType::Memo : FieldType::Blob;
    case SQL_BOOLEAN:
        return FieldType::Boolean;
    default:
        return FieldType::Unknown;
    }
}

Status readBlob(StatementObject *st, ISC_QUAD id, QByteArray *out)
{
    NEED(isc_open_blob2);
    NEED(isc_get_segment);
    NEED(isc_close_blob);
    ISC_STATUS_ARRAY sv;
    isc_blob_handle blob = 0;
    if (client::isc_open_blob2.function(sv, &st->database->db, &st->transaction->handle, &blob, &id,
                                        0, nullptr))
        return firebirdFailure(sv);
    char buffer[16384];
    for (;;) {
        unsigned short got = 0;
        const ISC_STATUS r =
            client::isc_get_segment.function(sv, &blob, &got, sizeof buffer, buffer);
        if (r == 0 || r == isc_segment) {
            out->append(buffer, got);
            continue;
        }
        if (r == isc_segstr_eof)
            break;
        const Status s = firebirdFailure(sv);
        client::isc_close_blob.function(sv, &blob);
        return s;
    }
    client::isc_close_blob.function(sv, &blob);
    return status::Ok;
}

Status decodeRow(StatementObject *st, std::vector<FieldValue> *row)
{
    XSQLDA *da = st->out.get();
    row->assign(std::size_t(da->sqld), FieldValue{});
    for (int i = 0; i < da->sqld; ++i) {
        const XSQLVAR &v = da->sqlvar[i];
        FieldValue &f = (*row)[std::size_t(i)];
        if (v.sqlind && *v.sqlind < 0)
            continue;
        f.isNull = false;
        const char *data = v.sqldata;
        switch (v.sqltype & ~1) {
        case SQL_SHORT: {
            ISC_SHORT x;
            std::memcpy(&x, data, sizeof x);
            f.integer = x;
            break;
        }
        case SQL_LONG: {
            ISC_LONG x;
            std::memcpy(&x, data, sizeof x);
            f.integer = x;
            break;
        }
        case SQL_INT64: {
            ISC_INT64 x;
            std::memcpy(&x, data, sizeof x);
            f.integer = x;
            break;
        }
        case SQL_FLOAT: {
            float x;
            std::memcpy(&x, data, sizeof x);
            f.number = x;
            break;
        }
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            std::memcpy(&f.number, data, sizeof f.number);
            break;
        case SQL_TEXT: {
            QByteArray text(data, v.sqllen);
            if (st->database->trimFixedText) {
                while (text.endsWith(' '))
                    text.chop(1);
            }
            f.bytes = text;
            break;
        }
        case SQL_VARYING: {
            unsigned short length;
            std::memcpy(&length, data, sizeof length);
            f.bytes = QByteArray(data + 2, std::min<int>(length, v.sqllen));
            break;
        }
        case SQL_TIMESTAMP: {
            ISC_TIMESTAMP ts;
            std::memcpy(&ts, data, sizeof ts);
            f.date = std::int32_t(ts.timestamp_date) + IscDateOffset;
            f.time = std::int32_t(ts.timestamp_time / 10);
            break;
        }
        case SQL_TYPE_DATE: {
            ISC_DATE d;
            std::memcpy(&d, data, sizeof d);
            f.date = std::int32_t(d) + IscDateOffset;
            break;
        }
        case SQL_TYPE_TIME: {
            ISC_TIME t;
            std::memcpy(&t, data, sizeof t);
            f.time = std::int32_t(t / 10);
            break;
        }
        case SQL_BLOB: {
            ISC_QUAD id;
            std::memcpy(&id, data, sizeof id);
            const Status s = readBlob(st, id, &f.bytes);
            if (s != status::Ok)
                return s;
            break;
        }
        case SQL_BOOLEAN:
            f.integer = *reinterpret_cast<const unsigned char *>(data) ? 1 : 0;
            break;
        default:
            f.isNull = true;
        }
    }
    return status::Ok;
}

template <typename T> T readBuffer(const QByteArray &buffer, int offset)
{
    T value;
    std::memcpy(&value, buffer.constData() + offset, sizeof value);
    return value;
}

int valueSize(const ParamDesc &p)
{
    switch (p.type) {
    case FieldType::SmallInt:
    case FieldType::Boolean:
        return 2;
    case FieldType::Integer:
    case FieldType::Date:
    case FieldType::Time:
        return 4;
    case FieldType::LargeInt:
    case FieldType::Float:
    case FieldType::DateTime:
    case FieldType::Numeric:
        return 8;
    case FieldType::String:
    case FieldType::Memo:
    case FieldType::Blob:
        return p.length;
    case FieldType::Unknown:
        break;
    }
    return -1;
}

Status writeBlob(StatementObject *st, const QByteArray &bytes, ISC_QUAD *id)
{
    NEED(isc_create_blob2);
    NEED(isc_put_segment);
    NEED(isc_close_blob);
    ISC_STATUS_ARRAY sv;
    isc_blob_handle blob = 0;
    if (client::isc_create_blob2.function(sv, &st->database->db, &st->transaction->handle, &blob,
                                          id, 0, nullptr))
        return firebirdFailure(sv);
    for (int offset = 0; offset < bytes.size(); offset += 32000) {
        const int n = std::min(32000, int(bytes.size()) - offset);
        if (client::isc_put_segment.function(sv, &blob, static_cast<unsigned short>(n),
                                             bytes.constData() + offset)) {
            const Status s = firebirdFailure(sv);
            client::isc_close_blob.function(sv, &blob);
            return s;
        }
    }
    if (client::isc_close_blob.function(sv, &blob))
        return firebirdFailure(sv);
    return status::Ok;
}

// Fills the input XSQLDA from the parameter descriptors and buffer.
Status bindParams(StatementObject *st)
{
    XSQLDA *da = st->in.get();
    const int expected = da->sqld;
    const int given = st->paramsSet ? int(st->params.size()) : 0;
    if (expected != given) {
        errors::add(status::ParameterMismatch, 0,
                    QByteArray("The statement takes ") + QByteArray::number(expected) +
                        " parameters, " + QByteArray::number(given) + " were given.");
        return status::ParameterMismatch;
    }
    const QByteArray &buf = st->paramBuffer;
    for (const ParamDesc &p : st->params) {
        const int i = p.position - 1;
        XSQLVAR &v = da->sqlvar[i];
        const bool isNull = p.nullOffset > 0 && readBuffer<std::int16_t>(buf, p.nullOffset) == -1;
        const int described = v.sqltype & ~1;
        v.sqlscale = 0;
        QByteArray bytes;
        switch (p.type) {
        case FieldType::SmallInt:
            v.sqltype = SQL_SHORT;
            bytes = buf.mid(p.offset, 2);
            break;
        case FieldType::Integer:
            v.sqltype = SQL_LONG;
            bytes = buf.mid(p.offset, 4);
            break;
        case FieldType::LargeInt:
            v.sqltype = SQL_INT64;
            bytes = buf.mid(p.offset, 8);
            break;
        case FieldType::Numeric:
            v.sqltype = SQL_DOUBLE;
            bytes = buf.mid(p.offset, 8);
            break;
        case FieldType::Float:
            v.sqltype = SQL_DOUBLE;
            bytes = buf.mid(p.offset, 8);
            break;
        case FieldType::Boolean: {
            v.sqltype = SQL_BOOLEAN;
            bytes = QByteArray(1, readBuffer<std::int16_t>(buf, p.offset) ? 1 : 0);
            break;
        }
        case FieldType::Date:
        case FieldType::DateTime: {
            // A dialect-1 DATE is a timestamp; a timestamp goes into a DATE too.
            ISC_TIMESTAMP ts;
            ts.timestamp_date = ISC_DATE(readBuffer<std::int32_t>(buf, p.offset) - IscDateOffset);
            ts.timestamp_time = p.type == FieldType::DateTime
                                    ? ISC_TIME(readBuffer<std::int32_t>(buf, p.offset + 4)) * 10
                                    : 0;
            v.sqltype = SQL_TIMESTAMP;
            bytes = QByteArray(reinterpret_cast<const char *>(&ts), sizeof ts);
            break;
        }
        case FieldType::Time: {
            const std::int32_t ms = readBuffer<std::int32_t>(buf, p.offset);
            if (st->database->dialect >= 3) {
                const ISC_TIME t = ISC_TIME(ms) * 10;
                v.sqltype = SQL_TYPE_TIME;
                bytes = QByteArray(reinterpret_cast<const char *>(&t), sizeof t);
            } else {
                // Dialect 1 knows no TIME type: the server reads the text.
                bytes = QTime::fromMSecsSinceStartOfDay(ms).toString(u"HH:mm:ss.zzz").toLatin1();
                v.sqltype = SQL_TEXT;
                v.sqlsubtype = 0;
                v.sqllen = ISC_SHORT(bytes.size());
            }
            break;
        }
        case FieldType::String:
        case FieldType::Memo:
        case FieldType::Blob: {
            const QByteArray value = buf.mid(p.offset, p.length);
            if (described == SQL_BLOB && !isNull) {
                ISC_QUAD id;
                const Status s = writeBlob(st, value, &id);
                if (s != status::Ok)
                    return s;
                v.sqltype = SQL_BLOB;
                bytes = QByteArray(reinterpret_cast<const char *>(&id), sizeof id);
            } else if (value.size() > 32765) {
                errors::add(status::InvalidParameter, 0, "A text parameter is too long.");
                return status::InvalidParameter;
            } else {
                v.sqltype = SQL_TEXT;
                v.sqlsubtype = 0;
                v.sqllen = ISC_SHORT(value.size());
                bytes = value;
            }
            break;
        }
        case FieldType::Unknown:
            errors::add(status::InvalidParameter, 0, "A parameter has no type.");
            return status::InvalidParameter;
        }
        if (p.type != FieldType::String && p.type != FieldType::Memo && p.type != FieldType::Blob &&
            !(p.type == FieldType::Time && v.sqltype == SQL_TEXT))
            v.sqllen = ISC_SHORT(bytes.size());
        v.sqldata = st->in.store(i, bytes);
        v.sqltype |= 1;
        v.sqlind = st->in.indicator(i);
        *v.sqlind = isNull ? -1 : 0;
    }
    return status::Ok;
}

std::int64_t recordsChanged(StatementObject *st)
{
    if (client::need(client::isc_dsql_sql_info) != status::Ok ||
        client::need(client::isc_vax_integer) != status::Ok)
        return -1;
    const char items[] = {isc_info_sql_records};
    char result[128];
    ISC_STATUS_ARRAY sv;
    if (client::isc_dsql_sql_info.function(sv, &st->stmt, sizeof items, items, sizeof result,
                                           result))
        return -1;
    if (result[0] != isc_info_sql_records)
        return -1;
    std::int64_t total = 0;
    const char *p = result + 3;
    while (*p != isc_info_end && p < result + sizeof result - 7) {
        const char item = *p++;
        const short length = short(client::isc_vax_integer.function(p, 2));
        p += 2;
        const std::int64_t count = client::isc_vax_integer.function(p, length);
        p += length;
        if (item == isc_info_req_insert_count || item == isc_info_req_update_count ||
            item == isc_info_req_delete_count)
            total += count;
    }
    return total;
}

int statementType(StatementObject *st)
{
    if (client::need(client::isc_dsql_sql_info) != status::Ok ||
        client::need(client::isc_vax_integer) != status::Ok)
        return 0;
    const char items[] = {isc_info_sql_stmt_type};
    char result[16];
    ISC_STATUS_ARRAY sv;
    if (client::isc_dsql_sql_info.function(sv, &st->stmt, sizeof items, items, sizeof result,
                                           result))
        return 0;
    if (result[0] != isc_info_sql_stmt_type)
        return 0;
    const short length = short(client::isc_vax_integer.function(result + 1, 2));
    return int(client::isc_vax_integer.function(result + 3, length));
}

} // namespace

// ---------------------------------------------------------------- start and stop

Status initialize(const Environment *environment)
{
    State &s = state();
    Lock lock(s.mutex);
    errors::clear();
    if (s.initCount > 0) {
        ++s.initCount;
        return status::AlreadyInitialized;
    }
    const config::Configuration c = config::read();
    QByteArray library = c.clientLibrary;
    if (library.contains('/') && !QDir::isAbsolutePath(QFile::decodeName(library)) &&
        !c.folder.isEmpty())
        library = QFile::encodeName(QDir::cleanPath(c.folder + QFile::decodeName(library)));
    Status st = client::load(library);
    if (st != status::Ok)
        return st;
    // The entries every connection needs; a library without them is not ours.
    st = client::need(client::isc_attach_database, true);
    if (st == status::Ok)
        st = client::need(client::fb_interpret, true);
    if (st != status::Ok) {
        client::unload();
        return st;
    }
    if (!s.atExitRegistered) {
        // Registered after the library's own clean-up, so it runs before it.
        std::atexit(shutdownAtExit);
        s.atExitRegistered = true;
    }
    s.language = environment ? QByteArray(environment->language) : QByteArray("0009");
    auto *session = new SessionObject;
    session->name = "Default";
    s.sessions.insert(session);
    s.current = session;
    s.initCount = 1;
    return status::Ok;
}

Status exitEngine()
{
    State &s = state();
    Lock lock(s.mutex);
    errors::clear();
    if (s.initCount == 0)
        return notInitialized();
    if (--s.initCount == 0)
        shutdownAll(true);
    return status::Ok;
}

bool isInitialized()
{
    Lock lock(state().mutex);
    return state().initCount > 0;
}

Status currentSession(SessionHandle *session)
{
    Lock lock(state().mutex);
    errors::clear();
    if (state().initCount == 0 || !state().current)
        return notInitialized();
    *session = state().current;
    return status::Ok;
}

Status startSession(const QByteArray &name, SessionHandle *session)
{
    Lock lock(state().mutex);
    errors::clear();
    if (state().initCount == 0)
        return notInitialized();
    auto *object = new SessionObject;
    object->name = name;
    state().sessions.insert(object);
    *session = object;
    return status::Ok;
}

Status closeSession(SessionHandle session)
{
    Lock lock(state().mutex);
    errors::clear();
    if (!validSession(session))
        return invalid("session");
    dropSession(session);
    return status::Ok;
}

Status setAliasScope(SessionHandle session, unsigned scopes)
{
    Lock lock(state().mutex);
    errors::clear();
    if (!validSession(session))
        return invalid("session");
    session->scopes = scopes & ScopeAll;
    return status::Ok;
}

Status aliasScope(SessionHandle session, unsigned *scopes)
{
    Lock lock(state().mutex);
    errors::clear();
    if (!validSession(session))
        return invalid("session");
    *scopes = session->scopes;
    return status::Ok;
}

// ---------------------------------------------------------------- aliases

Status aliasDescription(SessionHandle session, const QByteArray &alias, AliasDescription *out)
{
    Lock lock(state().mutex);
    errors::clear();
    if (!validSession(session))
        return invalid("session");
    const auto found = findAlias(session, alias);
    if (!found)
        return unknownAlias(alias);
    out->name = found->name;
    out->driverType = found->driver.isEmpty() ? QByteArray("FIREBIRD") : found->driver.toUpper();
    return status::Ok;
}

Status aliasOpenParams(SessionHandle session, const QByteArray &alias, ParamList *out)
{
    Lock lock(state().mutex);
    errors::clear();
    if (!validSession(session))
        return invalid("session");
    const auto found = findAlias(session, alias);
    if (!found)
        return unknownAlias(alias);
    *out = found->params;
    return status::Ok;
}

Status aliasNames(SessionHandle session, QList<QByteArray> *out)
{
    Lock lock(state().mutex);
    errors::clear();
    if (!validSession(session))
        return invalid("session");
    out->clear();
    if (session->scopes & ScopePersistent) {
        for (const config::Alias &a : config::read().aliases)
            out->append(a.name);
    }
    if (session->scopes & ScopeSession) {
        for (const SessionAlias &a : std::as_const(session->aliases))
            out->append(a.name);
    }
    return status::Ok;
}

Status addAlias(SessionHandle session, const QByteArray &name, const QByteArray &driverType,
                const ParamList &params, const QByteArray &configuredAs)
{
    Lock lock(state().mutex);
    errors::clear();
    if (!validSession(session))
        return invalid("session");
    if (name.isEmpty()) {
        errors::add(status::InvalidParameter, 0, "An alias needs a name.");
        return status::InvalidParameter;
    }
    const unsigned saved = session->scopes;
    session->scopes = ScopeAll;
    const bool exists = findAlias(session, name).has_value();
    session->scopes = saved;
    if (exists) {
        errors::add(status::DuplicateAlias, 0, "Alias: " + name);
        return status::DuplicateAlias;
    }
    if (!knownDriver(driverType)) {
        errors::add(status::UnknownDriver, 0, "Driver: " + driverType);
        return status::UnknownDriver;
    }
    session->aliases.append(SessionAlias{name, driverType, params, configuredAs});
    return status::Ok;
}

Status deleteAlias(SessionHandle session, const QByteArray &name)
{
    Lock lock(state().mutex);
    errors::clear();
    if (!validSession(session))
        return invalid("session");
    for (qsizetype i = 0; i < session->aliases.size(); ++i) {
        if (qstricmp(session->aliases[i].name.constData(), name.constData()) == 0) {
            session->aliases.removeAt(i);
            return status::Ok;
        }
    }
    return unknownAlias(name);
}

Status driverNames(QList<QByteArray> *out)
{
    *out = {QByteArray("FIREBIRD")};
    return status::Ok;
}

// ---------------------------------------------------------------- connections

Status openDatabase(SessionHandle session, const QByteArray &name, const QByteArray &driverType,
                    OpenMode openMode, ShareMode shareMode, const QByteArray &password,
                    DatabaseHandle *database)
{
    Lock lock(state().mutex);
    errors::clear();
    *database = nullptr;
    if (state().initCount == 0)
        return notInitialized();
    if (!validSession(session))
        return invalid("session");
    const auto alias = findAlias(session, name);
    if (!alias)
        return unknownAlias(name);
    const QByteArray driver = driverType.isEmpty() ? alias->driver : driverType;
    if (!knownDriver(driver)) {
        errors::add(status::UnknownDriver, 0, "Driver: " + driver);
        return status::UnknownDriver;
    }
    if (shareMode == ShareMode::Exclusive) {
        errors::add(status::NotSupported, 0, "Exclusive connections are not supported.");
        return status::NotSupported;
    }
    const QByteArray *server = config::findParam(alias->params, "SERVER NAME");
    if (!server || server->trimmed().isEmpty()) {
        errors::add(status::NoServerName, 0,
                    "Alias: " + (alias->configuredAs.isEmpty() ? name : alias->configuredAs));
        return status::NoServerName;
    }
    const QByteArray *user = config::findParam(alias->params, "USER NAME");
    const QByteArray *charset = config::findParam(alias->params, "LANGDRIVER");
    const QByteArray *dialectText = config::findParam(alias->params, "SQL DIALECT");
    const QByteArray *role = config::findParam(alias->params, "ROLE NAME");
    int dialect = 3;
    if (dialectText && !dialectText->trimmed().isEmpty()) {
        bool ok = false;
        dialect = dialectText->trimmed().toInt(&ok);
        if (!ok || dialect < 1 || dialect > 3) {
            errors::add(status::InvalidParameter, 0, "SQL DIALECT: " + *dialectText);
            return status::InvalidParameter;
        }
    }
    const QByteArray characterSet =
        charset && !charset->trimmed().isEmpty() ? charset->trimmed().toUpper() : "NONE";

    // With isc_dpb_utf8_filename every text of the parameter block is UTF-8.
    const auto utf8 = [](const QByteArray &cp1250) { return fromCp1250(cp1250).toUtf8(); };
    QByteArray dpb(1, char(isc_dpb_version1));
    bool fits = appendDpb(dpb, isc_dpb_utf8_filename, QByteArray());
    if (user && !user->isEmpty())
        fits = fits && appendDpb(dpb, isc_dpb_user_name, utf8(*user));
    if (!password.isEmpty())
        fits = fits && appendDpb(dpb, isc_dpb_password, utf8(password));
    fits = fits && appendDpb(dpb, isc_dpb_lc_ctype, characterSet);
    if (role && !role->isEmpty())
        fits = fits && appendDpb(dpb, isc_dpb_sql_role_name, utf8(*role));
    const std::int32_t dialect32 = dialect;
    fits = fits && appendDpb(dpb, isc_dpb_sql_dialect,
                             QByteArray(reinterpret_cast<const char *>(&dialect32), 4));
    if (!fits || dpb.size() > 32767) {
        errors::add(status::InvalidParameter, 0, "A connection parameter is too long.");
        return status::InvalidParameter;
    }

    NEED(isc_attach_database);
    const QByteArray target = connectionString(server->trimmed());
    ISC_STATUS_ARRAY sv;
    isc_db_handle db = 0;
    ISC_STATUS attached;
    {
        const Utf8CharacterType utf8Names;
        attached = client::isc_attach_database.function(
            sv, 0, target.constData(), &db, static_cast<short>(dpb.size()), dpb.constData());
    }
    if (attached)
        return firebirdFailure(sv, Call::Attach);

    auto *object = new DatabaseObject;
    object->session = session;
    object->db = db;
    object->charset = characterSet;
    object->driverType = driver.isEmpty() ? QByteArray("FIREBIRD") : driver.toUpper();
    object->dialect = static_cast<unsigned short>(dialect);
    object->readOnly = openMode == OpenMode::ReadOnly;
    session->databases.insert(object);
    state().databases.insert(object);
    *database = object;
    return status::Ok;
}

Status closeDatabase(DatabaseHandle database)
{
    Lock lock(state().mutex);
    errors::clear();
    if (!validDatabase(database))
        return invalid("database");
    return dropDatabase(database);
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
    Lock lock(state().mutex);
    errors::clear();
    if (!validDatabase(database))
        return invalid("database");
    return endIdleTransactions(database);
}

Status setLockTimeout(DatabaseHandle database, int seconds)
{
    Lock lock(state().mutex);
    errors::clear();
    if (!validDatabase(database))
        return invalid("database");
    const int timeout = seconds > 0 ? seconds : 0;
    if (database->lockTimeout == timeout)
        return status::Ok;
    database->lockTimeout = timeout;
    // The timeout is a transaction's: the next statements start new ones.
    return endIdleTransactions(database);
}

Status languageDriver(DatabaseHandle database, QByteArray *charset)
{
    Lock lock(state().mutex);
    errors::clear();
    if (!validDatabase(database))
        return invalid("database");
    *charset = database->charset;
    return status::Ok;
}

Status getProperty(DatabaseHandle database, std::uint32_t property, QByteArray *value)
{
    Lock lock(state().mutex);
    errors::clear();
    if (!validDatabase(database))
        return invalid("database");
    if (property != prop::DatabaseDriverType) {
        errors::add(status::InvalidParameter, 0, "Unknown property.");
        return status::InvalidParameter;
    }
    *value = database->driverType;
    return status::Ok;
}

Status getProperty(DatabaseHandle database, std::uint32_t property, bool *value)
{
    Lock lock(state().mutex);
    errors::clear();
    if (!validDatabase(database))
        return invalid("database");
    switch (property) {
    case prop::DatabaseAutoCommit:
        *value = true;
        return status::Ok;
    case prop::DatabaseTrimFixedText:
        *value = database->trimFixedText;
        return status::Ok;
    case prop::DatabaseKeepWarnings:
        *value = database->keepWarnings;
        return status::Ok;
    }
    errors::add(status::InvalidParameter, 0, "Unknown property.");
    return status::InvalidParameter;
}

Status setProperty(DatabaseHandle database, std::uint32_t property, bool value)
{
    Lock lock(state().mutex);
    errors::clear();
    if (!validDatabase(database))
        return invalid("database");
    switch (property) {
    case prop::DatabaseAutoCommit:
        if (value)
            return status::Ok;
        errors::add(status::NotSupported, 0, "Every execution commits on its own.");
        return status::NotSupported;
    case prop::DatabaseTrimFixedText:
        database->trimFixedText = value;
        return status::Ok;
    case prop::DatabaseKeepWarnings:
        database->keepWarnings = value;
        return status::Ok;
    }
    errors::add(status::InvalidParameter, 0, "Unknown property.");
    return status::InvalidParameter;
}

// ---------------------------------------------------------------- statements

Status allocStatement(DatabaseHandle database, StatementHandle *statement)
{
    Lock lock(state().mutex);
    errors::clear();
    *statement = nullptr;
    if (!validDatabase(database))
        return invalid("database");
    NEED(isc_dsql_allocate_statement);
    ISC_STATUS_ARRAY sv;
    isc_stmt_handle stmt = 0;
    if (client::isc_dsql_allocate_statement.function(sv, &database->db, &stmt))
        return firebirdFailure(sv);
    auto *object = new StatementObject;
    object->database = database;
    object->stmt = stmt;
    database->statements.insert(object);
    state().statements.insert(object);
    *statement = object;
    return status::Ok;
}

Status getProperty(StatementHandle statement, std::uint32_t property, std::int64_t *value)
{
    Lock lock(state().mutex);
    errors::clear();
    if (!validStatement(statement))
        return invalid("statement");
    switch (property) {
    case prop::StatementRowsAffected:
        if (statement->rowsAffected < 0) {
            errors::add(status::NotSupported, 0, "The number of rows is not known.");
            return status::NotSupported;
        }
        *value = statement->rowsAffected;
        return status::Ok;
    case prop::StatementUniDirectional:
        *value = statement->uniDirectional;
        return status::Ok;
    case prop::StatementLiveResult:
        *value = 0;
        return status::Ok;
    }
    errors::add(status::InvalidParameter, 0, "Unknown property.");
    return status::InvalidParameter;
}

Status setProperty(StatementHandle statement, std::uint32_t property, bool value)
{
    Lock lock(state().mutex);
    errors::clear();
    if (!validStatement(statement))
        return invalid("statement");
    switch (property) {
    case prop::StatementUniDirectional:
        statement->uniDirectional = value;
        return status::Ok;
    case prop::StatementLiveResult:
        if (!value)
            return status::Ok;
        errors::add(status::NotSupported, 0, "Results cannot be edited.");
        return status::NotSupported;
    }
    errors::add(status::InvalidParameter, 0, "Unknown property.");
    return status::InvalidParameter;
}

Status prepare(StatementHandle statement, const QByteArray &text)
{
    Lock lock(state().mutex);
    errors::clear();
    if (!validStatement(statement))
        return invalid("statement");
    StatementObject *st = statement;
    if (st->cursor) {
        errors::add(status::InvalidParameter, 0, "The statement has an open cursor.");
        return status::InvalidParameter;
    }
    NEED(isc_dsql_prepare);
    NEED(isc_dsql_describe);
    NEED(isc_dsql_describe_bind);
    DatabaseObject *db = st->database;
    st->prepared = false;
    st->paramsSet = false;
    st->params.clear();
    st->rowsAffected = -1;
    const Status s = beginTransaction(db, db->work);
    if (s != status::Ok)
        return s;
    ISC_STATUS_ARRAY sv;
    st->out.resize(8);
    if (client::isc_dsql_prepare.function(
            sv, &db->work.handle, &st->stmt,
            // 0: read up to the terminating NUL
            static_cast<unsigned short>(text.size() <= 65535 ? text.size() : 0), text.constData(),
            db->dialect, st->out.get()))
        return callFailed(db, sv, Call::Request);
    if (st->out->sqld > st->out->sqln) {
        st->out.resize(st->out->sqld);
        if (client::isc_dsql_describe.function(sv, &st->stmt, SQL_DIALECT_CURRENT, st->out.get()))
            return callFailed(db, sv, Call::Request);
    }
    st->out.allocate();
    st->in.resize(8);
    if (client::isc_dsql_describe_bind.function(sv, &st->stmt, SQL_DIALECT_CURRENT, st->in.get()))
        return callFailed(db, sv, Call::Request);
    if (st->in->sqld > st->in->sqln) {
        st->in.resize(st->in->sqld);
        if (client::isc_dsql_describe_bind.function(sv, &st->stmt, SQL_DIALECT_CURRENT,
                                                    st->in.get()))
            return callFailed(db, sv, Call::Request);
    }
    st->type = statementType(st);
    st->prepared = true;
    return status::Ok;
}

Status setParams(StatementHandle statement, const std::vector<ParamDesc> &params,
                 const QByteArray &buffer)
{
    Lock lock(state().mutex);
    errors::clear();
    if (!validStatement(statement))
        return invalid("statement");
    if (!statement->prepared) {
        errors::add(status::NotPrepared, 0, "Parameters need a prepared statement.");
        return status::NotPrepared;
    }
    std::vector<bool> seen(params.size() + 1, false);
    for (const ParamDesc &p : params) {
        const int size = valueSize(p);
        const bool placed = p.position >= 1 && p.position <= int(params.size()) &&
                            !seen[std::size_t(p.position)] && size >= 0 && p.offset >= 0 &&
                            qsizetype(p.offset) + size <= buffer.size() &&
                            (p.nullOffset == 0 ||
                             (p.nullOffset > 0 && qsizetype(p.nullOffset) + 2 <= buffer.size()));
        if (!placed) {
            errors::add(status::InvalidParameter, 0,
                        "Parameter " + QByteArray::number(p.position) + " is badly described.");
            return status::InvalidParameter;
        }
        seen[std::size_t(p.position)] = true;
    }
    statement->params = params;
    statement->paramBuffer = buffer;
    statement->paramsSet = true;
    return status::Ok;
}

// The last row has come: the server's cursor ends now rather than at the
// close, so that a caller walking the rows slowly does not keep the
// connection's transaction from being replaced meanwhile.
void endOfRows(CursorObject *c)
{
    c->serverEnd = true;
    closeServerCursor(c);
    c->commitStatus = commitCursorWork(c);
    if (c->commitStatus != status::Ok) {
        c->commitEntries = errors::entries();
        errors::clear();
    }
}

// Fetches one row from the server onto the cursor's rows. EndOfData at the
// end of the rows.
Status fetchFromServer(CursorObject *c, bool keepAllWarnings)
{
    StatementObject *st = c->statement;
    ISC_STATUS_ARRAY sv;
    const ISC_STATUS r = client::isc_dsql_fetch.function(
        sv, &st->stmt, SQLDA_VERSION1, st->out->sqld > 0 ? st->out.get() : nullptr);
    if (r == 100) {
        endOfRows(c);
        return status::EndOfData;
    }
    if (r != 0) {
        c->failed = true;
        return statementFailed(st, sv);
    }
    keepWarnings(sv, st->database, keepAllWarnings);
    std::vector<FieldValue> row;
    const Status s = decodeRow(st, &row);
    if (s != status::Ok) {
        c->failed = true;
        return s;
    }
    if (st->uniDirectional)
        c->rows.clear();
    c->rows.push_back(std::move(row));
    return status::Ok;
}

// A cursor that can move back keeps every row it has read, so its rows are
// read at once, up to a bound, and its transaction ends with the last of them.
// A failure is kept for the fetch that reaches it.
constexpr std::size_t ReadAheadBytes = 16u << 20;

void readAhead(CursorObject *c)
{
    std::size_t bytes = 0;
    while (bytes < ReadAheadBytes) {
        const Status s = fetchFromServer(c, true);
        if (s == status::EndOfData)
            return;
        if (s != status::Ok) {
            c->pendingFailure = s;
            c->pendingEntries = errors::entries();
            errors::clear();
            return;
        }
        bytes += sizeof(std::vector<FieldValue>);
        for (const FieldValue &v : c->rows.back())
            bytes += sizeof v + std::size_t(v.bytes.size());
    }
}

Status execute(StatementHandle statement, CursorHandle *cursor)
{
    Lock lock(state().mutex);
    errors::clear();
    if (cursor)
        *cursor = nullptr;
    if (!validStatement(statement))
        return invalid("statement");
    StatementObject *st = statement;
    if (!st->prepared) {
        errors::add(status::NotPrepared, 0, "The statement has not been prepared.");
        return status::NotPrepared;
    }
    if (st->cursor) {
        errors::add(status::InvalidParameter, 0, "The statement has an open cursor.");
        return status::InvalidParameter;
    }
    NEED(isc_dsql_execute);
    NEED(isc_dsql_execute2);
    NEED(isc_dsql_free_statement);
    errors::clearWarnings();
    st->rowsAffected = -1;
    DatabaseObject *db = st->database;
    const bool select =
        st->type == isc_info_sql_stmt_select || st->type == isc_info_sql_stmt_select_for_upd;
    st->transaction = select ? &db->reading : &db->work;
    Status s = beginTransaction(db, *st->transaction);
    if (s != status::Ok)
        return s;
    s = bindParams(st);
    if (s != status::Ok) {
        undo(db, *st->transaction);
        return s;
    }
    XSQLDA *in = st->in->sqld > 0 ? st->in.get() : nullptr;
    ISC_STATUS_ARRAY sv;
    if (select) {
        if (client::isc_dsql_execute.function(sv, &st->transaction->handle, &st->stmt, db->dialect,
                                              in))
            return statementFailed(st, sv);
        keepWarnings(sv, db);
        if (cursor) {
            auto *c = new CursorObject;
            c->statement = st;
            for (int i = 0; i < st->out->sqld; ++i) {
                const XSQLVAR &v = st->out->sqlvar[i];
                FieldDesc f;
                f.name = v.aliasname_length > 0 ? QByteArray(v.aliasname, v.aliasname_length)
                                                : QByteArray(v.sqlname, v.sqlname_length);
                f.type = fieldType(v, &f.fixedLength);
                f.size = (f.type == FieldType::String) ? v.sqllen : 0;
                f.scale = v.sqlscale < 0 ? -v.sqlscale : 0;
                c->fields.push_back(f);
            }
            st->cursor = c;
            ++db->serverCursors;
            state().cursors.insert(c);
            *cursor = c;
            if (!st->uniDirectional && client::need(client::isc_dsql_fetch) == status::Ok)
                readAhead(c);
            return status::Ok;
        }
        client::isc_dsql_free_statement.function(sv, &st->stmt, DSQL_close);
        s = commitReading(db);
        finishStatement(db);
        return s;
    }
    XSQLDA *out = st->out->sqld > 0 ? st->out.get() : nullptr;
    const ISC_STATUS r =
        st->type == isc_info_sql_stmt_exec_procedure
            ? client::isc_dsql_execute2.function(sv, &db->work.handle, &st->stmt, db->dialect, in,
                                                 out)
            : client::isc_dsql_execute.function(sv, &db->work.handle, &st->stmt, db->dialect, in);
    if (r)
        return statementFailed(st, sv);
    keepWarnings(sv, db);
    // Asking costs a round trip: only the plain changes say how many rows
    // they changed; a procedure's count is left unknown.
    const bool counted = st->type == isc_info_sql_stmt_insert ||
                         st->type == isc_info_sql_stmt_update ||
                         st->type == isc_info_sql_stmt_delete;
    st->rowsAffected = counted ? recordsChanged(st) : -1;
    finishStatement(db);
    return status::Ok;
}

Status rowsAffected(StatementHandle statement, std::int64_t *count)
{
    return getProperty(statement, prop::StatementRowsAffected, count);
}

Status cursorDescription(CursorHandle cursor, std::vector<FieldDesc> *fields)
{
    Lock lock(state().mutex);
    errors::clear();
    if (!validCursor(cursor))
        return invalid("cursor");
    *fields = cursor->fields;
    return status::Ok;
}

Status fetch(CursorHandle cursor, FetchDirection direction)
{
    Lock lock(state().mutex);
    errors::clear();
    if (!validCursor(cursor))
        return invalid("cursor");
    CursorObject *c = cursor;
    StatementObject *st = c->statement;
    const auto count = std::int64_t(c->rows.size());
    switch (direction) {
    case FetchDirection::Current:
        if (c->current < 0)
            return status::BeginningOfData;
        return c->current < count ? status::Ok : status::EndOfData;
    case FetchDirection::Prior:
        if (st->uniDirectional) {
            errors::add(status::NotSupported, 0, "The cursor moves forward only.");
            return status::NotSupported;
        }
        if (c->current <= 0) {
            c->current = -1;
            return status::BeginningOfData;
        }
        --c->current;
        return status::Ok;
    case FetchDirection::Next:
        break;
    }
    if (c->current + 1 < count) {
        ++c->current;
        return status::Ok;
    }
    if (c->pendingFailure != status::Ok) {
        const Status s = c->pendingFailure;
        c->pendingFailure = status::Ok;
        for (const ErrorEntry &e : std::as_const(c->pendingEntries))
            errors::add(e.status, e.nativeCode, e.text);
        c->pendingEntries.clear();
        c->current = count;
        return s;
    }
    if (c->serverEnd || c->failed) {
        c->current = count;
        return c->failed ? status::ServerError : status::EndOfData;
    }
    NEED(isc_dsql_fetch);
    const Status s = fetchFromServer(c, false);
    if (s != status::Ok) {
        c->current = count;
        return s;
    }
    c->current = std::int64_t(c->rows.size()) - 1;
    return status::Ok;
}

Status readField(CursorHandle cursor, int fieldNumber, FieldValue *value)
{
    Lock lock(state().mutex);
    errors::clear();
    if (!validCursor(cursor))
        return invalid("cursor");
    CursorObject *c = cursor;
    if (fieldNumber < 1 || fieldNumber > int(c->fields.size())) {
        errors::add(status::InvalidParameter, 0,
                    "No field number " + QByteArray::number(fieldNumber) + ".");
        return status::InvalidParameter;
    }
    if (c->current < 0)
        return status::BeginningOfData;
    if (c->current >= std::int64_t(c->rows.size()))
        return status::EndOfData;
    *value = c->rows[std::size_t(c->current)][std::size_t(fieldNumber - 1)];
    return status::Ok;
}

Status closeCursor(CursorHandle cursor)
{
    Lock lock(state().mutex);
    errors::clear();
    if (!validCursor(cursor))
        return invalid("cursor");
    DatabaseObject *db = cursor->statement->database;
    Status result = status::Ok;
    dropCursor(cursor, &result);
    finishStatement(db);
    return result;
}

Status freeStatement(StatementHandle statement)
{
    Lock lock(state().mutex);
    errors::clear();
    if (!validStatement(statement))
        return invalid("statement");
    dropStatement(statement);
    return status::Ok;
}

// ---------------------------------------------------------------- helpers

QString configurationFile()
{
    const config::Configuration c = config::read();
    return c.file;
}

HandleCounts openHandles()
{
    Lock lock(state().mutex);
    const State &s = state();
    return HandleCounts{int(s.sessions.size()), int(s.databases.size()), int(s.statements.size()),
                        int(s.cursors.size())};
}

std::int32_t dayNumber(int year, int month, int day)
{
    return std::int32_t(QDate(year, month, day).toJulianDay() - 1721425);
}

void dayNumberToDate(std::int32_t number, int *year, int *month, int *day)
{
    QDate::fromJulianDay(qint64(number) + 1721425).getDate(year, month, day);
}

} // namespace engine
