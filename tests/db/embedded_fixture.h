#pragma once

#include "db/database.h"
#include "db/engine/engine.h"
#include "db/errors.h"
#include "db/query.h"
#include "db/session.h"
#include "tests/support/firebird/firebird_fixture.h"
#include "tests/support/query/test_query.h"

#include <gtest/gtest.h>
#include <memory>
#include <type_traits>

// Statements and single values on "_Main" unless a test names another connection.
using fbtest::exec;
using fbtest::value;

// The error f throws; a test failure (with `missing` as its reason) when it
// throws none.
template <typename E, typename F> E expectThrow(F &&f, const char *missing = "no exception")
{
    try {
        f();
    } catch (const E &e) {
        return e;
    }
    ADD_FAILURE() << missing;
    if constexpr (std::is_constructible_v<E, engine::Status>)
        return E(engine::status::ServerError);
    else
        return E(QString());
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
        const IsqlResult schema = m_db->runScript(QStringLiteral(
            "create table RES (ID integer not null, ARRIVE date, DEPART date, NAME varchar(40),"
            " AMOUNT numeric(15,2), RATE double precision, CODE char(6));\n"
            "create generator GEN_RES;\n"
            "create exception E_REFUSED 'Rezervace byla odmítnuta';\n"
            "commit;\n"));
        ASSERT_TRUE(schema.ok) << schema.error.toStdString();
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
