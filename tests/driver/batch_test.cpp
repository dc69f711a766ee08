// The row calls of step 7 sent in batches: the program itself, run through a
// relay against the private server, leaves the same database and the same
// log as the run that sends them one by one, on two copies of one database.
#include "tests/driver/program_fixture.h"
#include "tests/support/firebird/firebird_fixture.h"
#include "tests/support/relay/relay.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace drivertest;

namespace {

// A copy of the program beside a demo database that the private server
// serves; the program reaches it through the relay.
class ServedProgram {
public:
    ServedProgram(const fbtest::FirebirdServer &server, int relayPort, const QString &databaseFrom,
                  const QByteArray &extraParams)
        : m_server(server)
    {
        if (!site.ok())
            return;
        QFile::remove(site.databasePath());
        QFile::copy(databaseFrom, site.databasePath());
        PlaceProgram(site);
        site.writeEngineConfig(
            QStringLiteral("127.0.0.1/%1:%2").arg(relayPort).arg(site.databasePath()));
        site.writeFile(QStringLiteral("DIZ.ini"),
                       "[Params]\r\nAlias=KVT\r\nUser=SYSDBA\r\nPassword=" +
                           server.password().toLatin1() + "\r\n" + extraParams);
        site.writeFile(
            QStringLiteral("probe.ini"),
            "[KVT]\nSERVER NAME=" + server.serverName(site.databasePath()).toLocal8Bit() +
                "\nUSER NAME=SYSDBA\nLANGDRIVER=WIN1250\nSQL DIALECT=1\n");
    }

    Outcome run(const QStringList &arguments)
    {
        QProcess process;
        process.setProcessEnvironment(ProgramEnvironment(site, "C"));
        process.start(site.filePath(QStringLiteral("velmora-da")), arguments);
        Outcome outcome;
        outcome.finished = process.waitForFinished(300000);
        outcome.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        outcome.errorOutput = QString::fromUtf8(process.readAllStandardError());
        outcome.output = QString::fromUtf8(process.readAllStandardOutput());
        return outcome;
    }

    fbtest::IsqlResult script(const QString &text) const
    {
        return m_server.runScript(site.databasePath(), text);
    }

    // Every row of every table and the generators' values; the moments rows
    // were written at (the clock's time of day) left out.
    QStringList content() const
    {
        ScopedEnv env("DBENGINE_INI",
                      QFile::encodeName(site.filePath(QStringLiteral("probe.ini"))));
        DbProbe probe(m_server.password());
        static const QRegularExpression moment(
            QStringLiteral("[0-9]{2}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}"));
        QStringList rows = probe.content();
        for (QString &row : rows)
            row.replace(moment, QStringLiteral("<moment>"));
        return rows;
    }

    DemoSite site;

private:
    const fbtest::FirebirdServer &m_server;
};

// A trigger that refuses the copy a split makes of group 13's stays, after
// the split has drawn the copy's number; and a currency without a rate on
// reservation 20's lines, which stops its fee call.
const char *const kFailingRows =
    "set term ^;\n"
    "create trigger T_REFUSE_13 for REC_MM_REZERVACE active before insert position 5 as\n"
    "begin\n"
    "  if (new.CisloSkupiny = 13) then exception REC_NEZNAMY_KURZ 'skupina 13 odmitnuta';\n"
    "end^\n"
    "set term ;^\n"
    "update REC_MM_REZDET set Mena = 'XYZ' where CisloRezervace = 20;\n"
    "commit;\n";

QString WithoutTime(QString text)
{
    return text.replace(QRegularExpression(QStringLiteral("[0-9]+([.,][0-9]+)? s\\b")),
                        QStringLiteral("T s"));
}

// The lines only one of two contents has, for a readable failure.
std::string Difference(const QStringList &batched, const QStringList &plain)
{
    std::string out;
    for (const QString &line : batched)
        if (!plain.contains(line))
            out += "batched only: " + line.toStdString() + "\n";
    for (const QString &line : plain)
        if (!batched.contains(line))
            out += "plain only: " + line.toStdString() + "\n";
    return out;
}

class BatchedRun : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server = new fbtest::FirebirdServer;
        server->setExtraConfiguration(QStringLiteral("WireCrypt = Disabled\n"));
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
    }

    static inline fbtest::FirebirdServer *server = nullptr;
};

