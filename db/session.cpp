/*
 * Implements the process-wide session list and the sessions in it. Each TSession adds itself to
 * TSessionList when built and leaves it when destroyed; the list owns only the sessions that
 * OpenSession creates. Starting the default session initializes the engine and adopts the engine's
 * current session handle. Starting any other session first opens the default one, then starts a
 * named engine session. Stopping the default session stops every other session first and then
 * exits the engine. Each session tracks its attached database objects and owns the temporary ones
 * made by OpenDatabase, which only freeTemporary destroys.
 */
#include "db/session.h"

#include "db/database.h"
#include "db/errors.h"
#include "platform/cp1250.h"

#include <algorithm>
#include <cstring>

namespace {
const QString DefaultSessionName = QStringLiteral("Default");
const QString ActiveSessionText =
    QStringLiteral("Cannot perform this operation on an active session");
} // namespace

// ---------------------------------------------------------------- TSessionList

TSessionList &TSessionList::instance()
{
    // Every session joins the list while it is being made, so the list is
    // made first and ends after the sessions of static storage.
    static TSessionList list;
    return list;
}

TSessionList::~TSessionList()
{
    // Each session leaves the list as it ends.
    std::vector<std::unique_ptr<TSession>> owned = std::move(m_owned);
    // Clearing a local vector means m_owned is already empty while the owned sessions' destructors
    // run and call back into the list.
    owned.clear();
}

TSession *TSessionList::FindSession(const QString &sessionName) const
{
    // Calling Session() first makes the default session exist and join m_sessions, so its name
    // also matches in any case: "default" finds it too.
    TSession &defaultSession = Session();
    if (sessionName.isEmpty())
        return &defaultSession;
    // When two sessions share a name ignoring case, the first one in list order wins.
    for (TSession *s : m_sessions) {
        if (s->SessionName().compare(sessionName, Qt::CaseInsensitive) == 0)
            return s;
    }
    return nullptr;
}

TSession *TSessionList::SessionByName(const QString &sessionName) const
{
    if (TSession *s = FindSession(sessionName))
        return s;
    DatabaseError(QStringLiteral("Invalid session name %1").arg(sessionName));
}

TSession *TSessionList::OpenSession(const QString &sessionName)
{
    // An empty name always resolves to the default session, so a new session is made only for a
    // non-empty name that matches nothing, and it keeps the name exactly as given.
    TSession *s = FindSession(sessionName);
    if (!s) {
        m_owned.push_back(std::make_unique<TSession>(sessionName));
        s = m_owned.back().get();
    }
    s->Open();
    return s;
}

QStringList TSessionList::GetSessionNames() const
{
    QStringList names;
    for (const TSession *s : m_sessions)
        names.append(s->SessionName());
    return names;
}

TSession &Session()
{
    // A derived type is needed to reach the protected setDefault. The static is built on first
    // call, and its base constructor calls TSessionList::instance(), so the list is complete
    // first.
    struct DefaultSession : TSession {
        DefaultSession() : TSession(DefaultSessionName) { markDefault(); }
        void markDefault() { setDefault(); }
    };
    static DefaultSession session;
    return session;
}

TSessionList &Sessions()
{
    return TSessionList::instance();
}

// ---------------------------------------------------------------- TSession

TSession::TSession(const QString &sessionName) : m_sessionName(sessionName)
{
    TSessionList::instance().add(this);
}

TSession::~TSession()
{
    // A destructor must not throw, so stop errors are dropped. Nulling m_session afterwards keeps
    // the databases from reaching this session once it is gone.
    try {
        stopSession();
    } catch (...) {
    }
    for (TDatabase *db : std::as_const(m_databases))
        db->m_session = nullptr;
    m_databases.clear();
    TSessionList::instance().remove(this);
}

void TSession::setSessionName(const QString &name)
{
    // A non-default session was started on the engine under this name, so the name is fixed while
    // active.
    if (Active())
        DatabaseError(ActiveSessionText);
    m_sessionName = name;
}

void TSession::setActive(bool active)
{
    if (active)
        startSession();
    else
        stopSession();
}

void TSession::setConfigMode(unsigned scopes)
{
    // Only ScopeAll bits are kept. Without a handle the mode is only stored, and startSession
    // resets it to ScopeAll.
    m_configMode = scopes & engine::ScopeAll;
    if (m_handle)
        Check(engine::setAliasScope(m_handle, m_configMode));
}

