// Lost connections during the update run, on the private server: the run
// gets its connection back and goes on, or ends so that one more run
// completes the work. Either way the database ends as a clean run leaves it.
#include "app/d08_objects.h"
#include "app/loglabels.h"
#include "app/notices.h"
#include "app/update_driver.h"
#include "db/session.h"
#include "platform/appdir.h"
#include "platform/regional.h"
#include "tests/driver/driver_fixture.h"
#include "tests/faults/database_state.h"
#include "tests/support/firebird/firebird_fixture.h"
#include "tests/support/firebird/held_update.h"
#include "tests/support/relay/relay.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

using namespace drivertest;

namespace {

const QString kReconnecting = QStringLiteral("Obnovuji spojení se serverem");

// The row entries of a log, a row that came again at once counted once.
QStringList RowsOnce(const QStringList &entries)
{
    QStringList rows;
    for (const QString &e : entries) {
        if (!e.startsWith(loglabel::Row) || e.endsWith(QStringLiteral("Automaticky mod")))
            continue;
        const QString row = e.mid(loglabel::Row.size());
        if (rows.isEmpty() || rows.last() != row)
            rows << row;
    }
    return rows;
}

int Count(const QStringList &entries, const QString &prefix)
{
    int n = 0;
    for (const QString &e : entries)
        n += e.startsWith(prefix) ? 1 : 0;
    return n;
}

// A recovery run's log: the template row of the interrupted run is named and
// deleted right before step 2.
void ExpectLeftoverRemovedBeforeStep2(const QStringList &log)
{
    const qsizetype step2 = log.lastIndexOf(QString(loglabel::Step2));
    ASSERT_GE(step2, 2) << log.join(u'\n').toStdString();
    EXPECT_EQ(log[step2 - 2], QStringLiteral("ZBYTEK KOPIE   | Kopie služby poplatku "
                                             "(CisloSluzby = -801) zůstala z přerušené "
                                             "aktualizace, odstraňuje se."));
    EXPECT_EQ(log[step2 - 1],
              QStringLiteral("EXEC SQL       | delete from CISSLUZ where CisloSluzby = -801"));
}

// The demo site served by the private server, with the program's DIZ.ini.
class ServedSite {
public:
    // relayPort: the program reaches the server through a relay there.
    ServedSite(fbtest::FirebirdServer &server, int reconnectSeconds, int relayPort = 0)
        : m_server(server)
    {
        site.writeEngineConfig(
            relayPort > 0
                ? QStringLiteral("127.0.0.1/%1:%2").arg(relayPort).arg(site.databasePath())
                : server.serverName(site.databasePath()));
        site.writeFile(QStringLiteral("DIZ.ini"),
                       QStringLiteral("[Params]\r\nAlias=KVT\r\nUser=SYSDBA\r\nPassword=%1\r\n"
                                      "Reconnect=%2\r\n")
                           .arg(server.password())
                           .arg(reconnectSeconds)
                           .toLatin1());
    }

    DatabaseState state() const { return ReadState(m_server, site.databasePath()); }

    DemoSite site;

private:
    fbtest::FirebirdServer &m_server;
};

enum class Fault {
    EndConnection, // a second connection deletes the program's attachment
    RestartServer, // the server stops, and starts again while the run waits
    StopServer,    // the server stops and stays down
};

// One fault, made when the run is about to write the entry after `after`.
struct Trigger {
    QString after;
    Fault fault;
};

// The update run in this process, with the faults made at their entries.
class FaultyRun {
public:
    FaultyRun(fbtest::FirebirdServer &server, ServedSite &served, QList<Trigger> triggers)
        : m_server(server), m_served(served), m_triggers(std::move(triggers)),
          m_engineConfig("DBENGINE_INI", QFile::encodeName(served.site.engineConfigPath()))
    {
        setExecutableDirOverride(served.site.dir());
        regional::setCurrent({QStringLiteral("d.M.yyyy"), QStringLiteral("HH:mm:ss"), u'.'});
        m_objects = std::make_unique<D08MainObjects>();
        m_driver = std::make_unique<UpdateDriver>(*m_objects, ui);
        m_driver->setClock([this] {
            onEntry();
            return QDateTime(QDate(2022, 1, 5), QTime(10, 0));
        });
        ui.onPump = [this](RecordingOperator &) { onPump(); };
        m_driver->FormCreate();
        m_driver->ConnectDatabase();
    }

