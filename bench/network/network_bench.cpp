// network_bench [sizes...]: for each size (default 10000 50000) makes a demo
// database, serves it from the private Firebird server behind a relay that
// counts round trips, runs the update unattended in this process and then
// sends the statements of its log with the command-line client (a COMMIT
// after each) through the same relay; both without delay and with 0.5 ms
// each way (1 ms per round trip).
//
// Targets at 50,000 reservations with 1 ms per round trip: at most 2 round
// trips per statement, and the run at most half the client's time.
#include "app/d08_objects.h"
#include "app/unattended.h"
#include "app/update_driver.h"
#include "db/session.h"
#include "platform/appdir.h"
#include "platform/cp1250.h"
#include "tests/support/relay/relay.h"
#include "tests/driver/driver_fixture.h"
#include "tests/support/firebird/firebird_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <algorithm>
#include <cstdio>

namespace {

struct Measure {
    bool ok = false;
    double seconds = 0;
    long long roundTrips = 0;
    int statements = 0;
    // Round trips per row of the split and of the fee phase (the program).
    double splitRow = 0, feeRow = 0;
    double perStatement() const { return statements > 0 ? double(roundTrips) / statements : 0; }
};

// The run's statements as its log names them, in their order.
QStringList SentStatements(const QStringList &entries)
{
    QStringList out;
    const QString exec = QStringLiteral("EXEC SQL       | ");
    const QString select = QStringLiteral("SELECT SQL     | ");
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

Measure RunProgram(drivertest::DemoSite &site, const fbtest::FirebirdServer &server,
                   TcpRelay &relay, const QString &prepared)
{
    Measure m;
    const QString database = site.filePath(QStringLiteral("run.fdb"));
    QFile::remove(site.logPath());
    if (!CopyFresh(prepared, database))
        return m;
    site.writeEngineConfig(QStringLiteral("127.0.0.1/%1:%2").arg(relay.port()).arg(database));
    site.writeFile(QStringLiteral("DIZ.ini"), "[Params]\r\nAlias=KVT\r\nUser=SYSDBA\r\nPassword=" +
                                                  server.password().toLatin1() + "\r\n");
    drivertest::ScopedEnv engineConfig("DBENGINE_INI", QFile::encodeName(site.engineConfigPath()));
    setExecutableDirOverride(site.dir());
    setUnattended(true);
    {
        // The pumps of step 7 come one per row; progress 6 holds during the
        // split phase, 7 during the fee phase.
        drivertest::RecordingOperator ui;
        long long first[8] = {}, last[8] = {};
        int pumps[8] = {};
        ui.onPump = [&](drivertest::RecordingOperator &r) {
            r.timeline.clear();
            const int phase = r.progressPosition;
            if (phase == 6 || phase == 7) {
                if (pumps[phase]++ == 0)
                    first[phase] = relay.roundTrips();
                last[phase] = relay.roundTrips();
            }
        };
        D08MainObjects objects;
        UpdateDriver driver(objects, ui);
        driver.ReadConfiguration();
        relay.resetCount();
        QElapsedTimer timer;
        timer.start();
        driver.ConnectDatabase();
        driver.AdvGlowButton1Click();
        m.seconds = timer.nsecsElapsed() / 1e9;
        m.roundTrips = relay.roundTrips();
        m.ok = driver.lastOutcome() == UpdateDriver::Outcome::Completed;
        // The first pump of a phase follows its first row; the last of the
        // fee phase closes step 7.
        if (pumps[6] > 1)
            m.splitRow = double(last[6] - first[6]) / (pumps[6] - 1);
        if (pumps[7] > 2)
            m.feeRow = double(last[7] - first[7]) / (pumps[7] - 2);
    }
    Session().Close();
    setExecutableDirOverride(QString());
    m.statements = int(SentStatements(site.logEntries()).size());
    return m;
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

void Print(const char *who, const Measure &plain, const Measure &delayed, double clientDelayed)
{
    std::printf("  %-8s %10d %12.2f %12.2f %14.2f %10.3f%s\n", who, plain.statements,
                plain.perStatement(), plain.seconds, delayed.seconds,
                clientDelayed > 0 ? delayed.seconds / clientDelayed : 0,
                plain.ok && delayed.ok ? "" : "  (failed)");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QList<int> sizes;
    for (int i = 1; i < argc; ++i) {
        bool ok = false;
        sizes << QByteArray(argv[i]).toInt(&ok);
        if (!ok || sizes.last() < 0) {
            std::fprintf(stderr, "usage: network_bench [reservations...]\n");
            return 2;
        }
    }
    if (sizes.isEmpty())
        sizes = {10000, 50000};
    fbtest::FirebirdServer server;
    if (!server.start()) {
        std::fprintf(stderr, "server: %s\n", qPrintable(server.error()));
        return 2;
    }
    bool met = true;
    for (int n : sizes) {
        drivertest::DemoSite site(n);
        const QString prepared = site.filePath(QStringLiteral("prepared.fdb"));
        if (!site.ok() || !CopyFresh(site.databasePath(), prepared)) {
            std::fprintf(stderr, "demo database: %s\n", qPrintable(site.error()));
            return 2;
        }
        Measure program[2], client[2];
        for (int d = 0; d < 2; ++d) {
            TcpRelay relay(server.port(), std::chrono::microseconds(d == 0 ? 0 : 500));
            program[d] = RunProgram(site, server, relay, prepared);
            const QStringList statements = SentStatements(site.logEntries());
            client[d] = RunClient(site, server, relay, prepared, statements);
            std::fprintf(stderr, "%d reservations, %s: program %.1f s, client %.1f s\n", n,
                         d == 0 ? "no delay" : "1 ms/round trip", program[d].seconds,
                         client[d].seconds);
        }
        std::printf("%d reservations (%d statements):\n", n, program[0].statements);
        std::printf("  %-8s %10s %12s %12s %14s %10s\n", "", "statements", "trips/stmt",
                    "time 0 [s]", "time 1 ms [s]", "run/client");
        Print("program", program[0], program[1], client[1].seconds);
        Print("client", client[0], client[1], client[1].seconds);
        std::printf("  program round trips per row: split phase %.2f, fee phase %.2f\n",
                    program[0].splitRow, program[0].feeRow);
        std::printf("  time with 1 ms/round trip over time without: program %.2f, client %.2f\n",
                    program[0].seconds > 0 ? program[1].seconds / program[0].seconds : 0,
                    client[0].seconds > 0 ? client[1].seconds / client[0].seconds : 0);
        std::fflush(stdout);
        if (n >= 50000 &&
            (program[1].perStatement() > 2 || program[1].seconds > 0.5 * client[1].seconds))
            met = false;
        met = met && program[0].ok && program[1].ok && client[0].ok && client[1].ok;
    }
    const bool measured = std::any_of(sizes.begin(), sizes.end(), [](int n) { return n >= 50000; });
    std::printf("targets (at 50,000: <= 2 round trips per statement, run <= 0.5 x client): %s\n",
                !met       ? "MISSED"
                : measured ? "met"
                           : "not measured (no run of 50,000)");
    return met ? 0 : 1;
}
