/*
 * Turns the caller's parameter descriptions and their packed value buffer into the XSQLVARs of a
 * prepared statement's input descriptor. setParams validates the descriptions against the buffer
 * and stores both on the statement. bindParams runs later, as execution starts. It checks the
 * count against what the server described and encodes each value by its FieldType through the
 * Encoders table. It then points the matching XSQLVAR at bytes the statement's Sqlda keeps alive,
 * with the null indicator set.
 */
#include "db/engine/engine_internal.h"
#include "db/engine/error_stack.h"

#include <QTime>

namespace engine {

namespace {

Status checkParamCount(StatementObject *st)
{
    const int expected = st->in->sqld;
    // Parameters never set count as zero. A statement without placeholders therefore passes
    // without setParams, while one with placeholders fails here.
    const int given = st->paramsSet ? int(st->params.size()) : 0;
    if (expected == given)
        return status::Ok;
    errors::add(status::ParameterMismatch, 0,
                QByteArray("The statement takes ") + QByteArray::number(expected) +
                    " parameters, " + QByteArray::number(given) + " were given.");
    return status::ParameterMismatch;
}

// One parameter on its way into its XSQLVAR: the encoders pick the type the
// server is told and the bytes it gets.
struct Binding {
    // The encoders read p and the statement's buffer, and write v's type and bytes. isNull is read
    // only by encodeText and placeParam.
    StatementObject *st;
    const ParamDesc &p;
    XSQLVAR &v;
    bool isNull;
    QByteArray bytes;
};

template <typename T> QByteArray bytesOf(const T &value)
{
    return QByteArray(reinterpret_cast<const char *>(&value), sizeof value);
}

// Numbers go as they stand in the buffer.
template <short SqlType, int Size> Status encodeNumber(Binding &b)
{
    b.v.sqltype = SqlType;
    // Copies Size bytes at the parameter's offset as they lie. Numeric and Float both go as 8-byte
    // doubles, so a Numeric value must already sit in the buffer as a double.
    b.bytes = b.st->paramBuffer.mid(b.p.offset, Size);
    return status::Ok;
}

Status encodeBoolean(Binding &b)
{
    b.v.sqltype = SQL_BOOLEAN;
    // The buffer holds a 16-bit value; any nonzero one becomes the single byte 1.
    b.bytes = QByteArray(1, readBuffer<std::int16_t>(b.st->paramBuffer, b.p.offset) ? 1 : 0);
    return status::Ok;
}

// A dialect-1 DATE is a timestamp; a timestamp goes into a DATE too.
Status encodeTimestamp(Binding &b)
{
    const QByteArray &buf = b.st->paramBuffer;
    ISC_TIMESTAMP ts;
    // The date is a day count shifted by IscDateOffset to the server's epoch. The time is
    // milliseconds, and the server counts tenths of a millisecond, so 1500 ms becomes 15000. A
    // plain Date gets time 0.
    ts.timestamp_date = ISC_DATE(readBuffer<std::int32_t>(buf, b.p.offset) - IscDateOffset);
    ts.timestamp_time = b.p.type == FieldType::DateTime
                            ? ISC_TIME(readBuffer<std::int32_t>(buf, b.p.offset + 4)) * 10
                            : 0;
    b.v.sqltype = SQL_TIMESTAMP;
    b.bytes = bytesOf(ts);
    return status::Ok;
}

Status encodeTime(Binding &b)
{
    const std::int32_t ms = readBuffer<std::int32_t>(b.st->paramBuffer, b.p.offset);
    if (b.st->database->dialect >= 3) {
        const ISC_TIME t = ISC_TIME(ms) * 10;
        b.v.sqltype = SQL_TYPE_TIME;
        b.bytes = bytesOf(t);
    } else {
        // Dialect 1 knows no TIME type: the server reads the text.
        b.bytes = QTime::fromMSecsSinceStartOfDay(ms).toString(u"HH:mm:ss.zzz").toLatin1();
        b.v.sqltype = SQL_TEXT;
        b.v.sqlsubtype = 0;
    }
    return status::Ok;
}

// Texts and bytes go into a blob the server described as one, otherwise as text.
Status encodeText(Binding &b)
{
    const QByteArray value = b.st->paramBuffer.mid(b.p.offset, b.p.length);
    // A null value writes no blob: it goes down the text branch and gets its null indicator from
    // placeParam.
    if ((b.v.sqltype & ~1) == SQL_BLOB && !b.isNull) {
        ISC_QUAD id;
        const Status s = writeBlob(b.st, value, &id);
        if (s != status::Ok)
            return s;
        b.v.sqltype = SQL_BLOB;
        b.bytes = bytesOf(id);
    } else if (value.size() > 32765) {
        errors::add(status::InvalidParameter, 0, "A text parameter is too long.");
        return status::InvalidParameter;
    } else {
        b.v.sqltype = SQL_TEXT;
        b.v.sqlsubtype = 0;
        b.bytes = value;
    }
    return status::Ok;
}

struct Encoder {
    FieldType type;
    Status (*encode)(Binding &b);
};

// Searched in order by encodeParam; a FieldType not listed here is refused as having no type.
constexpr Encoder Encoders[] = {
    {FieldType::SmallInt, encodeNumber<SQL_SHORT, 2>},
    {FieldType::Integer, encodeNumber<SQL_LONG, 4>},
    {FieldType::LargeInt, encodeNumber<SQL_INT64, 8>},
    {FieldType::Numeric, encodeNumber<SQL_DOUBLE, 8>},
    {FieldType::Float, encodeNumber<SQL_DOUBLE, 8>},
    {FieldType::Boolean, encodeBoolean},
    {FieldType::Date, encodeTimestamp},
    {FieldType::DateTime, encodeTimestamp},
    {FieldType::Time, encodeTime},
    {FieldType::String, encodeText},
    {FieldType::Memo, encodeText},
    {FieldType::Blob, encodeText},
};

Status encodeParam(Binding &b)
{
    for (const Encoder &e : Encoders) {
        if (e.type == b.p.type)
            return e.encode(b);
    }
    errors::add(status::InvalidParameter, 0, "A parameter has no type.");
    return status::InvalidParameter;
}

// Points the XSQLVAR at the encoded bytes; a blob keeps its described length.
void placeParam(StatementObject *st, int i, Binding &b)
{
    // A blob keeps the sqllen the server described; every other type gets the length of its
    // encoded bytes.
    if (b.v.sqltype != SQL_BLOB)
        b.v.sqllen = ISC_SHORT(b.bytes.size());
    // store copies the bytes into the Sqlda, so sqldata stays valid after the Binding is gone.
    b.v.sqldata = st->in.store(i, b.bytes);
    b.v.sqltype |= 1;
    b.v.sqlind = st->in.indicator(i);
    *b.v.sqlind = b.isNull ? -1 : 0;
}

} // namespace

Status bindParams(StatementObject *st)
{
    if (const Status s = checkParamCount(st); s != status::Ok)
        return s;
    for (const ParamDesc &p : st->params) {
        // position is 1-based. setParams checked that each position is in range and unique, and
        // checkParamCount that the count matches the server's.
        const int i = p.position - 1;
        XSQLVAR &v = st->in->sqlvar[i];
        // A nullOffset of 0 means the value cannot be null. Otherwise a 16-bit -1 at that offset
        // marks it null.
        const bool isNull =
            p.nullOffset > 0 && readBuffer<std::int16_t>(st->paramBuffer, p.nullOffset) == -1;
        // Every number is sent unscaled, numerics as doubles, so any scale the server described is
        // cleared.
        v.sqlscale = 0;
        Binding b{st, p, v, isNull, {}};
        if (const Status s = encodeParam(b); s != status::Ok)
            return s;
        placeParam(st, i, b);
    }
    return status::Ok;
}

Status setParams(StatementHandle statement, const std::vector<ParamDesc> &params,
                 const QByteArray &buffer)
{
    const Entry entry(statement);
    if (!entry)
        return entry.failure();
    if (!statement->prepared) {
        errors::add(status::NotPrepared, 0, "Parameters need a prepared statement.");
        return status::NotPrepared;
    }
    // Indexed by position, so it has one slot more than there are parameters, and slot 0 is
    // unused.
    std::vector<bool> seen(params.size() + 1, false);
    for (const ParamDesc &p : params) {
        const int size = valueSize(p);
        // A description is accepted only if its position is in 1..params.size() and not repeated.
        // Its value must fit in the buffer, and so must the two bytes of its null flag unless
        // nullOffset is 0. A 4-byte value at offset 8, for instance, needs at least 12 bytes.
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
    // Nothing is stored until every description has passed, so a rejected call leaves the earlier
    // parameters in place.
    statement->params = params;
    statement->paramBuffer = buffer;
    statement->paramsSet = true;
    return status::Ok;
}

} // namespace engine