TEST_F(BatchedRun, SameDatabaseAndSameLogAsTheRunOneByOne)
{
    struct Case {
        const char *title;
        int reservations; // -1: the showcase database
        const char *script;
        // The run both copies get first, with the program one by one.
        QStringList before;
        QStringList plain;   // arguments of the run one by one
        QStringList batched; // ... and of the one in batches
        QByteArray params;   // more [Params] of the batched copy's DIZ.ini
        int exitCode;
    };
    const QStringList automatic{QStringLiteral("auto")};
    const QStringList batch{QStringLiteral("auto"), QStringLiteral("--batch")};
    const QStringList service{QStringLiteral("auto"), QStringLiteral("--service-mode")};
    const Case cases[] = {
        {"demo database", -1, "", {}, automatic, batch, {}, 0},
        {"failing calls among the rows", -1, kFailingRows, {}, automatic, batch, {}, 2},
        {"service mode after a run",
         -1,
         "",
         automatic,
         service,
         service + QStringList{QStringLiteral("--batch")},
         {},
         0},
        {"Batch=1 in DIZ.ini, a larger database with failing calls",
         600,
         kFailingRows,
         {},
         automatic,
         automatic,
         "Batch=1\r\n",
         2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        DemoSite origin(c.reservations);
        ASSERT_TRUE(origin.ok()) << origin.error().toStdString();
        TcpRelay relay(server->port(), std::chrono::microseconds(0));
        ASSERT_NE(relay.port(), 0);
        ServedProgram plain(*server, relay.port(), origin.databasePath(), {});
        ServedProgram batched(*server, relay.port(), origin.databasePath(), c.params);
        for (ServedProgram *copy : {&plain, &batched}) {
            if (*c.script) {
                const fbtest::IsqlResult r = copy->script(QString::fromLatin1(c.script));
                ASSERT_TRUE(r.ok) << r.output.toStdString();
            }
            if (!c.before.isEmpty()) {
                ASSERT_EQ(copy->run(c.before).exitCode, 0);
                QFile::remove(copy->site.logPath());
            }
        }
        relay.resetCount();
        const Outcome one = plain.run(c.plain);
        const long long plainTrips = relay.roundTrips();
        relay.resetCount();
        const Outcome many = batched.run(c.batched);
        const long long batchedTrips = relay.roundTrips();
        ASSERT_TRUE(one.finished && many.finished);
        EXPECT_EQ(one.exitCode, c.exitCode) << one.errorOutput.toStdString();
        EXPECT_EQ(many.exitCode, c.exitCode) << many.errorOutput.toStdString();
        // The summary and the messages, but for the time taken.
        EXPECT_EQ(WithoutTime(many.output).replace(batched.site.dir(), QString()),
                  WithoutTime(one.output).replace(plain.site.dir(), QString()));
        EXPECT_EQ(WithoutProgress(many.errorOutput), WithoutProgress(one.errorOutput));

        const QStringList log = plain.site.logEntries();
        const QStringList batchedLog = batched.site.logEntries();
        EXPECT_TRUE(batchedLog == log) << Difference(batchedLog, log);
        if (c.exitCode == 2) {
            // The failing calls are in both logs with the server's own reason.
            EXPECT_TRUE(log.join(u'\n').contains(QStringLiteral("skupina 13 odmitnuta")));
            EXPECT_TRUE(log.join(u'\n').contains(QStringLiteral("XYZ")));
        }
        const QStringList plainContent = plain.content();
        const QStringList batchedContent = batched.content();
        EXPECT_TRUE(batchedContent == plainContent) << Difference(batchedContent, plainContent);
        // Where step 7 has many rows, the calls did go in batches: far fewer
        // round trips.
        if (c.reservations > 0) {
            EXPECT_LT(batchedTrips * 3, plainTrips) << batchedTrips << " / " << plainTrips;
        }
    }
}

} // namespace
