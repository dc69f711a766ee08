/*
 * Allocates, prepares, executes and frees statements on a connection. Text is prepared either by
 * asking the server or directly, from fixed-size column types the caller supplies. Execution picks
 * a transaction by kind: selects run in the connection's reading transaction and may open a
 * cursor, and everything else runs in its work transaction. A direct statement skips the server
 * prepare and sends its text with the immediate-execution calls. A direct select that does not
 * give exactly one row falls back to a real prepare and a cursor. The fields prepared, direct,
 * type and cursor carry the state from prepare to execute.
 */
#include "db/engine/engine_internal.h"
#include "db/engine/error_stack.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace engine {

namespace {

std::int64_t recordsChanged(StatementObject *st)
{
    // Returns -1 when the client library lacks an entry, the call fails, or the reply does not
    // start with the records item.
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
    // The reply starts with the item byte and a two-byte length, so the per-operation entries
    // begin at offset 3. Each entry is an item byte, a two-byte little-endian length and a value
    // of that length. Only the insert, update and delete counts are summed; the select count is
    // skipped.
    const char *p = result + 3;
    // Stops at isc_info_end, or when fewer than eight bytes of result remain.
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

// ---------------------------------------------------------------- statements

Status allocStatement(DatabaseHandle database, StatementHandle *statement)
{
    const Entry entry(database);
    *statement = nullptr;
    if (!entry)
        return entry.failure();
    NEED(isc_dsql_allocate_statement);
    ISC_STATUS_ARRAY sv;
    isc_stmt_handle stmt = 0;
    // On failure no object is created, and *statement stays null from the line above.
    if (client::isc_dsql_allocate_statement.function(sv, &database->db, &stmt))
        return firebirdFailure(sv);
    auto *object = new StatementObject;
    object->database = database;
    object->stmt = stmt;
    // Registered with its connection and in the engine's registry.
    database->statements.insert(object);
    state().statements.insert(object);
    *statement = object;
    return status::Ok;
}

Status getProperty(StatementHandle statement, std::uint32_t property, std::int64_t *value)
{
    const Entry entry(statement);
    if (!entry)
        return entry.failure();
    switch (property) {
    case prop::StatementRowsAffected:
        // Negative means no count was obtained: before any execution, for a select or procedure,
        // or when the server's reply could not be read.
        if (statement->rowsAffected < 0) {
            errors::add(status::NotSupported, 0, "The number of rows is not known.");
            return status::NotSupported;
        }
        *value = statement->rowsAffected;
        return status::Ok;
    case prop::StatementUniDirectional:
        *value = statement->uniDirectional;
        return status::Ok;
    // Results are read-only: the property reads 0 and can only be set to false.
    case prop::StatementLiveResult:
        *value = 0;
        return status::Ok;
    }
    return unknownProperty();
}

Status setProperty(StatementHandle statement, std::uint32_t property, bool value)
{
    const Entry entry(statement);
    if (!entry)
        return entry.failure();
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
    return unknownProperty();
}

namespace {

// Asks the server what the statement is: its kind, its columns and its
// parameters.
Status prepareOnServer(StatementObject *st, const QByteArray &text)
{
    NEED(isc_dsql_prepare);
    NEED(isc_dsql_describe);
    NEED(isc_dsql_describe_bind);
    DatabaseObject *db = st->database;
    // The work transaction is begun first, because the prepare call takes a transaction handle.
    const Status s = beginTransaction(db, db->work);
    if (s != status::Ok)
        return s;
    ISC_STATUS_ARRAY sv;
    // Room for eight columns is offered first. If the server reports more (sqld over sqln), the
    // descriptor grows to sqld and is described again, so a 12-column select costs one more round
    // trip.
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
    // Gives each output column a buffer and asks for its null indicator.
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
    // prepared is set last, so a failure above leaves the statement unprepared, as startPrepare
    // left it.
    st->type = statementType(st);
    st->direct = false;
    st->prepared = true;
    return status::Ok;
}

// Starts taking a new text: whatever the last one left is forgotten.
Status startPrepare(StatementObject *st)
{
    // Refused while the statement has an open cursor; nothing is reset in that case.
    if (st->cursor) {
        errors::add(status::InvalidParameter, 0, "The statement has an open cursor.");
        return status::InvalidParameter;
    }
    st->prepared = false;
    st->direct = false;
    st->text.clear();
    st->paramsSet = false;
    st->params.clear();
    st->rowsAffected = -1;
    return status::Ok;
}

// The columns a caller can vouch for, as the server is to send them.
struct DirectColumn {
    FieldType type;
    short sqltype;
    short length;
};
// Only these fixed-size numbers can be described without the server. A Float is asked for as a
// double, and any other type makes prepareDirect refuse.
constexpr DirectColumn DirectColumns[] = {
    {FieldType::SmallInt, SQL_SHORT, 2},
    {FieldType::Integer, SQL_LONG, 4},
    {FieldType::LargeInt, SQL_INT64, 8},
    {FieldType::Float, SQL_DOUBLE, 8},
};

bool describeColumn(const FieldDesc &f, XSQLVAR *v)
{
    const auto *column = std::find_if(std::begin(DirectColumns), std::end(DirectColumns),
                                      [&](const DirectColumn &c) { return c.type == f.type; });
    if (column == std::end(DirectColumns))
        return false;
    v->sqltype = column->sqltype;
    v->sqllen = column->length;
    v->sqlscale = 0;
    // A name longer than sqlname is cut to fit; no NUL is written, and sqlname_length carries the
    // length.
    const QByteArray name = f.name.left(int(sizeof v->sqlname));
    std::memcpy(v->sqlname, name.constData(), std::size_t(name.size()));
    v->sqlname_length = ISC_SHORT(name.size());
    return true;
}

} // namespace

Status prepare(StatementHandle statement, const QByteArray &text)
{
    const Entry entry(statement);
    if (!entry)
        return entry.failure();
    const Status s = startPrepare(statement);
    return s != status::Ok ? s : prepareOnServer(statement, text);
}

Status prepareDirect(StatementHandle statement, const QByteArray &text,
                     const std::vector<FieldDesc> &fields)
{
    const Entry entry(statement);
    if (!entry)
        return entry.failure();
    StatementObject *st = statement;
    const Status s = startPrepare(st);
    if (s != status::Ok)
        return s;
    // Sized to the caller's fields; sqld is set by hand, since no server describes this statement.
    st->out.resize(int(fields.size()));
    st->out->sqld = ISC_SHORT(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (!describeColumn(fields[i], &st->out->sqlvar[i])) {
            errors::add(status::NotSupported, 0,
                        "A column of this type cannot be read without a prepare.");
            return status::NotSupported;
        }
    }
    st->out.allocate();
    // One slot and no described parameters (sqld stays 0), so a direct statement takes no
    // parameters.
    st->in.resize(1);
    // Without columns the text runs without rows; with columns it counts as a select and so runs
    // in the reading transaction.
    st->type = fields.empty() ? isc_info_sql_stmt_exec_procedure : isc_info_sql_stmt_select;
    st->text = text;
    st->direct = true;
    st->prepared = true;
    return status::Ok;
}

namespace {

bool isSelect(const StatementObject *st)
{
    return st->type == isc_info_sql_stmt_select || st->type == isc_info_sql_stmt_select_for_upd;
}

Status startExecution(StatementObject *st, Transaction &t)
{
    // Recorded before beginning, so openServerCursor executes in the same transaction. If binding
    // fails, the transaction just begun is undone.
    st->transaction = &t;
    const Status s = beginTransaction(st->database, t);
    if (s != status::Ok)
        return s;
    const Status bound = bindParams(st);
    if (bound != status::Ok)
        undo(st->database, t);
    return bound;
}

Status openServerCursor(StatementObject *st, XSQLDA *in, CursorHandle *cursor)
{
    DatabaseObject *db = st->database;
    ISC_STATUS_ARRAY sv;
    if (client::isc_dsql_execute.function(sv, &st->transaction->handle, &st->stmt, db->dialect, in))
        return statementFailed(st, sv);
    // With no cursor asked for, the select runs only for its effect: the server cursor is closed
    // at once and the reading transaction committed.
    if (!cursor) {
        client::isc_dsql_free_statement.function(sv, &st->stmt, DSQL_close);
        const Status s = commitReading(db);
        finishStatement(db);
        return s;
    }
    CursorObject *c = newCursor(st);
    // Counts the cursors whose rows the reading transaction still holds.
    ++db->serverCursors;
    *cursor = c;
    // readAhead is called only for a cursor that may scroll, and only when the fetch entry is
    // present.
    if (!st->uniDirectional && client::need(client::isc_dsql_fetch) == status::Ok)
        readAhead(c);
    return status::Ok;
}

unsigned short textLength(const QByteArray &text)
{
    // 0: read up to the terminating NUL
    return static_cast<unsigned short>(text.size() <= 65535 ? text.size() : 0);
}

Status runDirectWithoutRows(StatementObject *st)
{
    DatabaseObject *db = st->database;
    ISC_STATUS_ARRAY sv;
    if (client::isc_dsql_execute_immediate.function(sv, &db->db, &db->work.handle,
                                                    textLength(st->text), st->text.constData(),
                                                    db->dialect, nullptr))
        return statementFailed(st, sv);
    finishStatement(db);
    return status::Ok;
}

// The row came with the execution; its work is committed now, and a refusal
// is told at the close as a cursor's would be.
Status keepDirectRow(StatementObject *st, CursorHandle *cursor)
{
    DatabaseObject *db = st->database;
    std::vector<FieldValue> row;
    Status s = decodeRow(st, &row);
    // A row that cannot be decoded undoes the reading transaction, so its work is not kept.
    if (s != status::Ok) {
        undo(db, db->reading);
        return s;
    }
    s = commitReading(db);
    // With no cursor asked for, the commit's status is returned directly.
    if (!cursor) {
        finishStatement(db);
        return s;
    }
    CursorObject *c = newCursor(st);
    // The commit's outcome and entries are stored on the cursor, and the call returns Ok; they
    // reach the caller when the cursor closes. No server cursor stays open, so serverCursors is
    // not raised.
    c->serverOpen = false;
    c->serverEnd = true;
    c->committed = true;
    c->commitStatus = s;
    c->commitEntries = errors::entries();
    errors::clear();
    c->rows.push_back(std::move(row));
    *cursor = c;
    finishStatement(db);
    return status::Ok;
}

// The statement runs in the cursors' transaction and sends its one row back
// with the execution. Without a row, or with more than one, the server stops
// with an error and the work is undone; the statement is then prepared and
// read as a cursor, so that it runs once after all.
Status runDirectWithRow(StatementObject *st, CursorHandle *cursor)
{
    DatabaseObject *db = st->database;
    ISC_STATUS_ARRAY sv;
    if (!client::isc_dsql_exec_immed2.function(sv, &db->db, &db->reading.handle,
                                               textLength(st->text), st->text.constData(),
                                               db->dialect, nullptr, st->out.get())) {
        return keepDirectRow(st, cursor);
    }
    // Only the errors for not exactly one row lead to the fallback; any other failure is reported
    // as it is.
    if (sv[1] != isc_sing_select_err && sv[1] != isc_stream_eof)
        return statementFailed(st, sv);
    // The failed attempt is undone and its errors cleared before the text is prepared on the
    // server and executed again as a cursor.
    undo(db, db->reading);
    errors::clear();
    Status s = prepareOnServer(st, st->text);
    if (s == status::Ok)
        s = startExecution(st, db->reading);
    // No input descriptor is passed, since a direct statement has no parameters.
    return s != status::Ok ? s : openServerCursor(st, nullptr, cursor);
}

Status runWithoutCursor(StatementObject *st, XSQLDA *in)
{
    DatabaseObject *db = st->database;
    // Procedures run through execute2, so their single output row lands in out; other statements
    // use execute.
    XSQLDA *out = st->out->sqld > 0 ? st->out.get() : nullptr;
    ISC_STATUS_ARRAY sv;
    const ISC_STATUS r =
        st->type == isc_info_sql_stmt_exec_procedure
            ? client::isc_dsql_execute2.function(sv, &db->work.handle, &st->stmt, db->dialect, in,
                                                 out)
            : client::isc_dsql_execute.function(sv, &db->work.handle, &st->stmt, db->dialect, in);
    if (r)
        return statementFailed(st, sv);
    // Asking costs a round trip: only the plain changes say how many rows
    // they changed; a procedure's count is left unknown.
    const bool counted = st->type == isc_info_sql_stmt_insert ||
                         st->type == isc_info_sql_stmt_update ||
                         st->type == isc_info_sql_stmt_delete;
    st->rowsAffected = counted ? recordsChanged(st) : -1;
    finishStatement(db);
    return status::Ok;
}

} // namespace

Status execute(StatementHandle statement, CursorHandle *cursor)
{
    const Entry entry(statement);
    // Cleared before any check, so every failure leaves the caller's cursor null.
    if (cursor)
        *cursor = nullptr;
    if (!entry)
        return entry.failure();
    StatementObject *st = statement;
    if (!st->prepared) {
        errors::add(status::NotPrepared, 0, "The statement has not been prepared.");
        return status::NotPrepared;
    }
    if (st->cursor) {
        errors::add(status::InvalidParameter, 0, "The statement has an open cursor.");
        return status::InvalidParameter;
    }
    // Every client entry the chosen path needs is checked before a transaction is begun.
    NEED(isc_dsql_execute);
    NEED(isc_dsql_execute2);
    NEED(isc_dsql_free_statement);
    if (st->direct) {
        NEED(isc_dsql_execute_immediate);
        NEED(isc_dsql_exec_immed2);
    }
    st->rowsAffected = -1;
    DatabaseObject *db = st->database;
    const bool reading = isSelect(st);
    // The transaction is chosen by the kind stored at prepare: a select uses reading even when no
    // cursor is asked for.
    const Status s = startExecution(st, reading ? db->reading : db->work);
    if (s != status::Ok)
        return s;
    if (st->direct)
        return reading ? runDirectWithRow(st, cursor) : runDirectWithoutRows(st);
    XSQLDA *in = st->in->sqld > 0 ? st->in.get() : nullptr;
    if (reading)
        return openServerCursor(st, in, cursor);
    return runWithoutCursor(st, in);
}

Status rowsAffected(StatementHandle statement, std::int64_t *count)
{
    // Same result and NotSupported case as the StatementRowsAffected property.
    return getProperty(statement, prop::StatementRowsAffected, count);
}

Status freeStatement(StatementHandle statement)
{
    const Entry entry(statement);
    if (!entry)
        return entry.failure();
    // The handle is not valid after this returns.
    dropStatement(statement);
    return status::Ok;
}

} // namespace engine
