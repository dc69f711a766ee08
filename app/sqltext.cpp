/*
 * Small helpers that check text typed by the operator and turn it into pieces of SQL: trimming, a
 * whole-number check, double-quoted literals, and prices read and written through the regional
 * number format.
 */
#include "app/sqltext.h"

#include "platform/regional.h"

#include <cmath>
#include <limits>

QString TrimControl(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 32)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}

bool IsPositiveWholeNumberText(const QString &text)
{
    const QString t = TrimControl(text);
    if (t.isEmpty())
        return false;
    // This is 2147483647, the largest 32-bit INTEGER. Checking after every digit stops at the
    // first overflow, so however long the digit string is, value itself cannot overflow.
    const std::int64_t limit = (std::int64_t(1) << 31) - 1;
    std::int64_t value = 0;
    for (const QChar ch : t) {
        const char16_t c = ch.unicode();
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + (c - u'0');
        if (value > limit)
            return false;
    }
    // An all-zero text such as "000" passes the digit loop but is refused here.
    return value > 0;
}

QString SqlQuoted(const QString &text)
{
    QString inner = text;
    inner.replace(u'"', QStringLiteral("\"\""));
    return u'"' + inner + u'"';
}

std::optional<std::int64_t> RoundedPrice(const QString &text)
{
    const std::optional<double> value = regional::parseNumber(text);
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    // nearbyint rounds halves to even in the default rounding mode.
    const double rounded = std::nearbyint(*value);
    // -2^63 is exactly representable and fits in the 64-bit range while 2^63 does not, hence the
    // half-open range before the cast.
    if (rounded < -9223372036854775808.0 || rounded >= 9223372036854775808.0)
        return std::nullopt;
    return std::int64_t(rounded);
}

QString SqlNumberText(const QString &priceText)
{
    const std::optional<double> value = regional::parseNumber(priceText);
    if (!value || !std::isfinite(*value))
        return {};
    QString text = regional::formatGeneral(*value);
    const QChar separator = regional::current().decimalSeparator;
    // Only the first occurrence of the regional separator becomes ".".
    const qsizetype at = text.indexOf(separator);
    if (at >= 0)
        text.replace(at, 1, u'.');
    return text;
}
