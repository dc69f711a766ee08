// libFuzzer target: any bytes as the fee price typed by the operator. The
// first byte chooses the decimal separator and how the rest is decoded. The
// reading must agree with a plain reference (the grammar checked apart, the
// value from the C library), and the rounded price and the SQL number text
// must follow from it.
#include "app/sqltext.h"
#include "platform/regional.h"

#include <QRegularExpression>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

void require(bool condition, const char *what, const QString &text)
{
    if (!condition) {
        std::fprintf(stderr, "price_fuzz: %s for \"%s\"\n", what, qPrintable(text));
        std::abort();
    }
}

// The text in ASCII with the separator as "." and anything else that has no
// place in a number as "#".
QByteArray asReferenceText(const QString &text, QChar separator)
{
    QByteArray out;
    for (const QChar c : text) {
        if (c == separator)
            out += '.';
        else if (c.unicode() < 128 && c != u'.' && c != u'#')
            out += char(c.unicode());
        else
            out += '#';
    }
    return out;
}

std::optional<double> referenceNumber(const QString &text, QChar separator)
{
    static const QRegularExpression grammar(QRegularExpression::anchoredPattern(
        QStringLiteral(" *([+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?) *")));
    const QByteArray ascii = asReferenceText(text, separator);
    const QRegularExpressionMatch match = grammar.match(QString::fromLatin1(ascii));
    if (!match.hasMatch())
        return std::nullopt;
    const QByteArray number = match.captured(1).toLatin1();
    errno = 0;
    const double value = std::strtod(number.constData(), nullptr);
    if (std::isinf(value))
        return std::nullopt; // out of range
    return value;
}

void checkPrice(const QString &text, QChar separator)
{
    const std::optional<double> value = regional::parseNumber(text);
    const std::optional<double> expected = referenceNumber(text, separator);
    require(value.has_value() == expected.has_value(), "number or not", text);
    if (!value) {
        require(!RoundedPrice(text) && SqlNumberText(text).isEmpty(), "a price from no number",
                text);
        return;
    }
    require(*value == *expected, "another value", text);

    const std::optional<std::int64_t> rounded = RoundedPrice(text);
    const double whole = std::nearbyint(*value);
    const bool fits = whole >= -9223372036854775808.0 && whole < 9223372036854775808.0;
    require(rounded.has_value() == fits, "rounded price in range or not", text);
    require(!rounded || double(*rounded) == whole, "rounded price", text);

    static const QRegularExpression sqlNumber(
        QRegularExpression::anchoredPattern(QStringLiteral("-?[0-9]+(\\.[0-9]+)?(E-?[0-9]+)?")));
    const QString sql = SqlNumberText(text);
    require(sqlNumber.match(sql).hasMatch(), "SQL number text", text);
    // Read wider than a double: 15 digits of the largest doubles round past
    // the double range.
    const long double back = std::strtold(sql.toLatin1().constData(), nullptr);
    const long double price = *value;
    require(std::fabs(back - price) <= std::fabs(price) * 1e-14L + 1e-300L,
            "SQL number text is not the price", text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    static const QChar separators[] = {u',', u'.', QChar(0x066B)};
    const QChar separator = separators[(data[0] & 0x7F) % 3];
    const char *bytes = reinterpret_cast<const char *>(data + 1);
    const qsizetype length = qsizetype(size - 1);
    const QString text =
        data[0] & 0x80 ? QString::fromUtf8(bytes, length) : QString::fromLatin1(bytes, length);
    regional::setCurrent({QStringLiteral("dd.MM.yy"), QStringLiteral("H:mm:ss"), separator});
    checkPrice(text, separator);
    return 0;
}
