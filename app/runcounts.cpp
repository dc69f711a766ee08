#include "app/runcounts.h"

namespace {

const QString kDateParam = QStringLiteral("ADatum");

int CountOf(const QString &databaseName, const QString &countQuery, const QDate &date)
{
    TQuery count;
    count.setName(QStringLiteral("QueryCount"));
    count.setDatabaseName(databaseName);
    count.setSQL(countQuery);
    count.ParamByName(kDateParam).setAsDate(date);
    count.Open();
    const int rows = count.Eof() ? 0 : count.Fields(0).AsInteger();
    count.Close();
    return rows;
}

// The split procedure takes every stay of such a group that spans the date,
// whatever the conditions that chose the group.
QString StaysOfGroupsQuery(const QString &groupQuery)
{
    return QStringLiteral("select count(*) from rec_mm_rezervace where datumprijezd < "
                          ":ADatum and datumodjezd > :ADatum and CisloSkupiny in (") +
           groupQuery + u')';
}

} // namespace

int CountQueryRows(TQuery &rows)
{
    return CountOf(rows.DatabaseName(),
                   QStringLiteral("select count(*) from (") + rows.SQL().Text() + u')',
                   rows.ParamByName(kDateParam).AsDate());
}

int CountSplitGroups(D08MainObjects &o, const QDate &cutOver)
{
    // The walk's query gives the missing group number as a row of its own;
    // no call is made for it, so it is no group to split.
    return CountOf(o.QueryPobyty.DatabaseName(),
                   QStringLiteral("select count(CisloSkupiny) from (") +
                       o.QueryPobyty.SQL().Text() + u')',
                   cutOver);
}

int CountStaysOfGroups(TQuery &groups)
{
    return CountOf(groups.DatabaseName(), StaysOfGroupsQuery(groups.SQL().Text()),
                   groups.ParamByName(kDateParam).AsDate());
}

int CountSplitStays(D08MainObjects &o, const QDate &cutOver)
{
    return CountOf(o.QueryPobyty.DatabaseName(), StaysOfGroupsQuery(o.QueryPobyty.SQL().Text()),
                   cutOver);
}

int CountFeeReservations(D08MainObjects &o, const QDate &cutOver, bool serviceMode)
{
    QStringList lines;
    for (int i = 0; i < o.QueryRezervace.SQL().Count(); ++i)
        lines << o.QueryRezervace.SQL().Strings(i);
    if (serviceMode && lines.size() > 2)
        lines[2].clear();
    return CountOf(o.QueryRezervace.DatabaseName(),
                   QStringLiteral("select count(*) from (") + lines.join(u'\n') + u')', cutOver);
}

QStringList GrouplessSpanningStays(D08MainObjects &o, const QDate &cutOver)
{
    // The split query's own conditions, for reservations instead of groups.
    TQuery stays;
    stays.setName(QStringLiteral("QueryBezSkupiny"));
    stays.setDatabaseName(o.QueryPobyty.DatabaseName());
    stays.setSQL(QStringLiteral("select distinct rec_mm_rezervace.CisloRezervace from "
                                "rec_mm_rezervace, rec_mm_rezdet\n") +
                 o.QueryPobyty.SQL().Strings(1) +
                 QStringLiteral("\nand rec_mm_rezervace.CisloSkupiny is null"));
    stays.ParamByName(kDateParam).setAsDate(cutOver);
    stays.Open();
    QStringList numbers;
    while (!stays.Eof()) {
        numbers << stays.Fields(0).AsString();
        stays.Next();
    }
    stays.Close();
    return numbers;
}
