// Other connections to the hotel database before the first change: the demo
// database behind the tests' private server, with a second real connection
// open while the program or the run logic looks.
#include "app/d08_objects.h"
#include "app/loglabels.h"
#include "app/preflight.h"
#include "app/update_driver.h"
#include "db/attachments.h"
#include "db/database.h"
#include "db/query.h"
#include "db/session.h"
#include "driver_fixture.h"
#include "platform/appdir.h"
#include "program_fixture.h"
#include "tests/support/firebird/firebird_fixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <memory>

using namespace drivertest;

namespace {

// This heading comes before the list of other connections. "(1)" is the count, and every test here
// that expects it holds exactly one extra connection.
const QString kConnected = QStringLiteral("K databázi jsou připojeni další (1):");

// The suite shares one database server. For each test, the site's engine config points at that
// server, DIZ.ini carries the server's password, and DBENGINE_INI names the config until TearDown
// restores it.
class OtherConnections : public Program {
protected:
    static void SetUpTestSuite()
    {
        // The server starts once for the whole suite. A failed start is reported by each SetUp
        // through running() and error().
        server = new fbtest::FirebirdServer;
        server->start();
    }

    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }

    void SetUp() override
    {
        Program::SetUp();
        ASSERT_TRUE(server->running()) << server->error().toStdString();
        // This rewrites the site's engine config so that aliases KVT and KVT2 reach the demo
        // database through this server.
        site.writeEngineConfig(server->serverName(site.databasePath()));
        site.writeFile(QStringLiteral("DIZ.ini"),
                       "[Params]\nPassword=" + server->password().toUtf8() + "\n");
        // ScopedEnv keeps the variable's earlier value, and resetting config in TearDown puts that
        // value back.
        config =
            std::make_unique<ScopedEnv>("DBENGINE_INI", QFile::encodeName(site.engineConfigPath()));
    }

    // The held connection is closed first. Next comes Session().Close(), and only after it is the
    // environment variable restored, so teardown is the reverse of SetUp.
    void TearDown() override
    {
        other.reset();
        Session().Close();
        config.reset();
    }

    // A connection of this test process, open until the test ends.
    void holdConnection()
    {
        other = std::make_unique<TDatabase>();
        other->setDatabaseName(QStringLiteral("_Other"));
        other->setAliasName(QStringLiteral("KVT"));
        other->setLoginPrompt(false);
        other->Params().setValue(QStringLiteral("USER NAME"), QStringLiteral("SYSDBA"));
        other->Params().setValue(QStringLiteral("PASSWORD"), server->password());
        other->Open();
    }

    // Each call opens a new probe connection, so the query never shares the held connection or its
    // transaction.
    QString value(const QString &query)
    {
        DbProbe db(server->password());
        return db.value(query);
    }

    // Shared by all tests of the suite, and set only between SetUpTestSuite and TearDownTestSuite.
    static inline fbtest::FirebirdServer *server = nullptr;
    std::unique_ptr<ScopedEnv> config;
    std::unique_ptr<TDatabase> other;
};

TEST_F(OtherConnections, NobodyElseMeansNothingExtraShownOrLogged)
{
    // The server's own system connections do not count.
    const Outcome outcome = run({QStringLiteral("auto")});
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errorOutput.toStdString();
    EXPECT_FALSE(outcome.errorOutput.contains(QStringLiteral("připojeni další")))
        << outcome.errorOutput.toStdString();
    const QStringList entries = log();
    // If the reminder entry is missing, indexOf returns -1, and the assertion stops the test
    // before at() is called.
    const qsizetype reminder = entries.indexOf(QString(loglabel::Step1b));
    ASSERT_GE(reminder, 0);
    EXPECT_EQ(entries.at(reminder + 1), QString(loglabel::Step2));
    // A PRIPOJENI entry appears only when other connections were found.
    EXPECT_TRUE(entries.filter(QStringLiteral("PRIPOJENI")).isEmpty());
}

