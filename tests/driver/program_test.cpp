// The program itself, copied beside a demo database with its DIZ.ini and
// dbengine.ini, run the way a machine without a display runs it.
#include "driver_fixture.h"
#include "program_fixture.h"
#include "sql/procedures.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace drivertest;

namespace {

TEST_F(Program, UnattendedRunWritesTheCompleteLogAndEndsCleanly)
{
    const Outcome outcome = run({QStringLiteral("auto")});
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errorOutput.toStdString();

    const QString row = QStringLiteral("               | ");
    QStringList expected{
        QString(63, u'-'),
        "SPUSTENI AKT.  | ",
        row + "Automaticky mod",
        "KROK 1         | ",
        "SELECT SQL     | select count(*) Pocet from CisSluz where CisloSluzby = 801",
        "EXEC SQL       | insert into TMP_1(ID, STR2) values (GEN_ID(TMP_TRANS_GEN,1), "
        "\"Poplatek z pobytu\")",
        "KROK 1b        | ",
        "KROK 2         | ",
        "SELECT SQL     | select count(*) Pocet from fbs_vat where vat_rate = 15",
        "KROK 2b        | ",
        "SELECT SQL     | select count(*) Pocet from fbs_vat where vat_rate = 21",
        "EXEC SQL       | INSERT INTO CISSLUZ (CISLOSLUZBY, NAZEVSLUZBY, POCETOSOB, TYPPOKOJE, "
        "CISLOPOKOJE, TYPSLUZBY, KODRASTRU, CENA, DIZ, LOPTION, CENA1, CENA2, CENA3, CENA4, "
        "VATDPH, PROVIZE, PLATNY, KODSLUZ, CS_BEZDPH, EXTRA_CODE, SKLADBA_PROC) select "
        "-1*CISLOSLUZBY, NAZEVSLUZBY, POCETOSOB, TYPPOKOJE, CISLOPOKOJE, TYPSLUZBY, KODRASTRU, "
        "CENA, DIZ, LOPTION, CENA1, CENA2, CENA3, CENA4, VATDPH, PROVIZE, PLATNY, KODSLUZ, "
        "CS_BEZDPH, EXTRA_CODE, SKLADBA_PROC from CISSLUZ where CisloSluzby = 801",
        "EXEC SQL       | update CISSLUZ set Cena = 50, LOption = UDF_DeleteStr('c', "
        "UDF_DeleteStr('Q', LOption)) where CisloSluzby = -801",
        "EXEC SQL       | update CISSLUZ set Cena = 50, LOption = UDF_DeleteStr('c', "
        "UDF_DeleteStr('Q', LOption)) where CisloSluzby = 801",
        "KROK 2x         | zmena CISSLUZ",
        "KROK 3         | ",
        "KROK 3b        | ",
        "KROK 4         | ",
        "KROK 4b         | ",
        "KROK 5         | ",
        "KROK 5b        | ",
        "KROK 6         | ",
        "EXEC SQL       | " + procedureStatement(HostProcedure::RecDizDeleniPobytu),
        "EXEC SQL       | " + procedureStatement(HostProcedure::RecMgNastaveni),
        "KROK 7         | ",
    };
    // Groups with a stay across the turn: not status 8, not waiting for a
    // room, not wholly invoiced.
    for (int group : {1, 2, 13, 14, 16}) {
        expected << row + QString::number(group)
                 << QStringLiteral("EXEC SQL       | execute procedure "
                                   "REC_DIZ_DeleniPobytu(%1,\"1 Jan 2022\")")
                        .arg(group);
    }
    // Reservations from the turn on, the new halves of the split stays among
    // them (the split takes every spanning stay of a group: 26 to 32, of which
    // 28 is the copy of a status-8 stay); not status 8, not marked, not
    // without lines.
    for (int reservation : {6, 9, 10, 11, 12, 13, 14, 17, 20, 21, 22, 26, 27, 29, 30, 31, 32}) {
        expected << row + QString::number(reservation)
                 << QStringLiteral("SELECT SQL     | select OID from REC_MG_Nastaveni(%1, 801, 1)")
                        .arg(reservation);
    }
    expected << "EXEC SQL       | delete from CISSLUZ where CisloSluzby = -801"
             << "KROK 8         | "
             << "KONEC          | ";
    EXPECT_EQ(log(), expected);

    // Progress for whoever watches: a line per step, the rows of step 7
    // with their totals (a line every tenth without a terminal), and one
    // summary line on standard output.
    const QStringList progress = outcome.errorOutput.split(u'\n', Qt::SkipEmptyParts);
    for (const char *line :
         {"Krok 1/8: kontrola vstupů", "Krok 2/8: kopie a cena služby poplatku",
          "Krok 6/8: instalace procedur", "Krok 7/8: rozdělení pobytů a poplatky rezervací",
          "  rozdělení pobytů: 0/5", "  rozdělení pobytů: 5/5", "  poplatky rezervací: 0/17",
          "  poplatky rezervací: 17/17", "Krok 8/8: odstranění kopie služby", "Konec aktualizace"})
        EXPECT_TRUE(progress.contains(QString::fromUtf8(line))) << line;
    EXPECT_EQ(progress.filter(QStringLiteral("poplatky rezervací:")).size(), 11)
        << outcome.errorOutput.toStdString();
    EXPECT_TRUE(outcome.output.startsWith(QStringLiteral(
        "Rozděleno skupin: 5, rezervací s poplatky: 17, chybných příkazů: 0, čas: ")))
        << outcome.output.toStdString();
    EXPECT_TRUE(outcome.output.trimmed().endsWith(QStringLiteral("log: ") + site.logPath()))
        << outcome.output.toStdString();

    // Every entry has the C locale's date and time.
    const QRegularExpression stamp(
        QStringLiteral("^\\d{1,2} [A-Z][a-z]{2} \\d{4} \\d\\d:\\d\\d:\\d\\d$"));
    for (const QString &s : site.logTimestamps())
        EXPECT_TRUE(stamp.match(s).hasMatch()) << s.toStdString();

    ScopedEnv env("DBENGINE_INI", QFile::encodeName(site.engineConfigPath()));
    DbProbe db;
    EXPECT_EQ(db.value("select count(*) from CISSLUZ where CisloSluzby = -801"), "0");
    EXPECT_EQ(db.value("select count(*) from TMP_1"), "1");
    EXPECT_EQ(db.value("select count(*) from REC_MM_REZERVACE where VybSluz = 'á'"), "18");
}

TEST_F(Program, ExitStatusTellsHowTheUnattendedRunEnded)
{
    struct Case {
        const char *title;
        const char *prepare; // statement run on the database before the program
        QString serverName;
        int exitCode;
        const char *lastEntries;
    };
    const Case cases[] = {
        {"clean", nullptr, "kvt.fdb", 0, "KROK 8         | \nKONEC          | "},
        {"fee service missing", "delete from CISSLUZ where CisloSluzby = 801", "kvt.fdb", 1,
         "ERROR CisloSluzby WRONG VALUE  | "},
        {"database unreachable", nullptr, "nowhere/kvt.fdb", 1,
         "ERROR CisloSluzby WRONG VALUE  | "},
        {"failed statements", "drop table fbs_vat", "kvt.fdb", 2,
         "CHYBNE PRIKAZY | 2\nKONEC          | "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        QFile::remove(site.logPath());
        DemoSite fresh;
        ASSERT_TRUE(fresh.ok());
        QFile::remove(site.databasePath());
        ASSERT_TRUE(QFile::copy(fresh.databasePath(), site.databasePath()));
        site.writeEngineConfig(QStringLiteral("kvt.fdb"));
        if (c.prepare) {
            ScopedEnv env("DBENGINE_INI", QFile::encodeName(site.engineConfigPath()));
            DbProbe db;
            db.exec(QString::fromUtf8(c.prepare));
        }
        site.writeEngineConfig(c.serverName);

        const Outcome outcome = run({QStringLiteral("1")});
        ASSERT_TRUE(outcome.finished);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.errorOutput.toStdString();
        const QStringList expectedEnd = QString::fromUtf8(c.lastEntries).split(u'\n');
        const QStringList entries = log();
        EXPECT_EQ(entries.mid(entries.size() - expectedEnd.size()), expectedEnd);
        if (c.exitCode == 1) {
            // The message box that nobody can answer went to standard error.
            EXPECT_TRUE(outcome.errorOutput.contains(QStringLiteral(
                "Nesprávně vyplněné pole \"Platné číslo služby pro položku Magistrátní "
                "poplatek\"")))
                << outcome.errorOutput.toStdString();
        }
    }
}

TEST_F(Program, ConfigurationAndTheAliasDiagnostic)
{
    struct Case {
        const char *title;
        const char *dizIni; // nullptr: no DIZ.ini at all
        bool fromBuild;     // the DIZ.ini the build puts beside the program
        const char *diagnostic;
    };
    const Case cases[] = {
        {"no DIZ.ini", nullptr, false, nullptr},
        {"the build's DIZ.ini", nullptr, true, nullptr},
        {"another alias", "[Params]\nAlias=KVT2\n", false,
         "AliasName = KVT2\n\rUser name = SYSDBA\n\rPassword = k"},
        {"lower case kvt, empty user", "[Params]\nAlias=kvt\nUser=\nPassword=tajne\n", false,
         "AliasName = kvt\n\rUser name = \n\rPassword = tajne"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        QFile::remove(site.filePath(QStringLiteral("DIZ.ini")));
        if (c.dizIni)
            site.writeFile(QStringLiteral("DIZ.ini"), c.dizIni);
        if (c.fromBuild) {
            ASSERT_TRUE(QFile::copy(QStringLiteral(VELMORA_PROGRAM_DIR "/DIZ.ini"),
                                    site.filePath(QStringLiteral("DIZ.ini"))));
        }

        const Outcome outcome = run({QStringLiteral("auto")});
        ASSERT_TRUE(outcome.finished);
        EXPECT_EQ(outcome.exitCode, 0) << outcome.errorOutput.toStdString();
        if (c.diagnostic) {
            EXPECT_TRUE(outcome.errorOutput.contains(QString::fromUtf8(c.diagnostic)))
                << outcome.errorOutput.toStdString();
        } else {
            EXPECT_FALSE(outcome.errorOutput.contains(QStringLiteral("AliasName")))
                << outcome.errorOutput.toStdString();
        }
        EXPECT_EQ(log().last(), QStringLiteral("KONEC          | "));
    }
}

TEST_F(Program, EmptyFirstArgumentMeansInteractiveMode)
{
    const Outcome outcome = run({QString(), QStringLiteral("auto")});
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.exitCode, 0);
    // No run without an operator's click.
    EXPECT_FALSE(QFile::exists(site.logPath()));
}

TEST_F(Program, RunGoesOnWhenTheLogCannotBeWritten)
{
    ASSERT_TRUE(QDir().mkdir(site.logPath()));
    const Outcome outcome = run({QStringLiteral("auto")});
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errorOutput.toStdString();
    EXPECT_TRUE(WithoutProgress(outcome.errorOutput).trimmed().isEmpty())
        << outcome.errorOutput.toStdString();

    ScopedEnv env("DBENGINE_INI", QFile::encodeName(site.engineConfigPath()));
    DbProbe db;
    EXPECT_EQ(db.value("select count(*) from CISSLUZ where CisloSluzby = -801"), "0");
    EXPECT_EQ(db.value("select count(*) from CISSLUZ where CisloSluzby = 801 and Cena = 50"), "1");
    EXPECT_EQ(db.value("select VybSluz from REC_MM_REZERVACE where CisloRezervace = 6"),
              QStringLiteral("á"));
}

TEST_F(Program, BeforeTheRepricingMomentUnderCzechSettings)
{
    const QString faketime = QStandardPaths::findExecutable(QStringLiteral("faketime"));
    if (faketime.isEmpty())
        GTEST_SKIP() << "faketime is not installed";

    const Outcome outcome = run({QStringLiteral("auto")},
                                {faketime, QStringLiteral("2021-12-31 14:00:00")}, "cs_CZ.UTF-8");
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errorOutput.toStdString();

    const QStringList entries = log();
    EXPECT_FALSE(entries.contains(QStringLiteral("KROK 2x         | zmena CISSLUZ")));
    EXPECT_TRUE(entries.contains(
        QStringLiteral("EXEC SQL       | execute procedure REC_DIZ_DeleniPobytu(1,\"01.01.22\")")));
    for (const QString &s : site.logTimestamps())
        EXPECT_TRUE(s.startsWith(QStringLiteral("31.12.21 14:0"))) << s.toStdString();

    ScopedEnv env("DBENGINE_INI", QFile::encodeName(site.engineConfigPath()));
    DbProbe db;
    EXPECT_EQ(db.value("select count(*) from CISSLUZ where CisloSluzby = 801 and Cena = 21"), "1");
    EXPECT_EQ(db.value("select count(*) from REC_MM_REZDET where CisloRezervace = 6 and "
                       "CisloSluzby = 801 and Cena = 50"),
              "1");
}

} // namespace
