#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// A list of text lines with NAME=value access, as the connection's parameters
// and a query's SQL text use it. Names are compared ignoring case.
class TStringList {
public:
    TStringList() = default;
    TStringList(const QStringList &lines) : m_lines(lines) {}

    int Count() const { return int(m_lines.size()); }
    QString Strings(int index) const { return m_lines.at(index); }
    QString operator[](int index) const { return m_lines.at(index); }
    void setStrings(int index, const QString &line);
    const QStringList &lines() const { return m_lines; }

    // The lines joined, each followed by CR LF.
    QString Text() const;
    // Replaces the list with the lines of text (CR LF, LF or CR end a line).
    void setText(const QString &text);
    void Assign(const QStringList &lines);

    void Add(const QString &line);
    void Insert(int index, const QString &line);
    void Delete(int index);
    void Clear();

    // The text after the first "=" of the first line whose name matches; empty
    // when none does.
    QString Values(const QString &name) const;
    // Sets the value of name, adding a line when none exists; an empty value
    // removes the line.
    void setValue(const QString &name, const QString &value);
    // Index of the first line named name, or -1.
    int IndexOfName(const QString &name) const;
    QString Names(int index) const;
    QString ValueFromIndex(int index) const;

    bool operator==(const TStringList &other) const { return m_lines == other.m_lines; }

    // Called before every change; may refuse it by throwing.
    std::function<void()> OnChanging;
    // Called after every change.
    std::function<void()> OnChange;

private:
    void changing();
    void changed();

    QStringList m_lines;
};
