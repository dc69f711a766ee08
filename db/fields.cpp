/*
 * Wraps the engine's values for the current row in typed column objects and converts them to text,
 * numbers, dates and variants. The query fills each field through setValue. setValue stores the
 * raw engine value and, for String and Memo columns, decodes the bytes once into m_text. The
 * subclasses override the As accessors to match how each kind is stored. Whole numbers read the
 * integer member and floats read the number member. Scaled numbers divide the integer by ten once
 * per scale digit. Dates combine an engine day number with milliseconds since midnight. Value()
 * picks the variant kind from the declared data type and reaches the values through the virtual
 * accessors.
 */
#include "db/fields.h"

#include "db/database.h"
#include "platform/regional.h"

#include <cmath>

namespace {

// Converts an engine day number into a calendar date using the engine's own conversion.
QDate dateOf(std::int32_t dayNumber)
{
    int y, m, d;
    engine::dayNumberToDate(dayNumber, &y, &m, &d);
    return QDate(y, m, d);
}

// Divides by ten once per scale digit, so 12345 with scale 2 becomes 1234.5 and then 123.45. A
// scale of 0 or less returns the value unchanged.
double scaled(std::int64_t value, int scale)
{
    double x = double(value);
    for (int i = 0; i < scale; ++i)
        x /= 10;
    return x;
}

} // namespace

TField::TField(const QString &fieldName, TFieldType dataType, int fieldNo, int size)
    : m_fieldName(fieldName), m_dataType(dataType), m_fieldNo(fieldNo), m_size(size)
{
}

// m_text is cleared first so that a null or non-text value never shows the previous row's text.
// Without a database, the bytes are read as Latin-1.
void TField::setValue(const engine::FieldValue &value, const TDatabase *database)
{
    m_value = value;
    m_text.clear();
    if (!value.isNull && (m_dataType == TFieldType::ftString || m_dataType == TFieldType::ftMemo))
        m_text = database ? database->decode(value.bytes) : QString::fromLatin1(value.bytes);
}

QString TField::AsString() const
{
    return QString();
}

std::int64_t TField::AsLargeInt() const
{
    return IsNull() ? 0 : m_value.integer;
}

double TField::AsFloat() const
{
    if (IsNull())
        return 0;
    // Only Float columns keep their value in the number member; every other type is read from the
    // integer member.
    return m_dataType == TFieldType::ftFloat ? m_value.number : double(m_value.integer);
}

QDateTime TField::AsDateTime() const
{
    return QDateTime();
}

QVariant TField::Value() const
{
    // A null value gives an invalid QVariant for every type. Float and BCD go through the virtual
    // AsFloat, so a BCD column yields its scaled value. The date and time kinds go through the
    // virtual AsDateTime and take only the part their type needs.
    if (IsNull())
        return QVariant();
    switch (m_dataType) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
        return int(m_value.integer);
    case TFieldType::ftLargeint:
        return qint64(m_value.integer);
    case TFieldType::ftBoolean:
        return m_value.integer != 0;
    case TFieldType::ftFloat:
    case TFieldType::ftBCD:
        return AsFloat();
    case TFieldType::ftString:
    case TFieldType::ftMemo:
        return m_text;
    case TFieldType::ftBlob:
        return m_value.bytes;
    case TFieldType::ftDate:
        return AsDateTime().date();
    case TFieldType::ftTime:
        return AsDateTime().time();
    case TFieldType::ftDateTime:
        return AsDateTime();
    case TFieldType::ftUnknown:
        break;
    }
    return QVariant();
}

QString TIntegerField::AsString() const
{
    return IsNull() ? QString() : QString::number(m_value.integer);
}

QString TLargeintField::AsString() const
{
    return IsNull() ? QString() : QString::number(m_value.integer);
}

QString TFloatField::AsString() const
{
    return IsNull() ? QString() : regional::formatGeneral(m_value.number);
}

TBCDField::TBCDField(const QString &fieldName, int fieldNo, int scale)
    : TField(fieldName, TFieldType::ftBCD, fieldNo), m_scale(scale)
{
}

double TBCDField::AsFloat() const
{
    // A stored 12345 with scale 2 reads as 123.45.
    return IsNull() ? 0 : scaled(m_value.integer, m_scale);
}

std::int64_t TBCDField::AsLargeInt() const
{
    // Rounds the scaled value to the nearest whole number, with halves going away from zero:
    // 123.45 gives 123 and 2.5 gives 3.
    return IsNull() ? 0 : std::int64_t(std::llround(AsFloat()));
}

QString TBCDField::AsString() const
{
    return IsNull() ? QString() : regional::formatGeneral(AsFloat());
}

QString TStringField::AsString() const
{
    return m_text;
}

std::int64_t TStringField::AsLargeInt() const
{
    // Leading and trailing spaces are dropped. Text that is not a whole number gives 0, and so
    // does null, whose m_text is empty.
    return m_text.trimmed().toLongLong();
}

double TStringField::AsFloat() const
{
    // Null, and any text the regional parser rejects, give 0.
    return regional::parseNumber(m_text).value_or(0);
}

QString TBlobField::AsString() const
{
    // Reads each byte as one Latin-1 character, with no decoding by the connection.
    return QString::fromLatin1(m_value.bytes);
}

QString TBooleanField::AsString() const
{
    if (IsNull())
        return QString();
    // The words are fixed and are not taken from the regional settings.
    return m_value.integer ? QStringLiteral("True") : QStringLiteral("False");
}

QDateTime TDateTimeField::AsDateTime() const
{
    if (IsNull())
        return QDateTime();
    // A Time column has no date of its own, so it is placed on 30 December 1899, the same day
    // AsFloat counts from. All other kinds take their date from the engine day number.
    const QDate date =
        DataType() == TFieldType::ftTime ? QDate(1899, 12, 30) : dateOf(m_value.date);
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(m_value.time));
}

double TDateTimeField::AsFloat() const
{
    if (IsNull())
        return 0;
    // The result is whole days since 30 December 1899 plus the fraction of the day. For example,
    // 31 December 1899 at noon gives 1 + 43200000/86400000 = 1.5. A Time column gives only the
    // fraction.
    const double days = DataType() == TFieldType::ftTime
                            ? 0
                            : double(m_value.date - engine::dayNumber(1899, 12, 30));
    return days + m_value.time / 86400000.0;
}

QString TDateTimeField::AsString() const
{
    if (IsNull())
        return QString();
    const QDateTime dt = AsDateTime();
    QString text = regional::formatShortDate(dt.date());
    // Midnight is written as the date alone.
    if (m_value.time != 0)
        text += u' ' + regional::formatLongTime(dt.time());
    return text;
}

QString TDateField::AsString() const
{
    // Only the date part is written, even if a time is stored.
    return IsNull() ? QString() : regional::formatShortDate(AsDateTime().date());
}

QString TTimeField::AsString() const
{
    return IsNull() ? QString() : regional::formatLongTime(AsDateTime().time());
}
