/*
 * Implements the fee input checks and the cut-over timing, leaving number parsing, rounding and
 * code-page checks to shared helpers.
 */
#include "app/fee_rules.h"

#include "app/sqltext.h"
#include "platform/cp1250.h"
#include "platform/regional.h"

namespace {

// Local date and time as plain numbers, so that comparisons are the calendar
// arithmetic of the local clock whatever the time zone does.
QDateTime Naive(const QDateTime &local)
{
    // Relabelling the same date and time as UTC keeps addSecs and comparisons free of
    // daylight-saving jumps.
    return QDateTime(local.date(), local.time(), Qt::UTC);
}

} // namespace

bool IsFeeServiceNumberText(const QString &number)
{
    return IsPositiveWholeNumberText(number);
}

QString FeeServiceCountQuery(const QString &number)
{
    return QStringLiteral("select count(*) Pocet from CisSluz where CisloSluzby = ") + number;
}

bool FeeServiceCountFound(const QString &count)
{
    return count == QLatin1String("1");
}

bool FeeNameHasText(const QString &name)
{
    return !TrimControl(name).isEmpty();
}

bool IsFeeNameValidLocally(const QString &name)
{
    return FeeNameHasText(name) && name.size() <= FeeNameMaxLength && fitsCp1250(name);
}

bool IsPriceInRange(const QString &text)
{
    const std::optional<double> value = regional::parseNumber(text);
    const std::optional<std::int64_t> rounded = RoundedPrice(text);
    // Both parses must succeed; the sign is checked on the raw value and the limit on the rounded
    // one, so a price just above FeePriceMax that rounds down to it still passes.
    return value && rounded && *value >= 0 && *rounded <= FeePriceMax;
}

QDateTime CutOverDate()
{
    return QDateTime(QDate(2022, 1, 1), QTime(0, 0));
}

QDateTime RepricingMoment(const QDateTime &cutOver)
{
    // 34560 s is 0.4 × 86400; from 00:00 of the cut-over day this gives 14:24 of the day before.
    return Naive(cutOver).addSecs(-34560); // 0.4 day
}

QString RepricingMomentText()
{
    return RepricingMoment(CutOverDate()).toString(QStringLiteral("dd.MM.yyyy hh:mm"));
}

bool RepricesLiveService(const QDateTime &cutOver, const QDateTime &localNow)
{
    return Naive(localNow) > RepricingMoment(cutOver);
}
