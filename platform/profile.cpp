/*
 * Parses INI files. readProfile reads a bounded file, parseProfile decodes its bytes into sections
 * of key/value pairs in file order, and Profile's lookups scan those lists, ignoring case and
 * stopping at the first match. GetPrivateProfileString and readProfileSection read and parse the
 * whole file again on every call, so a caller needing several values should keep one Profile.
 */
#include "platform/profile.h"

#include "platform/cp1250.h"
#include "platform/linebreaks.h"

#include <QStringDecoder>
#include <algorithm>

namespace {

QString decodeUtf16(QByteArray bytes, QStringDecoder::Encoding encoding)
{
    // An odd last byte is half a character.
    if (bytes.size() % 2 != 0)
        bytes.chop(1);
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    return decoder.decode(bytes);
}

QString decodeBytes(const QByteArray &bytes)
{
    // Windows' own editors save "Unicode" as UTF-16 with its byte order mark.
    if (bytes.startsWith("\xFF\xFE"))
        return decodeUtf16(bytes.mid(2), QStringDecoder::Utf16LE);
    if (bytes.startsWith("\xFE\xFF"))
        return decodeUtf16(bytes.mid(2), QStringDecoder::Utf16BE);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    // The stateless decoder checks the whole buffer, so a single invalid sequence sends the whole
    // file to CP1250, not just the bad bytes.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return fromCp1250(bytes);
}

QString decodeFile(const QByteArray &bytes)
{
    QString text = decodeBytes(bytes);
    // The terminator some tools write after the text is no line of its own.
    while (text.endsWith(QChar(u'\0')))
        text.chop(1);
    return text;
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// Only spaces and tabs are trimmed; other whitespace stays part of a key or value.
QString trimBlanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin).toString();
}

QString unquote(const QString &value)
{
    if (value.size() >= 2) {
        const QChar first = value.front();
        // The quotes must match: "abc' is kept whole, and a lone quote character is too short to
        // unquote.
        if ((first == u'"' || first == u'\'') && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

} // namespace

QList<ProfileSection> parseProfile(const QByteArray &bytes, bool *hasContent)
{
    QList<ProfileSection> sections;
    const QString text = decodeFile(bytes);
    ProfileSection *current = nullptr;
    if (hasContent)
        *hasContent = false;
    // Keys before the first section count toward hasContent but are dropped.
    for (const QString &raw : SplitLines(text)) {
        const QString line = trimBlanks(raw);
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (hasContent)
            *hasContent = true;
        if (line.startsWith(u'[')) {
            // Without ']' the rest of the line is the name; text after ']' is ignored, so "[Main]
            // x" names Main.
            qsizetype close = line.indexOf(u']');
            if (close < 0)
                close = line.size();
            // Duplicate sections are each kept, but section() returns the first, so a later
            // duplicate's keys are never found by value().
            sections.append(ProfileSection{trimBlanks(QStringView(line).mid(1, close - 1)), {}});
            // The pointer is taken right after append and replaced at the next section, so a QList
            // reallocation never leaves it pointing at freed storage.
            current = &sections.back();
            continue;
        }
        if (!current)
            continue;
        // A line without "=" names no key: looking it up gives the default.
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        // The value is unquoted after trimming and then cut: the line key = "a b" gives key and a
        // b.
        current->lines.append(
            {trimBlanks(QStringView(line).left(eq)),
             unquote(trimBlanks(QStringView(line).mid(eq + 1))).left(ProfileValueMaxLength)});
    }
    return sections;
}

Profile readProfile(const QString &fileName)
{
    const BoundedFile file = readBoundedFile(fileName);
    Profile profile;
    profile.status = file.status;
    profile.error = file.error;
    // Only a file that was read is parsed; otherwise sections stay empty and every lookup gives
    // its default.
    if (file.status == BoundedFile::Status::Read)
        profile.sections = parseProfile(file.bytes, &profile.hasContent);
    return profile;
}

const ProfileSection *Profile::section(const QString &name) const
{
    for (const ProfileSection &s : sections) {
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    }
    return nullptr;
}

QString Profile::value(const QString &sectionName, const QString &key,
                       const QString &defaultValue) const
{
    if (const ProfileSection *s = section(sectionName)) {
        for (const auto &line : s->lines) {
            if (line.first.compare(key, Qt::CaseInsensitive) == 0)
                return line.second;
        }
    }
    // The platform's reader hands a default back without its trailing blanks.
    qsizetype end = defaultValue.size();
    // Only trailing spaces are stripped from the default, not tabs: "abc  " gives "abc".
    while (end > 0 && defaultValue.at(end - 1) == u' ')
        --end;
    return defaultValue.left(std::min<qsizetype>(end, ProfileValueMaxLength));
}

QString GetPrivateProfileString(const QString &section, const QString &key,
                                const QString &defaultValue, const QString &fileName)
{
    return readProfile(fileName).value(section, key, defaultValue);
}

ProfileLines readProfileSection(const QString &section, const QString &fileName)
{
    const Profile profile = readProfile(fileName);
    const ProfileSection *s = profile.section(section);
    // The lines are returned by value, since the Profile holding them ends with this call.
    return s ? s->lines : ProfileLines();
}
