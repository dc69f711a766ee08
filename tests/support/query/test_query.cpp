/*
 * Runs test SQL through a TQuery on the named session database: exec executes a statement, rows
 * walks every row of a result, and value reads only the first field of the first row. A FieldText
 * function turns each field into text, so callers choose whether a null reads as empty or as
 * "<null>".
 */
#include "tests/support/query/test_query.h"

#include "db/fields.h"
#include "db/query.h"

namespace fbtest {

QString plainText(const TField &field)
{
    return field.AsString();
}

QString shownText(const TField &field)
{
    return field.IsNull() ? QStringLiteral("<null>") : field.AsString();
}

namespace {

void prepare(TQuery &query, const QString &sql, const QString &database)
{
    query.setDatabaseName(database);
    query.setParamCheck(false);
    query.SQL().setText(sql);
}

QStringList fields(TQuery &query, FieldText text)
{
    QStringList row;
    for (int i = 0; i < query.FieldCount(); ++i)
        row << text(query.Fields(i));
    return row;
}

} // namespace

void exec(const QString &sql, const QString &database)
{
    TQuery query;
    prepare(query, sql, database);
    query.ExecSQL();
}

QList<QStringList> rows(const QString &sql, const QString &database, FieldText text)
{
    TQuery query;
    prepare(query, sql, database);
    query.Open();
    QList<QStringList> result;
    for (; !query.Eof(); query.Next())
        result << fields(query, text);
    query.Close();
    return result;
}

// Only the first row is fetched: a value never depends on the rows after it.
QString value(const QString &sql, const QString &database, const QString &none, FieldText text)
{
    TQuery query;
    prepare(query, sql, database);
    query.Open();
    // The fallback covers both an empty result and a statement that returns no columns.
    const QString result = query.Eof() || query.FieldCount() == 0 ? none : text(query.Fields(0));
    query.Close();
    return result;
}

} // namespace fbtest