void TSession::startSession()
{
    // The lock is recursive because a named session's start opens the default session, and a
    // failed start calls stopSession, both of which lock again on the same thread.
    std::lock_guard guard(TSessionList::instance().lock());
    if (Active())
        return;
    if (OnStartup)
        OnStartup(*this);
    if (m_sessionName.isEmpty())
        DatabaseError(QStringLiteral("Session name missing"));
    if (m_default) {
        engine::Environment environment;
        std::strncpy(environment.language, "0009", sizeof environment.language - 1);
        const engine::Status s = engine::initialize(&environment);
        // An engine that is already initialized counts as success, and m_engineInitialized is set
        // either way, so stopping this session exits the engine.
        if (s != engine::status::Ok && s != engine::status::AlreadyInitialized)
            Check(s);
        m_engineInitialized = true;
        engine::SessionHandle handle = nullptr;
        const engine::Status current = engine::currentSession(&handle);
        // When no current session can be obtained, the engine is exited again before the error is
        // reported, so the default session is not left half-started.
        if (current != engine::status::Ok) {
            engine::exitEngine();
            m_engineInitialized = false;
            Check(current);
        }
        m_handle = handle;
    } else {
        // A named session needs the engine, and only the default session starts it.
        Session().Open();
        engine::SessionHandle handle = nullptr;
        Check(engine::startSession(toCp1250(m_sessionName), &handle));
        m_handle = handle;
    }
    try {
        m_configMode = engine::ScopeAll;
        Check(engine::setAliasScope(m_handle, m_configMode));
    } catch (...) {
        // A failed scope setup undoes the start (closing the handle or exiting the engine) before
        // rethrowing.
        stopSession();
        throw;
    }
}

void TSession::stopSession()
{
    std::lock_guard guard(TSessionList::instance().lock());
    // The default session can hold the engine without a handle, so either state means there is
    // something to stop.
    if (!Active() && !m_engineInitialized)
        return;
    if (m_default) {
        // The engine goes with the default session: stop the others first.
        for (TSession *other : TSessionList::instance().m_sessions) {
            if (other != this)
                other->stopSession();
        }
    }
    // A copy is walked so that changes to m_databases during Close or freeTemporary do not disturb
    // the loop. Close errors are dropped so every database is still visited.
    const QList<TDatabase *> databases = m_databases;
    for (TDatabase *db : databases) {
        try {
            db->Close();
        } catch (...) {
        }
        if (db->Temporary())
            freeTemporary(db);
    }
    if (m_default) {
        // The default session's handle came from engine::currentSession, so it is only forgotten,
        // never closed.
        m_handle = nullptr;
        if (m_engineInitialized) {
            m_engineInitialized = false;
            engine::exitEngine();
        }
    } else if (m_handle) {
        engine::closeSession(m_handle);
        m_handle = nullptr;
    }
}

void TSession::addDatabase(TDatabase *database)
{
    if (!m_databases.contains(database))
        m_databases.append(database);
}

void TSession::removeDatabase(TDatabase *database)
{
    m_databases.removeAll(database);
}

void TSession::freeTemporary(TDatabase *database)
{
    // Its maker owns it, which is the session it is attached to once it has
    // opened; any session is asked, so that none is ever left behind.
    for (TSession *owner : TSessionList::instance().m_sessions) {
        auto &owned = owner->m_temporaries;
        const auto found = std::find_if(owned.begin(), owned.end(),
                                        [database](const auto &t) { return t.get() == database; });
        if (found == owned.end())
            continue;
        // Out of the list before it goes, so that its going finds the list whole.
        std::unique_ptr<TDatabase> going = std::move(*found);
        // When `going` leaves scope at the return, the database is destroyed after its entry has
        // been erased. An unknown pointer changes nothing.
        owned.erase(found);
        return;
    }
}

int TSession::AddDatabaseListener(DatabaseListener listener)
{
    // Ids start at 1 and only grow, so a removed id is never handed out again.
    m_listeners.emplace_back(++m_lastListenerId, std::move(listener));
    return m_lastListenerId;
}

void TSession::RemoveDatabaseListener(int id)
{
    // An unknown id is ignored.
    std::erase_if(m_listeners, [id](const auto &entry) { return entry.first == id; });
}

