#pragma once

#include <QChar>
#include <QDate>
#include <QString>
#include <QTime>
#include <optional>

// The user's regional settings as the program sees them: taken from the system
// locale (LC_ALL, LC_TIME, LC_NUMERIC, LANG) unless a test sets them. The C
// library's locale data is the system's; Qt's locale tables stand in for a
// locale that is not installed.
namespace regional {

struct Settings {
    QString shortDateFormat; // Qt date format, e.g. "dd.MM.yy"
    QString longTimeFormat;  // Qt time format without a time-zone field, e.g. "H:mm:ss"
    QChar decimalSeparator;
};

// The settings in force: the system's until setCurrent() is called.
Settings current();
void setCurrent(const Settings &settings);
// Drops any settings made by setCurrent() and reads the system locale again.
void resetToSystem();
// The system locale's settings, whatever setCurrent() was given.
Settings system();
// The settings of the named C library locale ("cs_CZ.UTF-8"; empty: from the
// environment), each from Qt's tables for the system locale when not installed.
Settings fromLocale(const QByteArray &localeName);
// The settings of Qt's tables for the system locale.
Settings qtTables();

QString formatShortDate(const QDate &date);
QString formatLongTime(const QTime &time);

// Reads a decimal number written with the current decimal separator: optional
// blanks around it, an optional sign, digits with at most one separator (at least
// one digit), an optional exponent (E or e, optional sign, digits). No thousands
// separators. Nothing when the text is not such a number or is out of range.
std::optional<double> parseNumber(const QString &text);

// Writes a number in the general format with 15 significant digits: fixed
// notation with the current decimal separator and no trailing zeros, scientific
// notation ("1E-6", "1.5E20") below 0.00001 in magnitude or with more than 15
// digits before the separator.
QString formatGeneral(double value);

// Removes the time-zone fields ("t", "tt", ...) that Qt's time formats carry.
QString withoutTimeZone(const QString &timeFormat);

} // namespace regional
