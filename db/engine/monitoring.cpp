/*
 * Reads Firebird's monitoring tables over an open connection. It lists the other user attachments,
 * optionally only those carrying a named context variable, finds the attachment that owns a
 * transaction number, and sets such a variable on the current attachment. Each public call checks
 * its handle and builds the SQL text, then hands it to query. query allocates a statement,
 * prepares and executes it, and reads every row into memory through readRows. It then frees the
 * cursor and statement through release. attachmentOf maps each row's six columns into an
 * AttachmentInfo.
 */
#include "db/engine/engine_internal.h"
#include "db/engine/error_stack.h"

#include <cmath>

namespace engine {

namespace {

using Row = std::vector<FieldValue>;

// The six columns that attachmentOf reads by position. The text ends in a space so that a where
// clause or a join can follow directly.
const QByteArray AttachmentColumns =
    "select a.MON$ATTACHMENT_ID, a.MON$USER, a.MON$REMOTE_ADDRESS, a.MON$REMOTE_PROCESS, "
    "a.MON$REMOTE_PID, a.MON$TIMESTAMP from MON$ATTACHMENTS a ";
// Leaves out the calling connection and the attachments flagged as system ones; a null flag counts
// as 0.
const QByteArray OthersOnly =
    "a.MON$ATTACHMENT_ID <> CURRENT_CONNECTION and coalesce(a.MON$SYSTEM_FLAG, 0) <> 1 ";
const QByteArray OldestFirst = "order by a.MON$TIMESTAMP, a.MON$ATTACHMENT_ID";

QByteArray SqlText(const QByteArray &text)
{
    // Makes a quoted SQL literal by doubling each single quote: O'Neil becomes 'O''Neil'.
    return '\'' + QByteArray(text).replace('\'', "''") + '\'';
}

// A whole number as any numeric column gives it; 0 for null.
std::int64_t wholeNumber(const FieldDesc &field, const FieldValue &value)
{
    if (value.isNull)
        return 0;
    switch (field.type) {
    case FieldType::Float:
        return std::llround(value.number);
    // A numeric holds its scaled integer, divided by ten once per scale step before rounding:
    // integer 12345 with scale 2 gives 123.45, then 123.
    case FieldType::Numeric: {
        double x = double(value.integer);
        for (int i = 0; i < field.scale; ++i)
            x /= 10;
        return std::llround(x);
    }
    default:
        return value.integer;
    }
}

// The cursor and statement go; the failure that came first stays the call's,
// with its entries. A cursor's work is committed as it closes: a refusal
// there is the call's failure too.
Status release(StatementHandle statement, CursorHandle cursor, Status failure)
{
    // The entries are copied before closing and freeing, because those calls begin by clearing the
    // list. They are put back at the end so the caller sees the reasons for the status returned.
    QList<ErrorEntry> kept = errors::entries();
    Status s = failure;
    if (cursor) {
        const Status closed = closeCursor(cursor);
        // The close's outcome, a failed commit included, becomes the result only when nothing
        // failed before it.
        if (s == status::Ok) {
            s = closed;
            kept = errors::entries();
        }
    }
    freeStatement(statement);
    errors::clear();
    for (const ErrorEntry &e : std::as_const(kept))
        errors::add(e);
    return s;
}

Status readRows(CursorHandle cursor, std::vector<FieldDesc> *fields, std::vector<Row> *rows)
{
    Status s = cursorDescription(cursor, fields);
    while (s == status::Ok) {
        s = fetch(cursor, FetchDirection::Next);
        // EndOfData after the last row ends the read normally. Any other failure stops the loop
        // once the partly read row has been appended.
        if (s == status::EndOfData)
            return status::Ok;
        Row row(fields->size());
        for (std::size_t i = 0; s == status::Ok && i < row.size(); ++i)
            s = readField(cursor, int(i) + 1, &row[i]);
        rows->push_back(std::move(row));
    }
    return s;
}

// Runs one query of the monitoring tables on the connection; its rows and
// their columns' descriptions go to fields and rows.
Status query(DatabaseHandle database, const QByteArray &sql, std::vector<FieldDesc> *fields,
             std::vector<Row> *rows)
{
    StatementHandle statement = nullptr;
    Status s = allocStatement(database, &statement);
    if (s != status::Ok)
        return s;
    CursorHandle cursor = nullptr;
    s = prepare(statement, sql);
    if (s == status::Ok)
        s = execute(statement, &cursor);
    // A statement that opens no cursor leaves cursor null and yields no rows.
    if (s == status::Ok && cursor)
        s = readRows(cursor, fields, rows);
    return release(statement, cursor, s);
}

// The columns of AttachmentColumns, in their order.
AttachmentInfo attachmentOf(const std::vector<FieldDesc> &fields, const Row &row)
{
    AttachmentInfo info;
    // A row or description shorter than six columns gives a default AttachmentInfo instead of
    // reading past the end.
    if (row.size() < 6 || fields.size() < 6)
        return info;
    info.id = wholeNumber(fields[0], row[0]);
    info.user = row[1].bytes;
    info.remoteAddress = row[2].bytes;
    info.remoteProcess = row[3].bytes;
    info.remotePid = wholeNumber(fields[4], row[4]);
    info.since = row[5];
    return info;
}

} // namespace

Status otherAttachments(DatabaseHandle database, const QByteArray &markName,
                        std::vector<AttachmentInfo> *out)
{
    const Entry entry(database);
    if (!entry)
        return entry.failure();
    if (!out)
        return status::InvalidParameter;
    QByteArray sql = AttachmentColumns + "where " + OthersOnly;
    // An empty markName means no filter. Otherwise only attachments that hold a context variable
    // of that name are kept, whatever its value.
    if (!markName.isEmpty())
        sql += "and exists (select 1 from MON$CONTEXT_VARIABLES v "
               "where v.MON$ATTACHMENT_ID = a.MON$ATTACHMENT_ID "
               "and v.MON$VARIABLE_NAME = " +
               SqlText(markName) + ") ";
    sql += OldestFirst;
    std::vector<FieldDesc> fields;
    std::vector<Row> rows;
    const Status s = query(database, sql, &fields, &rows);
    if (s != status::Ok)
        return s;
    // out is replaced only after a successful query, so a failure leaves it as it was.
    out->clear();
    for (const Row &row : rows)
        out->push_back(attachmentOf(fields, row));
    return status::Ok;
}

Status markAttachment(DatabaseHandle database, const QByteArray &name, const QByteArray &value)
{
    const Entry entry(database);
    if (!entry)
        return entry.failure();
    // An empty value is sent as SQL null, not as an empty string. Selecting from rdb$database runs
    // the function once.
    const QByteArray sql = "select rdb$set_context('USER_SESSION', " + SqlText(name) + ", " +
                           (value.isEmpty() ? QByteArray("null") : SqlText(value)) +
                           ") from rdb$database";
    std::vector<FieldDesc> fields;
    std::vector<Row> rows;
    return query(database, sql, &fields, &rows);
}

Status transactionAttachment(DatabaseHandle database, std::int64_t transaction, bool *found,
                             AttachmentInfo *out)
{
    const Entry entry(database);
    if (!entry)
        return entry.failure();
    if (!found || !out)
        return status::InvalidParameter;
    *found = false;
    // The transaction number is written into the text as a decimal literal, not bound as a
    // parameter.
    const QByteArray sql =
        AttachmentColumns + "join MON$TRANSACTIONS t on a.MON$ATTACHMENT_ID = "
                            "t.MON$ATTACHMENT_ID where t.MON$TRANSACTION_ID = " +
        QByteArray::number(qlonglong(transaction));
    std::vector<FieldDesc> fields;
    std::vector<Row> rows;
    const Status s = query(database, sql, &fields, &rows);
    // No matching row is not a failure: found stays false and Ok is returned. With several rows,
    // only the first is used.
    if (s != status::Ok || rows.empty())
        return s;
    *found = true;
    *out = attachmentOf(fields, rows.front());
    return status::Ok;
}

} // namespace engine
