#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// The lines of a label's text. Every change calls the owner back, so the
// label can drop cached pictures and repaint.
class TextLines {
public:
    int count() const { return int(m_lines.size()); }
    bool isEmpty() const { return m_lines.isEmpty(); }
    QString at(int index) const { return m_lines.value(index); }
    QStringList lines() const { return m_lines; }

    void clear();
    void add(const QString &line);
    // Replaces line `index`; an index past the end adds the line.
    void put(int index, const QString &line);
    void insert(int index, const QString &line);
    void remove(int index);
    // Replaces all lines with these.
    void setLines(const QStringList &lines);

    // The lines joined with `separator` between them.
    QString joined(const QString &separator) const { return m_lines.join(separator); }

    void setOnChange(std::function<void()> onChange) { m_onChange = std::move(onChange); }

private:
    void changed();

    QStringList m_lines;
    std::function<void()> m_onChange;
};
