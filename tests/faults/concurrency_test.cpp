// The update run and others at work on the same database behind the private
// server: a second run of the program, started together or a little apart
// (at most one of them goes on), and another client that holds the rows a
// statement needs and ends its transaction while the statement waits. Either
// way the database ends as one clean run leaves it. And a server that stops
// answering for a while: the run says so and waits.
#include "app/d08_objects.h"
#include "app/loglabels.h"
#include "app/update_driver.h"
#include "db/session.h"
#include "platform/appdir.h"
#include "tests/driver/program_fixture.h"
#include "tests/faults/database_state.h"
#include "tests/support/firebird/firebird_fixture.h"
#include "tests/support/firebird/held_update.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>

using namespace drivertest;

namespace {

const QString kOtherRunText = QStringLiteral("K databázi je připojena jiná běžící aktualizace");
// The live fee service: every run re-prices it in step 2 (the clock is past
// the cut-over), so a run waits there while another client holds the row.
const QString kHoldLivePrice =
    QStringLiteral("update CISSLUZ set Cena = 99 where CisloSluzby = 801");

// The program beside the demo database, reaching it through the server.
class ServedProgramSite {
public:
    explicit ServedProgramSite(const fbtest::FirebirdServer &server) : m_server(server)
    {
        PlaceProgram(site);
        site.writeEngineConfig(server.serverName(site.databasePath()));
        site.writeFile(QStringLiteral("DIZ.ini"),
                       "[Params]\r\nPassword=" + server.password().toLatin1() + "\r\n");
    }

    DatabaseState state() const { return ReadState(m_server, site.databasePath()); }
    QString value(const QString &query) const
    {
        const IsqlResult r =
            m_server.runScript(site.databasePath(), QStringLiteral("set heading off;\n") + query);
        return r.output.trimmed();
    }

    DemoSite site;

private:
    const fbtest::FirebirdServer &m_server;
};

// One unattended run of the program, started at once.
class StartedRun {
public:
    StartedRun(const DemoSite &site, const QStringList &arguments = {QStringLiteral("auto")})
    {
        m_process.setProcessEnvironment(ProgramEnvironment(site, "C"));
        m_process.setWorkingDirectory(QDir::tempPath());
        m_process.start(site.filePath(QStringLiteral("velmora-da")), arguments);
        m_process.waitForStarted(30000);
    }
    ~StartedRun()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }

    bool waitFinished(int ms) { return m_process.waitForFinished(ms); }
    Outcome finish()
    {
        Outcome outcome;
        outcome.finished =
            m_process.state() == QProcess::NotRunning || m_process.waitForFinished(180000);
        outcome.exitCode =
            m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
        outcome.errorOutput = QString::fromUtf8(m_process.readAllStandardError());
        outcome.output = QString::fromUtf8(m_process.readAllStandardOutput());
        return outcome;
    }

private:
    QProcess m_process;
};

// Waits until the log has an entry that starts with prefix.
bool WaitForEntry(const DemoSite &site, const QString &prefix, int ms = 60000)
{
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        for (const QString &entry : site.logEntries()) {
            if (entry.startsWith(prefix))
                return true;
        }
        QThread::msleep(20);
    }
    return false;
}

class SameDatabase : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server = new fbtest::FirebirdServer;
        if (!server->start())
            return;
        ServedProgramSite clean(*server);
        StartedRun run(clean.site);
        if (run.finish().exitCode == 0)
            cleanState = new DatabaseState(clean.state());
    }

    static void TearDownTestSuite()
    {
        delete cleanState;
        delete server;
        cleanState = nullptr;
        server = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(server && server->running()) << (server ? server->error().toStdString() : "");
        ASSERT_TRUE(cleanState) << "the clean run failed";
    }

    static inline fbtest::FirebirdServer *server = nullptr;
    static inline DatabaseState *cleanState = nullptr;
};

