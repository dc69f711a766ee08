/*
 * Runs connections against a Firebird server that the suite starts once and shares. Each test
 * installs an engine configuration whose one alias points at a database on that server, then
 * connects through connect, logging in as SYSDBA. The plain tests check commits seen by other
 * connections and by isql, login refusal, a path with accented letters, and the marks on other
 * attachments. LockedRow gives each test a fresh database and lets another process hold a row or
 * key. The TLockWait tests on it check bounded waiting in one-second slices, the holder's details,
 * retries when the holder commits, and what counts as a lock conflict.
 */
#include "db/attachments.h"
#include "db/lockwait.h"
#include "embedded_fixture.h"
#include "tests/support/firebird/held_update.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <unistd.h>

namespace {

// Starts the server once for all its tests; SetUp fails each test with the server's error when the
// server did not start or the database was not created, since path and created stay unset then.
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

    // Writes dbengine.ini into the test's temporary directory with one alias for the shared
    // database and installs it through ScopedEngineConfig, kept in m_config for the rest of the
    // test; later code rewrites the same file to point the alias elsewhere.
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
        // Closes the session, then expects the engine to hold no database handle, so a test that
        // leaves a connection open fails here.
        Session().Close();
        EXPECT_EQ(engine::openHandles().databases, 0);
    }

    // Names every connection "Database1" and turns off the login prompt so Open cannot wait for
    // input; Open throws EDBEngineError when the server refuses, as the wrong-password test relies
    // on.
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

    // Shared by all tests of the suite; created stays false if the server failed to start.
    static inline fbtest::FirebirdServer *server = nullptr;
    static inline QString path;
    static inline bool created = false;
    QTemporaryDir m_dir;
    std::unique_ptr<fbtest::ScopedEngineConfig> m_config;
};

} // namespace

// An insert through "_Main" is committed by ExecSQL alone: "Second" sums it, and an isql script
// run through the server finds it.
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
    const IsqlResult r =
        server->runScript(path, QStringLiteral("select 'found' from T where ID = 5;"));
    EXPECT_TRUE(r.output.contains(QStringLiteral("found")))
        << (r.output + r.messages).toStdString();
}

