/*
 * Tests the SQL parameter handling and the string list. ParseSQL turns each :name reference
 * outside quotes into "?" and reports one name per reference, in text order. A TQuery builds one
 * parameter per reference, but references that share a name, ignoring case, act as one parameter.
 * Changing a line of the SQL rebuilds the list while keeping the values of names that are still
 * present. With ParamCheck off, the text is taken as written and the old parameters stay.
 */
#include "db/errors.h"
#include "db/params.h"
#include "db/query.h"
#include "db/strings.h"

#include <gtest/gtest.h>

TEST(ParseSQL, ReplacesReferencesOutsideQuotes)
{
    // Names run to a blank, comma, ")", ";" or line end. So "=", "<" and a tab stay in the name
    // ("p=1", "p<x\tand"). A doubled colon gives one literal colon, and a lone ":" gives an empty
    // name.
    struct Case {
        const char *sql, *text;
        QStringList names;
    } cases[] = {
        {"select * from t where a < :ADatum and b > :ADatum",
         "select * from t where a < ? and b > ?",
         {"ADatum", "ADatum"}},
        {"x = ':a' and y = \":b\" and z = `:c`", "x = ':a' and y = \":b\" and z = `:c`", {}},
        {"a::b ':: c'", "a:b ':: c'", {}},
        {"f(:p1,:p2)", "f(?,?)", {"p1", "p2"}},
        {"values (:a;:b)\r\n:c\n", "values (?;?)\r\n?\n", {"a", "b", "c"}},
        {"where a=:p=1 and b", "where a=? and b", {"p=1"}},
        {"where a=:p<x\tand b", "where a=? b", {"p<x\tand"}},
        {"where a = :\"my name\" or b", "where a = ? or b", {"my name"}},
        {"where a = :'x,y' ", "where a = ? ", {"x,y"}},
        // a quoted name ends at the first delimiter after its quotes close
        {"where a = :\"a b\",x", "where a = ?,x", {"a b"}},
        {"where a = :'a b\" or c", "where a = ? or c", {"a b"}},
        {"where a = :\"a b\"c d", "where a = ? d", {"a b\"c"}},
        {"where a = :\"a, b", "where a = ?", {"a, b"}},
        // in a name that does not start with a quote, a quote is a plain character
        {"where a = :ab'c, 'x:y'", "where a = ?, 'x:y'", {"ab'c"}},
        {"where a = :a\"b c and d = :e", "where a = ? c and d = ?", {"a\"b", "e"}},
        {"f(:a`, :b)", "f(?, ?)", {"a`", "b"}},
        {"end :", "end ?", {""}},
        // a quote of one kind closes a literal opened by another
        {"'a\" :p", "'a\" ?", {"p"}},
        {"no params at all", "no params at all", {}},
    };
    // The whole list is compared, so order and duplicates count: two :ADatum references must give
    // ADatum twice.
    for (const Case &c : cases) {
        QStringList names;
        EXPECT_EQ(ParseSQL(QString::fromLatin1(c.sql), &names), QString::fromLatin1(c.text))
            << c.sql;
        EXPECT_EQ(names, c.names) << c.sql;
    }
}

TEST(Params, OneNameActsAsOneParameter)
{
    TQuery q;
    q.SQL().Add(QStringLiteral("select 1 from t where a < :ADatum"));
    q.SQL().Add(QStringLiteral("and b > :adatum and c = :Other"));
    // There are three references and so three parameters, although two of them share a name.
    ASSERT_EQ(q.Params().Count(), 3);
    // The lookup ignores case: ADATUM reaches both :ADatum and :adatum, and :Other stays
    // ftUnknown.
    q.ParamByName(QStringLiteral("ADATUM")).setAsDate(QDate(2022, 1, 1));
    EXPECT_EQ(q.Params()[1].DataType(), TFieldType::ftDate);
    EXPECT_EQ(q.Params()[1].AsDate(), QDate(2022, 1, 1));
    EXPECT_EQ(q.Params()[2].DataType(), TFieldType::ftUnknown);
    // A value set on the second reference lands on the first.
    q.Params()[1].setAsInteger(7);
    // A value set on index 1 reads back on index 0, so the two references share one value.
    EXPECT_EQ(q.Params()[0].AsInteger(), 7);

    // The lines are joined with CRLF, and the text also ends with one.
    EXPECT_EQ(q.Text(), QStringLiteral("select 1 from t where a < ?\r\nand b > ? and c = ?\r\n"));
    try {
        q.ParamByName(QStringLiteral("Missing"));
        FAIL();
    } catch (const EDatabaseError &e) {
        // An unnamed query gives the bare message; once the query has a name, that name and ": "
        // come first.
        EXPECT_EQ(e.Message(), QStringLiteral("Parameter 'Missing' not found"));
    }
}

TEST(Params, ChangingALineKeepsValuesOfSurvivingNames)
{
    TQuery q;
    q.setName(QStringLiteral("QueryRezervace"));
    q.SQL().setText(
        QStringLiteral("select x from t\nwhere a > :ADatum and b >= :ADatum\nand c = :Gone"));
    q.ParamByName(QStringLiteral("ADatum")).setAsDate(QDate(2022, 1, 1));
    q.ParamByName(QStringLiteral("Gone")).setAsInteger(3);
    q.SQL().setStrings(2, QString());
    ASSERT_EQ(q.Params().Count(), 2);
    EXPECT_EQ(q.Params()[1].AsDate(), QDate(2022, 1, 1));
    try {
        q.ParamByName(QStringLiteral("Gone"));
        FAIL();
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("QueryRezervace: Parameter 'Gone' not found"));
    }
}

TEST(Params, ParamCheckOffKeepsTextAndParameters)
{
    TQuery q;
    q.SQL().setText(QStringLiteral("select :a from t"));
    // From here on, SQL changes leave the parameters built from "select :a from t" as they are.
    q.setParamCheck(false);
    q.SQL().setText(QStringLiteral("begin x = :y; end"));
    // The new SQL is stored with its ":y" unreplaced.
    EXPECT_EQ(q.Text(), QStringLiteral("begin x = :y; end\r\n"));
    ASSERT_EQ(q.Params().Count(), 1);
    EXPECT_EQ(q.Params()[0].Name(), QStringLiteral("a"));
}

TEST(StringList, ValuesIgnoreCaseAndAnEmptyValueRemovesTheLine)
{
    TStringList params(
        QStringList{QStringLiteral("USER NAME=SYSDBA"), QStringLiteral("PASSWORD=x")});
    EXPECT_EQ(params.Values(QStringLiteral("user name")), QStringLiteral("SYSDBA"));
    // setValue finds the key in any case and rewrites the whole line with the key as now spelled.
    params.setValue(QStringLiteral("User Name"), QStringLiteral("guest"));
    EXPECT_EQ(params.Strings(0), QStringLiteral("User Name=guest"));
    // An empty value deletes the line instead of leaving "USER NAME=".
    params.setValue(QStringLiteral("USER NAME"), QString());
    EXPECT_EQ(params.Count(), 1);
    EXPECT_EQ(params.Values(QStringLiteral("USER NAME")), QString());
    // Only the first "=" splits key from value, so a value may hold "=".
    params.setValue(QStringLiteral("ROLE"), QStringLiteral("a=b"));
    EXPECT_EQ(params.Values(QStringLiteral("role")), QStringLiteral("a=b"));
    // ROLE was added after USER NAME was removed, so the list is PASSWORD then ROLE, each ended by
    // CRLF.
    EXPECT_EQ(params.Text(), QStringLiteral("PASSWORD=x\r\nROLE=a=b\r\n"));
}