// Both runs end; what each said is checked against the rule, and the state
// against a clean run's (a run once more when both stopped).
void ExpectNeverBothGoOn(const fbtest::FirebirdServer &server, ServedProgramSite &served,
                         const QList<Outcome> &outcomes, const DatabaseState &clean)
{
    int wentOn = 0;
    for (const Outcome &o : outcomes) {
        ASSERT_TRUE(o.finished);
        EXPECT_TRUE(o.exitCode == 0 || o.exitCode == 1) << o.errorOutput.toStdString();
        if (o.exitCode == 0) {
            ++wentOn;
            continue;
        }
        EXPECT_TRUE(o.errorOutput.contains(kOtherRunText)) << o.errorOutput.toStdString();
        EXPECT_TRUE(o.errorOutput.contains(QStringLiteral("JINÁ AKTUALIZACE velmora-da")))
            << o.errorOutput.toStdString();
    }
    EXPECT_LE(wentOn, 1);
    const QStringList log = served.site.logEntries();
    EXPECT_TRUE(log.filter(QStringLiteral("ENGINE ERROR")).isEmpty())
        << log.join(u'\n').toStdString();
    EXPECT_FALSE(log.filter(loglabel::OtherRun).isEmpty()) << log.join(u'\n').toStdString();
    // Neither stopped run got past its first step.
    EXPECT_EQ(log.filter(QString(loglabel::Step2)).size(), wentOn);
    if (wentOn == 0) {
        StartedRun again(served.site);
        EXPECT_EQ(again.finish().exitCode, 0);
    }
    EXPECT_EQ(served.state(), clean);
    Q_UNUSED(server);
}

