#include "db/engine/engine_internal.h"
#include "db/engine/error_stack.h"

#include <QTime>

namespace engine {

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

} // namespace engine
