#pragma once

#include "db/database.h"
#include "db/engine/engine.h"
#include "db/errors.h"
#include "db/query.h"
#include "db/session.h"
#include "tests/support/firebird/firebird_fixture.h"

#include <gtest/gtest.h>
#include <memory>

// Runs one statement on a connection of the default session.
inline void exec(const QString &sql, const QString &database = QStringLiteral("_Main"))
{
    TQuery q;
    q.setDatabaseName(database);
    q.setParamCheck(false);
    q.SQL().setText(sql);
    q.ExecSQL();
}

// The error f throws; a test failure when it throws none.
template <typename E, typename F> E expectThrow(F &&f)
{
    try {
        f();
    } catch (const E &e) {
        return e;
    }
    ADD_FAILURE() << "no exception";
    return E(engine::status::ServerError);
}

inline QString value(const QString &sql, const QString &database = QStringLiteral("_Main"))
{
    TQuery q;
    q.setDatabaseName(database);
    q.setParamCheck(false);
    q.SQL().setText(sql);
    q.Open();
    const QString text = q.Eof() ? QString() : q.Fields(0).AsString();
    q.Close();
    return text;
}

// A fresh embedded dialect-1 WIN1250 database with a small schema, and the
// engine configuration that names it KVT. The engine is stopped after every
// test, which also proves that no handle was left open.
class EmbeddedDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db = std::make_unique<fbtest::TempDatabase>();
        ASSERT_TRUE(m_db->ok()) << m_db->error().toStdString();
        const fbtest::IsqlResult schema = m_db->runScript(QStringLiteral(
            "create table RES (ID integer not null, ARRIVE date, DEPART date, NAME varchar(40),"
            " AMOUNT numeric(15,2), RATE double precision, CODE char(6));\n"
            "create generator GEN_RES;\n"
            "create exception E_REFUSED 'Rezervace byla odmítnuta';\n"
            "commit;\n"));
        ASSERT_TRUE(schema.ok) << schema.output.toStdString();
        m_config = std::make_unique<fbtest::ScopedEngineConfig>(m_db->writeEngineConfig());
    }

    // Every object of the test is gone by now; stopping the engine proves that
    // nothing was left open in it.
    void TearDown() override
    {
        Session().Close();
        const engine::HandleCounts open = engine::openHandles();
        EXPECT_EQ(open.sessions + open.databases + open.statements + open.cursors, 0);
        EXPECT_FALSE(engine::isInitialized());
    }

    // The connection as the main window sets it up.
    static void setUpMain(TDatabase &db, const QString &alias = QStringLiteral("KVT"))
    {
        db.setName(QStringLiteral("Database1"));
        db.setDatabaseName(QStringLiteral("_Main"));
        db.setAliasName(alias);
        db.setLoginPrompt(false);
        db.setSessionName(QStringLiteral("Default"));
        db.Params().setValue(QStringLiteral("USER NAME"), QStringLiteral("SYSDBA"));
        db.Params().setValue(QStringLiteral("PASSWORD"), QStringLiteral("x"));
    }

    std::unique_ptr<fbtest::TempDatabase> m_db;
    std::unique_ptr<fbtest::ScopedEngineConfig> m_config;
};
