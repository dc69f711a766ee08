// The program itself, copied beside a demo database with its DIZ.ini and
// dbengine.ini, run the way a machine without a display runs it.
#include "driver_fixture.h"
#include "platform/cp1250.h"
#include "program_fixture.h"
#include "sql/procedures.h"
#include "tests/support/firebird/firebird_fixture.h"
#include "tests/support/firebird/held_update.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace drivertest;

namespace {

TEST_F(Program, UnattendedRunWritesTheCompleteLogAndEndsCleanly)
{
    // Runs the placed copy with the single argument "auto", through the fixture's environment: no
    // display variables, the C locale and the site folder as XDG_RUNTIME_DIR.
    const Outcome outcome = run({QStringLiteral("auto")});
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errorOutput.toStdString();

    // Entries with an empty label: fifteen spaces, then the separator. Step 7 writes its group and
    // reservation numbers under this label.
    const QString row = QStringLiteral("               | ");
    // The log is compared entry for entry, labels included. A label that is one character wider,
    // as in the "KROK 2x" and "KROK 4b" entries, has to be written exactly that way. The run opens
    // with a separator of 63 dashes.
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
        // Each group gets a number row, then the split call. The call's date "01/01/22" is the
        // turn date in the C locale's short form. The Czech-locale test expects other forms.
        expected << row + QString::number(group)
                 << QStringLiteral("EXEC SQL       | execute procedure "
                                   "REC_DIZ_DeleniPobytu(%1,\"01/01/22\")")
                        .arg(group);
    }
    // Reservations from the turn on, the new halves of the split stays among
    // them (the split takes every spanning stay of a group: 26 to 32, of which
    // 28 is the copy of a status-8 stay); not status 8, not marked, not
    // without lines.
    for (int reservation : {6, 9, 10, 11, 12, 13, 14, 17, 20, 21, 22, 26, 27, 29, 30, 31, 32}) {
        // Each reservation gets a number row, then a select through REC_MG_Nastaveni with service
        // 801. The 17 numbers listed here are the 17 shown in the progress lines and the summary
        // below.
        expected << row + QString::number(reservation)
                 << QStringLiteral("SELECT SQL     | select OID from REC_MG_Nastaveni(%1, 801, 1)")
                        .arg(reservation);
    }
    // The negative copy of service 801 made in step 2 is deleted at the end. Step 8 and KONEC
    // close the log.
    expected << "EXEC SQL       | delete from CISSLUZ where CisloSluzby = -801"
             << "KROK 8         | "
             << "KONEC          | ";
    // The whole list is compared, so an entry that is missing, extra or out of order fails the
    // test.
    EXPECT_EQ(log(), expected);

    // Progress for whoever watches: a line per step, the rows of step 7
    // with their totals (a line every tenth without a terminal), and one
    // summary line on standard output.
    const QStringList progress = outcome.errorOutput.split(u'\n', Qt::SkipEmptyParts);
    // Each line has to appear as a whole line of standard error. Splitting with SkipEmptyParts
    // drops the empty pieces between or after lines.
    for (const char *line :
         {"Krok 1/8: kontrola vstupů", "Krok 2/8: kopie a cena služby poplatku",
          "Krok 6/8: instalace procedur", "Krok 7/8: rozdělení pobytů a poplatky rezervací",
          "  rozdělení pobytů: 0/5", "  rozdělení pobytů: 5/5", "  poplatky rezervací: 0/17",
          "  poplatky rezervací: 17/17", "Krok 8/8: odstranění kopie služby", "Konec aktualizace"})
        EXPECT_TRUE(progress.contains(QString::fromUtf8(line))) << line;
    // Eleven fee-progress lines for 17 rows: 0/17, 17/17 and the lines reported in between. If
    // progress is reported at a different rate, this count changes.
    EXPECT_EQ(progress.filter(QStringLiteral("poplatky rezervací:")).size(), 11)
        << outcome.errorOutput.toStdString();
    // The counts agree with the log expected above: five split groups, 17 reservations with fees
    // and no failed statement. The time at the end varies between runs, so only the prefix is
    // checked.
    EXPECT_TRUE(outcome.output.startsWith(QStringLiteral(
        "Rozděleno skupin: 5, rezervací s poplatky: 17, chybných příkazů: 0, čas: ")))
        << outcome.output.toStdString();
    // trimmed() drops the final newline, so the line must end with the exact log path of the site.
    EXPECT_TRUE(outcome.output.trimmed().endsWith(QStringLiteral("log: ") + site.logPath()))
        << outcome.output.toStdString();

    // Every entry has the C library's C locale date and time.
    const QRegularExpression stamp(QStringLiteral("^\\d\\d/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d$"));
    // A stamp such as "01/01/22 09:05:03" matches; the Czech forms checked in a later test would
    // not. logTimestamps gives the stamps apart from the entry texts compared above.
    for (const QString &s : site.logTimestamps())
        EXPECT_TRUE(stamp.match(s).hasMatch()) << s.toStdString();

    // Points DbProbe at the same engine configuration the program used, so the checks read the
    // database the run changed.
    ScopedEnv env("DBENGINE_INI", QFile::encodeName(site.engineConfigPath()));
    DbProbe db;
    // The copy -801 is gone and TMP_1 holds the one row that step 1 inserted. The last count is
    // the number of reservations that carry 'á' in VybSluz afterwards.
    EXPECT_EQ(db.value("select count(*) from CISSLUZ where CisloSluzby = -801"), "0");
    EXPECT_EQ(db.value("select count(*) from TMP_1"), "1");
    EXPECT_EQ(db.value("select count(*) from REC_MM_REZERVACE where VybSluz = 'á'"), "18");
}

// Each case starts from a fresh copy of the demo database and no log. It may change the database
// first, then names the server the program will use. The program is run with the argument "1",
// which runs unattended here, as "auto" does.
TEST_F(Program, ExitStatusTellsHowTheUnattendedRunEnded)
{
    struct Case {
        const char *title;
        const char *prepare; // statement run on the database before the program
        QString serverName;
        int exitCode;
        // The expected tail of the log, with entries separated by '\n'.
        const char *lastEntries;
    };
    // Removing service 801 and failing to reach the database both end in the same validation entry
    // with status 1. Dropping fbs_vat makes both step-2 selects fail, so two failed statements are
    // counted, the run still reaches KONEC and ends with status 2.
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
        // Removing the log keeps the tail from being mixed with an earlier case's entries.
        QFile::remove(site.logPath());
        DemoSite fresh;
        ASSERT_TRUE(fresh.ok());
        // A fresh database for each case, so a deleted service or dropped table does not carry
        // over.
        QFile::remove(site.databasePath());
        ASSERT_TRUE(QFile::copy(fresh.databasePath(), site.databasePath()));
        // The prepare statement always goes to the real kvt.fdb, even in a case that then points
        // the program at a path where nothing is.
        site.writeEngineConfig(QStringLiteral("kvt.fdb"));
        if (c.prepare) {
            ScopedEnv env("DBENGINE_INI", QFile::encodeName(site.engineConfigPath()));
            DbProbe db;
            db.exec(QString::fromUtf8(c.prepare));
        }
        // This configuration is the one the program sees.
        site.writeEngineConfig(c.serverName);

        const Outcome outcome = run({QStringLiteral("1")});
        ASSERT_TRUE(outcome.finished);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.errorOutput.toStdString();
        const QStringList expectedEnd = QString::fromUtf8(c.lastEntries).split(u'\n');
        const QStringList entries = log();
        // Only the last entries are compared. Everything before them is covered by the full-log
        // test.
        EXPECT_EQ(entries.mid(entries.size() - expectedEnd.size()), expectedEnd);
        // With no display, the text of the validation message box appears on standard error.
        if (c.exitCode == 1) {
            // The message box that nobody can answer went to standard error.
            EXPECT_TRUE(outcome.errorOutput.contains(QStringLiteral(
                "Nesprávně vyplněné pole \"Platné číslo služby pro položku Magistrátní "
                "poplatek\"")))
                << outcome.errorOutput.toStdString();
        }
    }
}

