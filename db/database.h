#pragma once

#include "db/engine/engine.h"
#include "db/strings.h"

#include <QList>
#include <QString>
#include <functional>

class TSession;
class TQuery;

// The layer keeps some members the program never calls, because they belong
// to the surface the connection, the query and the engine are defined with:
// TDatabase's DriverName, LoginPrompt, ReadOnly and Exclusive; the loading
// switch (BeginLoading, Loaded) of TDatabase and TQuery; TQuery's ParamCheck,
// RequestLive and UniDirectional (the latter two reach the engine as statement
// properties); the engine's fetch backwards and in place. The engine's
// isInitialized() and openHandles() are there for the tests' leak checks.

// One named connection to a database, opened through an engine alias.
class TDatabase {
public:
    // Joins the default session's list at once.
    TDatabase();
    ~TDatabase();
    TDatabase(const TDatabase &) = delete;
    TDatabase &operator=(const TDatabase &) = delete;

    // Component name, used as a prefix of this object's error messages.
    QString Name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }

    // The name by which queries find this connection.
    QString DatabaseName() const { return m_databaseName; }
    void setDatabaseName(const QString &name);
    // The engine alias to connect through; DatabaseName when empty.
    QString AliasName() const { return m_aliasName; }
    void setAliasName(const QString &alias);
    // Opens by driver instead of alias when set (clears AliasName).
    QString DriverName() const { return m_driverName; }
    void setDriverName(const QString &driver);
    // NAME=value lines given to the engine ("USER NAME", "PASSWORD", ...).
    // Changing them while connected is refused.
    TStringList &Params() { return m_params; }
    const TStringList &Params() const { return m_params; }

    QString SessionName() const { return m_sessionName; }
    void setSessionName(const QString &name);
    TSession *Session() const { return m_session; }

    bool LoginPrompt() const { return m_loginPrompt; }
    void setLoginPrompt(bool prompt) { m_loginPrompt = prompt; }
    bool KeepConnection() const { return m_keepConnection; }
    void setKeepConnection(bool keep);
    bool ReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);
    bool Exclusive() const { return m_exclusive; }
    void setExclusive(bool exclusive);
    // Created by the session for a name that no database object carried.
    bool Temporary() const { return m_temporary; }
    void setTemporary(bool temporary) { m_temporary = temporary; }

    bool Connected() const { return m_handle != nullptr; }
    // Ends the connection's open transactions before the program waits for
    // someone; false when the server refused (the next statement will tell).
    bool EndTransactions();
    void setConnected(bool connected);
    void Open() { setConnected(true); }
    void Close() { setConnected(false); }

    engine::DatabaseHandle Handle() const { return m_handle; }
    bool IsSQLBased() const { return m_sqlBased; }
    // The connection character set, used for converting texts.
    QByteArray Locale() const { return m_locale; }
    // Open queries that use this connection.
    int UseCount() const { return m_useCount; }
    int DataSetCount() const { return int(m_dataSets.size()); }

    // While loading, setting Connected only records the wish; Loaded() acts on it.
    void BeginLoading() { m_loading = true; }
    void Loaded();

    std::function<void(TDatabase &)> BeforeConnect, AfterConnect, BeforeDisconnect, AfterDisconnect;

    // Converts between the program's texts and the connection's bytes.
    QByteArray encode(const QString &text) const;
    QString decode(const QByteArray &bytes) const;

private:
    friend class TSession;
    friend class TQuery;
    struct AliasSettings;
    void doConnect();
    void openUnderSessionLock();
    AliasSettings resolveAlias(engine::SessionHandle session) const;
    QString loginPassword(const AliasSettings &alias);
    QString registerSessionAlias(engine::SessionHandle session, const AliasSettings &alias);
    engine::DatabaseHandle openHandle(engine::SessionHandle session, const QString &openName,
                                      const QString &password);
    void setUpHandle(engine::DatabaseHandle handle);
    void dropSessionAlias();
    void doDisconnect();
    void checkInactive();
    void attachToSession();
    [[noreturn]] void raise(const QString &message) const;
    void addRef() { ++m_useCount; }
    void release();
    void registerDataSet(TQuery *query);
    void unregisterDataSet(TQuery *query);

    QString m_name;
    QString m_databaseName;
    QString m_aliasName;
    QString m_driverName;
    QString m_sessionName;
    QString m_sessionAlias; // registered for this connection, deleted on close
    TStringList m_params;
    TSession *m_session = nullptr;
    bool m_loginPrompt = true;
    bool m_keepConnection = true;
    bool m_readOnly = false;
    bool m_exclusive = false;
    bool m_temporary = false;
    bool m_sqlBased = false;
    bool m_loading = false;
    bool m_streamedConnected = false;
    bool m_closing = false;
    int m_useCount = 0;
    QByteArray m_locale;
    engine::DatabaseHandle m_handle = nullptr;
    QList<TQuery *> m_dataSets;
};
