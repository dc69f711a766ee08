// The settings the command line gives in place of DIZ.ini, and the JSON
// object, run as the built program against an embedded demo database.
#include "app/loglabels.h"
#include "driver_fixture.h"
#include "program_fixture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace drivertest;

namespace {

// The one JSON object a run with --json prints; an empty object, with the
// failure recorded, when the output is anything else.
QJsonObject OnlyObject(const Outcome &outcome)
{
    // Splitting with SkipEmptyParts drops the empty piece after the final newline, so well-formed
    // output "{...}\n" gives exactly one line. The endsWith check then also rejects a single line
    // that lacks its closing newline.
    const QStringList lines = outcome.output.split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines.size(), 1) << outcome.output.toStdString();
    // The empty object makes every later value() lookup undefined, so the caller's expectations
    // fail one by one instead of the test stopping. The cause is already recorded by the EXPECT
    // above.
    if (lines.size() != 1 || !outcome.output.endsWith(u'\n'))
        return {};
    QJsonParseError error;
    // Only that single line is parsed. A parse error or a top-level array leaves document.object()
    // empty, and the caller's lookups then fail.
    const QJsonDocument document = QJsonDocument::fromJson(lines.first().toUtf8(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << lines.first().toStdString();
    return document.object();
}

// Fixture adding two helpers to Program: a password file with chosen permission bits, and a
// snapshot of the service catalogue. The snapshot lets a test prove that a refused or preview run
// left the database as it was.
class CommandLineSettings : public Program {
protected:
    // Writes the one-line password "k" into the site folder, sets its mode and returns the full
    // path for --password-file.
    QString writePasswordFile(const char *name, int mode)
    {
        site.writeFile(QString::fromUtf8(name), "k\n");
        const QString path = site.filePath(QString::fromUtf8(name));
        // The mode is set after writing, so the exact bits asked for hold, whatever the umask made
        // of the new file.
        EXPECT_EQ(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
        return path;
    }

    QString catalogue()
    {
        // DBENGINE_INI is pointed at the site's engine configuration, so the probe opens the same
        // database the program under test uses.
        ScopedEnv env("DBENGINE_INI", QFile::encodeName(site.engineConfigPath()));
        DbProbe db;
        // Rows are ordered by service number and joined with ';' into one string. Two snapshots
        // compare equal only when no service row or price changed.
        return db.rows(QStringLiteral("select CisloSluzby, Cena from CISSLUZ order by 1"))
            .join(u';');
    }
};

TEST_F(CommandLineSettings, AliasRunGetsALogOfItsOwnAndOneJsonLine)
{
    // DIZ.ini names the other alias; the command line wins, and names it on
    // purpose, so no diagnostic (which would show the password) is printed.
    site.writeFile(QStringLiteral("DIZ.ini"), "[Params]\nAlias=KVT\n");
    // --json replaces the summary on standard output with one JSON line. The progress lines still
    // go to standard error, as the checks below show.
    const Outcome first = run({QStringLiteral("--alias=KVT2"), QStringLiteral("--json")});
    ASSERT_TRUE(first.finished);
    EXPECT_EQ(first.exitCode, 0) << first.errorOutput.toStdString();
    EXPECT_FALSE(first.errorOutput.contains(QStringLiteral("AliasName")))
        << first.errorOutput.toStdString();
    // The progress stays on standard error; the Czech summary is replaced.
    EXPECT_TRUE(first.errorOutput.contains(QStringLiteral("Krok 7/8")));
    EXPECT_FALSE(first.output.contains(QStringLiteral("Rozděleno skupin")));

    const QJsonObject run1 = OnlyObject(first);
    const QString aliasLog = site.filePath(QStringLiteral("KVTMG2022-kvt2.log"));
    // The counts are those of the demo database: 5 groups, 7 stays, and at least 11 reservations.
    EXPECT_EQ(run1.value("alias").toString(), QStringLiteral("KVT2"));
    EXPECT_EQ(run1.value("database").toString(), QStringLiteral("kvt.fdb"));
    EXPECT_EQ(run1.value("mode").toString(), QStringLiteral("run"));
    EXPECT_EQ(run1.value("outcome").toString(), QStringLiteral("completed"));
    // Defaults such as toInt(-1) and toBool(true) are the opposite of the expected value, so a
    // missing key fails the check instead of passing by default.
    EXPECT_EQ(run1.value("exit_status").toInt(-1), 0);
    EXPECT_EQ(run1.value("groups").toInt(), 5);
    EXPECT_EQ(run1.value("stays").toInt(), 7);
    EXPECT_GE(run1.value("reservations").toInt(), 11);
    EXPECT_EQ(run1.value("failed_statements").toInt(-1), 0);
    EXPECT_TRUE(run1.value("first_error").isNull());
    EXPECT_TRUE(run1.value("other_connections").toArray().isEmpty());
    EXPECT_TRUE(run1.value("backup_file").isNull());
    EXPECT_FALSE(run1.value("nothing_left_to_do").toBool(true));
    // With an alias the log goes to a per-alias file, named from the lowercased alias. The default
    // log path stays unused.
    EXPECT_EQ(run1.value("log").toString(), aliasLog);

    EXPECT_FALSE(QFile::exists(site.logPath()));
    ASSERT_TRUE(QFile::exists(aliasLog));
    // The per-alias log is moved to the default log path, and the fixture's log() is then used to
    // check that the last line is the end label.
    QFile::rename(aliasLog, site.logPath());
    EXPECT_EQ(log().last(), QString(loglabel::End));

    // Again: the database needs nothing more.
    const QJsonObject run2 = OnlyObject(run({QStringLiteral("--alias=KVT2"), "--json"}));
    EXPECT_EQ(run2.value("outcome").toString(), QStringLiteral("completed"));
    EXPECT_EQ(run2.value("groups").toInt(-1), 0);
    EXPECT_EQ(run2.value("reservations").toInt(-1), 0);
    EXPECT_TRUE(run2.value("nothing_left_to_do").toBool());
}

TEST_F(CommandLineSettings, AliasFileWithManySectionsIsReadOncePerRun)
{
    // The test needs strace to count file opens and is skipped where strace is not installed.
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (strace.isEmpty())
        GTEST_SKIP() << "strace is not installed";
    // Forty alias sections follow the engine section, and the chosen alias HOTEL33 sits deep in
    // the file. A reader that opened the file once per lookup would show up as several opens.
    QByteArray ini = "[ENGINE]\nCLIENT LIBRARY=libfbclient.so.2\n";
    for (int i = 1; i <= 40; ++i)
        ini += "\n[HOTEL" + QByteArray::number(i) +
               "]\nDRIVER=FIREBIRD\nSERVER NAME=kvt.fdb\nUSER NAME=SYSDBA\nLANGDRIVER=WIN1250\n"
               "SQL DIALECT=1\n";
    site.writeFile(QStringLiteral("dbengine.ini"), ini);
    const QString trace = site.filePath(QStringLiteral("trace.txt"));
    const Outcome outcome = run({QStringLiteral("--alias=HOTEL33"), QStringLiteral("--json")},
                                {strace, "-f", "-qq", "-e", "trace=open,openat", "-o", trace});
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errorOutput.toStdString();
    QFile file(trace);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QStringList opened;
    for (const QByteArray &line : file.readAll().split('\n')) {
        // Only successful opens count: a result of "= -1" is a failed attempt. The closing quote
        // matches the name at the end of the quoted path argument.
        if (line.contains("dbengine.ini\"") && !line.contains("= -1"))
            opened << QString::fromUtf8(line);
    }
    // Exactly one successful open is expected across the whole run, child processes included.
    EXPECT_EQ(opened.size(), 1) << opened.join(u'\n').toStdString();
}

TEST_F(CommandLineSettings, PreviewObjectCountsWhatTheRunThenDoes)
{
    // The catalogue is taken before the preview, so the comparison at the end can show that the
    // preview wrote nothing.
    const QString before = catalogue();
    const Outcome outcome = run({QStringLiteral("--preview"), QStringLiteral("--json")});
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errorOutput.toStdString();
    const QJsonObject preview = OnlyObject(outcome);
    EXPECT_EQ(preview.value("mode").toString(), QStringLiteral("preview"));
    EXPECT_EQ(preview.value("outcome").toString(), QStringLiteral("ready"));
    EXPECT_EQ(preview.value("alias").toString(), QStringLiteral("KVT"));
    EXPECT_EQ(preview.value("groups").toInt(), 5);
    EXPECT_EQ(preview.value("stays").toInt(), 7);
    EXPECT_EQ(preview.value("reservations").toInt(), 11);
    EXPECT_TRUE(preview.value("log").isNull()); // a preview logs nothing
    // Its estimate: embedded there is no link to wait on, and the run takes
    // seconds, with no advice to batch.
    EXPECT_GE(preview.value("round_trip_ms").toDouble(-1), 0);
    EXPECT_LT(preview.value("round_trip_ms").toDouble(), 5);
    EXPECT_GT(preview.value("server_ms_per_call").toDouble(), 0);
    EXPECT_GT(preview.value("estimated_seconds").toDouble(), 0);
    EXPECT_GT(preview.value("estimated_batched_seconds").toDouble(), 0);
    EXPECT_LT(preview.value("estimated_seconds").toDouble(), 60);
    // Comparing with QJsonValue(false) makes a missing or null value fail, which a toBool() check
    // would let pass.
    EXPECT_EQ(preview.value("batch_recommended"), QJsonValue(false));
    EXPECT_FALSE(QFile::exists(site.logPath()));
    EXPECT_EQ(catalogue(), before);

    // "auto" performs the run that the preview described, so its group and stay counts must match
    // the preview's.
    const QJsonObject run1 = OnlyObject(run({QStringLiteral("auto"), QStringLiteral("--json")}));
    EXPECT_EQ(run1.value("groups").toInt(), preview.value("groups").toInt());
    EXPECT_EQ(run1.value("stays").toInt(), preview.value("stays").toInt());
    EXPECT_EQ(run1.value("log").toString(), site.logPath()); // no alias: the usual log
    // isNull() is false for a missing key, so these estimate keys must be present in a run's
    // object, with the value null.
    for (const char *estimate : {"round_trip_ms", "estimated_seconds", "batch_recommended"})
        EXPECT_TRUE(run1.value(estimate).isNull()) << estimate; // a run measures, not estimates

    // A preview that would fail says so in its outcome and exit status.
    const QJsonObject invalid = OnlyObject(run({"--preview", "--json", "--price=60"}));
    EXPECT_EQ(invalid.value("outcome").toString(), QStringLiteral("inputs_invalid"));
    EXPECT_EQ(invalid.value("exit_status").toInt(), 1);
    // After the run above, a new preview finds nothing left to do.
    const QJsonObject done = OnlyObject(run({"--preview", "--json"}));
    EXPECT_TRUE(done.value("nothing_left_to_do").toBool());
}

TEST_F(CommandLineSettings, OptionsWinOverTheirKeys)
{
    // Embedded, a user other than SYSDBA has no right to the hotel's tables:
    // a run as the wrong user fails its validation.
    site.writeFile(QStringLiteral("DIZ.ini"), "[Params]\nUser=NIKDO\n");
    site.writeFile(QStringLiteral("jinde.ini"), "[Params]\nUser=SYSDBA\nAlias=KVT2\n");
    struct Case {
        const char *title;
        QStringList arguments;
        int exitCode;
        const char *says; // on standard error
    };
    // Each case gives the arguments, the expected exit code and a fragment expected on standard
    // error. Passing cases give an empty fragment, which every string contains, so for them only
    // the exit code is checked.
    const Case cases[] = {
        {"DIZ.ini's user", {"--preview"}, 1, "no permission"},
        {"--user", {"--user=SYSDBA", "--preview"}, 0, ""},
        {"--config",
         {"--config=" + site.filePath(QStringLiteral("jinde.ini")), "--preview"},
         0,
         ""},
        {"--config that is missing",
         {"--config=" + site.filePath(QStringLiteral("nikde.ini")), "--preview"},
         1,
         "určený volbou --config, neexistuje"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        const Outcome outcome = run(c.arguments);
        ASSERT_TRUE(outcome.finished);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.errorOutput.toStdString();
        EXPECT_TRUE(outcome.errorOutput.contains(QString::fromUtf8(c.says)))
            << outcome.errorOutput.toStdString();
    }
    // The alias of the other file, without the diagnostic: the file was named.
    const Outcome other =
        run({"--config=" + site.filePath(QStringLiteral("jinde.ini")), "--preview", "--json"});
    EXPECT_EQ(OnlyObject(other).value("alias").toString(), QStringLiteral("KVT2"));
}

TEST_F(CommandLineSettings, PasswordFileOthersCanReadIsRefusedBeforeAnything)
{
    // The snapshot comes before the refused run, to show that the run touched nothing.
    const QString before = catalogue();
    // Mode 0644 lets the group and others read the file, and that is why the program refuses it.
    const QString open = writePasswordFile("heslo-verejne", 0644);
    const Outcome refused = run({"--password-file=" + open, QStringLiteral("--json")});
    ASSERT_TRUE(refused.finished);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.errorOutput.contains(QStringLiteral("Heslo nelze vzít ze souboru %1: "
                                                            "soubor smí číst i jiní")
                                                 .arg(open)))
        << refused.errorOutput.toStdString();
    // Even when refused, --json still prints its one object, with outcome settings_refused and
    // exit status 1.
    const QJsonObject report = OnlyObject(refused);
    EXPECT_EQ(report.value("outcome").toString(), QStringLiteral("settings_refused"));
    EXPECT_EQ(report.value("exit_status").toInt(), 1);
    // The refusal comes before any log file is made or the database is changed.
    EXPECT_FALSE(QFile::exists(site.logPath()));
    EXPECT_EQ(catalogue(), before);

    // The owner's own file is taken, and the password never shown.
    site.writeFile(QStringLiteral("DIZ.ini"), "[Params]\nAlias=KVT2\n");
    const QString own = writePasswordFile("heslo", 0600);
    const Outcome taken = run({"--password-file=" + own, QStringLiteral("--preview")});
    ASSERT_TRUE(taken.finished);
    EXPECT_EQ(taken.exitCode, 0) << taken.errorOutput.toStdString();
    EXPECT_TRUE(taken.errorOutput.contains(QStringLiteral("Password = (ze souboru")))
        << taken.errorOutput.toStdString();
}

TEST_F(CommandLineSettings, LogOptionWritesOnlyARegularFileOfItsOwn)
{
    const QString folder = site.filePath(QStringLiteral("protokoly"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString own = folder + QStringLiteral("/hotel.log");
    // An explicit --log wins over the per-alias log name. After the run, no .log file may exist in
    // the site folder itself.
    Outcome outcome = run({QStringLiteral("auto"), "--log=" + own, QStringLiteral("--alias=KVT")});
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errorOutput.toStdString();
    EXPECT_TRUE(QFileInfo(own).size() > 0);
    EXPECT_EQ(QDir(site.dir()).entryList({QStringLiteral("*.log")}), QStringList());

    // A link in its place is never written through, and nothing blocks on a
    // FIFO; the run does not start without the log it was told to keep.
    const QString target = site.filePath(QStringLiteral("cizi.txt"));
    site.writeFile(QStringLiteral("cizi.txt"), "cizi obsah\n");
    const QString link = folder + QStringLiteral("/odkaz.log");
    // The link points at cizi.txt. Its content is checked at the end to prove nothing was written
    // through the link.
    ASSERT_TRUE(QFile::link(target, link));
    const QString fifo = folder + QStringLiteral("/roura.log");
    // Opening a FIFO for writing with no reader would block. The run must finish and refuse it
    // instead.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Each refused path must give exit code 1, a message naming the path, and the note that
    // nothing changed. The line announcing where the log is written must never appear.
    for (const QString &path : {link, fifo}) {
        SCOPED_TRACE(path.toStdString());
        outcome = run({QStringLiteral("auto"), "--log=" + path});
        ASSERT_TRUE(outcome.finished);
        EXPECT_EQ(outcome.exitCode, 1) << outcome.errorOutput.toStdString();
        EXPECT_TRUE(outcome.errorOutput.contains(
            QStringLiteral("Do protokolu %1 nelze zapisovat").arg(path)))
            << outcome.errorOutput.toStdString();
        EXPECT_TRUE(outcome.errorOutput.contains(QStringLiteral("nic se nezměnilo")))
            << outcome.errorOutput.toStdString();
        EXPECT_FALSE(outcome.errorOutput.contains(QStringLiteral("se zapisuje do")))
            << outcome.errorOutput.toStdString();
    }
    // The preview writes no log, so a bad one does not stop it, and it makes
    // no file.
    const QString untouched = folder + QStringLiteral("/nahled.log");
    // nahled.log does not exist beforehand. The preview must succeed with it named and must not
    // create it.
    outcome = run({QStringLiteral("--preview"), "--log=" + untouched});
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errorOutput.toStdString();
    EXPECT_FALSE(QFileInfo::exists(untouched));
    // Read last, after every run above, so that any write through the link would show.
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("cizi obsah\n"));
}

} // namespace
