#include "embedded_fixture.h"

TEST_F(EmbeddedDatabase, AnEntryMissingAfterStartIsReportedAsSuch)
{
    fbtest::AliasConfig alias;
    alias.serverName = m_db->path();
    const QString ini = m_db->filePath(QStringLiteral("partial.ini"));
    ASSERT_TRUE(
        fbtest::writeEngineConfig(ini, {alias}, QStringLiteral(VELMORA_FAKE_CLIENT_PARTIAL)));
    fbtest::ScopedEngineConfig config(ini);
    Session().Close(); // the library is chosen when the engine starts
    TDatabase db;
    setUpMain(db);
    db.Open(); // the stand-in attaches
    TQuery q;
    q.setDatabaseName(QStringLiteral("_Main"));
    q.SQL().setText(QStringLiteral("select 1 from rdb$database"));
    try {
        q.Open();
        FAIL();
    } catch (const EDBEngineError &e) {
        ASSERT_EQ(e.ErrorCount(), 2);
        EXPECT_EQ(e.Errors(0).ErrorCode(), engine::status::EntryMissing);
        EXPECT_EQ(e.Errors(1).ErrorCode(), engine::status::EntryMissing);
        EXPECT_TRUE(e.Errors(1).Message().contains(QStringLiteral("isc_dsql_allocate_statement")));
        // The repeated generic text appears once.
        EXPECT_EQ(e.Message().count(e.Errors(0).Message()), 1);
    }
    EXPECT_FALSE(q.Active());
    db.Close();
    Session().Close();
}

TEST(EngineError, StatusCheckIgnoresTheHighBits)
{
    EXPECT_NO_THROW(Check(0x10000));
    try {
        Check(0x12202);
        FAIL();
    } catch (const EDBEngineError &e) {
        // Not started: the start-up message with the status (the entries of the
        // last engine call, if any, follow it).
        EXPECT_EQ(e.Errors(0).ErrorCode(), 0x2202);
        EXPECT_TRUE(e.Errors(0).Message().endsWith(QStringLiteral("(error $2202)")));
        EXPECT_TRUE(e.Message().startsWith(e.Errors(0).Message()));
    }
    // A status with entries of its own: the generic text, then each entry.
    const engine::Status s = engine::exitEngine();
    ASSERT_EQ(s, engine::status::NotInitialized);
    try {
        Check(s);
        FAIL();
    } catch (const EDBEngineError &e) {
        ASSERT_EQ(e.ErrorCount(), 2);
        EXPECT_EQ(e.Message(),
                  e.Errors(0).Message() + QStringLiteral("\r\n") + e.Errors(1).Message());
        EXPECT_THROW(e.Errors(2), EDatabaseError);
    }
}
