#pragma once

#include <QDateTime>
#include <QString>

// The rules for the fee inputs and the fee's cut-over time, in one place for
// the run's input check, the preview and the command line.

// The hidden fee name field, and the column it is stored in, hold at most this
// many characters.
constexpr qsizetype FeeNameMaxLength = 20;

// The highest fee price accepted, after rounding.
constexpr int FeePriceMax = 50;

// True when the text may stand as the fee service number: a positive whole
// number (see IsPositiveWholeNumberText), the only form pasted into SQL.
bool IsFeeServiceNumberText(const QString &number);

// The query that counts the services with the number; the number must have
// passed IsFeeServiceNumberText. The service exists when the count's text is
// exactly "1".
QString FeeServiceCountQuery(const QString &number);
bool FeeServiceCountFound(const QString &count);

// True when the name has something besides blanks and control characters.
bool FeeNameHasText(const QString &name);
// The name's rules that need no database: some text, at most FeeNameMaxLength
// characters, every one of them in the database's code page.
bool IsFeeNameValidLocally(const QString &name);

// True when the price text is a number of at least zero that rounds (as
// RoundedPrice does) to at most FeePriceMax. A fee below zero is refused even
// where it rounds to zero: it would be written as it is.
bool IsPriceInRange(const QString &text);

// 1 January 2022, 00:00: the day the new fee takes effect.
QDateTime CutOverDate();

// The cut-over date minus 0.4 day, as plain local calendar numbers (UTC-tagged
// so that no time zone shifts it): from then on a run re-prices the live
// service too.
QDateTime RepricingMoment(const QDateTime &cutOver);
// The repricing moment of CutOverDate() as the operator reads it,
// "dd.MM.yyyy hh:mm".
QString RepricingMomentText();

// True when a run at localNow also re-prices the live fee service: strictly
// after the repricing moment, by the local clock.
bool RepricesLiveService(const QDateTime &cutOver, const QDateTime &localNow);
