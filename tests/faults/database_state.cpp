/*
 * Reads what a run leaves in a database as three text blocks, each the ordered output of one isql
 * query whose columns are joined with '|'. Two states then compare as plain strings, and PrintTo
 * lets gtest print all three blocks when a comparison fails.
 */
#include "tests/faults/database_state.h"

#include <gtest/gtest.h>

void PrintTo(const DatabaseState &s, std::ostream *os)
{
    *os << "reservations:\n"
        << s.reservations.toStdString() << "lines:\n"
        << s.lines.toStdString() << "catalogue:\n"
        << s.catalogue.toStdString();
}

DatabaseState ReadState(const fbtest::FirebirdServer &server, const QString &database)
{
    // A failed or short read adds a nonfatal failure showing the output, but the output is still
    // returned, so the comparison still runs.
    const auto read = [&](const char *query) {
        const fbtest::IsqlResult r = server.runScript(database, QString::fromLatin1(query));
        EXPECT_TRUE(r.ok && r.output.count(u'\n') > 3) << r.output.toStdString();
        return r.output;
    };
    // Braced in field order: reservations, lines, catalogue. Each coalesce keeps one null column
    // from turning the whole concatenated row null.
    return {
        read("select CisloSkupiny || '|' || Status || '|' || DatumPrijezd || '|' || DatumOdjezd "
             "|| '|' || coalesce(CisloPokoje, '') || '|' || CenaDle || '|' || "
             "coalesce(VybSluz, '') from REC_MM_REZERVACE order by 1;"),
        read("select r.CisloSkupiny || '|' || r.DatumPrijezd || '|' || r.DatumOdjezd || '|' || "
             "coalesce(r.CisloPokoje, '') || '|' || coalesce(d.CisloSluzby, '') || '|' || "
             "coalesce(d.DatumOD, '') || '|' || coalesce(d.DatumDO, '') || '|' || d.Cena || '|' "
             "|| coalesce(d.CenaCiz, '') || '|' || coalesce(d.CenaMas, '') || '|' || "
             "coalesce(d.LOption, '') || '|' || coalesce(d.MarkovanoDo, '') from REC_MM_REZDET "
             "d join REC_MM_REZERVACE r on r.CisloRezervace = d.CisloRezervace order by 1;"),
        read("select CisloSluzby || '|' || Cena || '|' || coalesce(LOption, '') from CISSLUZ "
             "order by 1;"),
    };
}
