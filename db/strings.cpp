/*
 * Keeps an ordered list of text lines and reads and writes them as NAME=value pairs. Every mutator
 * runs bounds check, changing(), the edit, then changed(), so an OnChanging handler that throws
 * aborts the edit before the list is touched, and OnChange sees the list already updated. The name
 * lookups all go through IndexOfName, which takes the text before the first "=" and compares it
 * ignoring case.
 */
#include "db/strings.h"

#include "db/errors.h"
#include "platform/linebreaks.h"

void TStringList::changing()
{
    // An unset handler is skipped, so the list works with no observers.
    if (OnChanging)
        OnChanging();
}

void TStringList::changed()
{
    if (OnChange)
        OnChange();
}

void TStringList::setStrings(int index, const QString &line)
{
    if (index < 0 || index >= Count())
        throw EDatabaseError(QStringLiteral("List index out of bounds (%1)").arg(index));
    // The bounds check comes before changing(), so a bad index throws without any notification.
    changing();
    m_lines[index] = line;
    changed();
}

QString TStringList::Text() const
{
    QString text;
    for (const QString &line : m_lines) {
        text += line;
        // The separator follows every line, the last included: ["a","b"] gives "a\r\nb\r\n", and
        // an empty list gives an empty string.
        text += QLatin1String("\r\n");
    }
    return text;
}

void TStringList::setText(const QString &text)
{
    // Going through Assign means the whole replacement fires one changing/changed pair, not one
    // per line.
    Assign(SplitLines(text));
}

void TStringList::Assign(const QStringList &lines)
{
    changing();
    m_lines = lines;
    changed();
}

void TStringList::Add(const QString &line)
{
    changing();
    m_lines.append(line);
    changed();
}

void TStringList::Insert(int index, const QString &line)
{
    // Count() itself is a valid position here, which appends.
    if (index < 0 || index > Count())
        throw EDatabaseError(QStringLiteral("List index out of bounds (%1)").arg(index));
    changing();
    m_lines.insert(index, line);
    changed();
}

void TStringList::Delete(int index)
{
    if (index < 0 || index >= Count())
        throw EDatabaseError(QStringLiteral("List index out of bounds (%1)").arg(index));
    changing();
    m_lines.removeAt(index);
    changed();
}

void TStringList::Clear()
{
    changing();
    m_lines.clear();
    changed();
}

QString TStringList::Names(int index) const
{
    const QString &line = m_lines.at(index);
    const qsizetype eq = line.indexOf(u'=');
    return eq < 0 ? QString() : line.left(eq);
}

QString TStringList::ValueFromIndex(int index) const
{
    const QString &line = m_lines.at(index);
    const qsizetype eq = line.indexOf(u'=');
    return eq < 0 ? QString() : line.mid(eq + 1);
}

int TStringList::IndexOfName(const QString &name) const
{
    for (int i = 0; i < Count(); ++i) {
        const QString &line = m_lines.at(i);
        const qsizetype eq = line.indexOf(u'=');
        // A line without "=" never matches, while "=x" has an empty name and matches an empty
        // name.
        if (eq >= 0 && QStringView(line).left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString TStringList::Values(const QString &name) const
{
    const int i = IndexOfName(name);
    return i < 0 ? QString() : ValueFromIndex(i);
}

void TStringList::setValue(const QString &name, const QString &value)
{
    const int i = IndexOfName(name);
    // An empty value deletes; setValue("A", "") on a list without A does nothing and fires no
    // events.
    if (value.isEmpty()) {
        if (i >= 0)
            Delete(i);
        return;
    }
    // The stored line uses the caller's spelling of name, so setting "user" over "USER=x" rewrites
    // it as "user=...".
    const QString line = name + u'=' + value;
    if (i < 0)
        Add(line);
    else
        setStrings(i, line);
}
