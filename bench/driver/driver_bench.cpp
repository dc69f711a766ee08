// driver_bench [sizes...]: for each size (default 1000 10000 50000) makes a
// demo database, runs the update unattended in this process and times it,
// then sends the statements of its log to a fresh copy of the same database
// with the command-line client, committing after each, and compares.
//
// Targets: at 50,000 reservations the run takes at most 1.1 times the
// client's time, and no gap between two pumps of the run exceeds 100 ms.
#include "app/d08_objects.h"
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
#include <cstdio>

namespace {

// Times the pumps and step 7 of a run.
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
    void showNotice(int, const QStringList &) override {}
    void showPlainMessage(const QString &text) override
    {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    }
    void processEvents() override
    {
        const qint64 now = m_clock.nsecsElapsed();
        if (m_lastPump >= 0 && now - m_lastPump > longestGap) {
            longestGap = now - m_lastPump;
            longestGapAt = QStringLiteral("pump %1, after progress %2").arg(pumps).arg(m_position);
        }
        m_lastPump = now;
        ++pumps;
        QCoreApplication::processEvents();
    }

    QString status;
    int pumps = 0;
    int pumpsAtStep7 = 0;
    int step7Rows = 0;
    qint64 step7Start = 0;
    qint64 step7End = 0;
    qint64 longestGap = 0;
    QString longestGapAt;

private:
    int m_position = 0;
    QElapsedTimer m_clock;
    qint64 m_lastPump = -1;
};

struct Result {
    bool ok = false;
    double runSeconds = 0;
    double step7Seconds = 0;
    int step7Rows = 0;
    double longestGapMs = 0;
    int failed = 0;
    double clientSeconds = 0;
};

// The statements of the log, each with a commit after it, for the client.
QByteArray ClientScript(const QStringList &entries, int *count)
{
    QByteArray script = "SET SQL DIALECT 1;\nSET TERM ^ ;\n";
    *count = 0;
    for (const QString &entry : entries) {
        for (const char *label : {"EXEC SQL       | ", "SELECT SQL     | "}) {
            if (entry.startsWith(QLatin1String(label))) {
                script += toCp1250(entry.mid(int(qstrlen(label)))) + "^\nCOMMIT^\n";
                ++*count;
            }
        }
    }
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

// A freshly loaded database has no index statistics, and the server then
// plans the row queries as full scans; a hotel's maintained database has
// them, so the benchmark computes them first.
bool RefreshIndexStatistics(const QString &folder, const QString &database)
{
    const QString script = folder + QStringLiteral("statistics.sql");
    QByteArray errors;
    const bool ok = WriteFile(script, "SET TERM ^ ;\n"
                                      "EXECUTE BLOCK AS DECLARE n VARCHAR(63); BEGIN\n"
                                      "  FOR SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES\n"
                                      "      WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 INTO :n DO\n"
                                      "    EXECUTE STATEMENT 'SET STATISTICS INDEX ' || n;\n"
                                      "END^\nCOMMIT^\n") &&
                    RunClient(script, database, &errors);
    if (!ok)
        std::fprintf(stderr, "index statistics: %s\n", errors.left(2000).constData());
    return ok;
}

Result Measure(int reservations)
{
    Result result;
    QElapsedTimer timer;
    timer.start();
    drivertest::DemoSite site(reservations);
    if (!site.ok()) {
        std::fprintf(stderr, "cannot make the demo database: %s\n", qPrintable(site.error()));
        return result;
    }
    if (!RefreshIndexStatistics(site.dir(), site.databasePath()))
        return result;
    const QString reference = site.filePath(QStringLiteral("reference.fdb"));
    QFile::copy(site.databasePath(), reference);
    std::printf("  demo database of %d reservations made in %.1f s\n", reservations,
                timer.elapsed() / 1000.0);

    drivertest::ScopedEnv engineConfig("DBENGINE_INI", QFile::encodeName(site.engineConfigPath()));
    setExecutableDirOverride(site.dir());
    setUnattended(true);
    {
        TimingOperator ui;
        D08MainObjects objects;
        UpdateDriver driver(objects, ui);
        timer.restart();
        driver.ReadConfiguration();
        driver.ConnectDatabase();
        driver.AdvGlowButton1Click();
        result.runSeconds = timer.nsecsElapsed() / 1e9;
        result.ok = driver.lastOutcome() == UpdateDriver::Outcome::Completed;
        result.failed = driver.failedStatements();
        result.step7Seconds = (ui.step7End - ui.step7Start) / 1e9;
        result.step7Rows = ui.step7Rows;
        result.longestGapMs = ui.longestGap / 1e6;
        std::printf("  longest gap between pumps: %s\n", qPrintable(ui.longestGapAt));
        if (ui.status != QLatin1String("Database connect OK"))
            std::fprintf(stderr, "connect step: %s\n", qPrintable(ui.status));
    }
    Session().Close();
    setExecutableDirOverride(QString());

    int statements = 0;
    const QByteArray script = ClientScript(site.logEntries(), &statements);
    const QString scriptPath = site.filePath(QStringLiteral("reference.sql"));
    if (!WriteFile(scriptPath, script))
        return result;
    QByteArray errors;
    timer.restart();
    const bool clientOk = RunClient(scriptPath, reference, &errors);
    result.clientSeconds = timer.nsecsElapsed() / 1e9;
    if (!clientOk) {
        std::fprintf(stderr, "client failed: %s\n", errors.left(2000).constData());
        result.ok = false;
    }
    std::printf("  %d statements in the log\n", statements);
    return result;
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
    for (int i = 1; i < argc; ++i) {
        bool ok = false;
        const int n = QByteArray(argv[i]).toInt(&ok);
        if (!ok || n < 0) {
            std::fprintf(stderr, "usage: driver_bench [reservations...]\n");
            return 2;
        }
        sizes << n;
    }
    if (sizes.isEmpty())
        sizes = {1000, 10000, 50000};

    bool targetsMet = true;
    std::printf("%12s %10s %14s %12s %10s %8s\n", "reservations", "run [s]", "step 7 rows/s",
                "max gap [ms]", "client [s]", "ratio");
    for (int n : sizes) {
        std::printf("%d reservations:\n", n);
        std::fflush(stdout);
        const Result r = Measure(n);
        const double ratio = r.clientSeconds > 0 ? r.runSeconds / r.clientSeconds : 0;
        const double rowsPerSecond = r.step7Seconds > 0 ? r.step7Rows / r.step7Seconds : 0;
        std::printf("%12d %10.2f %14.0f %12.1f %10.2f %8.3f%s\n", n, r.runSeconds, rowsPerSecond,
                    r.longestGapMs, r.clientSeconds, ratio,
                    r.ok ? "" : "  (the run or the client failed)");
        std::fflush(stdout);
        if (!r.ok || r.longestGapMs > 100)
            targetsMet = false;
        if (n >= 50000 && ratio > 1.1)
            targetsMet = false;
    }
    std::printf("targets (ratio <= 1.1 at 50,000, every pump gap < 100 ms): %s\n",
                targetsMet ? "met" : "MISSED");
    return targetsMet ? 0 : 1;
}
