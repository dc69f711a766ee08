#include "platform/profile.h"

#include "platform/cp1250.h"

#include <QFile>
#include <QStringDecoder>

namespace {

struct Line {
    QString key;
    QString value;
};

struct Section {
    QString name;
    QList<Line> lines;
};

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

// The whole file as sections; nothing when it cannot be read.
QList<Section> parse(const QString &fileName)
{
    QList<Section> sections;
    QFile file(fileName);
    if (fileName.isEmpty() || !file.open(QIODevice::ReadOnly))
        return sections;
    const QString text = decodeFile(file.readAll());
    Section *current = nullptr;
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
            sections.append(Section{trimBlanks(QStringView(line).mid(1, close - 1)), {}});
            current = &sections.back();
            continue;
        }
        if (!current)
            continue;
        const qsizetype eq = line.indexOf(u'=');
        Line entry;
        if (eq < 0) {
            entry.key = line;
        } else {
            entry.key = trimBlanks(QStringView(line).left(eq));
            entry.value =
                unquote(trimBlanks(QStringView(line).mid(eq + 1))).left(ProfileValueMaxLength);
        }
        current->lines.append(entry);
    }
    return sections;
}

const Section *findSection(const QList<Section> &sections, const QString &name)
{
    for (const Section &s : sections) {
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    }
    return nullptr;
}

} // namespace

QString GetPrivateProfileString(const QString &section, const QString &key,
                                const QString &defaultValue, const QString &fileName)
{
    const QList<Section> sections = parse(fileName);
    if (const Section *s = findSection(sections, section)) {
        for (const Line &line : s->lines) {
            if (line.key.compare(key, Qt::CaseInsensitive) == 0)
                return line.value;
        }
    }
    return defaultValue.left(ProfileValueMaxLength);
}

QStringList readProfileSectionNames(const QString &fileName)
{
    QStringList names;
    for (const Section &s : parse(fileName))
        names.append(s.name);
    return names;
}

QList<QPair<QString, QString>> readProfileSection(const QString &section, const QString &fileName)
{
    QList<QPair<QString, QString>> result;
    const QList<Section> sections = parse(fileName);
    if (const Section *s = findSection(sections, section)) {
        for (const Line &line : s->lines)
            result.append({line.key, line.value});
    }
    return result;
}