// A wrong password throws from Open with LoginFailed and native code 0 as the first entry, plus at
// least one server reason mentioning the password; the connection is not left open, and "_Main" is
// not registered with the session.
TEST_F(ServerDatabase, AWrongPasswordIsRefusedWithTheServersReason)
{
    TDatabase db;
    try {
        connect(db, QStringLiteral("_Main"), QStringLiteral("wrong"));
        // Reached only if connect did not throw.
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

// Creates the database under a plain name, renames it into a folder with accented letters and a
// space, and rewrites the configuration so the alias points there; the insert must land in that
// file, as isql confirms after Close.
TEST_F(ServerDatabase, ACzechPathInServerNameConnects)
{
    const QString plain = server->dataDir() + QStringLiteral("czech.fdb");
    ASSERT_TRUE(server->createDatabase(plain, QStringLiteral("create table T (ID integer);")))
        << server->error().toStdString();
    const QString folder = server->dataDir() + QStringLiteral("Příliš žluťoučký kůň");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString czech = folder + QStringLiteral("/hotel db.fdb");
    ASSERT_TRUE(QFile::rename(plain, czech));

    fbtest::AliasConfig alias;
    alias.serverName = server->serverName(czech);
    ASSERT_TRUE(fbtest::writeEngineConfig(m_dir.filePath(QStringLiteral("dbengine.ini")), {alias}));
    TDatabase db;
    connect(db, QStringLiteral("_Main"), server->password());
    exec(QStringLiteral("insert into T (ID) values (42)"));
    // Closes before isql reads the file.
    db.Close();
    const IsqlResult r =
        server->runScript(czech, QStringLiteral("select 'found' from T where ID = 42;"));
    EXPECT_TRUE(r.output.contains(QStringLiteral("found")))
        << (r.output + r.messages).toStdString();
}

// Another connection of this process, as the monitoring tables show it to
// "_Main": found with its client's details, marked and unmarked at once,
// and never "_Main" itself.
TEST_F(ServerDatabase, OtherConnectionsAreSeenWithTheirMarks)
{
    // Keeps only attachments with this process's pid, since other clients of the shared server may
    // also be attached.
    const auto ofThisProcess = [](const QList<TAttachmentInfo> &all) {
        QList<TAttachmentInfo> mine;
        for (const TAttachmentInfo &a : all) {
            if (a.remotePid == qint64(getpid()))
                mine << a;
        }
        return mine;
    };
    TDatabase main, other;
    connect(main, QStringLiteral("_Main"), server->password());
    // With only "_Main" connected, no other attachment of this process is seen.
    EXPECT_TRUE(ofThisProcess(OtherAttachments(QStringLiteral("_Main"))).isEmpty());
    connect(other, QStringLiteral("_Other"), server->password());

    // Ends "_Main"'s transactions so that its next monitoring read sees the attachment just made.
    main.EndTransactions();
    const QList<TAttachmentInfo> others = ofThisProcess(OtherAttachments(QStringLiteral("_Main")));
    ASSERT_EQ(others.size(), 1);
    const TAttachmentInfo &seen = others.front();
    EXPECT_GT(seen.id, 0);
    EXPECT_EQ(seen.user, QStringLiteral("SYSDBA"));
    EXPECT_TRUE(seen.remoteAddress.startsWith(QStringLiteral("127.0.0.1")))
        << seen.remoteAddress.toStdString();
    EXPECT_FALSE(seen.remoteProcess.isEmpty());
    // since lies within 600 seconds of now, either way.
    EXPECT_LE(qAbs(seen.since.secsTo(QDateTime::currentDateTime())), 600);

    // A quote in a name or value goes to the server as text, not as SQL.
    const QString names[] = {QStringLiteral("VELMORA_RUN"), QStringLiteral("it's")};
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        // Marks "_Other"; after a fresh transaction "_Main" finds exactly that attachment, while
        // "_Other" asking for the same mark finds none, since it never lists itself.
        MarkAttachment(QStringLiteral("_Other"), name, QStringLiteral("o'clock"));
        main.EndTransactions();
        const QList<TAttachmentInfo> marked =
            OtherAttachmentsMarked(QStringLiteral("_Main"), name);
        ASSERT_EQ(marked.size(), 1);
        EXPECT_EQ(marked.front().id, seen.id);
        EXPECT_TRUE(OtherAttachmentsMarked(QStringLiteral("_Other"), name).isEmpty());
        // An empty value removes the mark, and "_Main" no longer finds it.
        MarkAttachment(QStringLiteral("_Other"), name, QString());
        main.EndTransactions();
        EXPECT_TRUE(OtherAttachmentsMarked(QStringLiteral("_Main"), name).isEmpty());
    }
}

namespace {

// A row another client holds locked, and the connection "_Main" to its database.
class LockedRow : public ServerDatabase {
protected:
    // Recreates locks.fdb from scratch, with R holding the row (1, 1) and K keyed on ID, rewrites
    // the configuration so "_Main" points at it, and connects db; each test starts with V = 1 and
    // K empty.
    void SetUp() override
    {
        ServerDatabase::SetUp();
        locks = server->dataDir() + QStringLiteral("locks.fdb");
        QFile::remove(locks);
        ASSERT_TRUE(server->createDatabase(
            locks, QStringLiteral("create table R (ID integer, V integer); "
                                  "create table K (ID integer not null primary key, V integer); "
                                  "commit; insert into R values (1, 1); commit;")))
            << server->error().toStdString();
        fbtest::AliasConfig alias;
        alias.serverName = server->serverName(locks);
        ASSERT_TRUE(
            fbtest::writeEngineConfig(m_dir.filePath(QStringLiteral("dbengine.ini")), {alias}));
        connect(db, QStringLiteral("_Main"), server->password());
    }

    void TearDown() override
    {
        // Closes db before the base TearDown checks that no database handle is left.
        db.Close();
        ServerDatabase::TearDown();
    }

    QString locks;
    TDatabase db;
};

} // namespace

// An isql process holds an uncommitted update of row 1. With a bound of 5 seconds, the update
// waits in slices, reporting the holder each time, and then fails with the lock conflict.
TEST_F(LockedRow, TheWaitGoesInSlicesThatNameTheHolderUntilTheBound)
{
    fbtest::HeldUpdate holder(*server, locks, QStringLiteral("update R set V = 2 where ID = 1"));
    ASSERT_TRUE(holder.holding()) << holder.error().toStdString();
    TLockWait wait(db);
    wait.setBound(5);
    QList<LockHolder> seen;
    QList<int> waited;
    int ended = 0;
    wait.OnWaiting = [&](const LockHolder &h, int seconds) {
        seen << h;
        waited << seconds;
    };
    wait.OnWaitEnded = [&] { ++ended; };
    QElapsedTimer timer;
    timer.start();
    try {
        wait.run([] { exec(QStringLiteral("update R set V = 3 where ID = 1")); });
        FAIL() << "the row was not locked";
    } catch (const EDBEngineError &e) {
        // The entries mark a lock conflict, not a key violation, and name the holder's
        // transaction.
        EXPECT_TRUE(IsLockConflict(e)) << e.Message().toStdString();
        EXPECT_FALSE(IsKeyViolation(e));
        EXPECT_GT(ConflictingTransaction(e), 0);
        // The kind is the entries'; the error itself, which the run log
        // shows, stays a plain refusal with the server's number in its entries.
        EXPECT_EQ(e.Errors(0).ErrorCode(), engine::status::ServerError);
        EXPECT_EQ(e.Errors(0).Message(),
                  QString::fromLatin1(engine::statusText(engine::status::ServerError)));
        EXPECT_NE(e.Errors(1).NativeError(), 0);
    }
    // Bounded, in slices of a second.
    EXPECT_GE(timer.elapsed(), 4750);
    // Between about 4.75 and 8 seconds: the bound was waited out, neither cut short nor far
    // exceeded.
    EXPECT_LT(timer.elapsed(), 8000);
    // OnWaitEnded fires once, when the waiting stops.
    EXPECT_EQ(ended, 1);
    // A slice a second: the window is never left waiting longer.
    ASSERT_GE(seen.size(), 4);
    // The seconds reported never go down from slice to slice and never pass the bound of 5.
    EXPECT_TRUE(std::is_sorted(waited.begin(), waited.end())) << waited.size();
    EXPECT_LE(waited.last(), 5);
    // Every report names the same holder: SYSDBA, a local address, an isql process and the
    // holder's pid.
    for (const LockHolder &h : seen) {
        EXPECT_TRUE(h.found);
        EXPECT_EQ(h.user, QStringLiteral("SYSDBA"));
        EXPECT_TRUE(h.address.startsWith(QStringLiteral("127.0.0.1"))) << h.address.toStdString();
        EXPECT_TRUE(h.process.contains(QStringLiteral("isql"))) << h.process.toStdString();
        EXPECT_EQ(h.pid, holder.pid());
    }
    // The connection waits without limit again outside the wait.
    holder.release();
    // After the release, the same update goes through and commits V = 4.
    exec(QStringLiteral("update R set V = 4 where ID = 1"));
    EXPECT_EQ(value(QStringLiteral("select V from R")), QStringLiteral("4"));
}

// No bound is set, so the wait goes on; releasing on the second slice rolls back the holder's
// change, and the statement sets V to 3.
TEST_F(LockedRow, WithoutABoundTheStatementGoesThroughOnceTheHolderLetsGo)
{
    fbtest::HeldUpdate holder(*server, locks, QStringLiteral("update R set V = 2 where ID = 1"));
    ASSERT_TRUE(holder.holding()) << holder.error().toStdString();
    TLockWait wait(db);
    int slices = 0;
    wait.OnWaiting = [&](const LockHolder &, int) {
        if (++slices == 2)
            holder.release(); // rolled back
    };
    wait.run([] { exec(QStringLiteral("update R set V = 3 where ID = 1")); });
    EXPECT_EQ(slices, 2);
    EXPECT_EQ(value(QStringLiteral("select V from R")), QStringLiteral("3"));
}

// The holder commits while the statement waits, early or late in a slice or
// after several: the statement is sent again in a fresh transaction, and its
// change is made on top of the holder's rather than lost.
TEST_F(LockedRow, AHolderThatCommitsDuringTheWaitCostsTheStatementNothing)
{
    using End = fbtest::SelfEndingHold::End;
    // The holder commits 300, 1500 or 2800 ms into the wait. Each round resets V to 1, the holder
    // sets 2 and the statement adds 10, so 12 shows it ran on top of the commit, where 11 would
    // mean the holder's change was lost.
    for (const int afterMs : {300, 1500, 2800}) {
        SCOPED_TRACE(afterMs);
        exec(QStringLiteral("update R set V = 1 where ID = 1"));
        fbtest::SelfEndingHold hold(*server, locks,
                                    QStringLiteral("update R set V = 2 where ID = 1"), afterMs,
                                    End::Commit);
        ASSERT_TRUE(hold.holding()) << hold.error().toStdString();
        TLockWait wait(db);
        wait.setBound(20);
        QList<TLockWait::Retry> retries;
        // Records the reason for each resend.
        wait.OnRetry = [&](TLockWait::Retry why) { retries << why; };
        wait.run([] { exec(QStringLiteral("update R set V = V + 10 where ID = 1")); });
        // Waits until the holder has finished, so its commit is in before V is read.
        ASSERT_TRUE(hold.waitEnded());
        EXPECT_EQ(value(QStringLiteral("select V from R")), QStringLiteral("12"));
        // None when the commit fell between two slices.
        for (const TLockWait::Retry why : retries)
            EXPECT_EQ(why, TLockWait::Retry::RowChanged);
    }
}

// Another connection's uncommitted insert holds a key the statement inserts
// too: rolled back, it lets the statement through at once; committed, the
// key violation stands without waiting for the bound.
TEST_F(LockedRow, AKeyHeldByAnUncommittedInsertIsWaitedFor)
{
    using End = fbtest::SelfEndingHold::End;
    // Three rollbacks at different points of a slice, and one commit.
    struct Case {
        End end;
        int afterMs;
    };
    const Case cases[] = {
        {End::Rollback, 400},
        {End::Rollback, 1600},
        {End::Rollback, 2900},
        {End::Commit, 1600},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.afterMs);
        exec(QStringLiteral("delete from K"));
        fbtest::SelfEndingHold hold(*server, locks, QStringLiteral("insert into K values (7, 1)"),
                                    c.afterMs, c.end);
        ASSERT_TRUE(hold.holding()) << hold.error().toStdString();
        TLockWait wait(db);
        wait.setBound(20);
        QElapsedTimer timer;
        timer.start();
        const auto insert = [] { exec(QStringLiteral("insert into K values (7, 2)")); };
        // After a rollback the key is free, and the insert goes through with V = 2.
        if (c.end == End::Rollback) {
            wait.run(insert);
            EXPECT_EQ(value(QStringLiteral("select V from K where ID = 7")), QStringLiteral("2"));
        } else {
            try {
                wait.run(insert);
                ADD_FAILURE() << "the key was inserted twice";
            } catch (const EDBEngineError &e) {
                EXPECT_TRUE(IsKeyViolation(e)) << e.Message().toStdString();
                EXPECT_FALSE(IsLockConflict(e));
                EXPECT_EQ(e.Errors(0).ErrorCode(), engine::status::ServerError);
            }
            // A committed key fails without waiting for the 20-second bound, within three seconds
            // of the holder's commit.
            EXPECT_LT(timer.elapsed(), c.afterMs + 3000);
            ASSERT_TRUE(hold.waitEnded());
            // Only the holder's row stays, with V = 1.
            EXPECT_EQ(value(QStringLiteral("select V from K where ID = 7")), QStringLiteral("1"));
        }
    }
}

// An error other than a conflict, here an unknown table, is thrown at once with no slice.
// BoundFromText accepts a whole number with spaces around it, and gives 0 for empty, zero,
// negative, non-numeric or fractional text.
TEST_F(LockedRow, OtherFailuresAreNotWaitedFor)
{
    TLockWait wait(db);
    int slices = 0;
    wait.OnWaiting = [&](const LockHolder &, int) { ++slices; };
    EXPECT_THROW(wait.run([] { exec(QStringLiteral("update NOWHERE set V = 1")); }),
                 EDBEngineError);
    EXPECT_EQ(slices, 0);
    EXPECT_EQ(TLockWait::BoundFromText(QStringLiteral(" 30 ")), 30);
    for (const char *none : {"", "0", "-5", "abc", "2.5"})
        EXPECT_EQ(TLockWait::BoundFromText(QString::fromLatin1(none)), 0) << none;
}