    ~FaultyRun()
    {
        m_driver.reset();
        m_objects.reset();
        Session().Close();
        setExecutableDirOverride(QString());
        regional::resetToSystem();
    }

    UpdateDriver &driver() { return *m_driver; }
    int faultsMade() const { return m_made; }

    RecordingOperator ui;

private:
    // The clock is read for every log entry before it is written.
    void onEntry()
    {
        if (m_made >= m_triggers.size())
            return;
        const QStringList entries = m_served.site.logEntries();
        if (entries.isEmpty() || entries.last() != m_triggers[m_made].after)
            return;
        const Fault fault = m_triggers[m_made++].fault;
        if (fault == Fault::EndConnection) {
            const IsqlResult r = m_server.runScript(
                m_served.site.databasePath(),
                QStringLiteral("delete from mon$attachments where mon$remote_pid = %1; commit;")
                    .arg(::getpid()));
            EXPECT_TRUE(r.ok) << r.error.toStdString();
        } else {
            m_server.stop();
            m_restartPending = fault == Fault::RestartServer;
            m_waitingPumps = 0;
        }
    }

    // Starts the server again once the run has waited through a failed
    // attempt.
    void onPump()
    {
        if (!m_restartPending || ui.status != kReconnecting)
            return;
        if (++m_waitingPumps < 3)
            return;
        m_restartPending = false;
        EXPECT_TRUE(m_server.startAgain()) << m_server.error().toStdString();
    }

    fbtest::FirebirdServer &m_server;
    ServedSite &m_served;
    QList<Trigger> m_triggers;
    qsizetype m_made = 0;
    bool m_restartPending = false;
    int m_waitingPumps = 0;
    ScopedEnv m_engineConfig;
    std::unique_ptr<D08MainObjects> m_objects;
    std::unique_ptr<UpdateDriver> m_driver;
};

class LostConnection : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server = new fbtest::FirebirdServer;
        // Plain traffic, so that the relay can tell a statement's request.
        server->setExtraConfiguration(QStringLiteral("WireCrypt = Disabled\n"));
        if (!server->start())
            return;
        // The state and the rows a clean run leaves and walks.
        ServedSite clean(*server, 60);
        FaultyRun run(*server, clean, {});
        run.driver().AdvGlowButton1Click();
        if (run.driver().lastOutcome() != UpdateDriver::Outcome::Completed)
            return;
        cleanState = new DatabaseState(clean.state());
        cleanRows = new QStringList(RowsOnce(clean.site.logEntries()));
    }

    static void TearDownTestSuite()
    {
        delete cleanState;
        delete cleanRows;
        delete server;
        cleanState = nullptr;
        cleanRows = nullptr;
        server = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(server && server->running()) << (server ? server->error().toStdString() : "");
        ASSERT_TRUE(cleanState) << "the clean run failed";
    }

    static inline fbtest::FirebirdServer *server = nullptr;
    static inline DatabaseState *cleanState = nullptr;
    static inline QStringList *cleanRows = nullptr;
};

