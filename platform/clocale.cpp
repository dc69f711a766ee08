/*
 * Reads date, time and decimal-separator data from a named C library locale through a private
 * locale_t, and turns strftime formats into Qt formats. Each public function builds a Locale for
 * one category and returns nothing when newlocale fails; otherwise it reads one nl_langinfo item.
 * formatOf passes that item to convert, together with an expander that fetches D_FMT, T_FMT or
 * T_FMT_AMPM from the same locale for %x, %X and %r. convert walks the format once, collecting
 * plain text into a pending literal that appendLiteral quotes when it must. The process's global
 * locale is not changed here.
 */
#include "platform/clocale.h"

#include "platform/regional.h"

#include <QStringDecoder>
#include <clocale>
#include <langinfo.h>
#include <locale.h>

namespace regional::clocale {

namespace {

// One category of a C library locale, freed with the object.
class Locale {
public:
    // With a null base, newlocale builds a fresh object; a name that is not installed leaves
    // m_locale null, which installed() reports.
    Locale(int categoryMask, const QByteArray &name)
        : m_locale(newlocale(categoryMask, name.constData(), locale_t(nullptr)))
    {
    }
    ~Locale()
    {
        if (m_locale)
            freelocale(m_locale);
    }
    Locale(const Locale &) = delete;
    Locale &operator=(const Locale &) = delete;

