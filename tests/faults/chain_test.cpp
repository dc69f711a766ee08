// A hotel chain from one desk: one installed program, one dbengine.ini with
// an alias per hotel, run over the list with xargs as a support team would,
// against databases behind the private server. Each hotel must end as after
// a clean run of its own, with a log and a JSON line of its own.
#include "hostdb/demodata.h"
#include "hostdb/hostdatabase.h"
#include "platform/cp1250.h"
#include "tests/driver/driver_fixture.h"
#include "tests/driver/program_fixture.h"
#include "tests/faults/database_state.h"
#include "tests/support/firebird/firebird_fixture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace drivertest;

namespace {

// Eight hotels, one of them with a blank in its alias as people name them.
const QStringList kHotels{
    QStringLiteral("HOTEL1"), QStringLiteral("HOTEL2"),      QStringLiteral("HOTEL3"),
    QStringLiteral("HOTEL4"), QStringLiteral("HOTEL5"),      QStringLiteral("HOTEL6"),
    QStringLiteral("HOTEL7"), QStringLiteral("Hotel Praha"),
};
// A hotel of its own for the alias listed twice.
const QString kTwice = QStringLiteral("HOTEL9");

QString DatabaseFile(const QString &alias)
{
    QString name = alias.toLower();
    return name.replace(u' ', u'_') + QStringLiteral(".fdb");
}

// The run log's entries without their timestamps.
QStringList LogEntries(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList entries;
    for (const auto &entry : ParseLog(fromCp1250(file.readAll())))
        entries << entry.second;
    return entries;
}

struct Batch {
    bool finished = false;
    int exitCode = -1;
    QList<QJsonObject> reports; // one a line of standard output
    QString errorOutput;
};

class HotelChain : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server = new fbtest::FirebirdServer;
        if (!server->start())
            return;
        // The support machine's folder: the program, its DIZ.ini without a
        // password, the password in a file of the owner's, and one
        // dbengine.ini with every hotel. Its own kvt.fdb serves for the clean
        // single run everything is compared with.
        support = new DemoSite;
        if (!support->ok())
            return;
        PlaceProgram(*support);
        support->writeFile(QStringLiteral("DIZ.ini"), "[Params]\r\nUser=SYSDBA\r\n");
        support->writeFile(QStringLiteral("heslo"), server->password().toUtf8() + '\n');
        ::chmod(QFile::encodeName(passwordFile()).constData(), 0600);

        QList<fbtest::AliasConfig> aliases;
        fbtest::AliasConfig reference;
        reference.serverName = server->serverName(support->databasePath());
        aliases << reference;
        DemoOptions options;
        options.reservations = DemoGenerator::showcaseSize();
        for (const QString &alias : kHotels + QStringList{kTwice}) {
            const QString file = support->filePath(DatabaseFile(alias));
            QString error;
            if (!createDemoDatabase(file, options, &error))
                return;
            fbtest::AliasConfig hotel;
            hotel.name = alias;
            hotel.serverName = server->serverName(file);
            aliases << hotel;
        }
        if (!fbtest::writeEngineConfig(support->engineConfigPath(), aliases))
            return;

        const Outcome clean = runProgram(
            {QStringLiteral("auto"), QStringLiteral("--password-file=") + passwordFile()});
        if (!clean.finished || clean.exitCode != 0)
            return;
        cleanState = new DatabaseState(ReadState(*server, support->databasePath()));
        cleanLog = new QStringList(support->logEntries());
    }

    static void TearDownTestSuite()
    {
        delete cleanLog;
        delete cleanState;
        delete support;
        delete server;
        cleanLog = nullptr;
        cleanState = nullptr;
        support = nullptr;
        server = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(server && server->running()) << (server ? server->error().toStdString() : "");
        ASSERT_TRUE(support && support->ok()) << (support ? support->error().toStdString() : "");
        ASSERT_TRUE(cleanState) << "the clean single run failed";
    }

    static QString passwordFile() { return support->filePath(QStringLiteral("heslo")); }

    static QProcessEnvironment environment()
    {
        // The dbengine.ini beside the program, as on the support machine.
        return ProgramEnvironment(*support, "C");
    }

    static Outcome runProgram(const QStringList &arguments)
    {
        return RunProgram(support->filePath(QStringLiteral("velmora-da")), arguments,
                          environment());
    }

    // The support team's command: one line an alias on xargs' input, the
    // given number of runs at once, the JSON lines collected from its output.
    static Batch runBatch(const QStringList &aliases, int atOnce)
    {
        QProcess xargs;
        xargs.setProcessEnvironment(environment());
        xargs.start(QStringLiteral("xargs"),
                    {QStringLiteral("-P"), QString::number(atOnce), QStringLiteral("-I"),
                     QStringLiteral("{}"), support->filePath(QStringLiteral("velmora-da")),
                     QStringLiteral("--alias={}"), QStringLiteral("--json"),
                     QStringLiteral("--password-file=") + passwordFile()});
        xargs.write(aliases.join(u'\n').toUtf8() + '\n');
        xargs.closeWriteChannel();
        Batch batch;
        batch.finished = xargs.waitForFinished(600000);
        batch.exitCode = xargs.exitStatus() == QProcess::NormalExit ? xargs.exitCode() : -1;
        batch.errorOutput = QString::fromUtf8(xargs.readAllStandardError());
        for (const QByteArray &line : xargs.readAllStandardOutput().split('\n')) {
            if (line.isEmpty())
                continue;
            QJsonParseError error;
            const QJsonDocument document = QJsonDocument::fromJson(line, &error);
            EXPECT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
            batch.reports << document.object();
        }
        return batch;
    }

    static QString logOf(const QString &alias)
    {
        return support->filePath(QStringLiteral("KVTMG2022-%1.log"))
            .arg(alias == QLatin1String("Hotel Praha") ? QStringLiteral("hotel_praha-*")
                                                       : alias.toLower());
    }

    static inline fbtest::FirebirdServer *server = nullptr;
    static inline DemoSite *support = nullptr;
    static inline DatabaseState *cleanState = nullptr;
    static inline QStringList *cleanLog = nullptr;
};

