/*
 * Exercises TDatabase, TQuery and TSession against the embedded fixture database: opening and
 * closing, failed opens and what they leave behind, temporary connections made by queries,
 * in-memory aliases, named sessions, and database listeners. setUpMain configures a TDatabase that
 * queries reach through the database name _Main. The checks at the end of
 * ComponentChecksNameTheComponent show that this database uses alias KVT and password x. Database,
 * alias and session names are matched without regard to case throughout (_main, kvt, druha).
 * Engine failures are checked entry by entry through expectThrow, and component errors as text
 * through messageOf.
 */
#include "embedded_fixture.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <string_view>
#include <thread>

namespace {

// Returns the message of an EDatabaseError thrown by f. Other exception types pass through
// unchanged. A call that does not throw gives "<no error>", so a missing failure shows up as a
// plain message mismatch.
template <typename F> QString messageOf(F &&f)
{
    try {
        f();
    } catch (const EDatabaseError &e) {
        return e.Message();
    }
    return QStringLiteral("<no error>");
}

} // namespace

TEST_F(EmbeddedDatabase, ConnectsDisconnectsAndConnectsAgain)
{
    TDatabase db;
    setUpMain(db);
    int connects = 0, disconnects = 0;
    db.AfterConnect = [&](TDatabase &) { ++connects; };
    db.AfterDisconnect = [&](TDatabase &) { ++disconnects; };

    // setConnected(true) opens just as Open does.
    db.setConnected(true);
    EXPECT_TRUE(db.Connected());
    EXPECT_TRUE(Session().Active());
    EXPECT_TRUE(db.IsSQLBased());
    EXPECT_EQ(db.Locale(), QByteArray("WIN1250"));
    // Setting the current value again does nothing and fires nothing.
    db.setConnected(true);
    // Open on an open database fires nothing, so connects stays at 1.
    db.Open();
    EXPECT_EQ(connects, 1);
    EXPECT_EQ(value(QStringLiteral("select count(*) from RES")), QStringLiteral("0"));

    // setConnected(false) disconnects, and the Close that follows is a no-op, so disconnects is 1
    // and not 2.
    db.setConnected(false);
    db.Close();
    EXPECT_FALSE(db.Connected());
    EXPECT_EQ(disconnects, 1);
    // The engine's database handle is released, not merely the flag cleared.
    EXPECT_EQ(engine::openHandles().databases, 0);

    db.Open();
    EXPECT_TRUE(db.Connected());
    EXPECT_EQ(connects, 2);
}

TEST_F(EmbeddedDatabase, AnUnknownAliasFailsAtTheOpenAndLeavesNoSessionAlias)
{
    TDatabase db;
    setUpMain(db, QStringLiteral("NOPE"));
    const EDBEngineError e = expectThrow<EDBEngineError>([&] { db.Open(); });
    EXPECT_EQ(e.Errors(0).ErrorCode(), engine::status::UnknownAlias);
    EXPECT_TRUE(e.Message().contains(QStringLiteral("NOPE"))) << e.Message().toStdString();
    EXPECT_FALSE(db.Connected());
    // An unknown alias is an error of the open only: the engine stays started.
    EXPECT_TRUE(Session().Active());
    EXPECT_FALSE(Session().IsAlias(QStringLiteral("_Main")));

    // A second attempt starts from the beginning and can succeed.
    db.setAliasName(QStringLiteral("kvt"));
    db.Open();
    EXPECT_TRUE(db.Connected());
    EXPECT_TRUE(Session().IsAlias(QStringLiteral("_Main")));
    db.Close();
    EXPECT_FALSE(Session().IsAlias(QStringLiteral("_Main")));
}

