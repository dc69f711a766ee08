// driver_bench [sizes...]: for each size (default 1000 10000 50000) makes a
// demo database, runs the update unattended in this process and times it,
// then sends the statements of its log to a fresh copy of the same database
// with the command-line client, committing after each, and compares.
//
// Targets: at 50,000 reservations the run takes at most 1.1 times the
// client's time, and no gap between two pumps of the run exceeds 100 ms. The
// gaps that hold the opening of a row query are reported apart from the rest:
// they are the server sorting the rows of a fixed query. Beside them, the
// server's own time for the longest single calls of the same work, which no
// gap of a program on one thread can undercut.
#include "app/d08_objects.h"
#include "app/loglabels.h"
#include "app/unattended.h"
#include "app/update_driver.h"
#include "db/session.h"
#include "platform/appdir.h"
#include "platform/cp1250.h"
#include "tests/driver/driver_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <algorithm>
#include <cstdio>

namespace {

// Times the pumps and step 7 of a run. The gap that follows progress 6 and 7
// holds the opening of a row query (the server sorts its rows before it gives
// the first), so those gaps are kept apart from the others.
class TimingOperator : public UpdateOperator {
public:
    TimingOperator() { m_clock.start(); }

    QString inputText(Input field) const override
    {
        return field == Input::FeeServiceNumber ? QStringLiteral("801") : QStringLiteral("50");
    }
    void focusInput(Input) override {}
    void setProgressMaximum(int) override {}
    void setProgressPosition(int position) override
    {
        m_position = position;
        if (position == 6) {
            step7Start = m_clock.nsecsElapsed();
            pumpsAtStep7 = pumps;
            m_queryOpens = true;
        } else if (position == 7) {
            m_queryOpens = true;
        } else if (position == 8) {
            step7End = m_clock.nsecsElapsed();
            // The pumps in between: one per row and the one closing step 7.
            step7Rows = pumps - pumpsAtStep7 - 1;
        }
    }
    void setIndicatorActive(bool) override {}
    void setButtonEnabled(Button, bool) override {}
    void setButtonCaptionColor(Button, TColor) override {}
    void setStatusText(const QString &text) override { status = text; }
    void setStatusHint(const QString &) override {}
    void showNotice(NoticeKind, const QStringList &) override {}
    void showPlainMessage(const QString &text) override
    {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    }
    void processEvents() override
    {
        measureGap();
        ++pumps;
        QCoreApplication::processEvents();
    }
    // While a call runs on the worker thread: a pump, not a row.
    void processEventsWhileWaiting() override
    {
        measureGap();
        QCoreApplication::processEvents();
    }

    QString status;
    int pumps = 0;
    int pumpsAtStep7 = 0;
    int step7Rows = 0;
    qint64 step7Start = 0;
    qint64 step7End = 0;
    qint64 longestQueryOpenGap = 0;
    qint64 longestOtherGap = 0;
    int otherGapsOver100ms = 0;
    QStringList slowGaps; // where the other gaps above 100 ms were

private:
    void measureGap()
    {
        const qint64 now = m_clock.nsecsElapsed();
        if (m_lastPump >= 0) {
            qint64 &longest = m_queryOpens ? longestQueryOpenGap : longestOtherGap;
            longest = std::max(longest, now - m_lastPump);
            if (m_queryOpens)
                slowGaps << QStringLiteral("%1 ms holding the row query opened at progress %2")
                                .arg((now - m_lastPump) / 1e6, 0, 'f', 1)
                                .arg(m_position);
            else if (now - m_lastPump > 100'000'000) {
                ++otherGapsOver100ms;
                slowGaps << QStringLiteral("%1 ms before pump %2 (progress %3)")
                                .arg((now - m_lastPump) / 1e6, 0, 'f', 1)
                                .arg(pumps)
                                .arg(m_position);
            }
        }
        m_queryOpens = false;
        m_lastPump = now;
    }