TEST_F(OtherConnections, UnattendedRunReportsThemAndGoesOn)
{
    holdConnection();
    // The held connection belongs to this test binary. The program must name that binary's path as
    // the client's program.
    const QString me = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    ASSERT_FALSE(me.isEmpty());

    // Preview lists the connections on standard output. The real run prints them on error output
    // under the heading, and both runs still exit with 0.
    const Outcome preview = run({QStringLiteral("--preview")});
    ASSERT_TRUE(preview.finished);
    EXPECT_EQ(preview.exitCode, 0) << preview.errorOutput.toStdString();
    EXPECT_TRUE(preview.output.contains(QStringLiteral("Další připojení k databázi (1):\n"
                                                       "uživatel SYSDBA, z adresy 127.0.0.1")))
        << preview.output.toStdString();

    const Outcome outcome = run({QStringLiteral("auto")});
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errorOutput.toStdString();
    EXPECT_TRUE(outcome.errorOutput.contains(kConnected + QStringLiteral("\nuživatel SYSDBA, "
                                                                         "z adresy 127.0.0.1")))
        << outcome.errorOutput.toStdString();
    EXPECT_TRUE(outcome.errorOutput.contains(QStringLiteral("program ") + me))
        << outcome.errorOutput.toStdString();

    // One entry, after the reminder and before step 2.
    const QStringList entries = log();
    // If the reminder is missing, at becomes 0, and the assertion fails before at() is called.
    const qsizetype at = entries.indexOf(QString(loglabel::Step1b)) + 1;
    ASSERT_GT(at, 0);
    // The entry carries the count on its first line. The connection lines follow inside the same
    // entry, joined by CR LF as ParseLog joins continuation lines.
    EXPECT_TRUE(entries.at(at).startsWith(
        QStringLiteral("PRIPOJENI      | 1\r\nuživatel SYSDBA, z adresy 127.0.0.1")))
        << entries.at(at).toStdString();
    EXPECT_EQ(entries.at(at + 1), QString(loglabel::Step2));
    EXPECT_EQ(entries.last(), QString(loglabel::End));
}

TEST_F(OtherConnections, AClientsOwnNameCannotForgeALogLineOrSteerTheTerminal)
{
    // The monitoring tables name a client by its executable: a copy of the
    // command-line client under a name with a line break and escapes.
    const QString name = QStringLiteral("isql\n01.01.22 12:00:00 | KONEC          | \x1b[2J\x07");
    const QString client = site.filePath(name);
    ASSERT_TRUE(QFile::copy(QStringLiteral("/usr/bin/isql-fb"), client));
    QFile::setPermissions(client, QFile::ReadOwner | QFile::ExeOwner);
    // isql stays connected while its standard input is open. Closing the write channel later lets
    // it end.
    QProcess hostile;
    hostile.start(client, {QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                           QStringLiteral("-password"), server->password(),
                           server->serverName(site.databasePath())});
    ASSERT_TRUE(hostile.waitForStarted());
    // Connected once the monitoring tables show it.
    QElapsedTimer waited;
    waited.start();
    // The loop polls every 100 ms for up to 30 s. A timeout does not fail the test here, because
    // the later expectations catch it.
    while (value(QStringLiteral("select count(*) from MON$ATTACHMENTS where MON$REMOTE_PROCESS "
                                "containing 'isql'")) == QLatin1String("0") &&
           waited.elapsed() < 30000)
        QThread::msleep(100);

    const Outcome outcome = run({QStringLiteral("auto")});
    hostile.closeWriteChannel();
    hostile.waitForFinished(10000);
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errorOutput.toStdString();
    // On error output, each control character becomes U+FFFD. The path's leading "/" shows that
    // the whole executable path is printed.
    const QString shown = QStringLiteral("/isql\uFFFD01.01.22 12:00:00 | KONEC          | "
                                         "\uFFFD[2J\uFFFD");
    EXPECT_TRUE(outcome.errorOutput.contains(shown)) << outcome.errorOutput.toStdString();
    EXPECT_FALSE(outcome.errorOutput.contains(u'\x1b'));
    EXPECT_FALSE(outcome.errorOutput.contains(u'\x07'));
    // One KONEC, the run's own, last; the name stays inside its entry's line.
    const QStringList entries = log();
    // Only one log entry may start with KONEC, the run's own end label. The forged text must stay
    // inside the connections entry.
    EXPECT_EQ(entries.filter(QRegularExpression(QStringLiteral("^KONEC"))),
              QStringList{QString(loglabel::End)});
    EXPECT_EQ(entries.last(), QString(loglabel::End));
    const QStringList connections = entries.filter(QString(loglabel::Connections));
    ASSERT_EQ(connections.size(), 1);
    // In the log file, the line break in the name is written as "?", so it starts no new entry.
    EXPECT_TRUE(connections.first().contains(QStringLiteral("/isql?01.01.22 12:00:00 | KONEC")))
        << connections.first().toStdString();
}

