/*
 * Runs SQL through the engine on a connection borrowed by name. ExecSQL runs a statement with no
 * result; Open, Next and Close read a cursor forward one row at a time. Changing the SQL text
 * closes the query and frees its statement, then reparses the markers and rebuilds the parameter
 * list, keeping values by name. Each run opens the connection (counted), prepares a statement,
 * packs every parameter value into one byte buffer with descriptors pointing into it, and
 * executes; on failure it unwinds in reverse order. An open cursor holds the statement and the
 * connection until Close. Open fetches the first row itself, and eof marks when no current row is
 * left.
 */
#include "db/query.h"

#include "db/database.h"
#include "db/errors.h"
#include "db/session.h"

#include <cstring>
#include <optional>

namespace {

const QString OpenDataSetText = QStringLiteral("Cannot perform this operation on an open dataset");
const QString ClosedDataSetText =
    QStringLiteral("Cannot perform this operation on a closed dataset");

template <typename T> void appendValue(QByteArray &buffer, T value)
{
    // Appends the value's bytes in the host's byte order.
    buffer.append(reinterpret_cast<const char *>(&value), sizeof value);
}

std::unique_ptr<TField> makeField(const engine::FieldDesc &d, const QString &name, int fieldNo)
{
    using engine::FieldType;
    // Only String passes its size and only Numeric passes its scale. An Unknown or unlisted engine
    // type gets a base TField of type ftUnknown.
    switch (d.type) {
    case FieldType::SmallInt:
        return std::make_unique<TSmallintField>(name, TFieldType::ftSmallint, fieldNo);
    case FieldType::Integer:
        return std::make_unique<TIntegerField>(name, TFieldType::ftInteger, fieldNo);
    case FieldType::LargeInt:
        return std::make_unique<TLargeintField>(name, TFieldType::ftLargeint, fieldNo);
    case FieldType::Float:
        return std::make_unique<TFloatField>(name, TFieldType::ftFloat, fieldNo);
    case FieldType::Numeric:
        return std::make_unique<TBCDField>(name, fieldNo, d.scale);
    case FieldType::String:
        return std::make_unique<TStringField>(name, TFieldType::ftString, fieldNo, d.size);
    case FieldType::Memo:
        return std::make_unique<TMemoField>(name, TFieldType::ftMemo, fieldNo);
    case FieldType::Blob:
        return std::make_unique<TBlobField>(name, TFieldType::ftBlob, fieldNo);
    case FieldType::Boolean:
        return std::make_unique<TBooleanField>(name, TFieldType::ftBoolean, fieldNo);
    case FieldType::Date:
        return std::make_unique<TDateField>(name, TFieldType::ftDate, fieldNo);
    case FieldType::Time:
        return std::make_unique<TTimeField>(name, TFieldType::ftTime, fieldNo);
    case FieldType::DateTime:
        return std::make_unique<TDateTimeField>(name, TFieldType::ftDateTime, fieldNo);
    case FieldType::Unknown:
        break;
    }
    return std::make_unique<TField>(name, TFieldType::ftUnknown, fieldNo);
}

// Whole days: 1 is 1 January 0001; no date goes as 0.
std::int32_t dayNumberOf(const QDate &date)
{
    // An invalid date is sent as 0.
    return date.isValid() ? engine::dayNumber(date.year(), date.month(), date.day())
                          : std::int32_t(0);
}

// How a parameter's value goes into the engine's buffer. Texts and bytes give
// their length; the other values have a size of their own and give 0.
using AppendValue = int (*)(QByteArray &buffer, const QVariant &v, const TDatabase &database);

int appendBytes(QByteArray &buffer, const QByteArray &bytes)
{
    buffer += bytes;
    // Variable-length values report the number of bytes they appended.
    return int(bytes.size());
}

int appendText(QByteArray &buffer, const QVariant &v, const TDatabase &database)
{
    return appendBytes(buffer, database.encode(v.toString()));
}

template <typename T> int appendFixed(QByteArray &buffer, T value)
{
    appendValue(buffer, value);
    // Fixed-size values report 0, because the engine type implies their size.
    return 0;
}

int appendDouble(QByteArray &buffer, const QVariant &v, const TDatabase &)
{
    return appendFixed(buffer, v.toDouble());
}

struct ParamEncoding {
    TFieldType type;
    engine::FieldType engineType;
    AppendValue append;
};

// Looked up by TFieldType. BCD travels as a Float, a Boolean as a 16-bit 0 or 1, and a DateTime as
// a day number followed by milliseconds since midnight, eight bytes in all. ftUnknown has no
// entry.
const ParamEncoding ParamEncodings[] = {
    {TFieldType::ftString, engine::FieldType::String, appendText},
    {TFieldType::ftMemo, engine::FieldType::Memo, appendText},
    {TFieldType::ftBlob, engine::FieldType::Blob,
     [](QByteArray &b, const QVariant &v, const TDatabase &) {
         return appendBytes(b, v.toByteArray());
     }},
    {TFieldType::ftSmallint, engine::FieldType::SmallInt,
     [](QByteArray &b, const QVariant &v, const TDatabase &) {
         return appendFixed(b, std::int16_t(v.toInt()));
     }},
    {TFieldType::ftInteger, engine::FieldType::Integer,
     [](QByteArray &b, const QVariant &v, const TDatabase &) {
         return appendFixed(b, std::int32_t(v.toInt()));
     }},
    {TFieldType::ftLargeint, engine::FieldType::LargeInt,
     [](QByteArray &b, const QVariant &v, const TDatabase &) {
         return appendFixed(b, std::int64_t(v.toLongLong()));
     }},
    {TFieldType::ftBoolean, engine::FieldType::Boolean,
     [](QByteArray &b, const QVariant &v, const TDatabase &) {
         return appendFixed(b, std::int16_t(v.toBool() ? 1 : 0));
     }},
    {TFieldType::ftFloat, engine::FieldType::Float, appendDouble},
    {TFieldType::ftBCD, engine::FieldType::Float, appendDouble},
    {TFieldType::ftDate, engine::FieldType::Date,
     [](QByteArray &b, const QVariant &v, const TDatabase &) {
         return appendFixed(b, dayNumberOf(v.toDate()));
     }},
    {TFieldType::ftTime, engine::FieldType::Time,
     [](QByteArray &b, const QVariant &v, const TDatabase &) {
         return appendFixed(b, std::int32_t(v.toTime().msecsSinceStartOfDay()));
     }},
    {TFieldType::ftDateTime, engine::FieldType::DateTime,
     [](QByteArray &b, const QVariant &v, const TDatabase &) {
         const QDateTime dt = v.toDateTime();
         appendValue(b, dayNumberOf(dt.date()));
         appendValue(b, std::int32_t(dt.time().msecsSinceStartOfDay()));
         return 0;
     }},
};

// Appends the parameter's value and describes where it lies.
engine::ParamDesc appendParam(const TParam &p, const TDatabase &database, QByteArray &buffer)
{
    engine::ParamDesc d;
    // The offset is taken before appending, so it points at this value's first byte. A type
    // missing from the table appends nothing and leaves the descriptor's type and length at their
    // defaults.
    d.offset = int(buffer.size());
    for (const ParamEncoding &e : ParamEncodings) {
        if (e.type == p.DataType()) {
            d.type = e.engineType;
            // A null parameter still writes bytes, converted from an invalid QVariant: a null
            // Integer writes four zero bytes.
            d.length = e.append(buffer, p.Value(), database);
            break;
        }
    }
    return d;
}

// One shared null indicator at the end of the buffer.
void shareNullIndicator(std::vector<engine::ParamDesc> &descriptors,
                        const std::vector<std::size_t> &nullParams, QByteArray &buffer)
{
    // The indicator is written even when no parameter is null; every null descriptor points at the
    // same -1.
    const int nullOffset = int(buffer.size());
    appendValue(buffer, std::int16_t(-1));
    for (std::size_t i : nullParams)
        descriptors[i].nullOffset = nullOffset;
}

} // namespace