TEST_F(EmbeddedDatabase, AMissingClientLibraryLeavesTheSessionInactive)
{
    // Without a start-up, the ini written below would never be read.
    Session().Close(); // the library is chosen when the engine starts
    const QString ini = m_db->filePath(QStringLiteral("broken.ini"));
    // Each failure names the library and gives the loader's reason (and the
    // missing entry) after the start-up message, so the log can tell why.
    struct Case {
        QString library;
        engine::Status status;
        const char *reason;
    } cases[] = {
        {QStringLiteral("libvelmora-no-such-client.so.2"), engine::status::LibraryNotFound,
         "No such file"},
        {QStringLiteral("/no/such/folder/libfbclient.so.2"), engine::status::LibraryNotFound,
         "No such file"},
        {m_db->dir(), engine::status::LibraryLoadFailed, "Is a directory"},
        {ini, engine::status::LibraryLoadFailed, "invalid ELF header"}, // a file, but no library
        {QStringLiteral(VELMORA_FAKE_CLIENT_EMPTY), engine::status::InitEntryMissing,
         "isc_attach_database"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.library.toStdString());
        fbtest::AliasConfig alias;
        alias.serverName = m_db->path();
        ASSERT_TRUE(fbtest::writeEngineConfig(ini, {alias}, c.library));
        fbtest::ScopedEngineConfig config(ini);
        TDatabase db;
        setUpMain(db);
        const EDBEngineError e = expectThrow<EDBEngineError>([&] { db.Open(); });
        // There are at least three entries: the start-up message, the library line, and the
        // loader's reason.
        ASSERT_GE(e.ErrorCount(), 3);
        EXPECT_EQ(e.Errors(0).ErrorCode(), c.status);
        // These are start-up failures, so no native engine code accompanies them.
        EXPECT_EQ(e.Errors(0).NativeError(), 0);
        // Gives the status as four upper-case hexadecimal digits padded with zeros; for example,
        // 255 becomes "00FF" in the message "(error $00FF)".
        const QString code = QString::number(c.status, 16).toUpper().rightJustified(4, u'0');
        const QString started = QStringLiteral("An error occurred while initialising the "
                                               "database engine (error $%1)")
                                    .arg(code);
        EXPECT_EQ(e.Errors(0).Message(), started);
        EXPECT_EQ(e.Errors(1).Message(), QStringLiteral("Client library: ") + c.library);
        QStringList reasons;
        // The reason entries after the first must not carry InitEntryMissing again. Their texts
        // are gathered to look for the loader's reason.
        for (int i = 1; i < e.ErrorCount(); ++i) {
            EXPECT_NE(e.Errors(i).ErrorCode(), engine::status::InitEntryMissing);
            reasons << e.Errors(i).Message();
        }
        EXPECT_TRUE(reasons.join(u'\n').contains(QLatin1String(c.reason)))
            << reasons.join(u'\n').toStdString();
        // The full message is the start-up line followed by every later entry, joined with CR LF.
        EXPECT_EQ(e.Message(), started + QStringLiteral("\r\n") + reasons.join("\r\n"));
        // A failed start leaves the session inactive, so the next Open tries a fresh start with
        // whatever configuration is then in force.
        EXPECT_FALSE(Session().Active());
        EXPECT_FALSE(db.Connected());
    }
    // With the right library the same objects work again.
    TDatabase db;
    setUpMain(db);
    db.Open();
    EXPECT_TRUE(Session().Active());
}

TEST_F(EmbeddedDatabase, ComponentChecksNameTheComponent)
{
    TDatabase db;
    setUpMain(db);
    db.Open();
    struct Case {
        std::function<void()> action;
        QString message;
    } cases[] = {
        {[&] { db.setAliasName(QStringLiteral("OTHER")); },
         QStringLiteral("Database1: Cannot perform this operation on an open database")},
        {[&] { db.Params().setValue(QStringLiteral("PASSWORD"), QStringLiteral("y")); },
         QStringLiteral("Database1: Cannot perform this operation on an open database")},
        {[&] {
             TDatabase twin;
             twin.setDatabaseName(QStringLiteral("_MAIN"));
             twin.setAliasName(QStringLiteral("KVT"));
             twin.Open();
         },
         QStringLiteral("Duplicate database name '_MAIN'")},
        {[&] {
             TDatabase nameless;
             nameless.setName(QStringLiteral("Database2"));
             nameless.Open();
         },
         QStringLiteral("Database2: Database name missing")},
        {[&] {
             TDatabase lost;
             lost.setDatabaseName(QStringLiteral("Lost"));
             lost.setSessionName(QStringLiteral("Nowhere"));
             lost.Open();
         },
         QStringLiteral("Invalid session name Nowhere")},
    };
    // Each rejected action must leave the open database untouched, as the three checks after this
    // loop confirm.
    for (const Case &c : cases)
        EXPECT_EQ(messageOf(c.action), c.message);
    EXPECT_EQ(db.Params().Values(QStringLiteral("PASSWORD")), QStringLiteral("x"));
    EXPECT_EQ(db.AliasName(), QStringLiteral("KVT"));
    EXPECT_TRUE(db.Connected());
}