void TSession::DBNotification(TDatabaseEvent event, TDatabase &database)
{
    // A listener may add or remove listeners while it is told: those present
    // when the notice began are told, unless removed before their turn.
    std::vector<int> ids;
    for (const auto &entry : m_listeners)
        ids.push_back(entry.first);
    for (const int id : ids) {
        const auto found = std::find_if(m_listeners.begin(), m_listeners.end(),
                                        [id](const auto &entry) { return entry.first == id; });
        if (found == m_listeners.end())
            continue;
        // The callable is copied so that it stays alive even if it removes its own entry while it
        // runs.
        const DatabaseListener listener = found->second;
        listener(event, database);
    }
}

TDatabase *TSession::FindDatabase(const QString &databaseName) const
{
    // The first match, ignoring case, wins. Null means no database of that name is attached.
    for (TDatabase *db : m_databases) {
        if (db->DatabaseName().compare(databaseName, Qt::CaseInsensitive) == 0)
            return db;
    }
    return nullptr;
}

TDatabase *TSession::OpenDatabase(const QString &databaseName)
{
    TDatabase *db = FindDatabase(databaseName);
    bool created = false;
    if (!db) {
        m_temporaries.push_back(std::make_unique<TDatabase>());
        db = m_temporaries.back().get();
        // The default session's temporaries keep an empty session name, which FindSession resolves
        // to the default session.
        if (!m_default)
            db->setSessionName(m_sessionName);
        db->setDatabaseName(databaseName);
        db->setTemporary(true);
        db->setKeepConnection(m_keepConnections);
        created = true;
    }
    try {
        db->Open();
    } catch (...) {
        // Only a database object made in this call is freed on failure. An existing one stays as
        // it was.
        if (created)
            freeTemporary(db);
        throw;
    }
    // The use count rises only after a successful Open.
    db->addRef();
    return db;
}

void TSession::CloseDatabase(TDatabase *database)
{
    if (!database)
        return;
    // The count never drops below 0. For example, opened twice gives 2; the first close leaves 1
    // and returns, and the second reaches 0 and closes or frees the database.
    if (database->m_useCount > 0)
        --database->m_useCount;
    if (database->m_useCount > 0 || database->KeepConnection() || database->m_closing)
        return;
    if (database->Temporary())
        freeTemporary(database);
    else
        database->Close();
}

void TSession::DropConnections()
{
    const QList<TDatabase *> databases = m_databases;
    for (TDatabase *db : databases) {
        // Temporaries still in use are only closed, so pointers handed out by OpenDatabase stay
        // valid.
        if (db->Temporary() && db->UseCount() == 0)
            freeTemporary(db);
        else
            db->Close();
    }
}

// ---------------------------------------------------------------- aliases

QStringList TSession::GetAliasNames()
{
    Open();
    QList<QByteArray> names;
    Check(engine::aliasNames(m_handle, &names));
    QStringList result;
    for (const QByteArray &n : std::as_const(names))
        result.append(fromCp1250(n));
    return result;
}

bool TSession::IsAlias(const QString &name)
{
    Open();
    engine::AliasDescription description;
    // Any status other than Ok gives false instead of an error.
    return engine::aliasDescription(m_handle, toCp1250(name), &description) == engine::status::Ok;
}

QString TSession::GetAliasDriverName(const QString &alias)
{
    Open();
    engine::AliasDescription description;
    Check(engine::aliasDescription(m_handle, toCp1250(alias), &description));
    return fromCp1250(description.driverType);
}

TStringList TSession::GetAliasParams(const QString &alias)
{
    Open();
    engine::ParamList params;
    Check(engine::aliasOpenParams(m_handle, toCp1250(alias), &params));
    QStringList lines;
    // Each engine pair becomes one "name=value" line.
    for (const auto &p : std::as_const(params))
        lines.append(fromCp1250(p.first) + u'=' + fromCp1250(p.second));
    return TStringList(lines);
}

void TSession::AddAlias(const QString &name, const QString &driverName, const TStringList &params)
{
    Open();
    engine::ParamList list;
    for (int i = 0; i < params.Count(); ++i) {
        // Lines whose name part is empty are left out of the alias.
        if (params.Names(i).isEmpty())
            continue;
        list.append({toCp1250(params.Names(i)), toCp1250(params.ValueFromIndex(i))});
    }
    Check(engine::addAlias(m_handle, toCp1250(name), toCp1250(driverName), list));
}

void TSession::DeleteAlias(const QString &name)
{
    Open();
    Check(engine::deleteAlias(m_handle, toCp1250(name)));
}
