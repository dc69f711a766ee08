#include "platform/profile.h"

#include "platform/cp1250.h"

#include <QStringDecoder>

namespace {

QString decodeFile(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return fromCp1250(bytes);
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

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
        if ((first == u'"' || first == u'\'') && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

} // namespace

QList<ProfileSection> parseProfile(const QByteArray &bytes)
{
    QList<ProfileSection> sections;
    const QString text = decodeFile(bytes);
    ProfileSection *current = nullptr;
    for (QStringView raw : QStringView(text).tokenize(u'\n')) {
        if (raw.endsWith(u'\r'))
            raw.chop(1);
        const QString line = trimBlanks(raw);
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[')) {
            qsizetype close = line.indexOf(u']');
            if (close < 0)
                close = line.size();
            sections.append(ProfileSection{trimBlanks(QStringView(line).mid(1, close - 1)), {}});
            current = &sections.back();
            continue;
        }
        if (!current)
            continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0) {
            current->lines.append({line, QString()});
            continue;
        }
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
    if (file.status == BoundedFile::Status::Read)
        profile.sections = parseProfile(file.bytes);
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
    return defaultValue.left(ProfileValueMaxLength);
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
    return s ? s->lines : ProfileLines();
}
