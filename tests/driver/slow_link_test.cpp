// Step 7 over a slow link, in this process through a relay to the private
// server: every call takes at least a round trip, and the window is pumped
// while each is on its way; a signal that comes meanwhile stops the run only
// after the call, whose result is logged.
#include "app/d08_objects.h"
#include "app/loglabels.h"
#include "app/run_outcome.h"
#include "app/unattended.h"
#include "app/update_driver.h"
#include "db/session.h"
#include "platform/appdir.h"
#include "platform/regional.h"
#include "tests/driver/driver_fixture.h"
#include "tests/support/firebird/firebird_fixture.h"
#include "tests/support/firebird/held_update.h"
#include "tests/support/relay/relay.h"

#include <QRegularExpression>
#include <csignal>
#include <gtest/gtest.h>

using namespace drivertest;

namespace {

// Each way, from step 7 on: a call cannot come back before several pumps.
constexpr std::chrono::milliseconds kSlow{100};

// What step 7 did, one letter each: O a row query is about to open, E a log
// entry, W the window pumped while a call was on its way (a run of them as
// one), R a row done.
class StepTrace : public RunObserver {
public:
    explicit StepTrace(TcpRelay &relay) : m_relay(relay) {}

    void stepStarted(int step) override
    {
        inStep = step == 7;
        if (inStep)
            m_relay.setDelay(kSlow);
    }
    void phaseOpened(int, TQuery &) override { add(u'O'); }
    void rowDone(int, bool) override { add(u'R'); }
    void entry() { add(u'E'); }
    void waitingPump()
    {
        if (!trace.endsWith(u'W'))
            add(u'W');
    }

    bool inStep = false;
    QString trace;

private:
    void add(QChar c)
    {
        if (inStep)
            trace += c;
    }

    TcpRelay &m_relay;
};

class SlowLink : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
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
        ASSERT_TRUE(server && server->running()) << (server ? server->error().toStdString() : "");
        ASSERT_TRUE(relay.port() > 0);
        ASSERT_TRUE(site.ok()) << site.error().toStdString();
        site.writeEngineConfig(
            QStringLiteral("127.0.0.1/%1:%2").arg(relay.port()).arg(site.databasePath()));
        site.writeFile(QStringLiteral("DIZ.ini"),
                       "[Params]\nPassword=" + server->password().toUtf8());
        setExecutableDirOverride(site.dir());
        regional::setCurrent({QStringLiteral("d.M.yyyy"), QStringLiteral("HH:mm:ss"), u'.'});
    }
    void TearDown() override
    {
        Session().Close();
        setExecutableDirOverride(QString());
        regional::resetToSystem();
    }

    // The demo database as made, and no log yet.
    bool freshDatabase()
    {
        relay.setDelay(std::chrono::microseconds(0));
        DemoSite fresh;
        QFile::remove(site.databasePath());
        QFile::remove(site.logPath());
        return fresh.ok() && QFile::copy(fresh.databasePath(), site.databasePath());
    }

    // Runs the update; interruptAt tells, at each pump while a call is on
    // its way, whether a signal comes now.
    RunOutcome run(bool batched, const std::function<bool(const StepTrace &)> &interruptAt = {})
    {
        StepTrace trace(relay);
        int signal = 0;
        ui.onPumpWhileWaiting = [&](RecordingOperator &op) {
            trace.waitingPump();
            if (onWaitingPump)
                onWaitingPump(op);
            if (!signal && trace.inStep && interruptAt && interruptAt(trace))
                signal = SIGTERM;
        };
        RunOutcome outcome;
        {
            ScopedEnv engineConfig("DBENGINE_INI", QFile::encodeName(site.engineConfigPath()));
            D08MainObjects objects;
            UpdateDriver driver(objects, ui);
            driver.setClock([&trace] {
                trace.entry();
                return QDateTime::currentDateTime();
            });
            driver.setInterruptCheck([&signal] { return signal; });
            driver.FormCreate();
            driver.setBatched(batched);
            driver.setObserver(&trace);
            driver.ConnectDatabase();
            driver.AdvGlowButton1Click();
            driver.setObserver(nullptr);
            outcome = driver.lastOutcome();
        }
        traced = trace.trace;
        return outcome;
    }

    // Also called at each pump while a call is on its way.
    std::function<void(RecordingOperator &)> onWaitingPump;
    static inline fbtest::FirebirdServer *server = nullptr;
    TcpRelay relay{server ? server->port() : 0, std::chrono::microseconds(0)};
    DemoSite site;
    RecordingOperator ui;
    QString traced;
};