TEST_F(SameDatabase, TwoRunsStartedTogetherOrApartNeverBothGoOn)
{
    struct Case {
        const char *title;
        int apartMs;
    };
    // The first run is held in step 2 by another client's row lock, so the
    // two overlap whatever the machine's speed.
    const Case cases[] = {
        {"together", 0},
        {"0.2 s apart", 200},
        {"1 s apart", 1000},
        {"2 s apart", 2000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        ServedProgramSite served(*server);
        fbtest::HeldUpdate holder(*server, served.site.databasePath(), kHoldLivePrice);
        ASSERT_TRUE(holder.holding()) << holder.error().toStdString();
        StartedRun first(served.site);
        QThread::msleep(c.apartMs);
        StartedRun second(served.site);
        // The one that stops does so at once; the other waits for the row.
        const QDeadlineTimer deadline(60000);
        while (!first.waitFinished(10) && !second.waitFinished(10) && !deadline.hasExpired()) {
        }
        holder.release();
        ExpectNeverBothGoOn(*server, served, {first.finish(), second.finish()}, *cleanState);
    }
}

TEST_F(SameDatabase, TwoUnheldRunsStartedTogetherLeaveAOneRunDatabase)
{
    for (const int apartMs : {0, 200}) {
        SCOPED_TRACE(apartMs);
        ServedProgramSite served(*server);
        StartedRun first(served.site);
        QThread::msleep(apartMs);
        StartedRun second(served.site);
        const Outcome a = first.finish();
        const Outcome b = second.finish();
        for (const Outcome &o : {a, b}) {
            ASSERT_TRUE(o.finished);
            EXPECT_TRUE(o.exitCode == 0 || o.exitCode == 1) << o.errorOutput.toStdString();
        }
        if (a.exitCode != 0 && b.exitCode != 0) {
            StartedRun again(served.site);
            EXPECT_EQ(again.finish().exitCode, 0);
        }
        const QStringList log = served.site.logEntries();
        EXPECT_TRUE(log.filter(QStringLiteral("ENGINE ERROR")).isEmpty())
            << log.join(u'\n').toStdString();
        EXPECT_EQ(served.state(), *cleanState);
    }
}

TEST_F(SameDatabase, PreviewDuringARunSaysSoAndFails)
{
    ServedProgramSite served(*server);
    fbtest::HeldUpdate holder(*server, served.site.databasePath(), kHoldLivePrice);
    ASSERT_TRUE(holder.holding()) << holder.error().toStdString();
    StartedRun run(served.site);
    ASSERT_TRUE(WaitForEntry(served.site, QString(loglabel::Step2)));

    StartedRun preview(served.site, {QStringLiteral("--preview")});
    const Outcome seen = preview.finish();
    ASSERT_TRUE(seen.finished);
    EXPECT_EQ(seen.exitCode, 1) << seen.output.toStdString();
    EXPECT_TRUE(seen.output.contains(QStringLiteral(
        "Právě běží jiná aktualizace (1):\nJINÁ AKTUALIZACE velmora-da: uživatel SYSDBA")))
        << seen.output.toStdString();
    EXPECT_TRUE(seen.errorOutput.contains(QStringLiteral(
        "Aktualizaci teď nelze spustit: k databázi je připojena jiná běžící aktualizace.")))
        << seen.errorOutput.toStdString();

    holder.release();
    EXPECT_EQ(run.finish().exitCode, 0);
    // Once the run has ended, nothing stands in the way.
    StartedRun after(served.site, {QStringLiteral("--preview")});
    const Outcome later = after.finish();
    EXPECT_EQ(later.exitCode, 0) << later.output.toStdString();
    EXPECT_FALSE(later.output.contains(QStringLiteral("Právě běží"))) << later.output.toStdString();
}

// The window's side, in this process: its run meets a program run that waits
// in step 2, stops before its name probe, and ends as a failed validation
// does. Once that run is over, the window's next run goes on.
TEST_F(SameDatabase, WindowRunMeetingAnotherRunStopsWithAMessageOfItsOwn)
{
    ServedProgramSite served(*server);
    const ScopedEnv config("DBENGINE_INI", QFile::encodeName(served.site.engineConfigPath()));
    setExecutableDirOverride(served.site.dir());
    {
        fbtest::HeldUpdate holder(*server, served.site.databasePath(), kHoldLivePrice);
        ASSERT_TRUE(holder.holding()) << holder.error().toStdString();
        StartedRun program(served.site);
        ASSERT_TRUE(WaitForEntry(served.site, QString(loglabel::Step2)));
        const QString probes = served.value(QStringLiteral("select count(*) from TMP_1;"));

        D08MainObjects objects;
        RecordingOperator ui;
        UpdateDriver driver(objects, ui);
        driver.FormCreate();
        driver.ConnectDatabase();
        ASSERT_EQ(ui.status, QStringLiteral("Database connect OK"));
        driver.AdvGlowButton1Click();

        EXPECT_EQ(driver.lastOutcome(), UpdateDriver::Outcome::OtherRunConnected);
        EXPECT_EQ(UnattendedExitStatus(driver.lastOutcome()), 1);
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_TRUE(ui.messages.first().startsWith(
            kOtherRunText + QStringLiteral(":\nJINÁ AKTUALIZACE velmora-da: uživatel SYSDBA")))
            << ui.messages.first().toStdString();
        EXPECT_TRUE(ui.messages.first().endsWith(
            QStringLiteral("Tato aktualizace proto nepokračuje; spusťte ji znovu, až ta druhá "
                           "skončí.")));
        EXPECT_TRUE(ui.runEnabled);
        EXPECT_FALSE(ui.closeEnabled);
        EXPECT_EQ(ui.runCaption, clRed);
        EXPECT_TRUE(ui.entries(QStringLiteral("notice ")).isEmpty());
        // Stopped right after its first step marker, before the name probe.
        const QStringList log = served.site.logEntries();
        ASSERT_GE(log.size(), 2);
        EXPECT_EQ(log.at(log.size() - 2), QString(loglabel::Step1));
        EXPECT_TRUE(log.last().startsWith(loglabel::OtherRun + kOtherRunText))
            << log.last().toStdString();
        EXPECT_EQ(served.value(QStringLiteral("select count(*) from TMP_1;")), probes);

        holder.release();
        EXPECT_EQ(program.finish().exitCode, 0);
        driver.AdvGlowButton1Click();
        EXPECT_EQ(driver.lastOutcome(), UpdateDriver::Outcome::Completed);
    }
    Session().Close();
    setExecutableDirOverride(QString());
    EXPECT_EQ(served.state(), *cleanState);
}

// Another client holds the row or key a statement of step 2 needs and ends
// its transaction during the run's wait: the statement goes through after it
// (sent again where it had failed), and nothing of the run is lost.
TEST_F(SameDatabase, AHolderThatEndsDuringTheWaitCostsTheRunNothing)
{
    using End = fbtest::SelfEndingHold::End;
    struct Case {
        const char *title;
        const char *held;
        End end;
        int afterMs;
    };
    const Case cases[] = {
        {"live price committed early", "update CISSLUZ set Cena = 99 where CisloSluzby = 801",
         End::Commit, 2500},
        {"live price committed later", "update CISSLUZ set Cena = 99 where CisloSluzby = 801",
         End::Commit, 4000},
        {"live price committed late", "update CISSLUZ set Cena = 99 where CisloSluzby = 801",
         End::Commit, 5500},
        {"template key rolled back",
         "insert into CISSLUZ (CisloSluzby, NazevSluzby) values (-801, 'cizi')", End::Rollback,
         3000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        ServedProgramSite served(*server);
        served.site.writeFile(QStringLiteral("DIZ.ini"),
                              "[Params]\r\nPassword=" + server->password().toLatin1() +
                                  "\r\nLockWait=30\r\n");
        fbtest::SelfEndingHold hold(*server, served.site.databasePath(),
                                    QString::fromLatin1(c.held), c.afterMs, c.end);
        ASSERT_TRUE(hold.holding()) << hold.error().toStdString();
        StartedRun run(served.site);
        const Outcome outcome = run.finish();
        ASSERT_TRUE(outcome.finished);
        EXPECT_EQ(outcome.exitCode, 0) << outcome.errorOutput.toStdString();
        const QStringList log = served.site.logEntries();
        EXPECT_TRUE(log.filter(QStringLiteral("ENGINE ERROR")).isEmpty())
            << log.join(u'\n').toStdString();
        EXPECT_EQ(log.last(), QString(loglabel::End));
        EXPECT_EQ(served.state(), *cleanState);
    }
}

// The server's process stops in the middle of the run and goes on after a
// while: standard error says, every ten seconds, how long it has not
// answered, and once more when it answers; the run then ends as a clean one.
TEST_F(SameDatabase, AServerThatStopsAnsweringIsToldAndWaitedFor)
{
    ServedProgramSite served(*server);
    StartedRun run(served.site);
    ASSERT_TRUE(WaitForEntry(served.site, QString(loglabel::Step6)));
    const pid_t pid = pid_t(server->processId());
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    QThread::msleep(22000);
    ASSERT_EQ(::kill(pid, SIGCONT), 0);
    const Outcome outcome = run.finish();
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errorOutput.toStdString();
    const QStringList said = outcome.errorOutput.split(u'\n');
    EXPECT_TRUE(said.contains(QStringLiteral(
        "Velmora DA Ruvaruvi 2022: server neodpovídá už 10 s, aktualizace na něj dál čeká.")))
        << outcome.errorOutput.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral(
        "Velmora DA Ruvaruvi 2022: server neodpovídá už 20 s, aktualizace na něj dál čeká.")))
        << outcome.errorOutput.toStdString();
    EXPECT_FALSE(outcome.errorOutput.contains(QStringLiteral("už 30 s")));
    const QStringList answered =
        said.filter(QStringLiteral("Velmora DA Ruvaruvi 2022: server opět odpovídá (neodpovídal "));
    ASSERT_EQ(answered.size(), 1) << outcome.errorOutput.toStdString();
    // Silent for the 22 s the server was stopped, give or take the beats.
    const int silent = answered.first().section(u'(', 1).section(u' ', 1, 1).toInt();
    EXPECT_GE(silent, 21) << answered.first().toStdString();
    EXPECT_LE(silent, 24) << answered.first().toStdString();
    EXPECT_EQ(served.state(), *cleanState);
}

} // namespace