TQuery::TQuery()
{
    // The SQL list reports before and after each change, so the query closes before the text
    // changes and reparses afterwards.
    m_sql.OnChanging = [this] { sqlChanging(); };
    m_sql.OnChange = [this] { sqlChanged(); };
}

TQuery::~TQuery()
{
    try {
        // Close can throw a refused cursor close; that error must not leave the destructor.
        Close();
    } catch (...) {
    }
    // A failed close may leave pieces behind; nothing may outlive the query.
    if (m_cursor)
        engine::closeCursor(m_cursor);
    m_cursor = nullptr;
    if (m_statement)
        engine::freeStatement(m_statement);
    m_statement = nullptr;
    // Drops any connection use still held, for example after a Close that failed.
    if (m_database) {
        m_database->unregisterDataSet(this);
        m_database->release();
        m_database = nullptr;
    }
}

void TQuery::raise(const QString &message) const
{
    DatabaseError(message, m_name);
}

void TQuery::setName(const QString &name)
{
    m_name = name;
    // Parameter errors then carry the same name prefix as the query's own errors.
    m_params.ownerName = name;
}

void TQuery::checkActive() const
{
    if (!Active())
        raise(ClosedDataSetText);
}

void TQuery::setDatabaseName(const QString &name)
{
    if (Active())
        raise(OpenDataSetText);
    m_databaseName = name;
}

