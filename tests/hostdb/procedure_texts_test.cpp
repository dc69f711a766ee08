/*
 * Checks the texts of REC_DIZ_DeleniPobytu and REC_MG_Nastaveni, first as plain strings and then
 * by running them in a real database. The plain test needs no database: it compares
 * procedureLines(), procedureStatement() and procedureIsqlScript() against the shape that the
 * sending code and the code page conversion rely on. The fixture tests install the procedures
 * through the command-line client, or twice through the layer, and then call them or read the
 * system tables.
 */
#include "hostdb/isql.h"
#include "platform/cp1250.h"
#include "sql/procedures.h"
#include "tests/hostdb/host_fixture.h"

namespace {

const HostProcedure kProcedures[] = {HostProcedure::RecDizDeleniPobytu,
                                     HostProcedure::RecMgNastaveni};

// The main window holds the texts line by line and sends them joined by CR LF;
// the log and the connection carry them in code page 1250.
TEST(ProcedureTexts, AreSingleStatementsThatSurviveLinesAndCodePage)
{
    for (HostProcedure procedure : kProcedures) {
        const QString name = procedureName(procedure);
        SCOPED_TRACE(name.toStdString());
        const QStringList lines = procedureLines(procedure);
        // More than 10 lines guards against an empty or truncated text before the first and last
        // lines are checked.
        ASSERT_GT(lines.size(), 10);
        EXPECT_TRUE(lines.first().startsWith(QStringLiteral("CREATE or ALTER PROCEDURE ") + name +
                                             QLatin1Char(' ')));
        EXPECT_EQ(lines.last(), QStringLiteral("END"));
        const QString statement = procedureStatement(procedure);
        // The statement is the lines joined by CR LF, plus one more CR LF at the end. A text of n
        // lines therefore splits into n + 1 parts, the last one empty, and any line end inside a
        // line raises that count.
        EXPECT_EQ(statement, lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
        EXPECT_EQ(statement.split(QStringLiteral("\r\n")).size(), lines.size() + 1)
            << "no line holds a line end of its own";
        EXPECT_FALSE(statement.contains(QLatin1Char('^'))) << "the client's terminator";
        // The round trip through code page 1250 must return the same text, so every character of a
        // procedure must exist in that code page.
        EXPECT_EQ(fromCp1250(toCp1250(statement)), statement);
        EXPECT_EQ(procedureIsqlScript(procedure).count(QStringLiteral("SET TERM")), 2);
    }
    // U+00E1 is 'á'. Requiring it in REC_MG_Nastaveni makes the round trip above cover at least
    // one non-ASCII character.
    EXPECT_TRUE(procedureStatement(HostProcedure::RecMgNastaveni).contains(QChar(0xE1)));
}

// Installing through the command-line client, as any Firebird client would,
// gives procedures that work as they do when the run installs them.
TEST_F(HostDatabaseTest, ProceduresInstalledThroughTheCommandLineClientWork)
{
    for (HostProcedure procedure : kProcedures) {
        // Every script must succeed before any row is added; result.error carries the client's
        // message when one fails.
        const IsqlResult result = runIsql(procedureIsqlScript(procedure), path());
        ASSERT_TRUE(result.ok) << result.error.toStdString();
    }
    addReservation(Reservation(1, 1, QStringLiteral("30.12.2021"), QStringLiteral("3.1.2022")));
    addLine(Line(10, 1, 0, QStringLiteral("30.12.2021"), QStringLiteral("3.1.2022")));
    addLine(Line(11, 1, 10, QStringLiteral("1.1.2022"), QStringLiteral("3.1.2022"))
                .ofService(801, QStringLiteral("Q"))
                .pricedAt(21));
    addLine(Line(12, 1, 10, QStringLiteral("1.1.2022"), QStringLiteral("3.1.2022"))
                .ofService(801, QStringLiteral("Qá"))
                .pricedAt(21));
    addFeeTemplate();
    // Reservation 1 spans 1.1.2022, so the split gives it a copy with a higher number, which MAX
    // then picks.
    exec(QStringLiteral("execute procedure REC_DIZ_DeleniPobytu(1,\"1.1.2022\")"));
    const QString copy = value(QStringLiteral("SELECT MAX(CisloRezervace) FROM REC_MM_REZERVACE"));
    ASSERT_NE(copy, QStringLiteral("1"));
    // The result is discarded. The call is made for its effect: the copy's 801 line with option
    // 'Q' takes the template's price of 50, the 'Qá' line keeps 21, and VybSluz becomes 'á'.
    value(QStringLiteral("select OID from REC_MG_Nastaveni(%1, 801, 1)").arg(copy));
    EXPECT_EQ(rows(QStringLiteral("SELECT LOption, Cena FROM REC_MM_REZDET WHERE CisloRezervace = "
                                  "%1 AND CisloSluzby = 801 ORDER BY LOption")
                       .arg(copy)),
              (QList<QStringList>{{"Q", "50"}, {"Qá", "21"}}));
    EXPECT_EQ(value(QStringLiteral("SELECT VybSluz FROM REC_MM_REZERVACE WHERE CisloRezervace = %1")
                        .arg(copy)),
              QStringLiteral("á"));
}

TEST_F(HostDatabaseTest, ProceduresInstallAgainOverThemselves)
{
    // A second install over the first must neither fail nor add entries, so each REC_ procedure is
    // listed exactly once.
    installThroughLayer();
    installThroughLayer();
    EXPECT_EQ(rows(QStringLiteral("SELECT TRIM(RDB$PROCEDURE_NAME) FROM RDB$PROCEDURES WHERE "
                                  "RDB$PROCEDURE_NAME STARTING WITH 'REC_' ORDER BY 1")),
              (QList<QStringList>{
                  {"REC_DIZ_DELENIPOBYTU"}, {"REC_MG_NASTAVENI"}, {"REC_PREVEDNAMENUTK"}}));
}

} // namespace