TEST_F(EmbeddedDatabase, AFailedStartUpConnectionIsRetriedByTheFirstQuery)
{
    TDatabase db;
    setUpMain(db);
    {
        // Inside this scope the engine is pointed at a configuration file that does not exist, so
        // the start-up Open fails. Leaving the scope restores the working configuration.
        fbtest::ScopedEngineConfig nothing(m_db->filePath(QStringLiteral("missing.ini")));
        EXPECT_THROW(db.Open(), EDBEngineError);
    }
    EXPECT_FALSE(db.Connected());
    TQuery q;
    q.setName(QStringLiteral("Q"));
    q.setDatabaseName(QStringLiteral("_Main"));
    q.setParamCheck(false);
    q.SQL().setText(QStringLiteral("insert into RES (ID) values (1)"));
    // ExecSQL finds _Main closed and connects it itself, so the insert succeeds.
    q.ExecSQL();
    EXPECT_TRUE(db.Connected());
    EXPECT_EQ(q.RowsAffected(), 1);
    // The connection stays while no query uses it.
    EXPECT_EQ(db.UseCount(), 0);
    EXPECT_EQ(db.DataSetCount(), 0);
}

TEST_F(EmbeddedDatabase, UseCountAndKeepConnection)
{
    TDatabase db;
    setUpMain(db);
    TQuery q;
    q.setDatabaseName(QStringLiteral("_main"));
    q.SQL().setText(QStringLiteral("select ID from RES"));
    q.Open();
    // UseCount counts the open datasets of the database. The lower-case "_main" still resolved to
    // db.
    EXPECT_EQ(db.UseCount(), 1);
    EXPECT_EQ(q.Database(), &db);
    q.Close();
    EXPECT_EQ(db.UseCount(), 0);
    EXPECT_TRUE(db.Connected());

    // With KeepConnection off, an unused database disconnects at once, and from then on it
    // connects and disconnects with its query.
    db.setKeepConnection(false);
    EXPECT_FALSE(db.Connected());
    q.Open();
    EXPECT_TRUE(db.Connected());
    q.Close();
    EXPECT_FALSE(db.Connected());

    // Closing the connection closes the queries that use it.
    db.setKeepConnection(true);
    q.Open();
    db.Close();
    EXPECT_FALSE(q.Active());
    EXPECT_EQ(engine::openHandles().statements, 0);
}

TEST_F(EmbeddedDatabase, AQueryOnAnAliasGetsATemporaryConnection)
{
    EXPECT_EQ(value(QStringLiteral("select count(*) from RES"), QStringLiteral("KVT")),
              QStringLiteral("0"));
    // The temporary database is registered in the session under the alias name and can be found
    // with any case.
    TDatabase *temporary = Session().FindDatabase(QStringLiteral("kvt"));
    ASSERT_NE(temporary, nullptr);
    EXPECT_TRUE(temporary->Temporary());
    EXPECT_TRUE(temporary->Connected());
    // A named object of the same name takes the temporary one's place.
    TDatabase db;
    db.setDatabaseName(QStringLiteral("KVT"));
    // The temporary entry is replaced rather than added to, so the session ends up with one
    // database.
    db.Open();
    EXPECT_EQ(Session().FindDatabase(QStringLiteral("KVT")), &db);
    EXPECT_EQ(Session().DatabaseCount(), 1);
}

