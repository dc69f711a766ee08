#pragma once

#include "db/engine/engine.h"
#include "db/strings.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class TDatabase;

// What a session tells its listeners about its databases.
enum class TDatabaseEvent { dbOpen, dbClose };

// An engine session: starts the engine (for the default session) and holds the
// session aliases and the database objects attached to it.
class TSession {
public:
    // A session joins the process-wide list at once; its name must be set (and
    // unique) before it is made active.
    explicit TSession(const QString &sessionName = {});
    ~TSession();
    TSession(const TSession &) = delete;
    TSession &operator=(const TSession &) = delete;

    QString SessionName() const { return m_sessionName; }
    void setSessionName(const QString &name);
    bool IsDefault() const { return m_default; }

    bool Active() const { return m_handle != nullptr; }
    void setActive(bool active);
    void Open() { setActive(true); }
    void Close() { setActive(false); }
    engine::SessionHandle Handle() const { return m_handle; }

    // Given to the database objects the session creates itself.
    bool KeepConnections() const { return m_keepConnections; }
    void setKeepConnections(bool keep) { m_keepConnections = keep; }

    // Which alias scopes alias lookups see; all scopes once the session starts.
    unsigned ConfigMode() const { return m_configMode; }
    void setConfigMode(unsigned scopes);

    // Database objects attached to this session.
    const QList<TDatabase *> &Databases() const { return m_databases; }
    int DatabaseCount() const { return int(m_databases.size()); }
    TDatabase *FindDatabase(const QString &databaseName) const;

    // The connected database object of that name, created as a temporary one
    // when none exists; its use count is raised. Give it back with
    // CloseDatabase().
    TDatabase *OpenDatabase(const QString &databaseName);
    void CloseDatabase(TDatabase *database);
    // Closes every connection of this session.
    void DropConnections();

    // Aliases visible to the session (starts it when needed).
    QStringList GetAliasNames();
    bool IsAlias(const QString &name);
    QString GetAliasDriverName(const QString &alias);
    TStringList GetAliasParams(const QString &alias);
    // Session aliases live in memory until deleted or until the session stops.
    void AddAlias(const QString &name, const QString &driverName, const TStringList &params);
    void DeleteAlias(const QString &name);

    // Told as the session starts, before the engine does (for the default
    // session); the program shows its busy cursor from here.
    std::function<void(TSession &)> OnStartup;

    // Told when a database of this session has opened (once the session is
    // unlocked, before the database's AfterConnect) and when one is about to
    // close (after its BeforeDisconnect, before its queries close). A listener
    // that throws stops the connect or disconnect there; the database stays
    // open either way. Returns the id to remove the listener by.
    using DatabaseListener = std::function<void(TDatabaseEvent, TDatabase &)>;
    int AddDatabaseListener(DatabaseListener listener);
    void RemoveDatabaseListener(int id);

    // Lock held while a database of this session opens or closes.
    std::recursive_mutex &lock() { return m_lock; }

protected:
    void setDefault() { m_default = true; }

private:
    friend class TDatabase;
    friend class TSessionList;
    void startSession();
    void stopSession();
    void addDatabase(TDatabase *database);
    void removeDatabase(TDatabase *database);
    // Frees a temporary database object made by OpenDatabase.
    void freeTemporary(TDatabase *database);
    void DBNotification(TDatabaseEvent event, TDatabase &database);

    QString m_sessionName;
    bool m_default = false;
    bool m_keepConnections = true;
    bool m_engineInitialized = false;
    unsigned m_configMode = engine::ScopeAll;
    engine::SessionHandle m_handle = nullptr;
    QList<TDatabase *> m_databases;
    // The temporary database objects made by OpenDatabase; freed only
    // through freeTemporary.
    std::vector<std::unique_ptr<TDatabase>> m_temporaries;
    std::recursive_mutex m_lock;
    std::vector<std::pair<int, DatabaseListener>> m_listeners;
    int m_lastListenerId = 0;
};

// The process-wide list of sessions.
class TSessionList {
public:
    static TSessionList &instance();

    int Count() const { return int(m_sessions.size()); }
    TSession *Sessions(int index) const { return m_sessions.at(index); }
    // The session of that name (ignoring case); an empty name is the default
    // session. Nothing when there is none.
    TSession *FindSession(const QString &sessionName) const;
    // Like FindSession, but fails with "Invalid session name %s".
    TSession *SessionByName(const QString &sessionName) const;
    // Finds or creates the session and makes it active. A session made here
    // belongs to the list and lives as long as the list does.
    TSession *OpenSession(const QString &sessionName);
    QStringList GetSessionNames() const;

    // Serialises session start and stop.
    std::recursive_mutex &lock() { return m_lock; }

private:
    friend class TSession;
    TSessionList() = default;
    ~TSessionList();
    void add(TSession *session) { m_sessions.append(session); }
    void remove(TSession *session) { m_sessions.removeAll(session); }

    QList<TSession *> m_sessions;
    std::recursive_mutex m_lock;
    std::vector<std::unique_ptr<TSession>> m_owned; // made by OpenSession
};

// The default session ("Default"), stopped at program end.
TSession &Session();
TSessionList &Sessions();
