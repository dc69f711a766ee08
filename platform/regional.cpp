/*
 * Turns the system locale into the program's regional settings and uses them to format dates,
 * times and numbers and to read numbers. fromLocale asks the C library locale for each setting and
 * takes Qt's system-locale tables for any it cannot get. system() caches that result for each
 * locale environment, and current() prefers settings given to setCurrent() over it. One mutex
 * guards both the override and the cache. The formatting and parsing functions read current() on
 * every call, so a change of settings or environment takes effect at the next call.
 */
#include "platform/regional.h"

#include "platform/clocale.h"

#include <QLocale>
#include <cmath>
#include <mutex>

namespace regional {

namespace {

// Guards overridden and systemCache. It is not recursive, so no function holding it may call
// another that locks it.
std::mutex settingsMutex;
// Settings given to setCurrent(); while empty, the system's are in force.
std::optional<Settings> overridden;

// Only '0' to '9' count, because parseNumber copies each digit into an ASCII string as a single
// byte.
bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

// Example: "HH:mm:ss t" gives "HH:mm:ss", and "t HH:mm" gives "HH:mm". Text between single quotes
// is copied as it is, so a quoted t stays.
QString withoutTimeZone(const QString &format)
{
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == u'\'') {
            quoted = !quoted;
            out += c;
            continue;
        }
        if (quoted || c != u't') {
            out += c;
            continue;
        }
        // A run of t letters is one field and is dropped whole.
        while (i + 1 < format.size() && format[i + 1] == u't')
            ++i;
        // Drop the blank that separated the field from the rest.
        while (!out.isEmpty() && out.back().isSpace())
            out.chop(1);
        // A field at the very start also takes the blanks after it, so the result does not open
        // with a blank.
        if (out.isEmpty()) {
            while (i + 1 < format.size() && format[i + 1].isSpace())
                ++i;
        }
    }
    return out.trimmed();
}

Settings qtTables()
{
    const QLocale locale = QLocale::system();
    Settings s;
    s.shortDateFormat = locale.dateFormat(QLocale::ShortFormat);
    s.longTimeFormat = withoutTimeZone(locale.timeFormat(QLocale::LongFormat));
    const QString point = locale.decimalPoint();
    // decimalPoint() is a string; its first character is used, or '.' when it is empty.
    s.decimalSeparator = point.isEmpty() ? QChar(u'.') : point.front();
    return s;
}

Settings fromLocale(const QByteArray &localeName)
{
    // Each setting falls back to Qt's tables on its own, for a category whose
    // locale is not installed.
    const Settings tables = qtTables();
    Settings s;
    s.shortDateFormat = clocale::shortDateFormat(localeName).value_or(tables.shortDateFormat);
    s.longTimeFormat = clocale::longTimeFormat(localeName).value_or(tables.longTimeFormat);
    s.decimalSeparator = clocale::decimalSeparator(localeName).value_or(tables.decimalSeparator);
    return s;
}

namespace {

// The environment that chooses the system locale; the settings are read again
// when it changes.
QByteArray localeEnvironment()
{
    // The values are joined with line ends, so a change in any one variable gives a different key.
    QByteArray key;
    for (const char *name : {"LC_ALL", "LC_TIME", "LC_NUMERIC", "LANG"})
        key += qgetenv(name) + '\n';
    return key;
}

struct SystemCache {
    QByteArray environment;
    std::optional<Settings> settings;
};
SystemCache systemCache;

} // namespace

Settings system()
{
    // The environment is read before locking. The cached settings are rebuilt on the first call
    // and whenever any of the four variables differs from the values they were built under. An
    // empty name asks fromLocale for the locale the environment chooses.
    const QByteArray environment = localeEnvironment();
    std::lock_guard guard(settingsMutex);
    if (!systemCache.settings || systemCache.environment != environment) {
        systemCache.environment = environment;
        systemCache.settings = fromLocale(QByteArray());
    }
    return *systemCache.settings;
}

Settings current()
{
    {
        // The lock is released before system() is called, because system() takes the same mutex.
        std::lock_guard guard(settingsMutex);
        if (overridden)
            return *overridden;
    }
    return system();
}

void setCurrent(const Settings &settings)
{
    std::lock_guard guard(settingsMutex);
    overridden = settings;
}

void resetToSystem()
{
    std::lock_guard guard(settingsMutex);
    overridden.reset();
}

