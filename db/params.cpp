/*
 * Keeps a query's parameter references with their values and turns SQL with named markers into
 * text with positional markers. Parameters of the same name share state: every accessor and setter
 * goes through reference(), which finds the first parameter of that name in the owning collection.
 * Setting any duplicate therefore sets them all. TParams owns its parameters through unique_ptr
 * and copies them deeply, pointing each copy at the new collection. ParseSQL supplies the name
 * list from which the query builds a fresh TParams, and AssignValues carries the old values across
 * by name.
 */
#include "db/params.h"

#include "db/errors.h"

// ---------------------------------------------------------------- TParam

TParam::TParam(TParams *owner, const QString &name) : m_owner(owner), m_name(name) {}

TParam *TParam::reference()
{
    // The search ignores case, so ":Id" and ":ID" share one state. A parameter with no owner, or
    // whose name its owner lacks, is its own reference.
    if (m_owner) {
        if (TParam *first = m_owner->FindParam(m_name))
            return first;
    }
    return this;
}

const TParam *TParam::reference() const
{
    return const_cast<TParam *>(this)->reference();
}

TFieldType TParam::DataType() const
{
    return reference()->m_dataType;
}

void TParam::setDataType(TFieldType type)
{
    TParam *r = reference();
    r->m_dataType = type;
}

bool TParam::IsNull() const
{
    return reference()->m_null;
}

bool TParam::Bound() const
{
    return reference()->m_bound;
}

QVariant TParam::Value() const
{
    const TParam *r = reference();
    return r->m_null ? QVariant() : r->m_data;
}

void TParam::set(TFieldType type, const QVariant &value)
{
    // Every typed setter ends here, except an invalid date, and marks the value as bound and not
    // null.
    TParam *r = reference();
    r->m_dataType = type;
    r->m_data = value;
    r->m_null = false;
    r->m_bound = true;
}

void TParam::setAsDate(const QDate &date)
{
    // An invalid date is stored as a typed null of type Date that still counts as bound, rather
    // than as the invalid value.
    if (!date.isValid()) {
        TParam *r = reference();
        r->m_dataType = TFieldType::ftDate;
        r->m_data = QVariant();
        r->m_null = true;
        r->m_bound = true;
        return;
    }
    set(TFieldType::ftDate, date);
}

void TParam::setAsTime(const QTime &time)
{
    set(TFieldType::ftTime, time);
}

void TParam::setAsDateTime(const QDateTime &dateTime)
{
    set(TFieldType::ftDateTime, dateTime);
}

void TParam::setAsString(const QString &text)
{
    set(TFieldType::ftString, text);
}

void TParam::setAsInteger(int value)
{
    set(TFieldType::ftInteger, value);
}

void TParam::setAsSmallInt(int value)
{
    set(TFieldType::ftSmallint, value);
}

void TParam::setAsLargeInt(std::int64_t value)
{
    set(TFieldType::ftLargeint, qint64(value));
}

void TParam::setAsFloat(double value)
{
    set(TFieldType::ftFloat, value);
}

void TParam::setAsBoolean(bool value)
{
    set(TFieldType::ftBoolean, value);
}

void TParam::setAsMemo(const QString &text)
{
    set(TFieldType::ftMemo, text);
}

void TParam::Clear()
{
    // The data type and bound flag stay as they were.
    TParam *r = reference();
    r->m_data = QVariant();
    r->m_null = true;
}

QDate TParam::AsDate() const
{
    return AsDateTime().date();
}

QDateTime TParam::AsDateTime() const
{
    const QVariant v = Value();
    // A date value becomes the start of that day in local time; a null parameter gives an invalid
    // date-time.
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    return v.toDateTime();
}

QString TParam::AsString() const
{
    const QVariant v = Value();
    // Null gives the empty text rather than whatever the variant's conversion would give.
    return v.isNull() ? QString() : v.toString();
}

std::int64_t TParam::AsLargeInt() const
{
    // Null, and values QVariant cannot convert, give 0.
    return Value().toLongLong();
}

double TParam::AsFloat() const
{
    return Value().toDouble();
}

void TParam::Assign(const TParam &other)
{
    // State is read from the other parameter's shared reference and written to this one's
    // reference, so duplicates on both sides stay consistent. Only the parameter type is set on
    // this object itself.
    const TParam *src = other.reference();
    TParam *r = reference();
    r->m_dataType = src->m_dataType;
    r->m_data = src->m_data;
    r->m_null = src->m_null;
    r->m_bound = src->m_bound;
    m_paramType = other.m_paramType;
}

// ---------------------------------------------------------------- TParams

TParams::TParams(const TParams &other)
{
    *this = other;
}