TEST_F(LostConnection, RunGetsItsConnectionBackAndEndsAsACleanRun)
{
    struct Case {
        const char *title;
        QList<Trigger> triggers;
    };
    const QString split = QString(loglabel::Step7);
    const Case cases[] = {
        {"ended in step 2", {{QString(loglabel::Step2b), Fault::EndConnection}}},
        {"ended in the split phase",
         {{loglabel::Row + QStringLiteral("13"), Fault::EndConnection}}},
        {"ended in the fee phase", {{loglabel::Row + QStringLiteral("20"), Fault::EndConnection}}},
        {"server restarted in the fee phase",
         {{loglabel::Row + QStringLiteral("12"), Fault::RestartServer}}},
        {"ended twice on the way",
         {{QString(loglabel::Step2b), Fault::EndConnection},
          {loglabel::Row + QStringLiteral("26"), Fault::EndConnection}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        ServedSite served(*server, 60);
        {
            FaultyRun run(*server, served, c.triggers);
            run.driver().AdvGlowButton1Click();
            EXPECT_EQ(run.faultsMade(), c.triggers.size());
            EXPECT_EQ(run.driver().lastOutcome(), UpdateDriver::Outcome::Completed);
            EXPECT_EQ(UnattendedExitStatus(run.driver().lastOutcome()), 0);
            EXPECT_EQ(run.ui.status, QStringLiteral("Database connect OK"));
            EXPECT_TRUE(run.ui.entries(QStringLiteral("status "))
                            .contains(QStringLiteral("status ") + kReconnecting));
            EXPECT_EQ(run.ui.entries(QStringLiteral("notice ")),
                      QStringList({"notice 2", "notice 3"}));
        }
        const QStringList log = served.site.logEntries();
        EXPECT_EQ(Count(log, loglabel::ConnectionLost), c.triggers.size()) << log.join(u'\n').toStdString();
        EXPECT_EQ(Count(log, loglabel::ConnectionBack), c.triggers.size());
        EXPECT_EQ(Count(log, QStringLiteral("ENGINE ERROR")), 0) << log.join(u'\n').toStdString();
        EXPECT_EQ(log.last(), QString(loglabel::End));
        // Every row once, in order; a row cut off comes again at once.
        EXPECT_EQ(RowsOnce(log), *cleanRows);
        EXPECT_EQ(served.state(), *cleanState);
    }
}

// The answer to a statement is lost after the server committed its work, so
// the program cannot know whether it took effect. Each kind is dealt with as
// it allows, and the work is done once: the run ends as a clean run does.
TEST_F(LostConnection, AnswerLostAfterTheCommitLeavesTheWorkDoneOnce)
{
    const QString exec = QRegularExpression::escape(QString(loglabel::Exec));
    const QString select = QRegularExpression::escape(QString(loglabel::Select));
    struct Case {
        const char *title;
        const char *marker; // in the statement's request as the client sends it
        int later;          // the request whose answer is lost: 0 that one
        // How often entries matching so are in the log.
        QList<std::pair<QString, int>> logged;
    };
    const Case cases[] = {
        // Prepared first; the answer to its execution is lost. The copy is
        // looked for, and found.
        {"the copy of the template",
         "INSERT INTO CISSLUZ",
         1,
         {{exec + QStringLiteral("INSERT INTO CISSLUZ"), 1},
          {select + QStringLiteral("select count\\(\\*\\) from CISSLUZ where CisloSluzby = -"),
           1}}},
        // Setting the price twice gives the same row: it is sent again.
        {"the price of the template",
         "update CISSLUZ set Cena = ",
         1,
         {{exec + QStringLiteral("update CISSLUZ set Cena = .* where CisloSluzby = -\\d+$"), 2}}},
        // Executed with its text, committed as it runs; the walk's query no
        // longer yields the group.
        {"a stay split",
         "execute procedure REC_DIZ_DeleniPobytu(13,",
         0,
         {{exec + QStringLiteral("execute procedure REC_DIZ_DeleniPobytu\\(13,"), 1}}},
        // Executed with its text; the answer to its commit is lost. The
        // reservation carries the marker, so the walk passes it by.
        {"a reservation's fee lines",
         "from REC_MG_Nastaveni(20,",
         1,
         {{select + QStringLiteral("select OID from REC_MG_Nastaveni\\(20,"), 1}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        TcpRelay relay(server->port(), std::chrono::microseconds(0));
        ASSERT_NE(relay.port(), 0);
        relay.loseAnswer(c.marker, c.later);
        ServedSite served(*server, 60, relay.port());
        {
            FaultyRun run(*server, served, {});
            run.driver().AdvGlowButton1Click();
            EXPECT_TRUE(relay.answerLost());
            EXPECT_EQ(run.driver().lastOutcome(), UpdateDriver::Outcome::Completed);
            EXPECT_EQ(run.ui.entries(QStringLiteral("notice ")),
                      QStringList({"notice 2", "notice 3"}));
        }
        const QStringList log = served.site.logEntries();
        EXPECT_EQ(Count(log, loglabel::ConnectionLost), 1) << log.join(u'\n').toStdString();
        EXPECT_EQ(Count(log, loglabel::ConnectionBack), 1);
        for (const auto &[pattern, times] : c.logged) {
            const QRegularExpression entry(QLatin1Char('^') + pattern);
            EXPECT_EQ(log.filter(entry).size(), times) << pattern.toStdString();
        }
        EXPECT_EQ(Count(log, QStringLiteral("ENGINE ERROR")), 0) << log.join(u'\n').toStdString();
        EXPECT_EQ(Count(log, QStringLiteral("NEOVERENO SQL")), 0);
        EXPECT_EQ(log.last(), QString(loglabel::End));
        EXPECT_EQ(RowsOnce(log), *cleanRows);
        EXPECT_EQ(served.state(), *cleanState);
    }
}

TEST_F(LostConnection, ServerDownBeyondTheLimitEndsTheRunAndTheNextRunCompletesIt)
{
    ServedSite served(*server, 2);
    {
        FaultyRun run(*server, served, {{loglabel::Row + QStringLiteral("20"), Fault::StopServer}});
        run.driver().AdvGlowButton1Click();
        EXPECT_EQ(run.driver().lastOutcome(), UpdateDriver::Outcome::ConnectionLost);
        EXPECT_EQ(UnattendedExitStatus(run.driver().lastOutcome()), 3);
        EXPECT_EQ(run.ui.status, QStringLiteral("Database connect ERROR"));
        EXPECT_EQ(run.ui.entries(QStringLiteral("notice ")), QStringList({"notice 2", "notice 4"}));
        EXPECT_EQ(run.ui.notices.last(), NoticeLines(NoticeConnectFailed));
        EXPECT_TRUE(run.ui.runEnabled);
        EXPECT_TRUE(run.ui.closeEnabled);
        const QStringList log = served.site.logEntries();
        ASSERT_GE(log.size(), 2);
        EXPECT_TRUE(log[log.size() - 2].startsWith(loglabel::ConnectionLost)) << log.join(u'\n').toStdString();
        EXPECT_EQ(log.last(), loglabel::ConnectionGivenUp + QStringLiteral("spojeni se do 2 s neobnovilo, beh konci"));
        EXPECT_EQ(Count(log, QStringLiteral("ENGINE ERROR")), 0);

        // Once the server is back, the next run does the rest. The fee
        // template left behind goes first.
        ASSERT_TRUE(server->startAgain()) << server->error().toStdString();
        run.driver().AdvGlowButton1Click();
        EXPECT_EQ(run.driver().lastOutcome(), UpdateDriver::Outcome::Completed);
        EXPECT_EQ(run.driver().failedStatements(), 0);
        ExpectLeftoverRemovedBeforeStep2(served.site.logEntries());
    }
    EXPECT_EQ(served.state(), *cleanState);
}

// The connection made again carries no mark of a run. Another run that
// started while it was gone is found before anything more is changed, and
// this run ends there.
TEST_F(LostConnection, AnotherRunStartedWhileTheConnectionWasGoneEndsThisOne)
{
    ServedSite served(*server, 60);
    std::unique_ptr<fbtest::HeldUpdate> otherRun;
    {
        FaultyRun run(*server, served, {{QString(loglabel::Step2b), Fault::EndConnection}});
        // After the reminder, a client that marks itself as a run connects.
        const auto pump = run.ui.onPump;
        run.ui.onPump = [&](RecordingOperator &op) {
            if (!otherRun && op.progressPosition == 0 &&
                served.site.logEntries().last() == QString(loglabel::Step1b)) {
                otherRun = std::make_unique<fbtest::HeldUpdate>(
                    *server, served.site.databasePath(),
                    QStringLiteral("select rdb$set_context('USER_SESSION', "
                                   "'VELMORA_DA_AKTUALIZACE', '1') from rdb$database"));
                EXPECT_TRUE(otherRun->holding()) << otherRun->error().toStdString();
            }
            pump(op);
        };
        run.driver().AdvGlowButton1Click();
        EXPECT_EQ(run.driver().lastOutcome(), UpdateDriver::Outcome::OtherRunConnected);
        EXPECT_EQ(UnattendedExitStatus(run.driver().lastOutcome()), 1);
        ASSERT_EQ(run.ui.messages.size(), 1);
        EXPECT_TRUE(run.ui.messages.first().startsWith(
            QStringLiteral("K databázi je připojena jiná běžící aktualizace:\nuživatel SYSDBA")))
            << run.ui.messages.first().toStdString();
        EXPECT_TRUE(run.ui.runEnabled);
        EXPECT_TRUE(run.ui.closeEnabled);
    }
    const QStringList log = served.site.logEntries();
    const qsizetype back = std::find_if(log.cbegin(), log.cend(),
                                        [](const QString &e) { return e.startsWith(loglabel::ConnectionBack); }) -
                           log.cbegin();
    ASSERT_LT(back + 1, log.size()) << log.join(u'\n').toStdString();
    EXPECT_TRUE(log[back + 1].startsWith(QString(loglabel::OtherRun)))
        << log.join(u'\n').toStdString();
    EXPECT_EQ(back + 2, log.size()) << log.join(u'\n').toStdString();
    otherRun.reset();
}

TEST_F(LostConnection, WithReconnectOffTheRunEndsAtTheFirstLoss)
{
    ServedSite served(*server, 0);
    {
        FaultyRun run(*server, served,
                      {{loglabel::Row + QStringLiteral("13"), Fault::EndConnection}});
        run.driver().AdvGlowButton1Click();
        EXPECT_EQ(run.driver().lastOutcome(), UpdateDriver::Outcome::ConnectionLost);
        const QStringList log = served.site.logEntries();
        EXPECT_EQ(log.last(),
                  loglabel::ConnectionGivenUp +
                      QStringLiteral("obnoveni spojeni je vypnuto (Reconnect=0), beh konci"));
        EXPECT_EQ(Count(log, QStringLiteral("ENGINE ERROR")), 0);
        run.driver().AdvGlowButton1Click();
        EXPECT_EQ(run.driver().lastOutcome(), UpdateDriver::Outcome::Completed);
    }
    EXPECT_EQ(served.state(), *cleanState);
}

// Holds a row lock from a client of its own until released.
class RowLock {
public:
    RowLock(const fbtest::FirebirdServer &server, const QString &database, const QString &update)
    {
        m_isql.setProcessChannelMode(QProcess::MergedChannels);
        m_isql.start(QStringLiteral("isql-fb"),
                     {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                      QStringLiteral("-password"), server.password(), server.serverName(database)});
        m_isql.write(update.toLatin1() + ";\nselect 'LOCKED' from rdb$database;\n");
        QDeadlineTimer deadline(30000);
        while (!m_output.contains("LOCKED") && !deadline.hasExpired() &&
               m_isql.waitForReadyRead(int(deadline.remainingTime())))
            m_output += m_isql.readAll();
    }
    ~RowLock() { release(); }

    bool held() const { return m_output.contains("LOCKED"); }
    void release()
    {
        if (m_isql.state() == QProcess::NotRunning)
            return;
        m_isql.write("rollback;\nexit;\n");
        m_isql.closeWriteChannel();
        if (!m_isql.waitForFinished(10000))
            m_isql.kill();
        m_isql.waitForFinished(5000);
    }

private:
    QProcess m_isql;
    QByteArray m_output;
};

// Waits until the program with this process id has a batch of row calls
// running on the server.
bool BatchRunning(const fbtest::FirebirdServer &server, const QString &database, qint64 pid,
                  const QProcess &program)
{
    const QString query =
        QStringLiteral("select 'RUNNING ' || count(*) from mon$statements s join "
                       "mon$attachments a on a.mon$attachment_id = s.mon$attachment_id where "
                       "a.mon$remote_pid = %1 and s.mon$state = 1 and s.mon$sql_text starting "
                       "with 'execute block';")
            .arg(pid);
    QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired() && program.state() == QProcess::Running) {
        if (server.runScript(database, query).output.contains(QStringLiteral("RUNNING 1")))
            return true;
        QThread::msleep(20);
    }
    return false;
}

// The program unattended in a folder of its own, with the given arguments.
bool StartProgram(QProcess &process, const QString &program, const QStringList &arguments)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "DBENGINE_INI"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    return process.waitForStarted(10000);
}

// The row calls in batches: the connection ended while a batch waits on the
// server for a row another client holds. The calls of that batch that took
// effect are read from the database and logged, the others made again.
TEST_F(LostConnection, ConnectionEndedDuringABatchEndsAsACleanRun)
{
    ServedSite served(*server, 60);
    const QString program = served.site.filePath(QStringLiteral("velmora-da"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VELMORA_PROGRAM), program));
    QProcess run;
    {
        RowLock lock(*server, served.site.databasePath(),
                     QStringLiteral("update REC_MM_REZERVACE set Poznamka = Poznamka where "
                                    "CisloRezervace = 20"));
        ASSERT_TRUE(lock.held());
        ASSERT_TRUE(
            StartProgram(run, program, {QStringLiteral("auto"), QStringLiteral("--batch")}));
        ASSERT_TRUE(BatchRunning(*server, served.site.databasePath(), run.processId(), run));
        const IsqlResult r = server->runScript(
            served.site.databasePath(),
            QStringLiteral("delete from mon$attachments where mon$remote_pid = %1; commit;")
                .arg(run.processId()));
        ASSERT_TRUE(r.ok) << r.error.toStdString();
    }
    ASSERT_TRUE(run.waitForFinished(120000));
    EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    const QStringList log = served.site.logEntries();
    EXPECT_EQ(Count(log, loglabel::ConnectionLost), 1) << log.join(u'\n').toStdString();
    EXPECT_EQ(Count(log, loglabel::ConnectionBack), 1);
    EXPECT_EQ(Count(log, QStringLiteral("ENGINE ERROR")), 0) << log.join(u'\n').toStdString();
    EXPECT_EQ(log.last(), QString(loglabel::End));
    EXPECT_EQ(RowsOnce(log), *cleanRows);
    EXPECT_EQ(served.state(), *cleanState);
}

// The program itself, unattended: stopped in the middle of step 7, then run
// again.
TEST_F(LostConnection, ProgramStoppedInStep7AndRunAgainCompletesTheWork)
{
    struct Case {
        const char *title;
        bool killProgram; // else the server stops and stays down past the limit
        int reconnectSeconds;
        int exitCode; // of the first run; -1 when killed
        const char *errorOutput;
        bool batch; // the row calls in batches; stopped while one runs
    };
    const Case cases[] = {
        {"program killed", true, 60, -1, "", false},
        {"server down beyond the limit", false, 2, 3,
         "Spojení se serverem bylo přerušeno, obnovuji je (nejvýše 2 s).", false},
        {"program killed during a batch", true, 60, -1, "", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        ASSERT_TRUE(server->startAgain()) << server->error().toStdString();
        ServedSite served(*server, c.reconnectSeconds);
        const QString program = served.site.filePath(QStringLiteral("velmora-da"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(VELMORA_PROGRAM), program));
        QStringList arguments{QStringLiteral("auto")};
        if (c.batch)
            arguments << QStringLiteral("--batch");
        const auto start = [&](QProcess &process) {
            return StartProgram(process, program, arguments);
        };

        QProcess first;
        {
            // The fee call of reservation 20 waits for this lock: the program
            // is stopped while it waits, in the middle of step 7.
            RowLock lock(*server, served.site.databasePath(),
                         QStringLiteral("update REC_MM_REZERVACE set Poznamka = Poznamka where "
                                        "CisloRezervace = 20"));
            ASSERT_TRUE(lock.held());
            ASSERT_TRUE(start(first));
            const QString waitingRow = loglabel::Row + QStringLiteral("20");
            if (c.batch) {
                ASSERT_TRUE(
                    BatchRunning(*server, served.site.databasePath(), first.processId(), first));
            } else {
                QDeadlineTimer deadline(60000);
                while (!served.site.logEntries().contains(waitingRow) && !deadline.hasExpired() &&
                       first.state() == QProcess::Running)
                    QThread::msleep(10);
                ASSERT_TRUE(served.site.logEntries().contains(waitingRow));
            }
            if (c.killProgram)
                first.kill();
            else
                server->stop();
            ASSERT_TRUE(first.waitForFinished(60000));
        }
        EXPECT_EQ(first.exitStatus() == QProcess::NormalExit ? first.exitCode() : -1, c.exitCode);
        EXPECT_TRUE(QString::fromUtf8(first.readAllStandardError())
                        .contains(QString::fromUtf8(c.errorOutput)));
        QStringList log = served.site.logEntries();
        EXPECT_NE(log.last(), QString(loglabel::End));
        if (!c.killProgram) {
            EXPECT_TRUE(log.last().startsWith(loglabel::ConnectionGivenUp)) << log.last().toStdString();
            EXPECT_EQ(Count(log, QStringLiteral("ENGINE ERROR")), 0);
        }

        ASSERT_TRUE(server->startAgain()) << server->error().toStdString();
        QFile::remove(served.site.logPath());
        QProcess second;
        ASSERT_TRUE(start(second));
        ASSERT_TRUE(second.waitForFinished(120000));
        // The fee template the first run left behind goes before step 2.
        EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
        log = served.site.logEntries();
        ExpectLeftoverRemovedBeforeStep2(log);
        EXPECT_EQ(Count(log, QStringLiteral("ENGINE ERROR")), 0) << log.join(u'\n').toStdString();
        EXPECT_EQ(log.last(), QString(loglabel::End));
        EXPECT_EQ(served.state(), *cleanState);
    }
}

} // namespace