void TQuery::setSessionName(const QString &name)
{
    if (Active())
        raise(OpenDataSetText);
    m_sessionName = name;
}

void TQuery::setParamCheck(bool check)
{
    if (check == m_paramCheck)
        return;
    m_paramCheck = check;
    // Rerunning both handlers closes the query and converts the text again under the new setting.
    sqlChanging();
    sqlChanged();
}

void TQuery::setUniDirectional(bool value)
{
    if (Active())
        raise(OpenDataSetText);
    m_uniDirectional = value;
}

void TQuery::setRequestLive(bool value)
{
    if (Active())
        raise(OpenDataSetText);
    m_requestLive = value;
}

void TQuery::sqlChanging()
{
    Close();
    freeStatement();
}

void TQuery::sqlChanged()
{
    const QString text = m_sql.Text();
    // Without the check, the SQL is used unparsed and the parameters are left untouched.
    if (!m_paramCheck) {
        m_text = text;
        return;
    }
    QStringList names;
    m_text = ParseSQL(text, &names);
    // While loading, the text is converted but the existing parameter list is kept.
    if (m_loading)
        return;
    // One parameter per reference in text order, each taking the old value of its name. A name no
    // longer in the text loses its value.
    TParams fresh;
    fresh.ownerName = m_name;
    for (const QString &name : std::as_const(names))
        fresh.Add(name);
    fresh.AssignValues(m_params);
    m_params = fresh;
}

// ---------------------------------------------------------------- connection

void TQuery::openConnection()
{
    // Counted: only the first use opens the connection, and later calls only raise the count.
    if (m_connectionUses++ > 0)
        return;
    try {
        TSession *session = Sessions().SessionByName(m_sessionName);
        if (m_databaseName.isEmpty())
            raise(QStringLiteral("Database name missing"));
        m_database = session->OpenDatabase(m_databaseName);
        m_database->registerDataSet(this);
    } catch (...) {
        // A failed open resets the count to 0, so the next call tries again from scratch.
        m_connectionUses = 0;
        m_database = nullptr;
        throw;
    }
}

void TQuery::closeConnection()
{
    // A close with no uses is ignored; only the close matching the first open unregisters and
    // releases the connection.
    if (m_connectionUses == 0 || --m_connectionUses > 0)
        return;
    TDatabase *db = m_database;
    m_database = nullptr;
    if (db) {
        db->unregisterDataSet(this);
        db->release();
    }
}

// ---------------------------------------------------------------- statement

void TQuery::prepareStatement(bool forCursor)
{
    // Requires at least one SQL line and a converted text of two or more characters.
    if (m_sql.Count() == 0 || m_text.size() < 2)
        raise(QStringLiteral("No SQL statement available"));
    engine::StatementHandle statement = nullptr;
    Check(engine::allocStatement(m_database->Handle(), &statement));
    try {
        if (forCursor)
            Check(engine::setProperty(statement, engine::prop::StatementLiveResult, m_requestLive));
        const QByteArray text = m_database->encode(m_text);
        // The direct preparation, with the result shape already known, is used only when there are
        // no parameters to bind.
        if (m_knownResult && m_params.Count() == 0)
            Check(engine::prepareDirect(statement, text, *m_knownResult));
        else
            Check(engine::prepare(statement, text));
        if (forCursor)
            Check(engine::setProperty(statement, engine::prop::StatementUniDirectional,
                                      m_uniDirectional));
    } catch (...) {
        // m_statement is not set yet, so freeStatement() would not see this handle; it is freed
        // here instead.
        engine::freeStatement(statement);
        throw;
    }
    m_statement = statement;
    m_forCursor = forCursor;
}

void TQuery::freeStatement()
{
    if (!m_statement)
        return;
    // The row count is read before the handle is freed and stays readable afterwards; it is -1
    // when the engine cannot give one.
    std::int64_t rows = -1;
    if (engine::rowsAffected(m_statement, &rows) != engine::status::Ok)
        rows = -1;
    m_rowsAffected = rows;
    engine::freeStatement(m_statement);
    m_statement = nullptr;
}

void TQuery::bindParams()
{
    // Values are bound by position, starting at 1, in text order. A parameter with no type raises
    // before anything is sent. For example, an Integer 5 followed by a null Integer sit at offsets
    // 0 and 4, and the shared indicator sits at 8, which is the second descriptor's nullOffset.
    const int count = m_params.Count();
    if (count == 0)
        return;
    std::vector<engine::ParamDesc> descriptors;
    QByteArray buffer;
    std::vector<std::size_t> nullParams;
    for (int i = 0; i < count; ++i) {
        const TParam &p = m_params.Items(i);
        if (p.DataType() == TFieldType::ftUnknown)
            raise(QStringLiteral("No value for parameter '%1'").arg(p.Name()));
        engine::ParamDesc d = appendParam(p, *m_database, buffer);
        d.position = i + 1;
        if (p.IsNull())
            nullParams.push_back(descriptors.size());
        descriptors.push_back(d);
    }
    shareNullIndicator(descriptors, nullParams, buffer);
    Check(engine::setParams(m_statement, descriptors, buffer));
}