TParams &TParams::operator=(const TParams &other)
{
    // Without this guard, self-assignment would rebuild the list from itself.
    if (this == &other)
        return *this;
    // The copies are built in a local vector and moved in at the end, so all of other is read
    // before the old parameters are destroyed.
    std::vector<std::unique_ptr<TParam>> items;
    for (const auto &p : other.m_items) {
        // Each copy is owned by this collection, so its reference() looks up names here and not in
        // other. The raw state of every entry is copied, and duplicates still defer to the first
        // of their name.
        auto copy = std::make_unique<TParam>(this, p->m_name);
        copy->m_paramType = p->m_paramType;
        copy->m_dataType = p->m_dataType;
        copy->m_data = p->m_data;
        copy->m_null = p->m_null;
        copy->m_bound = p->m_bound;
        items.push_back(std::move(copy));
    }
    m_items = std::move(items);
    ownerName = other.ownerName;
    return *this;
}

TParam &TParams::Add(const QString &name)
{
    // Duplicate names are allowed; a later one shares the state of the first.
    m_items.push_back(std::make_unique<TParam>(this, name));
    return *m_items.back();
}

TParam *TParams::FindParam(const QString &name)
{
    for (const auto &p : m_items) {
        if (p->Name().compare(name, Qt::CaseInsensitive) == 0)
            return p.get();
    }
    return nullptr;
}

const TParam *TParams::FindParam(const QString &name) const
{
    return const_cast<TParams *>(this)->FindParam(name);
}

TParam &TParams::ParamByName(const QString &name)
{
    if (TParam *p = FindParam(name))
        return *p;
    // DatabaseError never returns, so no return is needed after it.
    DatabaseError(QStringLiteral("Parameter '%1' not found").arg(name), ownerName);
}

void TParams::AssignValues(const TParams &other)
{
    // Parameters of other with no match here are dropped, and parameters here with no match keep
    // their state. Duplicates in other read the same shared state, so the order does not matter.
    for (const auto &old : other.m_items) {
        if (TParam *target = FindParam(old->Name()))
            target->Assign(*old);
    }
}

// ---------------------------------------------------------------- parsing

namespace {

bool isQuote(QChar c)
{
    return c == u'"' || c == u'\'' || c == u'`';
}

bool isNameDelimiter(QChar c)
{
    // A name ends only at a space, comma, semicolon, closing parenthesis or line break.
    return c == u' ' || c == u',' || c == u';' || c == u')' || c == u'\r' || c == u'\n';
}

// Where the name that starts at start ends: at the first delimiter, except
// inside the quotes of a quoted name. Quotes inside a name that does not start
// with one are plain characters of the name.
qsizetype nameEnd(const QString &sql, qsizetype start)
{
    const qsizetype n = sql.size();
    qsizetype i = start;
    // An empty name, or one that does not open with a quote, runs straight to the next delimiter.
    if (i == n || !isQuote(sql[i])) {
        while (i < n && !isNameDelimiter(sql[i]))
            ++i;
        return i;
    }
    // Each quote character toggles the quoted state, so a delimiter between two quotes stays in
    // the name: :"my name" covers the whole quoted text.
    bool quoted = false;
    for (; i < n && (quoted || !isNameDelimiter(sql[i])); ++i) {
        if (isQuote(sql[i]))
            quoted = !quoted;
    }
    return i;
}

// A quoted name without the quotes at its start and end.
QString unquotedName(QString name)
{
    // Names that do not start with a quote are returned unchanged; a closing quote is removed only
    // if one is there.
    if (name.isEmpty() || !isQuote(name.front()))
        return name;
    name.remove(0, 1);
    if (!name.isEmpty() && isQuote(name.back()))
        name.chop(1);
    return name;
}

} // namespace

// For example, "select :a, x::int from t where s = ':b'" becomes "select ?, x:int from t where s =
// ':b'" with names ["a"]. The doubled colon gives one plain colon, and the colon inside quotes is
// copied as is.
QString ParseSQL(const QString &sql, QStringList *names)
{
    QString out;
    out.reserve(sql.size());
    bool literal = false;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (literal || c != u':') {
            // Any of the three quote characters toggles the literal state, so a quote of one kind
            // also closes a literal opened by another kind.
            if (isQuote(c))
                literal = !literal;
            out += c;
            ++i;
        } else if (i + 1 < n && sql[i + 1] == u':') {
            out += u':';
            i += 2;
        } else {
            // Scanning resumes at the name's end, so the delimiter after the name is copied as
            // ordinary text.
            const qsizetype end = nameEnd(sql, i + 1);
            if (names)
                names->append(unquotedName(sql.mid(i + 1, end - i - 1)));
            out += u'?';
            i = end;
        }
    }
    return out;
}