TEST_F(HotelChain, EightHotelsAtOnceEachAsAfterACleanRunThenNothingLeft)
{
    const Batch first = runBatch(kHotels, 8);
    ASSERT_TRUE(first.finished);
    // xargs exits 0 only when every run did.
    EXPECT_EQ(first.exitCode, 0) << first.errorOutput.toStdString();
    ASSERT_EQ(first.reports.size(), kHotels.size()) << first.errorOutput.toStdString();

    QSet<QString> logs;
    for (const QJsonObject &report : first.reports) {
        const QString alias = report.value("alias").toString();
        SCOPED_TRACE(alias.toStdString());
        ASSERT_TRUE(kHotels.contains(alias));
        EXPECT_EQ(report.value("exit_status").toInt(-1), 0);
        EXPECT_EQ(report.value("outcome").toString(), QStringLiteral("completed"));
        EXPECT_EQ(report.value("database").toString(),
                  server->serverName(support->filePath(DatabaseFile(alias))));
        EXPECT_TRUE(report.value("other_connections").toArray().isEmpty())
            << "runs on different databases do not see each other";

        const QString log = report.value("log").toString();
        EXPECT_TRUE(QDir::match(logOf(alias), log)) << log.toStdString();
        EXPECT_FALSE(logs.contains(log)) << "a log shared by two hotels";
        logs.insert(log);
        // The whole log is one run, entry for entry the clean run's.
        EXPECT_EQ(LogEntries(log), *cleanLog);

        EXPECT_EQ(ReadState(*server, support->filePath(DatabaseFile(alias))), *cleanState);
    }
    // The log beside the program still holds the clean run alone.
    EXPECT_EQ(LogEntries(support->logPath()), *cleanLog);

    const Batch second = runBatch(kHotels, 8);
    ASSERT_TRUE(second.finished);
    EXPECT_EQ(second.exitCode, 0) << second.errorOutput.toStdString();
    ASSERT_EQ(second.reports.size(), kHotels.size());
    for (const QJsonObject &report : second.reports) {
        const QString alias = report.value("alias").toString();
        SCOPED_TRACE(alias.toStdString());
        EXPECT_TRUE(report.value("nothing_left_to_do").toBool());
        EXPECT_EQ(report.value("groups").toInt(-1), 0);
        EXPECT_EQ(report.value("reservations").toInt(-1), 0);
        EXPECT_EQ(ReadState(*server, support->filePath(DatabaseFile(alias))), *cleanState);
    }
}

TEST_F(HotelChain, AliasListedTwiceRunsOnceAndNothingIsDoubled)
{
    const Batch batch = runBatch({kTwice, kTwice}, 2);
    ASSERT_TRUE(batch.finished);
    // The refused run reports too, so that a script learns of it.
    ASSERT_EQ(batch.reports.size(), 2) << batch.errorOutput.toStdString();
    // Two lawful ends: the runs overlapped and one refused, or the second
    // started after the first had ended and found nothing left. Two runs that
    // start at the same moment may also both refuse. Never both go on.
    int changed = 0;
    int refused = 0;
    for (const QJsonObject &report : batch.reports) {
        EXPECT_EQ(report.value("alias").toString(), kTwice);
        if (report.value("groups").toInt() > 0 || report.value("reservations").toInt() > 0) {
            ++changed;
            EXPECT_EQ(report.value("outcome").toString(), QStringLiteral("completed"));
        } else if (report.value("exit_status").toInt() != 0) {
            ++refused;
            EXPECT_EQ(report.value("outcome").toString(),
                      QStringLiteral("other_run_connected"));
            EXPECT_EQ(report.value("exit_status").toInt(), 1);
        } else {
            EXPECT_TRUE(report.value("nothing_left_to_do").toBool());
        }
    }
    EXPECT_LE(changed, 1) << batch.errorOutput.toStdString();
    // xargs gives 123 when a run ended with 1 to 125.
    EXPECT_EQ(batch.exitCode, refused > 0 ? 123 : 0) << batch.errorOutput.toStdString();
    if (changed == 1) {
        EXPECT_EQ(ReadState(*server, support->filePath(DatabaseFile(kTwice))), *cleanState);
    }
}

} // namespace