void TQuery::ExecSQL()
{
    // Refused while a cursor is open, because running would replace its statement.
    if (Active())
        raise(OpenDataSetText);
    openConnection();
    try {
        prepareStatement(false);
        bindParams();
        Check(engine::execute(m_statement, nullptr));
    } catch (...) {
        freeStatement();
        closeConnection();
        throw;
    }
    // The statement and the connection are released after a run whether it succeeds or fails, so
    // only the affected-row count survives.
    freeStatement();
    closeConnection();
}

void TQuery::Open()
{
    // Opening an open query does nothing; Close it first to run it again.
    if (Active())
        return;
    openConnection();
    try {
        prepareStatement(true);
        bindParams();
        engine::CursorHandle cursor = nullptr;
        Check(engine::execute(m_statement, &cursor));
        // Execution succeeded but delivered no cursor, as happens when the statement returns no
        // rows.
        if (!cursor)
            throw ENoResultSet(
                m_name.isEmpty() ? QStringLiteral("Error creating cursor handle")
                                 : QStringLiteral("%1: Error creating cursor handle").arg(m_name));
        m_cursor = cursor;
        createFields();
        m_eof = false;
        // The first row is fetched right away so the fields hold row one; an empty result sets eof
        // at once.
        fetchNext();
    } catch (...) {
        // Everything Open acquired is released in reverse order, so a failed Open leaves the query
        // closed.
        if (m_cursor)
            engine::closeCursor(m_cursor);
        m_cursor = nullptr;
        m_fields.clear();
        m_eof = true;
        freeStatement();
        closeConnection();
        throw;
    }
}

void TQuery::Close()
{
    // The work of a cursor is committed by the time it closes; a refusal is an
    // error, taken before freeing the statement forgets its entries.
    std::optional<EDBEngineError> refused;
    // The rest of the cleanup still runs after a refused close, and the refusal is thrown last.
    // Closing a closed query does nothing.
    if (m_cursor) {
        const engine::Status closed = engine::closeCursor(m_cursor);
        m_cursor = nullptr;
        if (closed != engine::status::Ok)
            refused.emplace(closed);
    }
    const bool hadStatement = m_statement != nullptr;
    m_fields.clear();
    m_eof = true;
    // The connection use is given back only if a statement was held, since every open cursor came
    // with one.
    if (hadStatement) {
        freeStatement();
        closeConnection();
    }
    if (refused)
        throw *refused;
}

void TQuery::createFields()
{
    std::vector<engine::FieldDesc> descriptions;
    Check(engine::cursorDescription(m_cursor, &descriptions));
    m_fields.clear();
    // Fields are numbered from 1 in the engine's column order, and their names are decoded with
    // the connection's encoding.
    int number = 1;
    for (const engine::FieldDesc &d : descriptions) {
        m_fields.push_back(makeField(d, m_database->decode(d.name), number));
        ++number;
    }
}

void TQuery::readRow()
{
    for (auto &field : m_fields) {
        engine::FieldValue value;
        // Each column is read by its FieldNo; any failed read stops the row partway through.
        Check(engine::readField(m_cursor, field->FieldNo(), &value));
        field->setValue(value, m_database);
    }
}

void TQuery::fetchNext()
{
    const engine::Status s = engine::fetch(m_cursor, engine::FetchDirection::Next);
    // The end of the data is not an error: eof is set and the fields keep the last row's values.
    if (s == engine::status::EndOfData) {
        m_eof = true;
        return;
    }
    Check(s);
    readRow();
}

void TQuery::Next()
{
    checkActive();
    // Next raises on a closed query and does nothing once eof is set.
    if (m_eof)
        return;
    fetchNext();
}

TField &TQuery::Fields(int index)
{
    // The index here starts at 0, unlike FieldNo.
    if (index < 0 || index >= FieldCount())
        raise(QStringLiteral("List index out of bounds (%1)").arg(index));
    return *m_fields[std::size_t(index)];
}

TField &TQuery::FieldByName(const QString &name)
{
    // The first column whose name matches, ignoring case, wins; raise never returns.
    for (auto &f : m_fields) {
        if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return *f;
    }
    raise(QStringLiteral("Field '%1' not found").arg(name));
}