QString formatShortDate(const QDate &date)
{
    // Qt's system locale supplies the month and day names for the pattern; the pattern itself
    // comes from current().
    return QLocale::system().toString(date, current().shortDateFormat);
}

QString formatLongTime(const QTime &time)
{
    return QLocale::system().toString(time, current().longTimeFormat);
}

std::optional<double> parseNumber(const QString &text)
{
    const QChar separator = current().decimalSeparator;
    qsizetype i = 0;
    qsizetype end = text.size();
    // Only U+0020 counts as a blank here, so text with a tab around it fails.
    while (i < end && text[i] == u' ')
        ++i;
    while (end > i && text[end - 1] == u' ')
        --end;

    // An ASCII copy in C-locale form: the current separator becomes '.', so QLocale::c() can read
    // it. With ',' as the separator, " -1,5e3 " becomes "-1.5e3", which gives -1500.
    QByteArray plain;
    if (i < end && (text[i] == u'+' || text[i] == u'-'))
        plain += char(text[i++].unicode());
    int digits = 0;
    bool separatorSeen = false;
    for (; i < end; ++i) {
        const QChar c = text[i];
        if (isAsciiDigit(c)) {
            plain += char(c.unicode());
            ++digits;
        } else if (c == separator && !separatorSeen) {
            plain += '.';
            separatorSeen = true;
        } else {
            break;
        }
    }
    // Text such as "," or "-" with no digit is no number. A second separator ends the loop and
    // then fails the i != end test.
    if (digits == 0)
        return std::nullopt;
    if (i < end && (text[i] == u'E' || text[i] == u'e')) {
        plain += 'e';
        ++i;
        if (i < end && (text[i] == u'+' || text[i] == u'-'))
            plain += char(text[i++].unicode());
        int exponentDigits = 0;
        for (; i < end && isAsciiDigit(text[i]); ++i) {
            plain += char(text[i].unicode());
            ++exponentDigits;
        }
        // An E with no digits after it, as in "2e", is rejected rather than read as 2.
        if (exponentDigits == 0)
            return std::nullopt;
    }
    if (i != end)
        return std::nullopt;
    bool ok = false;
    const double value = QLocale::c().toDouble(QString::fromLatin1(plain), &ok);
    // Any failed or non-finite result gives nothing, apart from the zero case below.
    if (!ok || !std::isfinite(value)) {
        // Qt refuses values that round to zero; they are zero, not errors.
        if (!ok && std::isfinite(value) && value == 0)
            return 0.0;
        return std::nullopt;
    }
    return value;
}

QString formatGeneral(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (value == 0)
        return QStringLiteral("0");

    // 15 significant digits: d.dddddddddddddde[+-]x
    const QString e = QString::number(std::fabs(value), 'e', 14);
    const qsizetype ePos = e.indexOf(u'e');
    QString digits = e.left(ePos);
    digits.remove(u'.');
    const int exponent = e.mid(ePos + 1).toInt();
    // Example 1234.5: e is "1.23450000000000e+03", so digits becomes "12345" once the trailing
    // zeros go, and exponent is 3.
    while (digits.size() > 1 && digits.endsWith(u'0'))
        digits.chop(1);

    const QChar separator = current().decimalSeparator;
    QString out;
    if (value < 0)
        out += u'-';
    // Examples: 1e-6 has exponent -6 and gives "1E-6"; 1.5e20 gives "1.5E20"; 1e15 gives "1E15".
    // The exponent is read after rounding to 15 digits, so a value that rounds up to the next
    // power of ten is placed by the new exponent.
    if (exponent < -5 || exponent > 14) {
        out += digits.front();
        if (digits.size() > 1) {
            out += separator;
            out += digits.mid(1);
        }
        out += u'E';
        if (exponent < 0)
            out += u'-';
        out += QString::number(std::abs(exponent));
    } else if (exponent >= 0) {
        // This many digits go before the separator. For 1234.5 that is 4, giving "1234", the
        // separator and "5". For 100, digits is "1", which is padded with zeros to "100".
        const qsizetype whole = exponent + 1;
        if (digits.size() <= whole) {
            out += digits + QString(whole - digits.size(), u'0');
        } else {
            out += digits.left(whole);
            out += separator;
            out += digits.mid(whole);
        }
    } else {
        // This branch covers exponents -5 to -1. For 0.000015 the exponent is -5, so four zeros
        // follow "0" and the separator, and then "15".
        out += u'0';
        out += separator;
        out += QString(-exponent - 1, u'0');
        out += digits;
    }
    return out;
}

} // namespace regional
