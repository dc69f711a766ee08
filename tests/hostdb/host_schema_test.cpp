/*
 * Checks the hotel database that HostDatabaseTest builds: the UDF_ stored functions, the
 * REC_PrevedNaMenuTK conversion, the insert trigger on REC_MM_REZERVACE and the statements of the
 * update run. Each table-driven test loops over a constant array of cases, tags failures with
 * SCOPED_TRACE and reads results as text through the fixture's value(), rows() and number()
 * helpers, so an SQL null shows as "<null>". The statement test calls installThroughLayer() first
 * because its last cases execute the installed procedures. Its cases run in array order, and later
 * checks depend on rows that earlier statements made, such as the -801 copy that is repriced and
 * then deleted.
 */
#include "db/errors.h"
#include "tests/hostdb/host_fixture.h"

namespace {

// One expression to evaluate in a SELECT, paired with the text that value() must return for it.
struct ExpressionCase {
    const char *expression;
    const char *result;
};

TEST_F(HostDatabaseTest, StoredFunctionsStandInForTheFunctionLibrary)
{
    // UDF_DeleteStr takes the character to drop first and the text second: in the nested case the
    // inner call drops Q from 'QcP' and the outer one drops c, leaving 'P'. A null text gives
    // null, while UDF_lrTrim turns null into an empty string, so concatenating it with 'á' still
    // yields 'á'. UDF_Right returns the whole text when it is shorter than the count asked for.
    const ExpressionCase cases[] = {
        {"UDF_DeleteStr('c', 'QcPc')", "QP"},
        {"UDF_DeleteStr('c', UDF_DeleteStr('Q', 'QcP'))", "P"},
        {"UDF_DeleteStr('Q', NULL)", "<null>"},
        {"UDF_DeleteStr('x', 'Magistrátní')", "Magistrátní"},
        {"UDF_Right('KURZ_PR', 2)", "PR"},
        {"UDF_Right('R', 2)", "R"},
        {"UDF_lrTrim('  a b  ')", "a b"},
        {"UDF_lrTrim(NULL)", ""},
        {"UDF_lrTrim(NULL) || 'á'", "á"},
    };
    for (const ExpressionCase &c : cases) {
        SCOPED_TRACE(c.expression);
        // The expression is spliced in as raw SQL by arg(). RDB$DATABASE has exactly one row, so
        // value() sees a single result.
        EXPECT_EQ(
            value(
                QStringLiteral("SELECT %1 FROM RDB$DATABASE").arg(QString::fromUtf8(c.expression))),
            QString::fromUtf8(c.result));
    }
}

// Currency and rate type are pasted into the SQL as written, so each carries its own quotes or is
// NULL. The amount is a numeric literal.
struct ConversionCase {
    const char *currency; // SQL literal
    const char *amount;
    const char *rateType; // SQL literal
    double result;
};

TEST_F(HostDatabaseTest, ConvertsFromCrownsByItsOwnRateTable)
{
    // The expected values encode the rate table as these cases use it: EUR at 25.5 for 'PR' and
    // 24.86 for 'NB', so 50 EUR under 'PR' is 50 / 25.5 ≈ 1.9608. GBP falls back to its 'NB' rate
    // of 29.59. HUF is quoted per 100, so 50 becomes 50 * 100 / 6.74 ≈ 741.84.
    const ConversionCase cases[] = {
        {"'CZK'", "50", "'PR'", 50},
        {"'EUR'", "50", "'PR'", 50 / 25.5},
        {"'EUR'", "50", "'NB'", 50 / 24.86},
        {"'EUR'", "50", "NULL", 50 / 24.86},      // no rate type: the national bank's
        {"'GBP'", "50", "'PR'", 50 / 29.59},      // no selling rate: the national bank's
        {"'HUF'", "50", "'NB'", 50 * 100 / 6.74}, // quoted per 100
        {"NULL", "50", "'PR'", 50},               // no currency: crowns
        {"'EUR'", "0", "'PR'", 0},
        {"'EUR'", "0.0001", "'PR'", 0.0001 / 25.5}, // small amounts stay above 0
    };
    for (const ConversionCase &c : cases) {
        SCOPED_TRACE(std::string(c.currency) + " " + c.amount + " " + c.rateType);
        // The tolerance of 1e-12 is absolute, so the 0.0001 case, about 3.9e-6, must still match
        // to many digits. This catches a procedure that rounds small results down to 0.
        EXPECT_NEAR(
            number(QStringLiteral("SELECT OCastkaCizi FROM REC_PrevedNaMenuTK(801, %1, %2, %3)")
                       .arg(QLatin1String(c.currency), QLatin1String(c.amount),
                            QLatin1String(c.rateType))),
            c.result, 1e-12);
    }
    // A currency with no rate at all makes the procedure fail instead of returning a value, and
    // the engine error reaches the test as EDBEngineError through value().
    EXPECT_THROW(value(QStringLiteral("SELECT OCastkaCizi FROM REC_PrevedNaMenuTK(801, 'XYZ', 50, "
                                      "'PR')")),
                 EDBEngineError);
}

// A new reservation gets its accommodation line from the host, unless the
// writer holds the 'RPK' semaphore.
TEST_F(HostDatabaseTest, TriggerCreatesTheMainLineUnlessTheSemaphoreIsHeld)
{
    // The reservation number is the only placeholder. Both inserts are otherwise identical, so any
    // difference in REC_MM_REZDET comes from the semaphore alone.
    const char *insert =
        "INSERT INTO REC_MM_REZERVACE (CisloRezervace, CisloSkupiny, DatumPrijezd, DatumOdjezd, "
        "PocetOsob, CenaUbyt, Mena) VALUES (%1, 1, '30.12.2021', '2.1.2022', 2, 1500, 'CZK')";
    exec(QString::fromLatin1(insert).arg(1));
    // The 'RPK' row is deleted again right after the second insert, so TMP_SEM_TABLESYNCH is empty
    // when the check runs.
    exec(QStringLiteral("INSERT INTO TMP_SEM_TABLESYNCH (SEMAPHORE_NAME) VALUES ('RPK')"));
    exec(QString::fromLatin1(insert).arg(2));
    exec(QStringLiteral("DELETE FROM TMP_SEM_TABLESYNCH WHERE SEMAPHORE_NAME = 'RPK'"));
    // Only reservation 1 gets a line. PocetPeriod 3 is the number of nights from 30.12.2021 to
    // 2.1.2022, Cena takes the reservation's CenaUbyt of 1500, and Link 0 makes it a main line.
    EXPECT_EQ(rows(QStringLiteral("SELECT CisloRezervace, Link, PocetPeriod, DatumOD, DatumDO, "
                                  "CisloSluzby, Cena, Mena, MenaMas, Nazev FROM REC_MM_REZDET")),
              (QList<QStringList>{{"1", "0", "3", "30.12.2021", "2.1.2022", "100", "1500", "CZK",
                                   "CZK", "Ubytování"}}));
}

// When statement is not null it runs through exec(). When check is not null it is read with
// value() and compared to result. A case can therefore be a pure query, a pure statement, or both.
struct StatementCase {
    const char *statement;
    const char *check;  // a query after it, or null
    const char *result; // its first value
};

// The statements the update run sends to the hotel database, as it sends them.
TEST_F(HostDatabaseTest, AcceptsTheStatementsOfTheUpdateRun)
{
    // The double-quoted texts act as string literals only because the database is dialect 1, and
    // the doubled space in the second query is kept as the run sends it. The -801 row is made by
    // INSERT ... SELECT, repriced, and deleted again, so the update of 801 and the procedure calls
    // that follow see only the original. Cena comes back with four decimals. No reservation is
    // added for group 4711, so the last two cases check only that the calls are accepted and that
    // REC_MG_Nastaveni still returns a row with a null OID.
    const StatementCase cases[] = {
        {nullptr, "select count(*) Pocet from CisSluz where CisloSluzby = 801", "1"},
        {nullptr, "select count(*) Pocet from CisSluz where CisloSluzby =  801", "1"},
        {"insert into TMP_1(ID, STR2) values (GEN_ID(TMP_TRANS_GEN,1), \"Poplatek z pobytu\")",
         "SELECT STR2 FROM TMP_1", "Poplatek z pobytu"},
        {nullptr, "select count(*) Pocet from fbs_vat where vat_rate = 15", "1"},
        {nullptr, "select count(*) Pocet from fbs_vat where vat_rate = 21", "1"},
        {"INSERT INTO CISSLUZ (CISLOSLUZBY, NAZEVSLUZBY, POCETOSOB, TYPPOKOJE, CISLOPOKOJE, "
         "TYPSLUZBY, KODRASTRU, CENA, DIZ, LOPTION, CENA1, CENA2, CENA3, CENA4, VATDPH, PROVIZE, "
         "PLATNY, KODSLUZ, CS_BEZDPH, EXTRA_CODE, SKLADBA_PROC) select -1*CISLOSLUZBY, "
         "NAZEVSLUZBY, POCETOSOB, TYPPOKOJE, CISLOPOKOJE, TYPSLUZBY, KODRASTRU, CENA, DIZ, "
         "LOPTION, CENA1, CENA2, CENA3, CENA4, VATDPH, PROVIZE, PLATNY, KODSLUZ, CS_BEZDPH, "
         "EXTRA_CODE, SKLADBA_PROC from CISSLUZ where CisloSluzby = 801",
         "SELECT NazevSluzby || '/' || Cena FROM CISSLUZ WHERE CisloSluzby = -801",
         "Magistrátní poplatek/21.0000"},
        {"update CISSLUZ set Cena = 49.9, LOption = UDF_DeleteStr('c', UDF_DeleteStr('Q', "
         "LOption)) where CisloSluzby = -801",
         "SELECT LOption || '/' || Cena FROM CISSLUZ WHERE CisloSluzby = -801", "P/49.9000"},
        {"update CISSLUZ set Cena = 50, LOption = UDF_DeleteStr('c', UDF_DeleteStr('Q', "
         "LOption)) where CisloSluzby = 801",
         "SELECT LOption || '/' || Cena FROM CISSLUZ WHERE CisloSluzby = 801", "P/50.0000"},
        {"delete from CISSLUZ where CisloSluzby = -801",
         "SELECT COUNT(*) FROM CISSLUZ WHERE CisloSluzby = -801", "0"},
        {"execute procedure REC_DIZ_DeleniPobytu(4711,\"1.1.2022\")", nullptr, nullptr},
        {nullptr, "select OID from REC_MG_Nastaveni(4711,  801, 1)", "<null>"},
    };
    // The procedures must be installed before the loop, because the last two cases execute them.
    installThroughLayer();
    for (const StatementCase &c : cases) {
        // Every case gets a trace label: its statement when it has one, otherwise its check.
        SCOPED_TRACE(c.statement ? c.statement : c.check);
        if (c.statement)
            exec(QString::fromUtf8(c.statement));
        if (c.check) {
            EXPECT_EQ(value(QString::fromUtf8(c.check)), QString::fromUtf8(c.result));
        }
    }
}

} // namespace