// The groups step 7 would still split, as its own query picks them.
const char kGroupsLeftToSplit[] =
    "select count(distinct CisloSkupiny) from rec_mm_rezervace r, rec_mm_rezdet d where "
    "r.datumprijezd < '1.1.2022' and r.datumodjezd > '1.1.2022' and Status <> 8 and "
    "d.cislorezervace = r.CisloRezervace and MarkovanoDo is null and CisloPokoje <> '#WAIT#'";

// A split that raises, a fee call that raises, and a spanning stay without a group number: each
// must show up in the summary as not done. A later query confirms the group that really remained.
TEST_F(Program, TheSummaryCountsWhatSucceededAndNamesWhatWasNotDone)
{
    struct Case {
        const char *title;
        QStringList prepare;
        // The text the plain summary shows after "Rozděleno skupin: ".
        const char *groups; // the summary's split groups
        int failedStatements;
        const char *groupsLeft; // groups a later run would still split
        bool leftAlone;         // an entry names stays left alone
        bool json = false;      // the summary as --json gives it
    };
    // The split of group 13 and the fee call of reservation 9 fail.
    const QStringList raising = {
        "create exception VELMORA_TEST 'refused by a trigger'",
        "create trigger REZERVACE_NO_SPLIT for REC_MM_REZERVACE before insert as begin if "
        "(new.CisloSkupiny = 13) then exception VELMORA_TEST; end",
        "create trigger REZERVACE_NO_FEE for REC_MM_REZERVACE before update as begin if "
        "(new.CisloRezervace = 9 and new.VybSluz is distinct from old.VybSluz) then "
        "exception VELMORA_TEST; end"};
    // Raising case: group 13 fails to split and the fee for reservation 9 fails, giving two failed
    // statements, four split groups and group 13 still to split. Groupless case: the nulled stays
    // are left alone and no statement fails. Group 13 is gone as a number, so none is left to
    // split. The JSON case reuses the raising setup.
    const QList<Case> cases = {
        {"a split and a fee call raise", raising, "4 (neprovedeno: 1)", 2, "1", false},
        {"a spanning stay without its group number",
         {"update REC_MM_REZERVACE set CisloSkupiny = null where CisloSkupiny = 13"},
         "4 (neprovedeno: 1)",
         0,
         "0", // the stays without a group are not counted as one
         true},
        {"a split and a fee call raise, told as JSON", raising, "4", 2, "1", false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        // freshDatabase asserts inside a helper, so ASSERT_NO_FATAL_FAILURE is what stops this
        // test if the copy fails.
        ASSERT_NO_FATAL_FAILURE(freshDatabase());
        // Read before the run, because the run changes the stays it picks.
        QStringList groupless;
        {
            ScopedEnv env("DBENGINE_INI", QFile::encodeName(site.engineConfigPath()));
            DbProbe db;
            for (const QString &statement : c.prepare)
                db.exec(statement);
            // The spanning stays without a group, in reservation order. The VYNECHANO entry must
            // name them in this order.
            groupless = db.column(QStringLiteral(
                "select CisloRezervace from REC_MM_REZERVACE where CisloSkupiny is null and "
                "DatumPrijezd < '1.1.2022' and DatumOdjezd > '1.1.2022' and Status <> 8 "
                "order by CisloRezervace"));
        }

        QStringList arguments{QStringLiteral("auto")};
        if (c.json)
            arguments << QStringLiteral("--json");
        // Every case expects status 2, including the groupless case with no failed statement: a
        // group left alone is enough.
        const Outcome outcome = run(arguments);
        ASSERT_TRUE(outcome.finished);
        EXPECT_EQ(outcome.exitCode, 2) << outcome.errorOutput.toStdString();

        // The fee rows walked, from the progress; the summary gives those
        // whose calls succeeded and names the rest.
        const QStringList fees =
            outcome.errorOutput.split(u'\n').filter(QStringLiteral("  poplatky rezervací: "));
        // The last progress line gives the number of fee rows walked, for example "  poplatky
        // rezervací: 17/17" gives 17.
        ASSERT_FALSE(fees.isEmpty());
        const int walked = fees.last().section(u'/', -1).toInt();
        // Only the raising cases lose one fee call, the one for reservation 9. Their other failed
        // statement is the split of group 13.
        const int feeFailures = c.failedStatements == 2 ? 1 : 0;
        // With 17 rows walked and one failure, this gives "16 (neprovedeno: 1)"; with none it
        // gives "17".
        const QString feeText = feeFailures ? QStringLiteral("%1 (neprovedeno: 1)").arg(walked - 1)
                                            : QString::number(walked);
        if (c.json) {
            // Output that is not a JSON object gives an empty object. Every toInt(-1) and
            // toBool(true) then gives its default, so missing keys fail the checks instead of
            // passing as zero.
            const QJsonObject report = QJsonDocument::fromJson(outcome.output.toUtf8()).object();
            EXPECT_EQ(report.value("groups").toInt(-1), QByteArray(c.groups).toInt());
            EXPECT_EQ(report.value("groups_not_done").toInt(-1), 1);
            EXPECT_EQ(report.value("reservations").toInt(-1), walked - feeFailures);
            EXPECT_EQ(report.value("reservations_not_done").toInt(-1), feeFailures);
            EXPECT_EQ(report.value("failed_statements").toInt(-1), c.failedStatements);
            EXPECT_FALSE(report.value("nothing_left_to_do").toBool(true));
        } else {
            // The first arg fills %1 and %2 with strings. The second arg fills %3 with the
            // failed-statement count.
            EXPECT_TRUE(outcome.output.startsWith(
                QStringLiteral(
                    "Rozděleno skupin: %1, rezervací s poplatky: %2, chybných příkazů: %3, ")
                    .arg(QString::fromUtf8(c.groups), feeText)
                    .arg(c.failedStatements)))
                << outcome.output.toStdString();
        }

        const QStringList entries = log();
        EXPECT_EQ(entries.last(), QStringLiteral("KONEC          | "));
        // A null group number must not reach the split call as an empty argument, nor leave a
        // number row with nothing after it.
        EXPECT_TRUE(entries.filter(QStringLiteral("REC_DIZ_DeleniPobytu(,")).isEmpty());
        EXPECT_FALSE(entries.contains(QStringLiteral("               | ")));
        // Entries labelled VYNECHANO report stays that were left alone.
        const QStringList left =
            entries.filter(QRegularExpression(QStringLiteral("^VYNECHANO      \\| ")));
        if (c.leftAlone) {
            ASSERT_EQ(left.size(), 1) << entries.join(u'\n').toStdString();
            ASSERT_FALSE(groupless.isEmpty());
            // Ends with the reservation numbers found above, joined by ", ", for example
            // "(rezervace 15, 16)".
            EXPECT_TRUE(left.first().contains(QStringLiteral("CisloSkupiny je NULL")));
            EXPECT_TRUE(left.first().endsWith(
                QStringLiteral("(rezervace %1)").arg(groupless.join(QStringLiteral(", ")))))
                << left.first().toStdString();
        } else {
            EXPECT_TRUE(left.isEmpty());
        }
        // Reads through a probe configuration of its own, so the count comes from kvt.fdb whatever
        // dbengine.ini now says.
        EXPECT_EQ(valueIn(QStringLiteral("kvt.fdb"), kGroupsLeftToSplit),
                  QLatin1String(c.groupsLeft));
    }
}

// The preview counts only real groups, not the stays whose group number was nulled, and lists
// those stays by reservation.
TEST_F(Program, PreviewNamesTheStaysWithoutAGroupNumberAndDoesNotCountThemAsAGroup)
{
    ASSERT_NO_FATAL_FAILURE(freshDatabase());
    QStringList groupless;
    {
        ScopedEnv env("DBENGINE_INI", QFile::encodeName(site.engineConfigPath()));
        DbProbe db;
        db.exec(QStringLiteral(
            "update REC_MM_REZERVACE set CisloSkupiny = null where CisloSkupiny = 13"));
        // The same pick as step 7 plus "group is null". The join with REC_MM_REZDET can repeat a
        // reservation, so distinct is used.
        groupless = db.column(QStringLiteral(
            "select distinct r.CisloRezervace from REC_MM_REZERVACE r, REC_MM_REZDET d where "
            "r.CisloSkupiny is null and r.DatumPrijezd < '1.1.2022' and r.DatumOdjezd > "
            "'1.1.2022' and Status <> 8 and d.cislorezervace = r.CisloRezervace and "
            "MarkovanoDo is null and CisloPokoje <> '#WAIT#' order by 1"));
    }
    // Checked so that the line expected below cannot match a list with nothing in it.
    ASSERT_FALSE(groupless.isEmpty());

    // Text preview: the run's plan on standard output.
    const Outcome text = run({QStringLiteral("--preview")});
    ASSERT_TRUE(text.finished);
    // The run splits four groups and leaves these stays alone.
    EXPECT_TRUE(text.output.contains(QStringLiteral("Rozdělení pobytů: 4 skupin klientů")))
        << text.output.toStdString();
    // The trailing "\n" makes the list the whole rest of that line.
    EXPECT_TRUE(text.output.contains(
        QStringLiteral("Pobyty bez čísla skupiny zůstanou nerozdělené: rezervace %1\n")
            .arg(groupless.join(QStringLiteral(", ")))))
        << text.output.toStdString();

    // The same preview as JSON: four groups to split and one counted as not done.
    const Outcome json = run({QStringLiteral("--preview"), QStringLiteral("--json")});
    ASSERT_TRUE(json.finished);
    const QJsonObject report = QJsonDocument::fromJson(json.output.toUtf8()).object();
    EXPECT_EQ(report.value("groups").toInt(-1), 4);
    EXPECT_EQ(report.value("groups_not_done").toInt(-1), 1);
}

// Variants of DIZ.ini, including encodings and line ends written by editors, must each let the run
// finish. Only some of them print the alias diagnostic.
TEST_F(Program, ConfigurationAndTheAliasDiagnostic)
{
    // As an editor that saves "Unicode" writes it: UTF-16 LE with its mark.
    const auto utf16 = [](const QString &text) {
        // A UTF-16 LE byte order mark followed by the text encoded in UTF-16 LE.
        QStringEncoder encoder(QStringEncoder::Utf16LE);
        return QByteArray("\xFF\xFE") + QByteArray(encoder.encode(text));
    };
    struct Case {
        const char *title;
        std::optional<QByteArray> dizIni; // none: no DIZ.ini at all
        bool fromBuild;                   // the DIZ.ini the build puts beside the program
        const char *diagnostic;
    };
    // The password is never shown: the diagnostic says whether one is set.
    const Case cases[] = {
        {"no DIZ.ini", std::nullopt, false, nullptr},
        {"the build's DIZ.ini", std::nullopt, true, nullptr},
        {"another alias", "[Params]\nAlias=KVT2\n", false,
         "AliasName = KVT2\n\rUser name = SYSDBA\n\rPassword = (nastaveno)"},
        {"lower case kvt, empty user", "[Params]\nAlias=kvt\nUser=\nPassword=tajne\n", false,
         "AliasName = kvt\n\rUser name = \n\rPassword = (nastaveno)"},
        {"empty password", "[Params]\nAlias=kvt\nPassword=\n", false,
         "AliasName = kvt\n\rUser name = SYSDBA\n\rPassword = (nenastaveno)"},
        {"UTF-16, CR line ends", utf16(QStringLiteral("[Params]\rAlias=kvt\rPassword=tajne\r")),
         false, "AliasName = kvt\n\rUser name = SYSDBA\n\rPassword = (nastaveno)"},
        {"UTF-16, CR LF line ends",
         utf16(QStringLiteral("[Params]\r\nAlias=kvt\r\nUser=SYSDBA\r\nPassword=tajne\r\n")), false,
         "AliasName = kvt\n\rUser name = SYSDBA\n\rPassword = (nastaveno)"},
        {"code page 1250, CR line ends", "[Params]\rAlias=kvt\rPassword=tajne\r", false,
         "AliasName = kvt\n\rUser name = SYSDBA\n\rPassword = (nastaveno)"},
        // A bare key is no key: the user stays the default, not an empty one.
        {"a bare User line", "[Params]\nAlias=kvt\nUser\n", false,
         "AliasName = kvt\n\rUser name = SYSDBA\n\rPassword = (nastaveno)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        // Each case starts with no DIZ.ini, so no file is left over from the previous case.
        QFile::remove(site.filePath(QStringLiteral("DIZ.ini")));
        if (c.dizIni)
            site.writeFile(QStringLiteral("DIZ.ini"), *c.dizIni);
        if (c.fromBuild) {
            // The DIZ.ini that the build leaves in the program's folder.
            ASSERT_TRUE(QFile::copy(QStringLiteral(VELMORA_PROGRAM_DIR "/DIZ.ini"),
                                    site.filePath(QStringLiteral("DIZ.ini"))));
        }

        const Outcome outcome = run({QStringLiteral("auto")});
        ASSERT_TRUE(outcome.finished);
        // Status 0 in every case: none of these configurations stops the run.
        EXPECT_EQ(outcome.exitCode, 0) << outcome.errorOutput.toStdString();
        if (c.diagnostic) {
            EXPECT_TRUE(outcome.errorOutput.contains(QString::fromUtf8(c.diagnostic)))
                << outcome.errorOutput.toStdString();
            // The test's password "tajne" must never be printed.
            EXPECT_FALSE(outcome.errorOutput.contains(QStringLiteral("tajne")));
            // Neither the built-in password (one character) follows the label.
            EXPECT_FALSE(QRegularExpression(QStringLiteral("Password = [^(]"))
                             .match(outcome.errorOutput)
                             .hasMatch())
                << outcome.errorOutput.toStdString();
        } else {
            // Cases without a diagnostic must not print its first field at all.
            EXPECT_FALSE(outcome.errorOutput.contains(QStringLiteral("AliasName")))
                << outcome.errorOutput.toStdString();
        }
        EXPECT_EQ(log().last(), QStringLiteral("KONEC          | "));
    }
}

// A window cannot run without a display and must fail with status 1 and no log. A job whose first
// argument is empty but whose options follow runs unattended and fails on those options, logging
// why. The first three cases ask for the window; the last two are taken as unattended.
TEST_F(Program, AWindowThatCannotBeShownIsAnErrorAndOptionsSelectUnattendedModeAnywhere)
{
    struct Case {
        QStringList arguments;
        const char *said;     // on standard error
        const char *logEntry; // the last, or nullptr for no log at all
    };
    const Case cases[] = {
        // The window: no run without an operator's click, and no display here.
        {{}, "okno nelze zobrazit", nullptr},
        {{QString(), QStringLiteral("auto")}, "okno nelze zobrazit", nullptr},
        {{QString(), QStringLiteral("--"), QStringLiteral("--price=999")},
         "okno nelze zobrazit",
         nullptr},
        // An empty $MODE in a job: the options still count.
        {{QString(), QStringLiteral("--price=999")},
         "Nesprávně vyplněné pole \"Nastavit cenu na\"",
         "ERROR Cena WRONG VALUE  | "},
        {{QString(), QStringLiteral("--backup=/nonexistent/zalohy"), QStringLiteral("--price=999")},
         "Složka pro zálohu /nonexistent/zalohy neexistuje.",
         "ZALOHA SLOZKA  | Složka pro zálohu /nonexistent/zalohy neexistuje. Aktualizace nebyla "
         "spuštěna, nic se nezměnilo."},
    };
    // The log is removed first, so "no log" means this case wrote none.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(u'|').toStdString());
        QFile::remove(site.logPath());
        const Outcome outcome = run(c.arguments);
        ASSERT_TRUE(outcome.finished);
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_TRUE(outcome.errorOutput.contains(QString::fromUtf8(c.said)))
            << outcome.errorOutput.toStdString();
        if (c.logEntry) {
            ASSERT_FALSE(log().isEmpty());
            EXPECT_EQ(log().last(), QString::fromUtf8(c.logEntry));
        } else {
            // A request for the window must not even create the log file.
            EXPECT_FALSE(QFile::exists(site.logPath()));
        }
    }
    // Price 21 after all five cases shows that none of them changed the service.
    EXPECT_EQ(
        valueIn(QStringLiteral("kvt.fdb"), "select Cena from CISSLUZ where CisloSluzby = 801"),
        "21");
}

namespace {

// Files by their bytes: Qt's own names cannot carry a name that is not UTF-8.
bool WriteBytes(const QByteArray &path, const QByteArray &content, mode_t mode = 0644)
{
    // O_CLOEXEC keeps the descriptor out of any process started while it is open. Mode applies
    // only when the file is created.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0)
        return false;
    // A short write counts as failure. The close result is checked too, so a write that fails only
    // at close is not missed.
    const bool written = ::write(fd, content.constData(), size_t(content.size())) == content.size();
    return ::close(fd) == 0 && written;
}

// Gives an empty array if the file cannot be opened. It reads 4 KiB chunks until end of file, or
// until a read fails, which ends with what was read so far.
QByteArray ReadBytes(const QByteArray &path)
{
    QByteArray content;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return content;
    char chunk[4096];
    for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) > 0;)
        content.append(chunk, n);
    ::close(fd);
    return content;
}