    bool installed() const { return m_locale != locale_t(nullptr); }
    // The text arrives in the locale's own codeset: UTF-8 is decoded directly, other codesets
    // through a QStringDecoder of that name, and Latin-1 is used when Qt knows no decoder by that
    // name, so every byte still yields a character.
    QString item(nl_item item) const
    {
        const char *text = nl_langinfo_l(item, m_locale);
        const QByteArray bytes = text ? QByteArray(text) : QByteArray();
        // The codeset name is upper-cased first, so "utf-8" and "utf8" both take the UTF-8 path.
        const QByteArray codeset = QByteArray(nl_langinfo_l(CODESET, m_locale)).toUpper();
        if (codeset == "UTF-8" || codeset == "UTF8")
            return QString::fromUtf8(bytes);
        QStringDecoder decoder(codeset.constData());
        return decoder.isValid() ? QString(decoder(bytes)) : QString::fromLatin1(bytes);
    }

private:
    locale_t m_locale;
};

// strftime flags that may follow '%'; only '-' changes the Qt field, and the others are skipped.
bool isFlag(QChar c)
{
    return c == u'-' || c == u'_' || c == u'0' || c == u'^' || c == u'#';
}

// Qt reads letters as fields, so text holding a letter or an apostrophe is quoted, with inner
// apostrophes doubled: "Uhr" becomes 'Uhr', while ". " goes out unquoted.
void appendLiteral(QString &out, const QString &text)
{
    if (text.isEmpty())
        return;
    bool plain = true;
    for (QChar c : text)
        plain = plain && !c.isLetter() && c != u'\'';
    if (plain) {
        out += text;
        return;
    }
    QString quoted = text;
    quoted.replace(u'\'', QStringLiteral("''"));
    out += u'\'' + quoted + u'\'';
}

// The Qt field for one strftime conversion; unpadded is the "-" flag.
QString field(QChar conversion, bool unpadded)
{
    // Conversions with no Qt counterpart (for example %j) give an empty string, and convert drops
    // them. Space-padded %e, %k and %l map to the unpadded Qt fields because Qt has no space
    // padding.
    switch (conversion.unicode()) {
    case 'd':
        return unpadded ? QStringLiteral("d") : QStringLiteral("dd");
    case 'e':
        return QStringLiteral("d");
    case 'm':
        return unpadded ? QStringLiteral("M") : QStringLiteral("MM");
    case 'y':
        return QStringLiteral("yy");
    case 'Y':
        return QStringLiteral("yyyy");
    case 'b':
    case 'h':
        return QStringLiteral("MMM");
    case 'B':
        return QStringLiteral("MMMM");
    case 'a':
        return QStringLiteral("ddd");
    case 'A':
        return QStringLiteral("dddd");
    case 'H':
        return unpadded ? QStringLiteral("H") : QStringLiteral("HH");
    case 'k':
        return QStringLiteral("H");
    case 'I':
        return unpadded ? QStringLiteral("h") : QStringLiteral("hh");
    case 'l':
        return QStringLiteral("h");
    case 'M':
        return unpadded ? QStringLiteral("m") : QStringLiteral("mm");
    case 'S':
        return unpadded ? QStringLiteral("s") : QStringLiteral("ss");
    case 'p':
        return QStringLiteral("AP");
    case 'P':
        return QStringLiteral("ap");
    }
    return QString();
}

// The strftime text a composite conversion stands for.
QString composite(QChar conversion, const Expander &expand)
{
    // Composites with a fixed meaning expand to literal strftime text. %x, %X and %r ask the
    // expander; with no expander they give nothing and are dropped.
    switch (conversion.unicode()) {
    case 'D':
        return QStringLiteral("%m/%d/%y");
    case 'F':
        return QStringLiteral("%Y-%m-%d");
    case 'T':
        return QStringLiteral("%H:%M:%S");
    case 'R':
        return QStringLiteral("%H:%M");
    case 'x':
    case 'X':
    case 'r':
        return expand ? expand(char(conversion.unicode())) : QString();
    }
    return QString();
}

QString convert(const QString &format, const Expander &expand, int depth)
{
    QString out;
    QString literal;
    for (qsizetype i = 0; i < format.size(); ++i) {
        // A '%' that is the last character of the format is kept as text.
        if (format[i] != u'%' || i + 1 >= format.size()) {
            literal += format[i];
            continue;
        }
        bool unpadded = false;
        ++i;
        // Flags, then width digits, then an E or O modifier are skipped: "%-d" gives d, and "%_5H"
        // gives HH, because only '-' unpads.
        while (i < format.size() && isFlag(format[i]))
            unpadded = unpadded || format[i++] == u'-';
        while (i < format.size() && format[i].isDigit())
            ++i;
        if (i < format.size() && (format[i] == u'E' || format[i] == u'O'))
            ++i;
        // A conversion whose flags or width run to the end of the format ends the scan; text
        // pending before it is still flushed after the loop.
        if (i >= format.size())
            break;
        const QChar conversion = format[i];
        // %n and %t both become a space.
        if (conversion == u'%' || conversion == u'n' || conversion == u't') {
            literal += conversion == u'%' ? u'%' : u' ';
            continue;
        }
        if (conversion == u'Z' || conversion == u'z')
            continue; // a time zone: the log's times carry none
        const QString inner = composite(conversion, expand);
        QString qt = field(conversion, unpadded);
        // The depth limit stops a locale format that names itself (a D_FMT containing %x) from
        // recursing without end; at depth 4 the composite falls back to field(), which gives
        // nothing for x, X and r.
        if (!inner.isEmpty() && depth < 4)
            qt = convert(inner, expand, depth + 1);
        if (qt.isEmpty())
            continue;
        // The pending literal is flushed only before a field, so text on either side of a dropped
        // conversion merges into one literal.
        appendLiteral(out, literal);
        literal.clear();
        out += qt;
    }
    appendLiteral(out, literal);
    return out;
}

QString formatOf(const Locale &locale, nl_item item)
{
    // The expander captures locale by reference and is used only while formatOf runs.
    const Expander expand = [&locale](char conversion) {
        switch (conversion) {
        case 'x':
            return locale.item(D_FMT);
        case 'X':
            return locale.item(T_FMT);
        case 'r':
            return locale.item(T_FMT_AMPM);
        }
        return QString();
    };
    return qtFormatFromStrftime(locale.item(item), expand);
}

} // namespace

QString qtFormatFromStrftime(const QString &format, const Expander &expand)
{
    // trimmed() removes blanks left where a dropped field sat: "%H:%M:%S %Z" converts to "HH:mm:ss
    // " and comes back as "HH:mm:ss".
    return convert(format, expand, 0).trimmed();
}

std::optional<QString> shortDateFormat(const QByteArray &localeName)
{
    // Each call opens and frees its own locale object; nothing is cached between calls.
    const Locale locale(LC_TIME_MASK, localeName);
    if (!locale.installed())
        return std::nullopt;
    return formatOf(locale, D_FMT);
}

std::optional<QString> longTimeFormat(const QByteArray &localeName)
{
    const Locale locale(LC_TIME_MASK, localeName);
    if (!locale.installed())
        return std::nullopt;
    return withoutTimeZone(formatOf(locale, T_FMT));
}

std::optional<QChar> decimalSeparator(const QByteArray &localeName)
{
    const Locale locale(LC_NUMERIC_MASK, localeName);
    if (!locale.installed())
        return std::nullopt;
    const QString point = locale.item(RADIXCHAR);
    // An empty RADIXCHAR falls back to '.'; a separator longer than one character yields only its
    // first.
    return point.isEmpty() ? QChar(u'.') : point.front();
}

} // namespace regional::clocale
