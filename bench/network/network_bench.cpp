// network_bench [--delays=0,1,10,30] [--runs=embedded,plain,batched,client]
// [--client-up-to=MS] [sizes...]: for each size (default 3000) makes a demo
// database and runs the update on it embedded, then serves fresh copies from
// the private Firebird server behind a relay that counts round trips and
// holds each one for the given milliseconds (half each way). At each delay it
// asks the preview for its estimates of both runs, runs the update
// unattended in this process one call at a time and with its row calls in
// batches, and sends the statements of the run's log with the command-line
// client (a COMMIT after each; only up to --client-up-to milliseconds, as it
// is slow). --runs chooses which of them run: at 50,000 reservations and
// 30 ms the run one call at a time alone takes the better part of an hour.
// The client sends what the plain run logged, so it needs the plain run.
//
// Targets: at 30 ms per round trip the batched run at most 3 times the
// embedded run; at most 0.1 round trips per row call of step 7 in batches;
// the longest gap between two pumps of the window in step 7 under 100 ms;
// the preview's estimates within 30 % of the measured times at 1 and 30 ms.
#include "app/d08_objects.h"
#include "app/loglabels.h"
#include "app/preview.h"
#include "app/unattended.h"
#include "app/update_driver.h"
#include "db/session.h"
#include "platform/appdir.h"
#include "platform/cp1250.h"
#include "tests/driver/driver_fixture.h"
#include "tests/support/firebird/firebird_fixture.h"
#include "tests/support/relay/relay.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

namespace {

struct Measure {
    bool ok = false;
    double seconds = 0;
    long long roundTrips = 0;
    int statements = 0;
    // Step 7: its row calls, the round trips they took, and the longest
    // wait between two pumps of the window.
    int rowCalls = 0;
    long long rowTrips = 0;
    double longestGapMs = 0;
    double splitSeconds = 0, feeSeconds = 0;
    double beforeSeconds = 0; // the run before step 7
    // The longest a thread that only sleeps 20 ms at a time was held up
    // meanwhile: the machine's own floor under any gap between pumps.
    double stallMs = 0;
    double perStatement() const { return statements > 0 ? double(roundTrips) / statements : 0; }
    double perRowCall() const { return rowCalls > 0 ? double(rowTrips) / rowCalls : 0; }
};

// The run's statements as its log names them, in their order.
QStringList SentStatements(const QStringList &entries)
{
    QStringList out;
    const QString exec = QString(loglabel::Exec);
    const QString select = QString(loglabel::Select);
    for (const QString &e : entries) {
        if (e.startsWith(exec) || e.startsWith(select))
            out << e.mid(exec.size());
    }
    return out;
}

bool CopyFresh(const QString &from, const QString &to)
{
    QFile::remove(to);
    return QFile::copy(from, to);
}

// Notes the relay's count where step 7 begins and ends.
class StepWatch : public RunObserver {
public:
    explicit StepWatch(const TcpRelay *relay) : m_relay(relay) {}
    void phaseOpened(int phase, TQuery &) override
    {
        if (phase == 2)
            splitNs = timer.nsecsElapsed();
    }
    void stepStarted(int step) override
    {
        if (step == 7) {
            beforeNs = run.nsecsElapsed();
            inStep = true;
            start = count();
            timer.start();
        } else if (step == 8) {
            inStep = false;
            end = count();
            stepNs = timer.nsecsElapsed();
        }
    }
    // Rows left alone make no call; the benchmark's data has none.
    void rowDone(int, bool) override
    {
        if (inStep)
            ++rows;
    }
    long long count() const { return m_relay ? m_relay->roundTrips() : 0; }

    bool inStep = false;
    long long start = 0, end = 0;
    int rows = 0;
    qint64 splitNs = 0, stepNs = 0, beforeNs = 0;
    QElapsedTimer timer, run;

private:
    const TcpRelay *m_relay;
};

// Sleeps 20 ms at a time on a thread of its own and keeps the longest sleep:
// a virtual machine may wake a thread late whatever it waits for, and the
// window's pumps cannot come more often than that.
class StallWatch {
public:
    StallWatch() : m_thread([this] { watch(); }) {}
    ~StallWatch()
    {
        m_stop = true;
        m_thread.join();
    }
    double longestMs() const { return m_longestUs.load() / 1000.0; }

private:
    void watch()
    {
        using namespace std::chrono;
        while (!m_stop) {
            const auto start = steady_clock::now();
            std::this_thread::sleep_for(milliseconds(20));
            const long long us = duration_cast<microseconds>(steady_clock::now() - start).count();
            long long longest = m_longestUs.load();
            while (us > longest && !m_longestUs.compare_exchange_weak(longest, us)) {
            }
        }
    }

