#pragma once

#include <QString>
#include <cstdint>
#include <optional>

// Texts typed by the operator, checked and turned into pieces of SQL.

// The text without leading and trailing characters of codes 0 to 32 (blanks
// and control characters).
QString TrimControl(const QString &text);

// True when the text, trimmed as above, is a positive whole number that fits a
// 32-bit INTEGER: ASCII digits, nothing else, not all zeros. Only such a text
// may be pasted into a statement as the fee service number: a minus sign
// would turn the template row's negated number into an SQL comment.
bool IsPositiveWholeNumberText(const QString &text);

// The text as an SQL string literal in double quotes, any double quote inside
// doubled.
QString SqlQuoted(const QString &text);

// The price text read as a decimal number in the regional number format and
// rounded to the nearest whole number, halves to the even neighbour; nothing
// when the text is not a number or the result leaves the 64-bit range.
std::optional<std::int64_t> RoundedPrice(const QString &text);

// The price as SQL number text: the number in the general format with 15
// significant digits, its decimal separator made ".". Empty when the text is
// not a number.
QString SqlNumberText(const QString &priceText);