    QElapsedTimer m_clock;
    qint64 m_lastPump = -1;
    bool m_queryOpens = false;
    int m_position = 0;
};

// One run of the program and one of the client on fresh copies of the same
// database.
struct Trial {
    bool ok = false;
    double runSeconds = 0;
    double step7Seconds = 0;
    int step7Rows = 0;
    double queryOpenGapMs = 0;
    double otherGapMs = 0;
    int otherGapsOver100ms = 0;
    int pumps = 0;
    int statements = 0;
    double clientSeconds = 0;
};

double Median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

// The statements of the log, each with a commit after it, for the client.
// The statements the run sent, in their order, as its log names them.
QStringList LoggedStatements(const QStringList &entries)
{
    QStringList statements;
    for (const QString &entry : entries) {
        for (const QLatin1StringView label : {loglabel::Exec, loglabel::Select}) {
            if (entry.startsWith(label))
                statements << entry.mid(label.size());
        }
    }
    return statements;
}

QByteArray ClientScript(const QStringList &entries, int *count)
{
    QByteArray script = "SET SQL DIALECT 1;\nSET TERM ^ ;\n";
    const QStringList statements = LoggedStatements(entries);
    for (const QString &statement : statements)
        script += toCp1250(statement) + "^\nCOMMIT^\n";
    *count = int(statements.size());
    return script;
}

QString ClientProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
}

// Runs a script file with the client on a database; false when a statement
// failed. Dialect-1 date warnings are not failures.
bool RunClient(const QString &scriptPath, const QString &database, QByteArray *errors)
{
    QProcess client;
    client.setStandardOutputFile(QProcess::nullDevice());
    client.start(ClientProgram(),
                 {QStringLiteral("-q"), QStringLiteral("-ch"), QStringLiteral("WIN1250"),
                  QStringLiteral("-u"), QStringLiteral("SYSDBA"), QStringLiteral("-i"), scriptPath,
                  database});
    client.waitForFinished(-1);
    *errors = client.readAllStandardError();
    return client.exitStatus() == QProcess::NormalExit && client.exitCode() == 0 &&
           !errors->contains("Statement failed");
}

bool WriteFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(content) == content.size();
}

// The program's run on a fresh copy of the prepared database, then the
// client with the statements of its log on another fresh copy.
Trial RunTrial(const drivertest::DemoSite &site, const QString &prepared)
{
    Trial trial;
    QFile::remove(site.databasePath());
    QFile::remove(site.logPath());
    if (!QFile::copy(prepared, site.databasePath()))
        return trial;

    drivertest::ScopedEnv engineConfig("DBENGINE_INI", QFile::encodeName(site.engineConfigPath()));
    setExecutableDirOverride(site.dir());
    QElapsedTimer timer;
    {
        TimingOperator ui;
        D08MainObjects objects;
        UpdateDriver driver(objects, ui, RunMode::Unattended);
        timer.start();
        driver.ReadConfiguration();
        driver.ConnectDatabase();
        driver.AdvGlowButton1Click();
        trial.runSeconds = timer.nsecsElapsed() / 1e9;
        trial.ok = driver.lastOutcome() == UpdateDriver::Outcome::Completed;
        trial.step7Seconds = (ui.step7End - ui.step7Start) / 1e9;
        trial.step7Rows = ui.step7Rows;
        trial.queryOpenGapMs = ui.longestQueryOpenGap / 1e6;
        trial.otherGapMs = ui.longestOtherGap / 1e6;
        trial.otherGapsOver100ms = ui.otherGapsOver100ms;
        trial.pumps = ui.pumps;
        for (const QString &gap : std::as_const(ui.slowGaps))
            std::printf("        slow: %s\n", qPrintable(gap));
        if (ui.status != QLatin1String("Database connect OK"))
            std::fprintf(stderr, "connect step: %s\n", qPrintable(ui.status));
    }
    Session().Close();
    setExecutableDirOverride(QString());

    const QByteArray script = ClientScript(site.logEntries(), &trial.statements);
    const QString scriptPath = site.filePath(QStringLiteral("reference.sql"));
    const QString reference = site.filePath(QStringLiteral("reference.fdb"));
    QFile::remove(reference);
    if (!WriteFile(scriptPath, script) || !QFile::copy(prepared, reference)) {
        trial.ok = false;
        return trial;
    }
    QByteArray errors;
    timer.restart();
    const bool clientOk = RunClient(scriptPath, reference, &errors);
    trial.clientSeconds = timer.nsecsElapsed() / 1e9;
    if (!clientOk) {
        std::fprintf(stderr, "client failed: %s\n", errors.left(2000).constData());
        trial.ok = false;
    }
    return trial;
}