// Gives an empty array when the file cannot be opened.
QByteArray FileContent(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Unlike RunProgram, starts in the site folder, adds no extra environment and no wrapper. The
// tests using it start a link or a shell, not the placed copy.
Outcome RunAs(const DemoSite &site, const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessEnvironment(ProgramEnvironment(site, "C"));
    process.setWorkingDirectory(site.dir());
    process.start(program, arguments);
    return Finish(process);
}

} // namespace

// A program reached through a symbolic link to a folder whose name is not valid UTF-8 must find
// its DIZ.ini, dbengine.ini and log place in that folder. It must also show the name harmlessly.
TEST_F(Program, AProgramFolderWhoseNameIsNotUtf8IsFoundByItsBytes)
{
    // "Zálohy" as code page 1250 writes it, made under another locale.
    const QByteArray folder = QFile::encodeName(site.dir()) + "Z\xE1lohy 2022";
    // The folder is made from raw bytes, because QDir could not express the 0xE1 byte.
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    // Removed here: the temporary folder's own clean-up cannot name it.
    const std::unique_ptr<const QByteArray, void (*)(const QByteArray *)> removal(
        &folder, [](const QByteArray *f) {
            for (const char *name : {"velmora-da", "DIZ.ini", "dbengine.ini", "KVTMG2022.log"})
                ::unlink((*f + '/' + name).constData());
            ::rmdir(f->constData());
        });
    // The built program, copied by bytes and made executable.
    ASSERT_TRUE(WriteBytes(folder + "/velmora-da", FileContent(BuiltProgram()), 0755));
    // Alias kvt2 makes the diagnostic prove that this DIZ.ini, not another, was read.
    ASSERT_TRUE(WriteBytes(folder + "/DIZ.ini", "[Params]\nAlias=kvt2\n"));
    // The engine itself opens no database under such a name here: the
    // database stays where it is, named by its whole path.
    site.writeEngineConfig(site.databasePath());
    ASSERT_TRUE(WriteBytes(folder + "/dbengine.ini", FileContent(site.engineConfigPath())));
    site.writeEngineConfig(QStringLiteral("missing.fdb")); // beside the link: not to be used
    const QString start = site.filePath(QStringLiteral("start-velmora"));
    // The link sits in the site folder. If the program used the link's folder instead of the
    // target's, it would pick up missing.fdb.
    ASSERT_EQ(::symlink((folder + "/velmora-da").constData(), QFile::encodeName(start)), 0);

    // Working folder is the site folder.
    const Outcome outcome = RunAs(site, start, {QStringLiteral("auto")});
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errorOutput.toStdString();
    // DIZ.ini beside the program was read ...
    EXPECT_TRUE(outcome.errorOutput.contains(QStringLiteral("AliasName = kvt2")))
        << outcome.errorOutput.toStdString();
    // ... the log written there ...
    const QList<QPair<QString, QString>> entries =
        ParseLog(fromCp1250(ReadBytes(folder + "/KVTMG2022.log")));
    ASSERT_FALSE(entries.isEmpty());
    EXPECT_EQ(entries.last().second, QStringLiteral("KONEC          | "));
    // No log beside the link.
    EXPECT_FALSE(QFile::exists(site.logPath()));
    // ... and the database that dbengine.ini there names updated.
    EXPECT_EQ(valueIn(QStringLiteral("kvt.fdb"),
                      "select count(*) from CISSLUZ where CisloSluzby = 801 and Cena = 50"),
              "1");
    // What is shown of the name cannot steer a terminal: the byte becomes U+FFFD.
    EXPECT_TRUE(outcome.output.contains(QStringLiteral("Z\uFFFDlohy 2022/KVTMG2022.log")))
        << outcome.output.toStdString();
}