// Whichever way a temporary connection ends, nothing of it stays behind: no
// database object in any session and no engine handle.
TEST_F(EmbeddedDatabase, TemporaryConnectionsLeaveNothingBehind)
{
    // session is empty for the default session, and alias NO_SUCH_ALIAS makes the open fail. end
    // finishes the connection in the way named by how.
    struct Case {
        const char *how;
        QString session;
        QString alias;
        std::function<void(TSession &)> end;
    };
    const Case cases[] = {
        {"dropped", QString(), QStringLiteral("KVT"), [](TSession &s) { s.DropConnections(); }},
        {"given back without KeepConnections", QString(), QStringLiteral("KVT"),
         [](TSession &) {}},
        {"with its session", QStringLiteral("Treti"), QStringLiteral("KVT"),
         [](TSession &s) { s.Close(); }},
        {"with the engine", QStringLiteral("Treti"), QStringLiteral("KVT"),
         [](TSession &) { Session().Close(); }},
        {"never opened", QString(), QStringLiteral("NO_SUCH_ALIAS"), [](TSession &) {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        // An empty name returns the default session, as
        // ASessionOpenedByNameBelongsToTheListAndStopsWithTheEngine also checks.
        TSession *session = Sessions().OpenSession(c.session);
        // Only this case turns KeepConnections off, so the temporary connection closes as soon as
        // the query is destroyed.
        session->setKeepConnections(std::string_view(c.how) !=
                                    "given back without KeepConnections");
        // The query lives only inside this block, so it is gone before end runs. Only the
        // NO_SUCH_ALIAS case may throw.
        try {
            TQuery q;
            q.setSessionName(c.session);
            q.setDatabaseName(c.alias);
            q.SQL().setText(QStringLiteral("select count(*) from RES"));
            q.Open();
            EXPECT_EQ(q.Fields(0).AsString(), QStringLiteral("0"));
        } catch (const EDBEngineError &e) {
            EXPECT_EQ(c.alias, QStringLiteral("NO_SUCH_ALIAS")) << e.Message().toStdString();
        }
        c.end(*session);
        // The default session is shared by all the cases, so its setting is restored before the
        // next case begins.
        session->setKeepConnections(true);
        // The alias must be gone from both the session used and the default one.
        EXPECT_EQ(session->FindDatabase(c.alias), nullptr);
        EXPECT_EQ(Session().FindDatabase(c.alias), nullptr);
        EXPECT_EQ(engine::openHandles().databases, 0);
    }
}

TEST_F(EmbeddedDatabase, SessionAliasesLiveInMemory)
{
    TStringList params(QStringList{
        QStringLiteral("SERVER NAME=") + m_db->path(), QStringLiteral("USER NAME=SYSDBA"),
        QStringLiteral("LANGDRIVER=WIN1250"), QStringLiteral("SQL DIALECT=1")});
    Session().AddAlias(QStringLiteral("MEMORY"), QStringLiteral("FIREBIRD"), params);
    EXPECT_TRUE(Session().GetAliasNames().contains(QStringLiteral("MEMORY")));
    EXPECT_TRUE(Session().GetAliasNames().contains(QStringLiteral("KVT")));
    // Alias lookups ignore case, so "memory" reads the MEMORY alias.
    EXPECT_EQ(
        Session().GetAliasParams(QStringLiteral("memory")).Values(QStringLiteral("SQL DIALECT")),
        QStringLiteral("1"));
    // "kvt" clashes with the configured alias KVT, regardless of case.
    EXPECT_EQ(messageOf([] {
                  Session().AddAlias(QStringLiteral("kvt"), QStringLiteral("FIREBIRD"), {});
              }).contains(QStringLiteral("already exists")),
              true);
    EXPECT_EQ(value(QStringLiteral("select count(*) from RES"), QStringLiteral("MEMORY")),
              QStringLiteral("0"));
    // The value call above left a temporary connection on MEMORY, which is dropped before the
    // alias is deleted.
    Session().DropConnections();
    Session().DeleteAlias(QStringLiteral("MEMORY"));
    EXPECT_FALSE(Session().IsAlias(QStringLiteral("MEMORY")));
    // Gone with the session as well.
    Session().AddAlias(QStringLiteral("MEMORY"), QStringLiteral("FIREBIRD"), params);
    Session().Close();
    EXPECT_FALSE(Session().IsAlias(QStringLiteral("MEMORY")));
}

TEST_F(EmbeddedDatabase, ASessionOpenedByNameBelongsToTheListAndStopsWithTheEngine)
{
    TSession *second = Sessions().OpenSession(QStringLiteral("Druha"));
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->Active());
    // Opening an existing name in any case returns the same session instead of creating a second
    // one.
    EXPECT_EQ(Sessions().OpenSession(QStringLiteral("DRUHA")), second);
    EXPECT_EQ(Sessions().FindSession(QStringLiteral("druha")), second);
    EXPECT_EQ(Sessions().OpenSession(QString()), &Session());

    TDatabase db;
    setUpMain(db);
    db.setSessionName(QStringLiteral("Druha"));
    db.Open();
    EXPECT_EQ(db.Session(), second);
    TQuery q;
    // The query has to name the same session, because _Main is known only in Druha.
    q.setSessionName(QStringLiteral("Druha"));
    q.setDatabaseName(QStringLiteral("_Main"));
    q.SQL().setText(QStringLiteral("select count(*) from RES"));
    q.Open();
    EXPECT_EQ(q.Database(), &db);
    q.Close();
    EXPECT_EQ(second->DatabaseCount(), 1);
    // The session alias lives in the session that made it.
    EXPECT_TRUE(second->IsAlias(QStringLiteral("_Main")));
    EXPECT_FALSE(Session().IsAlias(QStringLiteral("_Main")));

    // The engine goes with the default session, and the other sessions with it.
    Session().Close();
    EXPECT_FALSE(second->Active());
    EXPECT_FALSE(db.Connected());
}

TEST_F(EmbeddedDatabase, TheSessionIsToldWhenItsDatabasesOpenAndClose)
{
    QStringList seen;
    TDatabase db;
    setUpMain(db);
    db.BeforeConnect = [&](TDatabase &) { seen.append(QStringLiteral("BeforeConnect")); };
    db.AfterConnect = [&](TDatabase &) { seen.append(QStringLiteral("AfterConnect")); };
    db.BeforeDisconnect = [&](TDatabase &) { seen.append(QStringLiteral("BeforeDisconnect")); };
    db.AfterDisconnect = [&](TDatabase &) { seen.append(QStringLiteral("AfterDisconnect")); };
    TQuery q;
    q.setDatabaseName(QStringLiteral("_Main"));
    q.SQL().setText(QStringLiteral("select ID from RES"));

    // The listener sees each event while it is under way, and records whether the database is
    // connected, whether the query is open, and whether another thread could take the session
    // lock. The thread is joined before returning, so its references to locals stay valid.
    const int id = Session().AddDatabaseListener([&](TDatabaseEvent event, TDatabase &d) {
        // Another thread may take the session while a listener is told.
        bool sessionFree = false;
        std::thread([&] {
            sessionFree = Session().lock().try_lock();
            if (sessionFree)
                Session().lock().unlock();
        }).join();
        seen.append(QStringLiteral("%1 %2 connected=%3 query=%4 free=%5")
                        .arg(event == TDatabaseEvent::dbOpen ? "open" : "close", d.DatabaseName())
                        .arg(d.Connected())
                        .arg(q.Active())
                        .arg(sessionFree));
    });
    // The expected list traces the order. The listener hears open after BeforeConnect, with the
    // database already connected, and close after BeforeDisconnect, while the query is still
    // active. The second Open adds nothing. The failed NOPE open contributes only its
    // BeforeConnect. The KVT entries come from the query's temporary connection, which has no
    // handlers, and it closes when the session stops.
    db.Open();
    db.Open(); // connected already: nothing to tell
    q.Open();
    db.Close();
    setUpMain(db, QStringLiteral("NOPE"));
    EXPECT_THROW(db.Open(), EDBEngineError); // a failed connect tells nothing
    // The temporary connection of a query, closed when the session stops.
    EXPECT_EQ(value(QStringLiteral("select count(*) from RES"), QStringLiteral("KVT")),
              QStringLiteral("0"));
    Session().Close();
    EXPECT_EQ(seen, (QStringList{
                        QStringLiteral("BeforeConnect"),
                        QStringLiteral("open _Main connected=1 query=0 free=1"),
                        QStringLiteral("AfterConnect"),
                        QStringLiteral("BeforeDisconnect"),
                        QStringLiteral("close _Main connected=1 query=1 free=1"),
                        QStringLiteral("AfterDisconnect"),
                        QStringLiteral("BeforeConnect"),
                        QStringLiteral("open KVT connected=1 query=0 free=1"),
                        QStringLiteral("close KVT connected=1 query=0 free=1"),
                    }));

    // Once removed, a listener hears nothing more.
    seen.clear();
    // After removal, only the database's own handlers still record events.
    Session().RemoveDatabaseListener(id);
    setUpMain(db);
    db.Open();
    db.Close();
    EXPECT_EQ(seen,
              (QStringList{QStringLiteral("BeforeConnect"), QStringLiteral("AfterConnect"),
                           QStringLiteral("BeforeDisconnect"), QStringLiteral("AfterDisconnect")}));
}

TEST_F(EmbeddedDatabase, AListenerThatThrowsStopsTheDisconnectBeforeAnythingCloses)
{
    TDatabase db;
    setUpMain(db);
    bool refuse = true;
    const int id = Session().AddDatabaseListener([&](TDatabaseEvent event, TDatabase &) {
        if (event == TDatabaseEvent::dbClose && refuse)
            throw EDatabaseError(QStringLiteral("refused"));
    });
    TQuery q;
    q.setDatabaseName(QStringLiteral("_Main"));
    q.SQL().setText(QStringLiteral("select ID from RES"));
    q.Open();
    // A listener that throws on close aborts the whole Close: the database stays connected and the
    // query stays open, which shows the listener runs before any dataset is closed.
    EXPECT_THROW(db.Close(), EDatabaseError);
    EXPECT_TRUE(db.Connected());
    EXPECT_TRUE(q.Active());
    refuse = false;
    db.Close();
    EXPECT_FALSE(q.Active());
    // The listener refers to refuse, a local of this test, so it is removed before the test
    // returns.
    Session().RemoveDatabaseListener(id);
}

TEST_F(EmbeddedDatabase, ACzechPathInServerNameConnects)
{
    // File names are UTF-8 on disk; the alias holds them in code page 1250.
    const QString folder = QStringLiteral("Příliš žluťoučký kůň");
    ASSERT_TRUE(QDir(m_db->dir()).mkdir(folder));
    const QString relative = folder + QStringLiteral("/hotel db.fdb");
    ASSERT_TRUE(QFile::copy(m_db->path(), m_db->dir() + relative));
    // Both an absolute and a relative server name are tried, and both must reach the same file
    // under the Czech folder.
    for (const QString &serverName : {m_db->dir() + relative, relative}) {
        SCOPED_TRACE(serverName.toStdString());
        fbtest::AliasConfig alias;
        alias.serverName = serverName;
        const QString ini = m_db->filePath(QStringLiteral("czech.ini"));
        ASSERT_TRUE(fbtest::writeEngineConfig(ini, {alias}));
        fbtest::ScopedEngineConfig config(ini);
        TDatabase db;
        setUpMain(db);
        db.Open();
        exec(QStringLiteral("insert into RES (ID, NAME) values (1, 'Kůň')"));
        db.Close();
        // The engine reads its configuration only when it starts, so each server name needs a
        // fresh start.
        Session().Close();
    }
    // Both rows went into the Czech-named file, not into a file of another name.
    const IsqlResult r =
        runIsql(QStringLiteral("select 'rows=' || count(*) from RES;"), m_db->dir() + relative);
    EXPECT_TRUE(r.output.contains(QStringLiteral("rows=2")))
        << (r.output + r.messages).toStdString();
    // The copy lies in a subfolder, so the only top-level .fdb file must remain kvt.fdb.
    EXPECT_EQ(QDir(m_db->dir()).entryList(QDir::Files | QDir::NoDotAndDotDot).filter(".fdb"),
              QStringList{QStringLiteral("kvt.fdb")});
}