    std::atomic<bool> m_stop{false};
    std::atomic<long long> m_longestUs{0};
    std::thread m_thread; // last: it starts at once
};

// serverName: the database as the engine reaches it; relay: null when
// embedded.
Measure RunProgram(drivertest::DemoSite &site, const QString &serverName, const QString &password,
                   TcpRelay *relay, bool batched)
{
    Measure m;
    QFile::remove(site.logPath());
    site.writeEngineConfig(serverName);
    site.writeFile(QStringLiteral("DIZ.ini"), "[Params]\r\nAlias=KVT\r\nUser=SYSDBA\r\nPassword=" +
                                                  password.toLatin1() + "\r\n");
    drivertest::ScopedEnv engineConfig("DBENGINE_INI", QFile::encodeName(site.engineConfigPath()));
    setExecutableDirOverride(site.dir());
    {
        drivertest::RecordingOperator ui;
        StepWatch watch(relay);
        qint64 lastPump = -1;
        ui.onPump = [&](drivertest::RecordingOperator &r) {
            r.timeline.clear();
            if (!watch.inStep)
                return;
            const qint64 now = watch.timer.nsecsElapsed();
            if (lastPump >= 0)
                m.longestGapMs = std::max(m.longestGapMs, (now - lastPump) / 1e6);
            lastPump = now;
        };
        // The window is pumped too while a call runs on the worker thread.
        ui.onPumpWhileWaiting = ui.onPump;
        D08MainObjects objects;
        UpdateDriver driver(objects, ui, RunMode::Unattended);
        driver.ReadConfiguration();
        driver.setBatched(batched);
        driver.setObserver(&watch);
        if (relay)
            relay->resetCount();
        StallWatch stalls;
        QElapsedTimer timer;
        timer.start();
        watch.run.start();
        driver.ConnectDatabase();
        driver.AdvGlowButton1Click();
        m.seconds = timer.nsecsElapsed() / 1e9;
        m.roundTrips = watch.count();
        m.ok = driver.lastOutcome() == UpdateDriver::Outcome::Completed;
        m.rowCalls = watch.rows;
        m.rowTrips = watch.end - watch.start;
        m.splitSeconds = watch.splitNs / 1e9;
        m.feeSeconds = (watch.stepNs - watch.splitNs) / 1e9;
        m.beforeSeconds = watch.beforeNs / 1e9;
        m.stallMs = stalls.longestMs();
        driver.setObserver(nullptr);
    }
    Session().Close();
    setExecutableDirOverride(QString());
    m.statements = int(SentStatements(site.logEntries()).size());
    return m;
}

// The preview's counts and estimates over the same link.
PreviewReport Preview(drivertest::DemoSite &site, const QString &serverName,
                      const QString &password)
{
    site.writeEngineConfig(serverName);
    site.writeFile(QStringLiteral("DIZ.ini"), "[Params]\r\nAlias=KVT\r\nUser=SYSDBA\r\nPassword=" +
                                                  password.toLatin1() + "\r\n");
    drivertest::ScopedEnv engineConfig("DBENGINE_INI", QFile::encodeName(site.engineConfigPath()));
    setExecutableDirOverride(site.dir());
    PreviewReport report;
    {
        drivertest::RecordingOperator ui;
        D08MainObjects objects;
        UpdateDriver driver(objects, ui);
        driver.ReadConfiguration();
        report = MakePreview(objects, ui, QDateTime::currentDateTime());
    }
    Session().Close();
    setExecutableDirOverride(QString());
    return report;
}

Measure RunClient(drivertest::DemoSite &site, const fbtest::FirebirdServer &server, TcpRelay &relay,
                  const QString &prepared, const QStringList &statements)
{
    Measure m;
    QByteArray script = "SET SQL DIALECT 1;\nSET TERM ^ ;\n";
    for (const QString &s : statements)
        script += toCp1250(s) + "^\nCOMMIT^\n";
    const QString scriptPath = site.filePath(QStringLiteral("client.sql"));
    const QString database = site.filePath(QStringLiteral("client.fdb"));
    QFile file(scriptPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(script) < 0 ||
        !CopyFresh(prepared, database))
        return m;
    file.close();
    QProcess client;
    client.setStandardOutputFile(QProcess::nullDevice());
    relay.resetCount();
    QElapsedTimer timer;
    timer.start();
    client.start(QStringLiteral("isql-fb"),
                 {QStringLiteral("-q"), QStringLiteral("-ch"), QStringLiteral("WIN1250"),
                  QStringLiteral("-u"), QStringLiteral("SYSDBA"), QStringLiteral("-p"),
                  server.password(), QStringLiteral("-i"), scriptPath,
                  QStringLiteral("127.0.0.1/%1:%2").arg(relay.port()).arg(database)});
    client.waitForFinished(-1);
    m.seconds = timer.nsecsElapsed() / 1e9;
    m.roundTrips = relay.roundTrips();
    m.statements = int(statements.size());
    const QByteArray errors = client.readAllStandardError();
    m.ok = client.exitStatus() == QProcess::NormalExit && !errors.contains("Statement failed");
    if (!m.ok)
        std::fprintf(stderr, "client: %s\n", errors.left(1000).constData());
    return m;
}

// estimate: the preview's, 0 for none; its error is printed beside it.
void PrintRow(int delayMs, const char *who, const Measure &m, double estimate, double embedded)
{
    const QString estimated =
        estimate > 0 ? QString::number(estimate, 'f', 1) : QString();
    const QString error = estimate > 0 && m.seconds > 0
                              ? QStringLiteral("%1 %").arg(
                                    100 * (estimate - m.seconds) / m.seconds, 0, 'f', 0)
                              : QString();
    std::printf("  %5d %-8s %10d %10.2f %10.3f %10.1f %10.1f %12s %8s %10s%s\n", delayMs, who,
                m.statements, m.perStatement(), m.perRowCall(), m.longestGapMs, m.seconds,
                qPrintable(estimated), qPrintable(error),
                embedded > 0 ? qPrintable(QString::number(m.seconds / embedded, 'f', 2)) : "",
                m.ok ? "" : "  (failed)");
    if (m.beforeSeconds > 0) // the program's runs
        std::printf("  %5s %-8s before step 7 %.1f s, split phase %.1f s, fee phase %.1f s, "
                    "%lld round trips (%lld in step 7); a 20 ms sleep took up to %.0f ms\n",
                    "", "", m.beforeSeconds, m.splitSeconds, m.feeSeconds, m.roundTrips,
                    m.rowTrips, m.stallMs);
    std::fflush(stdout);
}

// Within 30 % of the measured time.
bool EstimateHolds(const Measure &m, double estimate)
{
    return std::abs(estimate - m.seconds) <= 0.3 * m.seconds;
}

QList<int> IntList(const QByteArray &text, bool *ok)
{
    QList<int> out;
    *ok = true;
    for (const QByteArray &part : text.split(',')) {
        bool partOk = false;
        out << part.trimmed().toInt(&partOk);
        *ok = *ok && partOk && out.last() >= 0;
    }
    return out;
}

struct Runs {
    bool embedded = true, plain = true, batched = true, client = true;
};

bool ParseRuns(const QByteArray &text, Runs *runs)
{
    *runs = Runs{false, false, false, false};
    for (const QByteArray &part : text.split(',')) {
        const QByteArray name = part.trimmed();
        if (name == "embedded")
            runs->embedded = true;
        else if (name == "plain")
            runs->plain = true;
        else if (name == "batched")
            runs->batched = true;
        else if (name == "client")
            runs->client = true;
        else
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QList<int> sizes, delays{0, 1, 10, 30};
    Runs runs;
    int clientUpTo = 30;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        bool ok = false;
        if (arg.startsWith("--delays="))
            delays = IntList(arg.mid(9), &ok);
        else if (arg.startsWith("--runs="))
            ok = ParseRuns(arg.mid(7), &runs);
        else if (arg.startsWith("--client-up-to="))
            clientUpTo = arg.mid(15).toInt(&ok);
        else
            sizes << arg.toInt(&ok);
        if (!ok || (!sizes.isEmpty() && sizes.last() < 0)) {
            std::fprintf(stderr, "usage: network_bench [--delays=0,1,10,30] "
                                 "[--runs=embedded,plain,batched,client] [--client-up-to=MS] "
                                 "[reservations...]\n");
            return 2;
        }
    }
    if (sizes.isEmpty())
        sizes = {3000};
    runs.client = runs.client && runs.plain;
    fbtest::FirebirdServer server;
    if (!server.start()) {
        std::fprintf(stderr, "server: %s\n", qPrintable(server.error()));
        return 2;
    }
    bool met = true;
    for (int n : sizes) {
        QElapsedTimer making;
        making.start();
        drivertest::DemoSite site(n);
        const QString prepared = site.filePath(QStringLiteral("prepared.fdb"));
        const QString database = site.filePath(QStringLiteral("run.fdb"));
        if (!site.ok() || !CopyFresh(site.databasePath(), prepared) ||
            !CopyFresh(prepared, database)) {
            std::fprintf(stderr, "demo database: %s\n", qPrintable(site.error()));
            return 2;
        }
        std::printf("%d reservations: demo database made in %.1f s\n", n,
                    making.nsecsElapsed() / 1e9);
        Measure embedded;
        if (runs.embedded) {
            embedded = RunProgram(site, database, QString(), nullptr, false);
            std::printf("  embedded run %.1f s (%d statements, %d row calls in step 7)\n",
                        embedded.seconds, embedded.statements, embedded.rowCalls);
            met = met && embedded.ok;
        }
        std::printf("  %5s %-8s %10s %10s %10s %10s %10s %12s %8s %10s\n", "ms/rt", "run",
                    "statements", "trips/stmt", "trips/call", "gap [ms]", "time [s]",
                    "estimate [s]", "error", "/embedded");
        for (int delay : delays) {
            TcpRelay relay(server.port(), std::chrono::microseconds(delay * 500));
            const QString served =
                QStringLiteral("127.0.0.1/%1:%2").arg(relay.port()).arg(database);
            if (!CopyFresh(prepared, database))
                return 2;
            const PreviewReport preview = Preview(site, served, server.password());
            const RunEstimate &estimate = preview.estimate;
            std::printf("  %5d preview: round trip %.2f ms, server %.4f ms a row read, count "
                        "queries %.0f ms (%.2f ms a call); %d groups, %d stays, %d "
                        "reservations\n",
                        delay, preview.link.roundTripMs, preview.link.serverRowMs,
                        preview.link.countQueriesMs, estimate.serverMsPerCall, preview.groups,
                        preview.stays, preview.reservations);
            std::fflush(stdout); // a long run follows
            const bool judged = delay == 1 || delay == 30;
            QStringList statements;
            if (runs.plain) {
                const Measure plain = RunProgram(site, served, server.password(), &relay, false);
                statements = SentStatements(site.logEntries());
                PrintRow(delay, "plain", plain, estimate.plainSeconds, embedded.seconds);
                met = met && plain.ok && plain.longestGapMs < 100 &&
                      (!judged || EstimateHolds(plain, estimate.plainSeconds));
            }
            if (runs.batched) {
                if (!CopyFresh(prepared, database))
                    return 2;
                const Measure batched = RunProgram(site, served, server.password(), &relay, true);
                PrintRow(delay, "batched", batched, estimate.batchedSeconds, embedded.seconds);
                met = met && batched.ok && batched.perRowCall() <= 0.1 &&
                      batched.longestGapMs < 100 &&
                      (!judged || EstimateHolds(batched, estimate.batchedSeconds));
                if (delay == 30 && runs.embedded)
                    met = met && batched.seconds <= 3 * embedded.seconds;
            }
            if (runs.client && delay <= clientUpTo) {
                const Measure client = RunClient(site, server, relay, prepared, statements);
                PrintRow(delay, "client", client, 0, embedded.seconds);
                met = met && client.ok;
            }
        }
    }
    std::printf("targets: %s\n", met ? "met" : "MISSED");
    return met ? 0 : 1;
}
