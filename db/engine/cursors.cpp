/*
 * Manages cursors over a statement's output rows. newCursor describes the fields from the output
 * descriptor and registers the cursor. fetch walks the rows already held in memory and asks the
 * server for one more only when it runs past them. readAhead fills rows up to a byte bound and
 * keeps any failure for the fetch that reaches it. When the server reports the last row, endOfRows
 * closes the server cursor and commits at once, and the outcome is kept for closeCursor.
 */
#include "db/engine/engine_internal.h"
#include "db/engine/error_stack.h"

namespace engine {

namespace {

// The last row has come: the server's cursor ends now rather than at the
// close, so that a caller walking the rows slowly does not keep the
// connection's transaction from being replaced meanwhile.
void endOfRows(CursorObject *c)
{
    // Set before anything else so that fetch never asks the server again for this cursor.
    c->serverEnd = true;
    closeServerCursor(c);
    c->commitStatus = commitCursorWork(c);
    // A failed commit's error entries are moved off the error stack and kept with the cursor, so
    // the call now running reports only its own errors and the close can report these.
    if (c->commitStatus != status::Ok) {
        c->commitEntries = errors::entries();
        errors::clear();
    }
}

// Fetches one row from the server onto the cursor's rows. EndOfData at the
// end of the rows.
Status fetchFromServer(CursorObject *c)
{
    StatementObject *st = c->statement;
    ISC_STATUS_ARRAY sv;
    const ISC_STATUS r = client::isc_dsql_fetch.function(
        sv, &st->stmt, SQLDA_VERSION1, st->out->sqld > 0 ? st->out.get() : nullptr);
    // A fetch answer of 100 means no row is left, which ends the server's cursor here.
    if (r == 100) {
        endOfRows(c);
        return status::EndOfData;
    }
    if (r != 0) {
        c->failed = true;
        return statementFailed(st, sv);
    }
    std::vector<FieldValue> row;
    const Status s = decodeRow(st, &row);
    if (s != status::Ok) {
        c->failed = true;
        return s;
    }
    // A forward-only cursor keeps only the newest row, so its rows hold one entry and fetch leaves
    // current at 0.
    if (st->uniDirectional)
        c->rows.clear();
    c->rows.push_back(std::move(row));
    return status::Ok;
}

// A cursor that can move back keeps every row it has read, so its rows are
// read at once, up to a bound, and its transaction ends with the last of them.
// A failure is kept for the fetch that reaches it.
constexpr std::size_t ReadAheadBytes = 16u << 20;

} // namespace

CursorObject *newCursor(StatementObject *st)
{
    auto *c = new CursorObject;
    c->statement = st;
    for (int i = 0; i < st->out->sqld; ++i) {
        const XSQLVAR &v = st->out->sqlvar[i];
        FieldDesc f;
        // The alias, when the query gave one, names the field in preference to the column name.
        f.name = v.aliasname_length > 0 ? QByteArray(v.aliasname, v.aliasname_length)
                                        : QByteArray(v.sqlname, v.sqlname_length);
        f.type = fieldType(v, &f.fixedLength);
        f.size = (f.type == FieldType::String) ? v.sqllen : 0;
        // A negative scale of -2 gives 2 decimal places; zero or positive scales give 0.
        f.scale = v.sqlscale < 0 ? -v.sqlscale : 0;
        c->fields.push_back(f);
    }
    st->cursor = c;
    state().cursors.insert(c);
    return c;
}

void readAhead(CursorObject *c)
{
    std::size_t bytes = 0;
    while (bytes < ReadAheadBytes) {
        const Status s = fetchFromServer(c);
        if (s == status::EndOfData)
            return;
        if (s != status::Ok) {
            // The failure is parked rather than returned, and its entries are taken off the error
            // stack.
            c->pendingFailure = s;
            c->pendingEntries = errors::entries();
            errors::clear();
            return;
        }
        // This is a rough size: the row vector plus each value and its bytes. The loop checks only
        // after adding a row, so the last row read can carry the total past the bound.
        bytes += sizeof(std::vector<FieldValue>);
        for (const FieldValue &v : c->rows.back())
            bytes += sizeof v + std::size_t(v.bytes.size());
    }
}

Status cursorDescription(CursorHandle cursor, std::vector<FieldDesc> *fields)
{
    const Entry entry(cursor);
    if (!entry)
        return entry.failure();
    *fields = cursor->fields;
    return status::Ok;
}

Status fetch(CursorHandle cursor, FetchDirection direction)
{
    const Entry entry(cursor);
    if (!entry)
        return entry.failure();
    CursorObject *c = cursor;
    StatementObject *st = c->statement;
    const auto count = std::int64_t(c->rows.size());
    switch (direction) {
    case FetchDirection::Current:
        // current is -1 before the first row and equals count past the last.
        if (c->current < 0)
            return status::BeginningOfData;
        return c->current < count ? status::Ok : status::EndOfData;
    case FetchDirection::Prior:
        if (st->uniDirectional) {
            errors::add(status::NotSupported, 0, "The cursor moves forward only.");
            return status::NotSupported;
        }
        // Prior from row 0 leaves the cursor before the first row.
        if (c->current <= 0) {
            c->current = -1;
            return status::BeginningOfData;
        }
        --c->current;
        return status::Ok;
    case FetchDirection::Next:
        break;
    }
    // Rows already held come first. For example, with count 3 and current 1, Next moves to 2
    // without calling the server.
    if (c->current + 1 < count) {
        ++c->current;
        return status::Ok;
    }
    // The parked failure is reported once, then cleared, and the cursor is placed past the end.
    if (c->pendingFailure != status::Ok) {
        const Status s = c->pendingFailure;
        c->pendingFailure = status::Ok;
        for (const ErrorEntry &e : std::as_const(c->pendingEntries))
            errors::add(e);
        c->pendingEntries.clear();
        c->current = count;
        return s;
    }
    // After the end of the rows or a failure, the server is not read again.
    if (c->serverEnd || c->failed) {
        c->current = count;
        return c->failed ? status::ServerError : status::EndOfData;
    }
    NEED(isc_dsql_fetch);
    const Status s = fetchFromServer(c);
    if (s != status::Ok) {
        c->current = count;
        return s;
    }
    // The newly fetched row is the last one held.
    c->current = std::int64_t(c->rows.size()) - 1;
    return status::Ok;
}

Status readField(CursorHandle cursor, int fieldNumber, FieldValue *value)
{
    const Entry entry(cursor);
    if (!entry)
        return entry.failure();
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
    const Entry entry(cursor);
    if (!entry)
        return entry.failure();
    DatabaseObject *db = cursor->statement->database;
    Status result = status::Ok;
    dropCursor(cursor, &result);
    finishStatement(db);
    return result;
}

} // namespace engine
