#include "embedded_fixture.h"
#include <QDir>
#include <QFile>

namespace {

class ServerDatabase : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server = new fbtest::FirebirdServer;
        if (!server->start())
            return;
        path = server->dataDir() + QStringLiteral("kvt.fdb");
        created = server->createDatabase(path, QStringLiteral("create table T (ID integer);"));
    }

    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(server->running()) << server->error().toStdString();
        ASSERT_TRUE(created) << server->error().toStdString();
        fbtest::AliasConfig alias;
        alias.serverName = server->serverName(path);
        ASSERT_TRUE(
            fbtest::writeEngineConfig(m_dir.filePath(QStringLiteral("dbengine.ini")), {alias}));
        m_config = std::make_unique<fbtest::ScopedEngineConfig>(
            m_dir.filePath(QStringLiteral("dbengine.ini")));
    }

    void TearDown() override
    {
        Session().Close();
        EXPECT_EQ(engine::openHandles().databases, 0);
    }

    static void connect(TDatabase &db, const QString &name, const QString &password)
    {
        db.setName(QStringLiteral("Database1"));
        db.setDatabaseName(name);
        db.setAliasName(QStringLiteral("KVT"));
        db.setLoginPrompt(false);
        db.Params().setValue(QStringLiteral("USER NAME"), QStringLiteral("SYSDBA"));
        db.Params().setValue(QStringLiteral("PASSWORD"), password);
        db.Open();
    }

    static inline fbtest::FirebirdServer *server = nullptr;
    static inline QString path;
    static inline bool created = false;
    QTemporaryDir m_dir;
    std::unique_ptr<fbtest::ScopedEngineConfig> m_config;
};

} // namespace

TEST_F(ServerDatabase, StatementsCommitAtOnceForOtherConnections)
{
    TDatabase main, second;
    connect(main, QStringLiteral("_Main"), server->password());
    connect(second, QStringLiteral("Second"), server->password());
    TQuery q;
    q.setDatabaseName(QStringLiteral("_Main"));
    q.SQL().setText(QStringLiteral("insert into T (ID) values (:Id)"));
    q.ParamByName(QStringLiteral("Id")).setAsInteger(5);
    q.ExecSQL();
    TQuery reader;
    reader.setDatabaseName(QStringLiteral("Second"));
    reader.SQL().setText(QStringLiteral("select sum(ID) from T"));
    reader.Open();
    EXPECT_EQ(reader.Fields(0).AsString(), QStringLiteral("5"));
    reader.Close();
    // Another process sees it too.
    const fbtest::IsqlResult r =
        server->runScript(path, QStringLiteral("select 'found' from T where ID = 5;"));
    EXPECT_TRUE(r.output.contains(QStringLiteral("found"))) << r.output.toStdString();
}

TEST_F(ServerDatabase, AWrongPasswordIsRefusedWithTheServersReason)
{
    TDatabase db;
    try {
        connect(db, QStringLiteral("_Main"), QStringLiteral("wrong"));
        FAIL();
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.Errors(0).ErrorCode(), engine::status::LoginFailed);
        EXPECT_EQ(e.Errors(0).NativeError(), 0);
        ASSERT_GE(e.ErrorCount(), 2);
        EXPECT_TRUE(e.Message().contains(QStringLiteral("password"))) << e.Message().toStdString();
    }
    EXPECT_FALSE(db.Connected());
    EXPECT_FALSE(Session().IsAlias(QStringLiteral("_Main")));
    // The right one then works.
    db.Params().setValue(QStringLiteral("PASSWORD"), server->password());
    db.Open();
    EXPECT_TRUE(db.Connected());
}