// The server counts every record written to the database by any connection
// while the database stays open; the test's own connection keeps it open.
// (Purges are left out: a reader cleans up old record versions of earlier
// writers, which changes no content.)
TEST_F(OtherConnections, ServerCountsNoWriteOfThePreview)
{
    holdConnection();
    // Reads the insert, update, delete and backout counters of the whole database over the held
    // connection.
    TQuery stats;
    stats.setDatabaseName(QStringLiteral("_Other"));
    stats.setSQL(
        QStringLiteral("select r.MON$RECORD_INSERTS, r.MON$RECORD_UPDATES, r.MON$RECORD_DELETES, "
                       "r.MON$RECORD_BACKOUTS from MON$DATABASE d "
                       "join MON$RECORD_STATS r on r.MON$STAT_ID = d.MON$STAT_ID"));
    // Returns the four counters as one space-separated string, so a single comparison shows
    // whether any of them changed.
    auto written = [&] {
        // The monitoring tables show a transaction's first look at them.
        other->EndTransactions();
        stats.Open();
        QStringList counts;
        for (int i = 0; i < stats.FieldCount(); ++i)
            counts << stats.Fields(i).AsString();
        stats.Close();
        return counts.join(u' ');
    };

    const QString before = written();
    const Outcome preview = run({QStringLiteral("--preview")});
    ASSERT_TRUE(preview.finished);
    EXPECT_EQ(preview.exitCode, 0) << preview.errorOutput.toStdString();
    // Unchanged counters mean the preview run wrote no record.
    EXPECT_EQ(written(), before);

    // The same counters do see another process's writes.
    const Outcome outcome = run({QStringLiteral("auto")});
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errorOutput.toStdString();
    // The real run's writes must move the counters; otherwise the equality above would prove
    // nothing.
    EXPECT_NE(written(), before);
}

