#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>
#include <functional>
#include <optional>

// The C library's own locale data (what the operating system's regional
// settings say), read through newlocale and nl_langinfo_l so that the
// process's global locale is left alone.
namespace regional::clocale {

// The short date format (D_FMT) of the named LC_TIME locale as a Qt date
// format; an empty name takes the locale from the environment (LC_ALL,
// LC_TIME, LANG). Nothing when that locale is not installed.
std::optional<QString> shortDateFormat(const QByteArray &localeName = {});
// The time format (T_FMT) as a Qt time format, without time-zone fields.
std::optional<QString> longTimeFormat(const QByteArray &localeName = {});
// The decimal separator (RADIXCHAR) of the LC_NUMERIC locale.
std::optional<QChar> decimalSeparator(const QByteArray &localeName = {});

// Gives the strftime format of a composite conversion ('x', 'X', 'r', ...).
using Expander = std::function<QString(char conversion)>;

// Turns a strftime format into a Qt date/time format: fields become Qt's
// ("%-d" d, "%d" dd, "%m" MM, "%Y" yyyy, "%H" HH, "%p" AP, ...), text becomes
// quoted literal text, time-zone fields are dropped.
QString qtFormatFromStrftime(const QString &format, const Expander &expand);

} // namespace regional::clocale
