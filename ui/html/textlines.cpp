/*
 * Keeps a label's lines in a QStringList and calls the owner's callback after each change;
 * clearing an empty list, putting an unchanged line and out-of-range or negative indices skip the
 * callback, while add, insert and setLines always send it.
 */
#include "ui/html/textlines.h"

void TextLines::changed()
{
    if (m_onChange)
        m_onChange();
}

void TextLines::clear()
{
    if (m_lines.isEmpty())
        return;
    m_lines.clear();
    changed();
}

void TextLines::add(const QString &line)
{
    m_lines.append(line);
    changed();
}

void TextLines::put(int index, const QString &line)
{
    if (index < 0)
        return;
    if (index >= m_lines.size()) {
        add(line);
        return;
    }
    if (m_lines.at(index) == line)
        return;
    m_lines[index] = line;
    changed();
}

void TextLines::insert(int index, const QString &line)
{
    m_lines.insert(qBound(0, index, int(m_lines.size())), line);
    changed();
}

void TextLines::remove(int index)
{
    if (index < 0 || index >= m_lines.size())
        return;
    m_lines.removeAt(index);
    changed();
}

void TextLines::setLines(const QStringList &lines)
{
    m_lines = lines;
    changed();
}
