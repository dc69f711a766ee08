/*
 * Translates between the client library's column descriptors and the engine's own values.
 * fieldType maps a descriptor's type and scale to a FieldType. decodeRow turns each column of the
 * fetched output buffer into a FieldValue, reading blob contents in the statement's transaction.
 * writeBlob stores bytes as a new blob, and valueSize gives a parameter's buffer size. dayNumber
 * and dayNumberToDate convert calendar dates to and from the engine's day counts.
 */
#include "db/engine/engine_internal.h"
#include "db/engine/error_stack.h"

#include <QDate>

namespace engine {

// ---------------------------------------------------------------- values

FieldType fieldType(const XSQLVAR &v, bool *fixed)
{
    *fixed = false;
    // The low bit of sqltype only flags a nullable column, so it is masked off; a negative scale
    // means an exact decimal, whatever integer size stores it.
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
    // Fixed-length text is reported through *fixed, so callers can tell CHAR from VARCHAR although
    // both are String.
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

namespace {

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
        // isc_segment means more of a segment follows than the buffer held, so it is appended like
        // a full read; the loop ends only at end of blob or on a failure, whose status is taken
        // before closing because the close reuses the status vector.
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

} // namespace

Status decodeRow(StatementObject *st, std::vector<FieldValue> *row)
{
    XSQLDA *da = st->out.get();
    // Every column starts as a default value, which null and unknown-type columns keep; a blob
    // failure returns with the later columns still at their defaults.
    row->assign(std::size_t(da->sqld), FieldValue{});
    for (int i = 0; i < da->sqld; ++i) {
        const XSQLVAR &v = da->sqlvar[i];
        FieldValue &f = (*row)[std::size_t(i)];
        // A negative indicator marks SQL NULL; a column without an indicator cannot be null.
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
            // Fixed text arrives padded with spaces to its declared length; with trimFixedText,
            // 'ab' in a CHAR(4) becomes 'ab' rather than 'ab  '.
            if (st->database->trimFixedText) {
                while (text.endsWith(' '))
                    text.chop(1);
            }
            f.bytes = text;
            break;
        }
        // A VARCHAR buffer holds a two-byte length followed by the text; the length is capped at
        // the declared size, so a larger prefix cannot read past the buffer.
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
            // Times count ten-thousandths of a second, so dividing by 10 gives milliseconds:
            // 36000000 (one hour) becomes 3600000.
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
        // The column holds only the blob's id; its contents are read now, in the statement's
        // transaction.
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
        // Text and blob parameters take the length their descriptor carries; Unknown gives -1.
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
    // Each segment is at most 32000 bytes, within the unsigned short length the call takes: 70000
    // bytes go as 32000, 32000 and 6000, and empty input creates an empty blob.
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

std::int32_t dayNumber(int year, int month, int day)
{
    // Day numbers are Julian days less a fixed offset, which dayNumberToDate adds back, so the two
    // functions invert each other.
    return std::int32_t(QDate(year, month, day).toJulianDay() - 1721425);
}

void dayNumberToDate(std::int32_t number, int *year, int *month, int *day)
{
    QDate::fromJulianDay(qint64(number) + 1721425).getDate(year, month, day);
}

} // namespace engine
