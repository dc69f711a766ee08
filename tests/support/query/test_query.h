#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class TField;

// Statements and queries for tests, on a connection of the default session
// that the test has opened. Parameter parsing is off, as in the update run.
namespace fbtest {

// How a test reads one field.
using FieldText = QString (*)(const TField &);
// The field's own text; a null reads as empty.
QString plainText(const TField &field);
// The field's own text, a null as "<null>".
QString shownText(const TField &field);

void exec(const QString &sql, const QString &database = QStringLiteral("_Main"));
// Every row of a query, each field through `text`.
QList<QStringList> rows(const QString &sql, const QString &database = QStringLiteral("_Main"),
                        FieldText text = shownText);
// The first field of the first row through `text`, or `none` without a row.
QString value(const QString &sql, const QString &database = QStringLiteral("_Main"),
              const QString &none = {}, FieldText text = plainText);

} // namespace fbtest