TEST_F(OtherConnections, BackupThroughTheServersServiceManager)
{
    const QString folder = site.filePath(QStringLiteral("zalohy"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // The backup is made by the server. The folder must end up with one file, and the log must
    // record its path and size in bytes.
    const Outcome outcome = run({QStringLiteral("--backup=") + folder});
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errorOutput.toStdString();
    const QFileInfo backup(OnlyBackupIn(folder));
    ASSERT_TRUE(backup.exists());
    EXPECT_TRUE(log().contains(
        QStringLiteral("ZALOHA         | %1 (%2 B)").arg(backup.filePath()).arg(backup.size())));
}

TEST_F(OtherConnections, TheServersBackupTakesNoFolderWhereItCouldBeRedirected)
{
    // The server opens its file by name: in a folder anybody may write to
    // without the sticky bit, its private folder could be swapped for a link.
    struct Case {
        const char *title;
        mode_t mode;
        int exitCode;
    } cases[] = {{"anybody may write, sticky", 01777, 0}, {"anybody may write", 0777, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        // Each case gets its own folder, named from its title with blanks turned into hyphens.
        const QString folder = site.filePath(QString::fromLatin1(c.title).replace(u' ', u'-'));
        ASSERT_TRUE(QDir().mkpath(folder));
        // chmod follows mkpath, because mkpath applies the process umask and would clear the write
        // bits for others.
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), c.mode), 0);
        // Counting entries beforehand makes only this run's entries part of the check.
        const qsizetype entriesBefore = log().size();
        const Outcome outcome = run({QStringLiteral("--backup=") + folder});
        ASSERT_TRUE(outcome.finished);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.errorOutput.toStdString();
        const QStringList entries =
            QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        if (c.exitCode == 0) {
            ASSERT_EQ(entries.size(), 1) << entries.join(u' ').toStdString();
            EXPECT_TRUE(entries.first().startsWith(QLatin1String("KVT-")));
        } else {
            EXPECT_TRUE(entries.isEmpty()) << entries.join(u' ').toStdString();
            EXPECT_TRUE(outcome.errorOutput.contains(QStringLiteral("sticky")))
                << outcome.errorOutput.toStdString();
            // Refused before the run: no statement was sent, one entry says why.
            const QStringList added = log().mid(entriesBefore);
            ASSERT_EQ(added.size(), 1) << added.join(u'\n').toStdString();
            EXPECT_TRUE(added.first().startsWith(QStringLiteral("ZALOHA SLOZKA  | ")));
            EXPECT_TRUE(added.first().contains(QStringLiteral("sticky")));
        }
    }
}

TEST_F(OtherConnections, ExclusiveRunEndsBeforeAnyChange)
{
    // One held connection is enough for --exclusive to stop the run.
    holdConnection();
    const Outcome outcome = run({QStringLiteral("auto"), QStringLiteral("--exclusive")});
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.exitCode, 1) << outcome.errorOutput.toStdString();
    EXPECT_TRUE(outcome.errorOutput.contains(kConnected)) << outcome.errorOutput.toStdString();

    const QStringList entries = log();
    // The last two entries must be the connection report and the stop naming --exclusive. Step 2
    // never starts.
    EXPECT_EQ(entries.last(), QStringLiteral("PRERUSENO      | --exclusive"));
    EXPECT_TRUE(entries.at(entries.size() - 2).startsWith(QStringLiteral("PRIPOJENI      | 1")));
    EXPECT_FALSE(entries.contains(QString(loglabel::Step2)));
    other.reset();
    // No row -801 and an unchanged price for service 801 show the database was left as it was.
    EXPECT_EQ(value("select count(*) from CISSLUZ where CisloSluzby = -801"), "0");
    EXPECT_EQ(value("select Cena from CISSLUZ where CisloSluzby = 801"), "21");
}

TEST_F(OtherConnections, AnotherUpdateIsNamedAsSuch)
{
    // Another machine's update: a client whose executable is called
    // velmora-da, holding a connection while it waits for its input.
    QTemporaryDir elsewhere;
    // A copy of isql under the program's own name, started from a temporary folder, must be
    // reported as another update.
    const QString impostor = elsewhere.filePath(QStringLiteral("velmora-da"));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/usr/bin/isql-fb"), impostor));
    QFile::setPermissions(impostor, QFile::permissions(impostor) | QFile::ExeOwner);
    QProcess client;
    client.start(impostor, {"-user", "SYSDBA", "-password", server->password(),
                            server->serverName(site.databasePath())});
    ASSERT_TRUE(client.waitForStarted());
    // OtherAttachments runs on the open "_Other" database, so the held connection exists only
    // while the loop waits for the impostor to appear.
    holdConnection();
    QElapsedTimer waited;
    waited.start();
    while (OtherAttachments(QStringLiteral("_Other")).isEmpty() && waited.elapsed() < 20000)
        QThread::msleep(100);
    // Releasing the held connection leaves the impostor as the only other attachment when the
    // program runs.
    other.reset();

    const Outcome outcome = run({QStringLiteral("auto"), QStringLiteral("--exclusive")});
    client.closeWriteChannel();
    client.waitForFinished(10000);
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.exitCode, 1);
    // \S* lets the address carry a suffix after the IP. The line must give the impostor's full
    // path, its process id and its connection time.
    const QRegularExpression named(
        QStringLiteral("\nJINÁ AKTUALIZACE velmora-da: uživatel SYSDBA, z adresy 127\\.0\\.0\\.1"
                       "\\S*, program ") +
        QRegularExpression::escape(impostor) + QStringLiteral(" \\(PID \\d+\\), připojen od "));
    EXPECT_TRUE(named.match(outcome.errorOutput).hasMatch()) << outcome.errorOutput.toStdString();
}

