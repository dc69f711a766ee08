// libFuzzer target: any bytes as the SQL text of a query with ParamCheck on.
// The parse must keep its own accounts (every reference one "?" and one name,
// the names taken from the text), and the query's parameters must follow the
// parse and act as one per name, also across a change of one line.
#include "db/params.h"
#include "db/query.h"

#include <QDate>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void require(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "params_fuzz: %s\n", what);
        std::abort();
    }
}

void checkParse(const QString &sql)
{
    QStringList names;
    const QString text = ParseSQL(sql, &names);
    require(text.size() <= sql.size(), "the parsed text grew");
    if (!sql.contains(u':')) {
        require(text == sql && names.isEmpty(), "a text without colons changed");
        return;
    }
    qsizetype marksInNames = 0;
    for (const QString &name : std::as_const(names)) {
        require(sql.contains(name), "a name that is not in the text");
        marksInNames += name.count(u'?');
    }
    require(text.count(u'?') == sql.count(u'?') - marksInNames + names.size(),
            "references and question marks disagree");
}

void checkQuery(const QString &sql)
{
    TQuery q;
    q.SQL().setText(sql);
    QStringList names;
    require(ParseSQL(q.SQL().Text(), &names) == q.Text(), "the query's text is not the parse");
    require(q.ParamCount() == names.size(), "one parameter per reference");
    for (int i = 0; i < q.ParamCount(); ++i)
        require(q.Params()[i].Name() == names[i], "parameters out of text order");
    if (names.isEmpty())
        return;

    const QString first = names.front();
    const QDate date(2022, 1, 1);
    q.ParamByName(first).setAsDate(date);
    for (int i = 0; i < q.ParamCount(); ++i) {
        const TParam &p = q.Params()[i];
        const bool sameName = p.Name().compare(first, Qt::CaseInsensitive) == 0;
        require(sameName == (p.DataType() == TFieldType::ftDate), "a value reached another name");
        require(!sameName || p.AsDate() == date, "a value did not reach its name");
    }

    // A changed line keeps the value of a name that survives it.
    q.SQL().setStrings(q.SQL().Count() - 1, QString());
    if (TParam *kept = q.Params().FindParam(first))
        require(kept->AsDate() == date, "a surviving name lost its value");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString sql = QString::fromLatin1(reinterpret_cast<const char *>(data), qsizetype(size));
    checkParse(sql);
    checkQuery(sql);
    return 0;
}