// When the program's folder no longer exists, it must stop with status 1 rather than read the
// dbengine.ini and database it would find relative to the working folder.
TEST_F(Program, WithoutItsFolderTheProgramStopsInsteadOfUsingDefaults)
{
    // Started from a folder removed before it could look around: beside the
    // working folder lie a dbengine.ini and a database a default would take.
    const QString folder = site.filePath(QStringLiteral("odstraneno"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::copy(BuiltProgram(), folder + QStringLiteral("/velmora-da")));
    // The shell opens the program as fd 3, deletes its folder, then execs it through
    // /proc/self/fd/3, so the running program has no folder. $1 is the folder and $2 the program's
    // argument.
    const QString script = QStringLiteral("exec 3<\"$1/velmora-da\" && rm -rf \"$1\" && "
                                          "exec /proc/self/fd/3 \"$2\"");
    // Both an unattended run and a window request must stop the same way.
    for (const QString &argument : {QStringLiteral("auto"), QString()}) {
        SCOPED_TRACE(argument.toStdString());
        // Made again each time: the previous iteration's run deleted it.
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile::remove(folder + QStringLiteral("/velmora-da"));
        ASSERT_TRUE(QFile::copy(BuiltProgram(), folder + QStringLiteral("/velmora-da")));
        // Read and execute for the owner only, enough to open it as fd 3 and exec it.
        QFile::setPermissions(folder + QStringLiteral("/velmora-da"),
                              QFile::ReadOwner | QFile::ExeOwner);
        // RunAs starts in the site folder, where the defaults would find dbengine.ini and the
        // database.
        const Outcome outcome =
            RunAs(site, QStringLiteral("/bin/sh"),
                  {QStringLiteral("-c"), script, QStringLiteral("sh"), folder, argument});
        ASSERT_TRUE(outcome.finished);
        EXPECT_EQ(outcome.exitCode, 1) << outcome.errorOutput.toStdString();
        EXPECT_TRUE(outcome.errorOutput.contains(QStringLiteral("složku programu nelze najít")))
            << outcome.errorOutput.toStdString();
        // No log in the site folder, and the deleted folder was not recreated.
        EXPECT_FALSE(QFile::exists(site.logPath()));
        EXPECT_FALSE(QFile::exists(folder));
    }
    // An empty TMP_1 shows step 1's insert never reached the site's database.
    EXPECT_EQ(valueIn(QStringLiteral("kvt.fdb"), "select count(*) from TMP_1"), "0");
}

// A folder in the place of the log: writing fails, but the run must finish and update the database
// as usual.
TEST_F(Program, RunGoesOnWhenTheLogCannotBeWritten)
{
    ASSERT_TRUE(QDir().mkdir(site.logPath()));
    const Outcome outcome = run({QStringLiteral("auto")});
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errorOutput.toStdString();
    // Said once, not once for every entry lost.
    EXPECT_EQ(outcome.errorOutput.count(QStringLiteral("Do protokolu ")), 1)
        << outcome.errorOutput.toStdString();
    EXPECT_TRUE(outcome.errorOutput.contains(QStringLiteral("je to složka")))
        << outcome.errorOutput.toStdString();

    ScopedEnv env("DBENGINE_INI", QFile::encodeName(site.engineConfigPath()));
    DbProbe db;
    // The same database effects as a run with a working log.
    EXPECT_EQ(db.value("select count(*) from CISSLUZ where CisloSluzby = -801"), "0");
    EXPECT_EQ(db.value("select count(*) from CISSLUZ where CisloSluzby = 801 and Cena = 50"), "1");
    EXPECT_EQ(db.value("select VybSluz from REC_MM_REZERVACE where CisloRezervace = 6"),
              QStringLiteral("á"));
}

// Under faketime, before the repricing moment, the live price must stay while reservations still
// get the new price. Dates and stamps follow the Czech locale.
TEST_F(Program, BeforeTheRepricingMomentUnderCzechSettings)
{
    // The case needs faketime to set the clock, so it is skipped where faketime is absent.
    const QString faketime = QStandardPaths::findExecutable(QStringLiteral("faketime"));
    if (faketime.isEmpty())
        GTEST_SKIP() << "faketime is not installed";

    // The C library's Czech locale (generated by scripts/install-deps.sh), and
    // a name of it that is not generated, where Qt's tables stand in.
    struct Case {
        // A generated C-library locale gives "1.1.2022" and four-digit years in stamps. The name
        // "cs_CZ" is not generated, so Qt's tables give "01.01.22" and two-digit years. The stamp
        // prefix ends at "14:0" because the faked clock runs on during the run.
        const char *locale, *splitDate, *stamp;
    } cases[] = {
        {"cs_CZ.UTF-8", "1.1.2022", "31.12.2021 14:0"},
        {"cs_CZ", "01.01.22", "31.12.21 14:0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.locale);
        // A fresh database and no log each time, because the first case's run changes both.
        DemoSite fresh;
        ASSERT_TRUE(fresh.ok());
        QFile::remove(site.databasePath());
        QFile::remove(site.logPath());
        ASSERT_TRUE(QFile::copy(fresh.databasePath(), site.databasePath()));

        // faketime receives the start time, then the program and its arguments.
        const Outcome outcome = run({QStringLiteral("auto")},
                                    {faketime, QStringLiteral("2021-12-31 14:00:00")}, c.locale);
        ASSERT_TRUE(outcome.finished);
        EXPECT_EQ(outcome.exitCode, 0) << outcome.errorOutput.toStdString();

        const QStringList entries = log();
        // No repricing step before the moment, so service 801 keeps price 21. The detail line of
        // reservation 6 still carries 50.
        EXPECT_FALSE(entries.contains(QStringLiteral("KROK 2x         | zmena CISSLUZ")));
        EXPECT_TRUE(entries.contains(
            QStringLiteral("EXEC SQL       | execute procedure REC_DIZ_DeleniPobytu(1,\"%1\")")
                .arg(QLatin1String(c.splitDate))));
        for (const QString &s : site.logTimestamps())
            EXPECT_TRUE(s.startsWith(QLatin1String(c.stamp))) << s.toStdString();

        ScopedEnv env("DBENGINE_INI", QFile::encodeName(site.engineConfigPath()));
        DbProbe db;
        EXPECT_EQ(db.value("select count(*) from CISSLUZ where CisloSluzby = 801 and Cena = 21"),
                  "1");
        EXPECT_EQ(db.value("select count(*) from REC_MM_REZDET where CisloRezervace = 6 and "
                           "CisloSluzby = 801 and Cena = 50"),
                  "1");
    }
}

// The connection failure's cause must reach standard error, the first log entry, the engine-error
// entry and the summary. The cases cover a missing database file, a client library that cannot
// load and an alias with no section.
TEST_F(Program, WhyTheConnectionFailedIsToldUnattended)
{
    struct Case {
        const char *title;
        QString clientLibrary;
        QString serverName;
        const char *alias;
        const char *stderrReason; // on the connection failure's line
        const char *logReason;    // among the lines of the first engine error
    } cases[] = {
        {"database missing", QStringLiteral("libfbclient.so.2"), QStringLiteral("nowhere/kvt.fdb"),
         "KVT", "nowhere/kvt.fdb", "nowhere/kvt.fdb"},
        {"client library missing", QStringLiteral("/nowhere/libfbclient.so.2"),
         QStringLiteral("kvt.fdb"), "KVT", "Client library: /nowhere/libfbclient.so.2",
         "No such file or directory"},
        {"unknown alias", QStringLiteral("libfbclient.so.2"), QStringLiteral("kvt.fdb"), "NEZNAMY",
         "NEZNAMY", "NEZNAMY"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        QFile::remove(site.logPath());
        // The alias given to the program; NEZNAMY has no section in the configuration below.
        site.writeFile(QStringLiteral("DIZ.ini"), "[Params]\nAlias=" + QByteArray(c.alias) + "\n");
        // Written in full so that each case changes only the client library or the server name.
        site.writeFile(
            QStringLiteral("dbengine.ini"),
            "[ENGINE]\nCLIENT LIBRARY=" + QFile::encodeName(c.clientLibrary) +
                "\n[KVT]\nDRIVER=FIREBIRD\nSERVER NAME=" + QFile::encodeName(c.serverName) +
                "\nUSER NAME=SYSDBA\nLANGDRIVER=WIN1250\nSQL DIALECT=1\n");
        const Outcome outcome = run({QStringLiteral("auto")});
        ASSERT_TRUE(outcome.finished);
        // Status 1 for every cause.
        EXPECT_EQ(outcome.exitCode, 1);
        const QStringList lines = outcome.errorOutput.split(u'\n');
        const QStringList failure = lines.filter(
            QStringLiteral("Database connect ERROR, připojení k databázi se nezdařilo"));
        // Exactly one failure line, which has to carry the reason.
        ASSERT_EQ(failure.size(), 1) << outcome.errorOutput.toStdString();
        EXPECT_TRUE(failure.first().contains(QLatin1String(c.stderrReason)))
            << failure.first().toStdString();
        // It comes before the validation message that follows from it.
        EXPECT_LT(outcome.errorOutput.indexOf(failure.first()),
                  outcome.errorOutput.indexOf(QStringLiteral("Nesprávně vyplněné pole")));
        const QStringList entries = log();
        // The first engine error in the log has to name the cause too.
        const QStringList errors = entries.filter(QStringLiteral("ENGINE ERROR   | "));
        ASSERT_FALSE(errors.isEmpty());
        EXPECT_TRUE(errors.first().contains(QLatin1String(c.logReason)))
            << errors.first().toStdString();
        // The log says it first too, in an entry of its own before the run's.
        ASSERT_FALSE(entries.isEmpty());
        // The SPOJENI CHYBA entry comes before the run's separator of 63 dashes, which
        // entries.at(1) checks.
        EXPECT_TRUE(entries.first().startsWith(
            QStringLiteral("SPOJENI CHYBA  | Připojení k databázi se nezdařilo: ")))
            << entries.first().toStdString();
        EXPECT_TRUE(entries.first().contains(QLatin1String(c.stderrReason)))
            << entries.first().toStdString();
        EXPECT_EQ(entries.at(1), QString(63, u'-'));
        // The summary names the cause, not the fee service.
        EXPECT_TRUE(outcome.output.startsWith(
            QStringLiteral("Aktualizace neproběhla, příčina: připojení k databázi se nezdařilo (")))
            << outcome.output.toStdString();
        EXPECT_TRUE(outcome.output.contains(QLatin1String(c.stderrReason)))
            << outcome.output.toStdString();
    }
    // Removes this test's DIZ.ini from the site.
    QFile::remove(site.filePath(QStringLiteral("DIZ.ini")));
}

// Signals reach a program that runs on its own: it is started here and not
// waited for.
class RunningProgram {
public:
    // Starts the placed copy in a C locale with no display, and returns without waiting for it.
    RunningProgram(const DemoSite &site, const QStringList &arguments)
    {
        m_process.setProcessEnvironment(ProgramEnvironment(site, "C"));
        m_process.setWorkingDirectory(QDir::tempPath());
        m_process.start(site.filePath(QStringLiteral("velmora-da")), arguments);
    }
    ~RunningProgram()
    {
        // A failed ASSERT in a test leaves the program running. The destructor kills it and waits
        // up to ten seconds.
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }
    // QProcess gives 0 when no process is running.
    qint64 pid() const { return m_process.processId(); }
    Outcome finish()
    {
        Outcome outcome;
        // Waits up to three minutes. A signal that kills the program gives exitCode -1, not the
        // program's own status. Standard output is not read.
        outcome.finished = m_process.waitForFinished(180000);
        outcome.exitCode =
            m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
        outcome.errorOutput = QString::fromUtf8(m_process.readAllStandardError());
        return outcome;
    }

private:
    QProcess m_process;
};

// Waits until the log holds an entry starting with prefix and count entries after it.
bool WaitForLog(const DemoSite &site, const QString &prefix, int count)
{
    // Polls the log every 10 ms for up to two minutes. The condition needs at least count entries
    // after the matching one. For example, a match at index 10 with count 4 needs 15 entries.
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 120000) {
        const QStringList entries = site.logEntries();
        for (qsizetype i = 0; i < entries.size(); ++i) {
            if (entries[i].startsWith(prefix) && entries.size() - i > count)
                return true;
        }
        QThread::msleep(10);
    }
    return false;
}

// A signal during step 7 must let the statement in progress finish. It must log one PRERUSENO
// entry and exit with 128 plus the signal number. A second run must then complete the remaining
// work.
TEST(ProgramSignals, EndTheRunAfterItsStatementAndALaterRunCompletesIt)
{
    struct Case {
        int signal;
        int exitCode;
        const char *name;
    } cases[] = {{SIGTERM, 143, "SIGTERM"}, {SIGINT, 130, "SIGINT"}, {SIGHUP, 129, "SIGHUP"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each signal gets a site of its own, so the second run's completion checks see only that
        // signal's interruption.
        DemoSite site(400);
        ASSERT_TRUE(site.ok()) << site.error().toStdString();
        PlaceProgram(site);
        {
            // Scoped so that the program, or its kill, is gone before the second run starts.
            RunningProgram program(site, {QStringLiteral("auto")});
            // In the middle of the stay split, with the engine long started.
            ASSERT_TRUE(WaitForLog(site, QStringLiteral("KROK 7"), 4));
            ASSERT_EQ(::kill(pid_t(program.pid()), c.signal), 0);
            const Outcome outcome = program.finish();
            ASSERT_TRUE(outcome.finished);
            EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.errorOutput.toStdString();
        }
        const QStringList entries = site.logEntries();
        ASSERT_GE(entries.size(), 2);
        // The last entry names the signal. The run must not claim KONEC.
        EXPECT_EQ(entries.last(),
                  QStringLiteral("PRERUSENO      | Aktualizace byla přerušena signálem %1.")
                      .arg(QLatin1String(c.name)));
        EXPECT_EQ(entries.filter(QStringLiteral("PRERUSENO")).size(), 1);
        EXPECT_FALSE(entries.contains(QStringLiteral("KONEC          | ")));
        // The statement in flight finished: no engine error of a cut-off call.
        EXPECT_TRUE(entries.filter(QStringLiteral("ENGINE ERROR")).isEmpty())
            << entries.filter(QStringLiteral("ENGINE ERROR")).join(u'\n').toStdString();

        // The second run uses the same site and database, with no new copy.
        RunningProgram again(site, {QStringLiteral("auto")});
        const Outcome second = again.finish();
        ASSERT_TRUE(second.finished);
        EXPECT_EQ(site.logEntries().last(), QStringLiteral("KONEC          | "));
        ScopedEnv env("DBENGINE_INI", QFile::encodeName(site.engineConfigPath()));
        DbProbe db;
        // The negative copy left by the interrupted run is gone after the second run.
        EXPECT_EQ(db.value("select count(*) from CISSLUZ where CisloSluzby = -801"), "0");
        // Nothing left to split, no reservation left without its fee lines.
        EXPECT_EQ(db.value("select count(*) from rec_mm_rezervace r, rec_mm_rezdet d where "
                           "r.datumprijezd < '1.1.2022' and r.datumodjezd > '1.1.2022' and "
                           "Status <> 8 and d.cislorezervace = r.CisloRezervace and "
                           "MarkovanoDo is null and CisloPokoje <> '#WAIT#'"),
                  "0");
        // Every reservation from the turn on now carries 'á' among its VybSluz characters.
        EXPECT_EQ(db.value("select count(*) from rec_mm_rezervace r, rec_mm_rezdet d where "
                           "r.datumodjezd > '1.1.2022' and DatumPrijezd >= '1.1.2022' and "
                           "Status <> 8 and d.cislorezervace = r.CisloRezervace and "
                           "MarkovanoDo is null and Coalesce(VYBSLUZ, '') not like '%á%'"),
                  "0");
    }
}

// When the reader of standard output or standard error goes away, the program must still exit 0
// and finish its work, as the log and database show.
TEST_F(Program, AReaderThatHasGoneNeverStopsTheRun)
{
    // The program's own status, from a shell that pipes its output away.
    struct Case {
        const char *title;
        // bash gives its first argument after the command as $0, which is the program's path here.
        // PIPESTATUS[0] is the program's own exit status.
        const char *pipeline; // $0 is the program
    } cases[] = {
        {"both streams into head, which ends in step 7",
         R"("$0" auto 2>&1 | head -n 12 >/dev/null; echo "${PIPESTATUS[0]}")"},
        {"standard output's reader gone before the summary",
         R"("$0" auto 2>/dev/null | true; echo "${PIPESTATUS[0]}")"},
        {"standard error's reader gone before the progress",
         R"({ "$0" auto 2>&1 >/dev/null | true; } ; echo "${PIPESTATUS[0]}")"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        // Each pipeline runs against a fresh database.
        ASSERT_NO_FATAL_FAILURE(freshDatabase());

        QProcess shell;
        shell.setProcessEnvironment(ProgramEnvironment(site, "C"));
        shell.setWorkingDirectory(QDir::tempPath());
        // bash is needed for PIPESTATUS.
        shell.start(QStringLiteral("/bin/bash"),
                    {QStringLiteral("-c"), QString::fromUtf8(c.pipeline),
                     site.filePath(QStringLiteral("velmora-da"))});
        ASSERT_TRUE(shell.waitForFinished(180000));
        // The shell's output is the echoed status, which must be "0".
        EXPECT_EQ(QString::fromUtf8(shell.readAllStandardOutput()).trimmed(), QStringLiteral("0"))
            << shell.readAllStandardError().toStdString();

        const QStringList entries = log();
        ASSERT_FALSE(entries.isEmpty());
        EXPECT_EQ(entries.last(), QStringLiteral("KONEC          | "));
        EXPECT_TRUE(entries.filter(QStringLiteral("ENGINE ERROR")).isEmpty());
        // 18 reservations with 'á', as in the full unattended run.
        EXPECT_EQ(valueIn(QStringLiteral("kvt.fdb"),
                          "select count(*) from REC_MM_REZERVACE where VybSluz = 'á'"),
                  "18");
    }
}

// A window run on a virtual display must end with status 143 on SIGTERM and leave no log.
TEST(ProgramSignals, TheWindowEndsOnASignalToo)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        GTEST_SKIP() << "Xvfb is not installed";
    QProcess server;
    // -displayfd 1 makes Xvfb write its display number to standard output. -nolisten tcp keeps it
    // local.
    server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"),
                        QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    ASSERT_TRUE(server.waitForReadyRead(30000));
    // For example, "1\n" becomes ":1".
    const QString display = u':' + QString::fromLatin1(server.readAll()).trimmed();
    DemoSite site;
    ASSERT_TRUE(site.ok()) << site.error().toStdString();
    PlaceProgram(site);

    QProcess program;
    QProcessEnvironment env = ProgramEnvironment(site, "C");
    env.insert(QStringLiteral("DISPLAY"), display);
    program.setProcessEnvironment(env);
    // No arguments, so the program opens its window.
    program.start(site.filePath(QStringLiteral("velmora-da")), {});
    ASSERT_TRUE(program.waitForStarted(30000));
    // The window's show connects: wait until the embedded engine is loaded,
    // which takes the signals over, and a little more.
    const QString maps = QStringLiteral("/proc/%1/maps").arg(program.processId());
    QElapsedTimer timer;
    timer.start();
    bool engineLoaded = false;
    while (!engineLoaded && timer.elapsed() < 60000 && program.state() == QProcess::Running) {
        QFile file(maps);
        engineLoaded = file.open(QIODevice::ReadOnly) && file.readAll().contains("libEngine");
        QThread::msleep(50);
    }
    ASSERT_TRUE(engineLoaded);
    // One second more: the program must still be running, with its window up.
    EXPECT_FALSE(program.waitForFinished(1000));
    ASSERT_EQ(::kill(pid_t(program.processId()), SIGTERM), 0);
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    // A normal exit with status 143, not a death by the signal.
    EXPECT_EQ(program.exitCode(), 143) << program.readAllStandardError().toStdString();
    EXPECT_FALSE(QFile::exists(site.logPath())); // no run, nothing interrupted
    // The virtual display is stopped only after the program's checks.
    server.terminate();
    server.waitForFinished(10000);
}

// A row held by another client's uncommitted update must be waited for, but no longer than
// LockWait. The wait must name the holder, and the run must go on to its end with status 2.
TEST(ProgramLockWait, ARowLockedByAnotherClientIsWaitedForInSlicesUpToTheBound)
{
    // A real database server, because the lock needs a second connection.
    fbtest::FirebirdServer server;
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    DemoSite site;
    ASSERT_TRUE(site.ok()) << site.error().toStdString();
    PlaceProgram(site);
    site.writeEngineConfig(server.serverName(site.databasePath()));
    // The server's password, and a lock wait of 5.
    site.writeFile(QStringLiteral("DIZ.ini"),
                   "[Params]\nPassword=" + server.password().toUtf8() + "\nLockWait=5\n");
    // Another client has changed the live fee service and not committed.
    fbtest::HeldUpdate holder(
        server, site.databasePath(),
        QStringLiteral("update CISSLUZ set Cena = 99 where CisloSluzby = 801"));
    ASSERT_TRUE(holder.holding()) << holder.error().toStdString();

    // Started before the program, so the elapsed time includes its whole lock wait.
    QElapsedTimer timer;
    timer.start();
    RunningProgram program(site, {QStringLiteral("auto")});
    const Outcome outcome = program.finish();
    ASSERT_TRUE(outcome.finished);
    // At least 5000 ms, the bound set by LockWait=5.
    EXPECT_GE(timer.elapsed(), 5000);
    // The live price failed as a lock conflict; the run went on to its end.
    EXPECT_EQ(outcome.exitCode, 2) << outcome.errorOutput.toStdString();
    const QString who = QStringLiteral("uživatel SYSDBA, adresa 127.0.0.1");
    // Exactly one waiting line on standard error. It names the holder's user, address, client
    // program and PID.
    const QStringList waiting =
        outcome.errorOutput.split(u'\n').filter(QStringLiteral("aktualizace čeká na řádek"));
    ASSERT_EQ(waiting.size(), 1) << outcome.errorOutput.toStdString();
    EXPECT_TRUE(waiting.first().contains(who)) << waiting.first().toStdString();
    EXPECT_TRUE(waiting.first().contains(QStringLiteral("isql"))) << waiting.first().toStdString();
    EXPECT_TRUE(waiting.first().contains(QStringLiteral("(PID %1)").arg(holder.pid())))
        << waiting.first().toStdString();

    const QStringList entries = site.logEntries();
    // The live price update; the three entries after it are checked by position.
    const qsizetype live = entries.indexOf(
        QStringLiteral("EXEC SQL       | update CISSLUZ set Cena = 50, LOption = "
                       "UDF_DeleteStr('c', UDF_DeleteStr('Q', LOption)) where CisloSluzby = 801"));
    ASSERT_GE(live, 0);
    // Ensures live + 3 is a valid index before the entries are indexed.
    ASSERT_LT(live + 3, entries.size());
    EXPECT_TRUE(entries[live + 1].startsWith(
        QStringLiteral("CEKANI ZAMEK   | Řádek drží jiné spojení: ") + who))
        << entries[live + 1].toStdString();
    EXPECT_TRUE(entries[live + 2].startsWith(QStringLiteral("ENGINE ERROR   | ")));
    EXPECT_TRUE(entries[live + 2].contains(QStringLiteral("concurrent transaction")))
        << entries[live + 2].toStdString();
    // The run went on to step 2x after the lock conflict.
    EXPECT_EQ(entries[live + 3], QStringLiteral("KROK 2x         | zmena CISSLUZ"));
    EXPECT_EQ(entries.last(), QStringLiteral("KONEC          | "));
}

// Anything other than a regular file at the log's path must be refused, reported once with its
// reason and left untouched. The run continues and updates the database.
TEST_F(Program, TheLogIsWrittenOnlyToARegularFileBesideTheProgram)
{
    const QString target = site.filePath(QStringLiteral("target.txt"));
    site.writeFile(QStringLiteral("target.txt"), "untouched\n");
    const QString absent = site.filePath(QStringLiteral("absent.txt"));
    struct Case {
        const char *title;
        std::function<void()> make;
        const char *reason;
    };
    // Symbolic links, whether to a file, to the database or to nothing, a FIFO and a hard link
    // each give a reason of their own.
    const Case cases[] = {
        {"link to a file", [&] { ASSERT_TRUE(QFile::link(target, site.logPath())); },
         "symbolický odkaz"},
        {"link to the database",
         [&] { ASSERT_TRUE(QFile::link(site.databasePath(), site.logPath())); },
         "symbolický odkaz"},
        {"dangling link", [&] { ASSERT_TRUE(QFile::link(absent, site.logPath())); },
         "symbolický odkaz"},
        {"FIFO", [&] { ASSERT_EQ(mkfifo(QFile::encodeName(site.logPath()), 0600), 0); },
         "není to obyčejný soubor"},
        // A second name of somebody's file, planted where the log goes.
        {"hard link to a file",
         [&] {
             // A hard link is a regular file, so it gets its own reason, "pevný odkaz".
             ASSERT_EQ(::link(QFile::encodeName(target).constData(),
                              QFile::encodeName(site.logPath()).constData()),
                       0);
         },
         "pevný odkaz"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        // Clears the previous case's plant so that link, mkfifo and the hard link can be made.
        QFile::remove(site.logPath());
        c.make();
        const Outcome outcome = run({QStringLiteral("auto")});
        // A FIFO with no reader could block an open, so a hang is reported plainly.
        ASSERT_TRUE(outcome.finished) << "the program hung";
        EXPECT_NE(outcome.exitCode, 3) << outcome.errorOutput.toStdString();
        EXPECT_EQ(outcome.errorOutput.count(QStringLiteral("Do protokolu ")), 1)
            << outcome.errorOutput.toStdString();
        EXPECT_TRUE(outcome.errorOutput.contains(QString::fromUtf8(c.reason)))
            << outcome.errorOutput.toStdString();
        // Following the dangling link would have created absent.txt.
        EXPECT_FALSE(QFile::exists(absent));
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), "untouched\n");
    }
    // Removes the last planted object, so valueIn's probe runs beside a clean log path.
    QFile::remove(site.logPath());
    // The run went on: the database was updated and still opens.
    EXPECT_EQ(valueIn(QStringLiteral("kvt.fdb"),
                      "select count(*) from CISSLUZ where CisloSluzby = 801 and Cena = 50"),
              "1");
}

// LogDir, relative to the program's folder or absolute, moves the log there. Both streams report
// where it went, and the same rules on links hold.
TEST_F(Program, LogDirTakesTheLogAndTheRunSaysWhere)
{
    QTemporaryDir elsewhere;
    const QString target = site.filePath(QStringLiteral("target.txt"));
    site.writeFile(QStringLiteral("target.txt"), "untouched\n");
    struct Case {
        const char *title;
        QString logDir;
        QString log;                // where the entries are expected
        std::function<void()> make; // what is there before the run
        bool written;
    };
    // "logs" is taken relative to the program's folder, not the working folder, which is the
    // temporary folder.
    const QString relativeLog = site.filePath(QStringLiteral("logs/KVTMG2022.log"));
    const QString absoluteLog = elsewhere.filePath(QStringLiteral("KVTMG2022.log"));
    const Case cases[] = {
        {"relative to the program", QStringLiteral("logs"), relativeLog, [] {}, true},
        {"absolute", elsewhere.path(), absoluteLog, [] {}, true},
        // The log's own rules hold there as well.
        {"a link in its place", elsewhere.path(), absoluteLog,
         [&] { ASSERT_TRUE(QFile::link(target, absoluteLog)); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        // The link case shares its path with the absolute case, so that log has to be removed
        // before the link can be made.
        QFile::remove(c.log);
        c.make();
        site.writeFile(QStringLiteral("DIZ.ini"), "[Params]\nLogDir=" + c.logDir.toUtf8() + "\n");
        // A price out of range: a short run that still logs its start.
        const Outcome outcome = run({QStringLiteral("auto"), QStringLiteral("--price=99")});
        ASSERT_TRUE(outcome.finished);
        EXPECT_EQ(outcome.exitCode, 1) << outcome.errorOutput.toStdString();
        EXPECT_FALSE(QFile::exists(site.logPath())) << "a log beside the program";
        EXPECT_TRUE(
            outcome.errorOutput.contains(QStringLiteral("protokol běhu se zapisuje do ") + c.log))
            << outcome.errorOutput.toStdString();
        // Standard output ends with the path and a newline.
        EXPECT_TRUE(outcome.output.endsWith(QStringLiteral("log: ") + c.log + u'\n'))
            << outcome.output.toStdString();
        if (c.written) {
            QFile file(c.log);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const auto entries = ParseLog(fromCp1250(file.readAll()));
            ASSERT_GE(entries.size(), 3);
            // Entry 0 is the 63-dash separator, so the run's start is entry 1.
            EXPECT_EQ(entries.at(1).second, QStringLiteral("SPUSTENI AKT.  | "));
        } else {
            // The link is refused and its target keeps its content.
            EXPECT_TRUE(outcome.errorOutput.contains(QStringLiteral("symbolický odkaz")))
                << outcome.errorOutput.toStdString();
            QFile file(target);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), "untouched\n");
        }
    }
}

// Each case makes the configuration fail before any statement is sent. The program exits 1, logs
// SPOJENI CHYBA first and last, and states the specific reason on standard error.
TEST_F(Program, UntrustedConfigurationIsNamedAndNothingIsUpdated)
{
    // A copy of the database, so a run misdirected to other.fdb would show in its TMP_1.
    QFile::remove(site.filePath(QStringLiteral("other.fdb")));
    ASSERT_TRUE(QFile::copy(site.databasePath(), site.filePath(QStringLiteral("other.fdb"))));
    // Returns a closure that writes DIZ.ini when called. this is captured and content copied, so
    // it stays valid until the loop runs it.
    auto diz = [&](const QByteArray &content) {
        return [this, content] { site.writeFile(QStringLiteral("DIZ.ini"), content); };
    };
    // Same for dbengine.ini, with the ENGINE section always first.
    auto engineIni = [&](const QByteArray &sections) {
        return [this, sections] {
            site.writeFile(QStringLiteral("dbengine.ini"),
                           "[ENGINE]\nCLIENT LIBRARY=libfbclient.so.2\n" + sections);
        };
    };
    // Section bodies: one names other.fdb and one names kvt.fdb, for use under different alias
    // names.
    const QByteArray other = "DRIVER=FIREBIRD\nSERVER NAME=other.fdb\nLANGDRIVER=WIN1250\n"
                             "SQL DIALECT=1\nUSER NAME=SYSDBA\n";
    const QByteArray hotel = "DRIVER=FIREBIRD\nSERVER NAME=kvt.fdb\nLANGDRIVER=WIN1250\n"
                             "SQL DIALECT=1\nUSER NAME=SYSDBA\n";
    const QString dizPath = site.filePath(QStringLiteral("DIZ.ini"));
    struct Case {
        const char *title;
        QList<std::function<void()>> make;
        QString environment; // DBENGINE_INI, when set
        QStringList said;    // on standard error
    };
    // The alias cases put kvt.fdb under the chosen alias and other.fdb under its look-alike. The
    // expected reasons are names outside code page 1250, names differing only in case, a FIFO, a
    // link to a device, an oversized file, an empty alias and a wrong section. The last case's
    // DBENGINE_INI names a missing file.
    const QList<Case> cases = {
        {"names outside code page 1250",
         {diz("[Params]\nAlias=Отель\n"), engineIni("[Ωμέγα]\n" + other + "[Отель]\n" + hotel)},
         {},
         {"Alias „Отель“ ze souboru DIZ.ini nelze zapsat ve znakové sadě Windows-1250.",
          "názvy aliasů [Ωμέγα], [Отель] nelze zapsat"}},
        {"names that collide",
         {diz("[Params]\nAlias=HOTEL\n"), engineIni("[Hotel]\n" + other + "[HOTEL]\n" + hotel)},
         {},
         {"aliasy [Hotel] a [HOTEL] mají stejný název."}},
        {"DIZ.ini is a FIFO",
         {[&] { ASSERT_EQ(mkfifo(QFile::encodeName(dizPath), 0600), 0); }},
         {},
         {"není obyčejný soubor", dizPath}},
        {"DIZ.ini links to /dev/zero",
         {[&] { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), dizPath)); }},
         {},
         {"není obyčejný soubor", dizPath}},
        {"DIZ.ini over 1 MiB",
         {diz("[Params]\nAlias=KVT\n" + QByteArray(1 << 20, ';'))},
         {},
         {"je větší než 1 MiB", dizPath}},
        {"empty alias", {diz("[Params]\nAlias=\n")}, {}, {"klíč Alias prázdný"}},
        {"DIZ.ini with a misspelt section",
         {diz("[Param]\nAlias=KVT\nPassword=tajne\n")},
         {},
         {"nemá oddíl [Params]", dizPath}},
        {"another program's file in DIZ.ini's place",
         {diz("[Window]\r\nLeft=10\r\nTop=20\r\n")},
         {},
         {"nemá oddíl [Params]", dizPath}},
        {"DBENGINE_INI names no file",
         {},
         site.filePath(QStringLiteral("missing.ini")),
         {site.filePath(QStringLiteral("missing.ini")), "DBENGINE_INI"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        QFile::remove(dizPath);
        // Each case starts from the site's default engine configuration, which make() may then
        // replace.
        site.writeEngineConfig();
        for (const auto &make : c.make)
            make();
        // Cleared so that only the last case passes DBENGINE_INI to the program.
        extraEnvironment.clear();
        if (!c.environment.isEmpty())
            extraEnvironment.insert(QStringLiteral("DBENGINE_INI"), c.environment);

        QFile::remove(site.logPath());
        const Outcome outcome = run({QStringLiteral("auto")});
        ASSERT_TRUE(outcome.finished) << "the program hung";
        // As for an unknown alias: the run stops where validation would.
        EXPECT_EQ(outcome.exitCode, 1) << outcome.errorOutput.toStdString();
        const QStringList entries = log();
        ASSERT_FALSE(entries.isEmpty());
        EXPECT_TRUE(entries.first().startsWith(QStringLiteral(
            "SPOJENI CHYBA  | Připojení k databázi se nezdařilo: Nastavení připojení k databázi "
            "je chybné")))
            << entries.first().toStdString();
        // The run stops on the connection entry and never gets as far as step 2.
        EXPECT_TRUE(entries.last().startsWith(QStringLiteral("SPOJENI CHYBA  | ")))
            << entries.last().toStdString();
        EXPECT_FALSE(entries.contains(QStringLiteral("KROK 2         | ")));
        EXPECT_TRUE(outcome.output.startsWith(QStringLiteral("Aktualizace neproběhla, příčina")))
            << outcome.output.toStdString();
        EXPECT_TRUE(outcome.errorOutput.contains(
            QStringLiteral("Nastavení připojení k databázi je chybné")))
            << outcome.errorOutput.toStdString();
        for (const QString &text : c.said)
            EXPECT_TRUE(outcome.errorOutput.contains(text)) << outcome.errorOutput.toStdString();
        // "_Main" must not appear in any message.
        EXPECT_FALSE(outcome.errorOutput.contains(QStringLiteral("_Main")));
    }
    // Removes whatever the last case left at DIZ.ini's path, which may be a FIFO or a link.
    QFile::remove(dizPath);
    // The run's first statement was never sent to either database.
    for (const char *file : {"kvt.fdb", "other.fdb"})
        EXPECT_EQ(valueIn(QString::fromLatin1(file), "select count(*) from TMP_1"), "0") << file;
}

// A KVT section without SERVER NAME must fail with status 1. The log names the configured alias
// KVT, not "_Main".
TEST_F(Program, AMissingServerNameIsLoggedUnderTheConfiguredAlias)
{
    site.writeFile(QStringLiteral("dbengine.ini"),
                   "[ENGINE]\nCLIENT LIBRARY=libfbclient.so.2\n[KVT]\nDRIVER=FIREBIRD\n");
    const Outcome outcome = run({QStringLiteral("auto")});
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.exitCode, 1) << outcome.errorOutput.toStdString();
    const QString entries = log().join(u'\n');
    // The alias appears after a CR LF inside an entry's text.
    EXPECT_TRUE(entries.contains(QStringLiteral("\r\nAlias: KVT"))) << entries.toStdString();
    EXPECT_FALSE(entries.contains(QStringLiteral("_Main"))) << entries.toStdString();
}

} // namespace