// The window's side, in-process: the run logic with a recording operator and
// the check before the first change asking its question.
TEST_F(OtherConnections, OperatorWhoSaysNoEndsTheRunAsFailedValidationDoes)
{
    // The in-process run uses the site folder as its executable folder. This override is cleared
    // at the end of the test.
    setExecutableDirOverride(site.dir());
    holdConnection();
    // The first pass declines the question and the second accepts it. Each pass gets fresh
    // objects, operator and driver.
    for (const bool goOn : {false, true}) {
        SCOPED_TRACE(goOn ? "yes" : "no");
        D08MainObjects objects;
        RecordingOperator ui;
        UpdateDriver driver(objects, ui);
        // The driver is created and connected before any question, just as the window would do.
        driver.FormCreate();
        driver.ConnectDatabase();
        ASSERT_EQ(ui.status, QStringLiteral("Database connect OK"));
        QStringList questions;
        // The question callback records each question and answers with goOn, so the test controls
        // the operator's choice.
        Preflight preflight(driver.runLog(), driver.pump(), objects, ui, PreflightOptions{},
                            [&](const QString &question) {
                                questions << question;
                                return goOn;
                            });
        // std::ref hands the driver this preflight itself rather than a copy, so the questions it
        // records are the ones the test reads.
        driver.setBeforeChanges(std::ref(preflight));
        driver.AdvGlowButton1Click();

        ASSERT_EQ(questions.size(), 1);
        EXPECT_TRUE(questions.first().startsWith(kConnected + QStringLiteral("\nuživatel SYSDBA")))
            << questions.first().toStdString();
        EXPECT_TRUE(questions.first().endsWith(
            QStringLiteral("Přejete si přesto pokračovat v aktualizaci?")));
        const QStringList entries = log();
        if (goOn) {
            EXPECT_EQ(driver.lastOutcome(), UpdateDriver::Outcome::Completed);
            EXPECT_EQ(entries.last(), QString(loglabel::End));
        } else {
            EXPECT_EQ(driver.lastOutcome(), UpdateDriver::Outcome::StoppedBeforeChanges);
            // Stopping before changes maps to exit status 1, the same as an unattended run refused
            // by --exclusive.
            EXPECT_EQ(UnattendedExitStatus(driver.lastOutcome()), 1);
            EXPECT_EQ(entries.last(), QStringLiteral("PRERUSENO      | obsluha nepokracovala"));
            EXPECT_FALSE(entries.contains(QString(loglabel::Step2)));
            // The operator chose to stop: both buttons come back, the ring
            // stops and the status says that nothing was started.
            EXPECT_TRUE(ui.runEnabled);
            EXPECT_TRUE(ui.closeEnabled);
            EXPECT_FALSE(ui.indicator);
            EXPECT_EQ(ui.runCaption, clRed);
            EXPECT_EQ(ui.status, QStringLiteral("Aktualizace nebyla spuštěna."));
            EXPECT_EQ(value("select count(*) from CISSLUZ where CisloSluzby = -801"), "0");
        }
    }
    setExecutableDirOverride(QString());
}

} // namespace