TEST_F(SlowLink, TheWindowIsPumpedWhileEachCallOfStep7IsOnItsWay)
{
    struct Case {
        const char *title;
        bool batched;
        // Step 7's entry, then each phase: the query opens, and its first
        // entry waits for that. One by one, each row's two entries are
        // written before its call goes out, which the window is pumped
        // through (a row's next key, and the query's closing, may wait for
        // a round trip of their own). In batches the entries come as the
        // batch's results do. Last, the template row's removal.
        const char *shape;
    } cases[] = {
        {"one by one", false, "^E(W?OW(W?EEWR)+){2}W?EW$"},
        {"in batches", true, "^E(W?OW[ERW]*R){2}W?EW$"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        ASSERT_TRUE(freshDatabase());
        EXPECT_EQ(run(c.batched), RunOutcome::Completed);
        EXPECT_TRUE(QRegularExpression(QString::fromLatin1(c.shape)).match(traced).hasMatch())
            << traced.toStdString();
        EXPECT_EQ(site.logEntries().last(), QString(loglabel::End));
    }
}

// Wherever in step 7 the signal comes, the call on its way is waited for and
// logged before the run stops: the log names every split and fee call the
// database holds, and no other.
TEST_F(SlowLink, ASignalDuringACallStopsTheRunAfterItWithItsResultLogged)
{
    const auto splitsLeft = [this] {
        ScopedEnv engineConfig("DBENGINE_INI", QFile::encodeName(site.engineConfigPath()));
        DbProbe db(server->password());
        return db
            .value("select count(distinct CisloSkupiny) from REC_MM_REZERVACE where "
                   "DatumPrijezd < '1.1.2022' and DatumOdjezd > '1.1.2022'")
            .toInt();
    };
    const auto feesMarked = [this] {
        ScopedEnv engineConfig("DBENGINE_INI", QFile::encodeName(site.engineConfigPath()));
        DbProbe db(server->password());
        return db.value("select count(*) from REC_MM_REZERVACE where VybSluz like '%á%'").toInt();
    };
    const QString splitCall = QStringLiteral("EXEC SQL       | execute procedure "
                                             "REC_DIZ_DeleniPobytu(");
    const QString feeCall = QStringLiteral("SELECT SQL     | select OID from REC_MG_Nastaveni(");
    // The signal comes at this pump while a call of step 7 is on its way:
    // early (the split query opening), among the splits, among the fees.
    for (const bool batched : {false, true}) {
        for (const int pump : {3, 25, 70}) {
            SCOPED_TRACE(testing::Message()
                         << (batched ? "in batches" : "one by one") << ", signal at pump " << pump);
            ASSERT_TRUE(freshDatabase());
            const int splitsBefore = splitsLeft();
            const int marksBefore = feesMarked();
            int pumps = 0;
            const RunOutcome outcome =
                run(batched, [&](const StepTrace &) { return ++pumps == pump; });
            relay.setDelay(std::chrono::microseconds(0));

            EXPECT_EQ(outcome, RunOutcome::Interrupted);
            const QStringList log = site.logEntries();
            EXPECT_EQ(log.last(),
                      QStringLiteral("PRERUSENO      | Aktualizace byla přerušena signálem "
                                     "SIGTERM."));
            EXPECT_TRUE(log.filter(QStringLiteral("ENGINE ERROR")).isEmpty())
                << log.join(u'\n').toStdString();
            int splitsLogged = 0, feesLogged = 0;
            for (const QString &entry : log) {
                splitsLogged += entry.startsWith(splitCall);
                feesLogged += entry.startsWith(feeCall);
            }
            EXPECT_EQ(splitsBefore - splitsLeft(), splitsLogged);
            EXPECT_EQ(feesMarked() - marksBefore, feesLogged);
        }
    }
}

// A reservation's row held by another client: each slice of the wait ends
// in a lookup of who holds it, which takes round trips of its own; the
// window is pumped through those as through the statement, so no two pumps
// have more than a round trip between them.
TEST_F(SlowLink, TheWindowIsPumpedWhileTheHolderOfALockIsLookedUp)
{
    ASSERT_TRUE(freshDatabase());
    site.writeFile(QStringLiteral("DIZ.ini"),
                   "[Params]\nLockWait=30\nPassword=" + server->password().toUtf8());
    fbtest::HeldUpdate holder(
        *server, site.databasePath(),
        QStringLiteral("update REC_MM_REZERVACE set CenaDle = CenaDle where CisloRezervace = 20"));
    ASSERT_TRUE(holder.holding()) << holder.error().toStdString();

    long long tripsAtLastPump = -1;
    long long mostTripsBetweenPumps = 0;
    int slicesWaited = 0;
    const auto pumped = [&](RecordingOperator &op) {
        const long long trips = relay.roundTrips();
        if (tripsAtLastPump >= 0 && op.status.startsWith(QStringLiteral("Čeká na zámek")))
            mostTripsBetweenPumps = std::max(mostTripsBetweenPumps, trips - tripsAtLastPump);
        tripsAtLastPump = trips;
    };
    ui.onPump = [&](RecordingOperator &op) {
        pumped(op);
        // Two lookups seen; then the holder lets go.
        if (op.status.startsWith(QStringLiteral("Čeká na zámek")) && ++slicesWaited == 2)
            holder.release();
    };
    onWaitingPump = pumped;
    EXPECT_EQ(run(false), RunOutcome::Completed);
    ui.onPump = nullptr;

    EXPECT_GE(slicesWaited, 2);
    EXPECT_EQ(site.logEntries().filter(QString(loglabel::LockWait)).size(), 1);
    EXPECT_LE(mostTripsBetweenPumps, 1);
}

} // namespace