// What the server alone needs for the longest calls of the same work: the
// client runs the statements of a run's log with their timings, and counts the
// rows of each row query where the run opens it. No program on one thread can
// keep its pumps closer together than these single calls.
struct ServerFloor {
    bool ok = false;
    double staysQueryMs = 0;
    double reservationsQueryMs = 0;
    double longestStatementMs = 0;
};

QByteArray RowQueryCount(TQuery &query)
{
    // On one line, so that the client's echo names it in one.
    QString text = query.SQL().Text().simplified();
    text.replace(QLatin1String(":ADatum"), QLatin1String("'1.1.2022'"));
    return "select count(*) from (" + toCp1250(text) + ")^\nCOMMIT^\n";
}

ServerFloor MeasureServerFloor(const drivertest::DemoSite &site, const QString &prepared,
                               const QStringList &entries)
{
    ServerFloor floor;
    D08MainObjects objects;
    const QByteArray staysQuery = RowQueryCount(objects.QueryPobyty);
    const QByteArray reservationsQuery = RowQueryCount(objects.QueryRezervace);
    QByteArray script = "SET SQL DIALECT 1;\nSET ECHO ON;\nSET STATS ON;\nSET TERM ^ ;\n";
    bool staysDone = false, reservationsDone = false;
    for (const QString &statement : LoggedStatements(entries)) {
        const bool split = statement.startsWith(QLatin1String("execute procedure REC_DIZ_"));
        const bool fee = statement.startsWith(QLatin1String("select OID from REC_MG_"));
        const bool last = statement.startsWith(QLatin1String("delete from CISSLUZ"));
        if (!staysDone && (split || fee || last)) {
            script += staysQuery;
            staysDone = true;
        }
        if (!reservationsDone && (fee || last)) {
            script += reservationsQuery;
            reservationsDone = true;
        }
        script += toCp1250(statement) + "^\nCOMMIT^\n";
    }
    const QString scriptPath = site.filePath(QStringLiteral("floor.sql"));
    const QString database = site.filePath(QStringLiteral("floor.fdb"));
    QFile::remove(database);
    if (!WriteFile(scriptPath, script) || !QFile::copy(prepared, database))
        return floor;
    QProcess client;
    client.setProcessChannelMode(QProcess::MergedChannels);
    client.start(ClientProgram(),
                 {QStringLiteral("-ch"), QStringLiteral("WIN1250"), QStringLiteral("-u"),
                  QStringLiteral("SYSDBA"), QStringLiteral("-i"), scriptPath, database});
    client.waitForFinished(-1);
    QFile::remove(database);
    // The echo names each statement; its timing follows its output.
    enum { Other, Stays, Reservations } statement = Other;
    const QList<QByteArray> lines = client.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith("Elapsed time= ")) {
            const double ms = line.mid(14).split(' ').value(0).toDouble() * 1000;
            if (statement == Stays)
                floor.staysQueryMs = ms;
            else if (statement == Reservations)
                floor.reservationsQueryMs = ms;
            else
                floor.longestStatementMs = std::max(floor.longestStatementMs, ms);
        } else if (line.startsWith("select count(*) from (select distinct CisloSkupiny")) {
            statement = Stays;
        } else if (line.startsWith("select count(*) from (select distinct rec_mm")) {
            statement = Reservations;
        } else if (line.startsWith("COMMIT") || line.startsWith("execute ") ||
                   line.startsWith("select ") || line.startsWith("INSERT ") ||
                   line.startsWith("update ") || line.startsWith("delete ") ||
                   line.startsWith("CREATE ")) {
            statement = Other;
        }
    }
    floor.ok = client.exitStatus() == QProcess::NormalExit && staysDone && reservationsDone;
    return floor;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (ClientProgram().isEmpty()) {
        std::fprintf(stderr, "isql-fb is not installed\n");
        return 2;
    }
    QList<int> sizes;
    int repeats = 3;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        bool ok = false;
        if (arg.startsWith("--repeat=")) {
            repeats = arg.mid(9).toInt(&ok);
            ok = ok && repeats > 0;
        } else {
            const int n = arg.toInt(&ok);
            ok = ok && n >= 0;
            sizes << n;
        }
        if (!ok) {
            std::fprintf(stderr, "usage: driver_bench [--repeat=N] [reservations...]\n");
            return 2;
        }
    }
    if (sizes.isEmpty())
        sizes = {1000, 10000, 50000};

    bool targetsMet = true;
    for (int n : sizes) {
        std::printf("%d reservations:\n", n);
        QElapsedTimer timer;
        timer.start();
        drivertest::DemoSite site(n);
        const QString prepared = site.filePath(QStringLiteral("prepared.fdb"));
        if (!site.ok() || !QFile::copy(site.databasePath(), prepared)) {
            std::fprintf(stderr, "cannot make the demo database: %s\n", qPrintable(site.error()));
            return 2;
        }
        std::printf("  demo database made in %.1f s\n", timer.elapsed() / 1000.0);
        std::printf("  %5s %9s %13s %16s %16s %10s %7s\n", "trial", "run [s]", "step 7 rows/s",
                    "query gap [ms]", "other gap [ms]", "client [s]", "ratio");
        QList<double> runs, clients, ratios, queryGaps, otherGaps, rates;
        bool ok = true;
        for (int r = 0; r < repeats; ++r) {
            const Trial t = RunTrial(site, prepared);
            ok = ok && t.ok;
            const double ratio = t.clientSeconds > 0 ? t.runSeconds / t.clientSeconds : 0;
            const double rate = t.step7Seconds > 0 ? t.step7Rows / t.step7Seconds : 0;
            std::printf("  %5d %9.2f %13.0f %16.1f %10.1f (%d>100) %10.2f %7.3f%s\n", r + 1,
                        t.runSeconds, rate, t.queryOpenGapMs, t.otherGapMs, t.otherGapsOver100ms,
                        t.clientSeconds, ratio, t.ok ? "" : "  (the run or the client failed)");
            std::fflush(stdout);
            runs << t.runSeconds;
            clients << t.clientSeconds;
            ratios << ratio;
            queryGaps << t.queryOpenGapMs;
            otherGaps << t.otherGapMs;
            rates << rate;
        }
        const ServerFloor floor = MeasureServerFloor(site, prepared, site.logEntries());
        if (floor.ok)
            std::printf("  the server alone (client, same work): stays query %.0f ms, reservations "
                        "query %.0f ms, longest other statement %.0f ms\n",
                        floor.staysQueryMs, floor.reservationsQueryMs, floor.longestStatementMs);
        else
            std::printf("  the server's own times could not be measured\n");
        const double ratio = Median(ratios);
        const double gap = std::max(Median(queryGaps), Median(otherGaps));
        std::printf("  median %7.2f %13.0f %16.1f %16.1f %10.2f %7.3f\n", Median(runs),
                    Median(rates), Median(queryGaps), Median(otherGaps), Median(clients), ratio);
        if (!ok || gap > 100 || (n >= 50000 && ratio > 1.1))
            targetsMet = false;
    }
    std::printf("targets (median ratio <= 1.1 at 50,000, median longest pump gap < 100 ms): %s\n",
                targetsMet ? "met" : "MISSED");
    return targetsMet ? 0 : 1;
}
