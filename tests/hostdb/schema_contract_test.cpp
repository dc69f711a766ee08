/*
 * Checks the schema itself through Firebird's system tables rather than through data. One test
 * confirms that each listed column exists in exactly one of REC_MM_REZERVACE and REC_MM_REZDET.
 * The other confirms that each listed column leads exactly one index, that five named generators
 * exist, and that the database uses dialect 1 with WIN1250.
 */
#include "tests/hostdb/host_fixture.h"

namespace {

struct ColumnCase {
    const char *column;
    const char *onlyIn; // the one table of the two that has it
};

// The driver's joins of reservations and lines name these columns without a
// table, so each must live in one of the two tables only.
TEST_F(HostDatabaseTest, ColumnsTheDriverNamesWithoutATableLiveInOneTableOnly)
{
    const ColumnCase cases[] = {
        {"CISLOSKUPINY", "REC_MM_REZERVACE"}, {"STATUS", "REC_MM_REZERVACE"},
        {"CISLOPOKOJE", "REC_MM_REZERVACE"},  {"DATUMPRIJEZD", "REC_MM_REZERVACE"},
        {"VYBSLUZ", "REC_MM_REZERVACE"},      {"MARKOVANODO", "REC_MM_REZDET"},
    };
    for (const ColumnCase &c : cases) {
        SCOPED_TRACE(c.column);
        // System tables hold names in upper case, padded with blanks, hence the upper-case names
        // and TRIM. A column in both tables gives two rows and a missing column gives none; either
        // fails the comparison with one row.
        EXPECT_EQ(rows(QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATION_FIELDS "
                                      "WHERE RDB$FIELD_NAME = '%1' AND RDB$RELATION_NAME IN "
                                      "('REC_MM_REZERVACE', 'REC_MM_REZDET')")
                           .arg(QLatin1String(c.column))),
                  (QList<QStringList>{{QLatin1String(c.onlyIn)}}));
    }
}

struct IndexCase {
    const char *table;
    const char *column;
};

// Without these every procedure call scans whole tables.
TEST_F(HostDatabaseTest, KeysAndTheColumnsTheProceduresSearchByAreIndexed)
{
    const IndexCase cases[] = {
        {"CISSLUZ", "CISLOSLUZBY"},           {"REC_MM_REZERVACE", "CISLOREZERVACE"},
        {"REC_MM_REZERVACE", "CISLOSKUPINY"}, {"REC_MM_REZDET", "ID"},
        {"REC_MM_REZDET", "CISLOREZERVACE"},  {"REC_MM_REZDET", "LINK"},
        {"REC_MM_ROOMINGLIST", "ID"},         {"REC_MM_ROOMINGLIST", "CISLOREZERVACE"},
    };
    for (const IndexCase &c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.column);
        // Field position 0 means the column leads the index, so only indexes that can serve a
        // search on that column count. Because the count must be exactly 1, a second index
        // starting with the same column also fails.
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM RDB$INDICES i JOIN RDB$INDEX_SEGMENTS "
                                       "s ON s.RDB$INDEX_NAME = i.RDB$INDEX_NAME WHERE "
                                       "i.RDB$RELATION_NAME = '%1' AND s.RDB$FIELD_NAME = '%2' "
                                       "AND s.RDB$FIELD_POSITION = 0")
                            .arg(QLatin1String(c.table), QLatin1String(c.column))),
                  QStringLiteral("1"));
    }
    EXPECT_EQ(
        value(QStringLiteral("SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME IN "
                             "('REC_MM_REZERVACE', 'REC_MM_REZERVACEPOBYT', 'REC_MM_REZDET', "
                             "'REC_MM_ROOMINGLIST_GEN', 'TMP_TRANS_GEN')")),
        QStringLiteral("5"));
    // MON$DATABASE and RDB$DATABASE each hold one row, so their cross join yields a single text
    // such as '1 WIN1250'.
    EXPECT_EQ(value(QStringLiteral("SELECT MON$SQL_DIALECT || ' ' || TRIM(RDB$CHARACTER_SET_NAME) "
                                   "FROM MON$DATABASE, RDB$DATABASE")),
              QStringLiteral("1 WIN1250"));
}

} // namespace
