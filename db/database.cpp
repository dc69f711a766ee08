/*
 * TDatabase keeps a connection's settings and, while connected, an engine database handle; its
 * setters refuse changes while that handle is open. Connecting runs doConnect: join the named
 * session (freeing an idle temporary object of the same name), start the session, then under the
 * session's lock resolve the alias, choose the password, register a session alias carrying this
 * object's own parameters when needed, open the handle and set its properties. Every failure after
 * the session alias is registered drops it again. doDisconnect closes the registered queries, then
 * the handle, then the session alias. encode and decode map the connection's character set to an
 * iconv name.
 */
#include "db/database.h"

#include "db/errors.h"
#include "db/query.h"
#include "db/session.h"
#include "platform/cp1250.h"

#include <algorithm>

namespace {

const QString OpenDatabaseText =
    QStringLiteral("Cannot perform this operation on an open database");

// iconv's name for a connection character set.
QByteArray iconvName(const QByteArray &charset)
{
    // Examples: "WIN1250" gives "CP1250", "ISO8859_2" gives "ISO-8859-2", "DOS852" gives "CP852";
    // empty, NONE, OCTETS and ASCII fall back to CP1250, and any other name passes on upper-cased.
    const QByteArray c = charset.toUpper();
    if (c.isEmpty() || c == "NONE" || c == "OCTETS" || c == "ASCII")
        return "CP1250";
    if (c == "UTF8" || c == "UNICODE_FSS")
        return "UTF-8";
    if (c.startsWith("WIN"))
        return "CP" + c.mid(3);
    if (c.startsWith("ISO8859_"))
        return "ISO-8859-" + c.mid(8);
    if (c.startsWith("DOS"))
        return "CP" + c.mid(3);
    return c;
}

// Shows the session every alias scope while a connection opens and gives it
// back its own setting afterwards, also on failure.
class AllAliasScopes {
public:
    // The scope is saved before it is widened; a failed widening is undone here because no
    // destructor runs for a constructor that throws.
    explicit AllAliasScopes(engine::SessionHandle session) : m_session(session)
    {
        Check(engine::aliasScope(session, &m_saved));
        try {
            Check(engine::setAliasScope(session, engine::ScopeAll));
        } catch (...) {
            restore();
            throw;
        }
    }
    ~AllAliasScopes() { restore(); }
    AllAliasScopes(const AllAliasScopes &) = delete;
    AllAliasScopes &operator=(const AllAliasScopes &) = delete;

private:
    // The engine's status is ignored, so the destructor cannot throw.
    void restore() { engine::setAliasScope(m_session, m_saved); }

    engine::SessionHandle m_session;
    unsigned m_saved = engine::ScopeAll;
};

// The alias's parameters with the connection's own lines laid over them (all
// but PASSWORD); opened by driver, lines the alias lacks are added as well.
// overrides tells whether a line changed a value the alias has.
engine::ParamList mergeParams(const engine::ParamList &aliasParams, const TStringList &lines,
                              bool byDriver, bool *overrides)
{
    // Example: alias "SERVER NAME=a", lines "SERVER NAME=b" and "USER NAME=u": the server becomes
    // b and overrides is set; USER NAME is added only when opening by driver. overrides is only
    // ever set to true, so the caller starts it at false.
    engine::ParamList merged = aliasParams;
    for (int i = 0; i < lines.Count(); ++i) {
        const QString name = lines.Names(i);
        // Lines without a name are skipped; PASSWORD stays out of the alias because it travels to
        // the open as its own argument.
        if (name.isEmpty() || name.compare(QLatin1String("PASSWORD"), Qt::CaseInsensitive) == 0)
            continue;
        const QByteArray key = toCp1250(name);
        const QByteArray value = toCp1250(lines.ValueFromIndex(i));
        auto found = std::find_if(merged.begin(), merged.end(), [&](const auto &p) {
            // Names are compared case-insensitively as CP1250 bytes.
            return qstricmp(p.first.constData(), key.constData()) == 0;
        });
        if (found == merged.end()) {
            if (byDriver)
                merged.append({key, value});
        } else if (found->second != value) {
            found->second = value;
            *overrides = true;
        }
    }
    return merged;
}

} // namespace

TDatabase::TDatabase()
{
    // Every change of Params passes through checkInactive, so they cannot change while connected.
    m_params.OnChanging = [this] { checkInactive(); };
    // The object joins the default session even before SessionName is set; setSessionName or
    // attachToSession moves it.
    m_session = &::Session();
    m_session->addDatabase(this);
}

TDatabase::~TDatabase()
{
    // Whatever the handlers refer to may be gone already.
    BeforeConnect = AfterConnect = BeforeDisconnect = AfterDisconnect = nullptr;
    // Close can throw from the engine or from the queries; a destructor must not let that through.
    try {
        Close();
    } catch (...) {
    }
    // Queries still registered lose their pointer to this object, so they do not reach it after it
    // is gone.
    for (TQuery *q : std::as_const(m_dataSets))
        q->m_database = nullptr;
    if (m_session)
        m_session->removeDatabase(this);
}

void TDatabase::raise(const QString &message) const
{
    DatabaseError(message, m_name);
}

void TDatabase::checkInactive()
{
    if (m_handle)
        raise(OpenDatabaseText);
}

void TDatabase::setDatabaseName(const QString &name)
{
    // An unchanged name returns before the check, so setting it again is allowed while connected.
    if (name == m_databaseName)
        return;
    checkInactive();
    m_databaseName = name;
}

void TDatabase::setAliasName(const QString &alias)
{
    checkInactive();
    m_aliasName = alias;
    // Alias and driver exclude each other: a non-empty one clears the other.
    if (!alias.isEmpty())
        m_driverName.clear();
}

void TDatabase::setDriverName(const QString &driver)
{
    checkInactive();
    m_driverName = driver;
    if (!driver.isEmpty())
        m_aliasName.clear();
}

void TDatabase::setSessionName(const QString &name)
{
    if (name == m_sessionName)
        return;
    checkInactive();
    m_sessionName = name;
    if (m_session)
        m_session->removeDatabase(this);
    // FindSession may find nothing; the object then belongs to no session until attachToSession at
    // the next connect raises "Invalid session name".
    m_session = Sessions().FindSession(name);
    if (m_session)
        m_session->addDatabase(this);
}

void TDatabase::setKeepConnection(bool keep)
{
    m_keepConnection = keep;
    // Turning KeepConnection off closes an open connection at once when no query uses it.
    if (!keep && m_useCount == 0 && m_handle)
        Close();
}

void TDatabase::setReadOnly(bool readOnly)
{
    checkInactive();
    m_readOnly = readOnly;
}

void TDatabase::setExclusive(bool exclusive)
{
    checkInactive();
    m_exclusive = exclusive;
}

void TDatabase::Loaded()
{
    m_loading = false;
    // The recorded wish is acted on once and then forgotten.
    if (m_streamedConnected) {
        m_streamedConnected = false;
        setConnected(true);
    }
}

void TDatabase::setConnected(bool connected)
{
    // While loading only the wish is recorded, for false as well as true.
    if (m_loading) {
        m_streamedConnected = connected;
        return;
    }
    if (connected == Connected())
        return;
    if (connected)
        doConnect();
    else
        doDisconnect();
}

QByteArray TDatabase::encode(const QString &text) const
{
    // An empty locale, as before connecting or with a non-SQL driver, converts as CP1250.
    return encodeText(text, iconvName(m_locale).constData());
}

QString TDatabase::decode(const QByteArray &bytes) const
{
    return decodeText(bytes, iconvName(m_locale).constData());
}

void TDatabase::attachToSession()
{
    TSession *session = Sessions().FindSession(m_sessionName);
    if (!session)
        DatabaseError(QStringLiteral("Invalid session name %1").arg(m_sessionName));
    if (session != m_session) {
        if (m_session)
            m_session->removeDatabase(this);
        m_session = session;
    }
    session->addDatabase(this);
    const QList<TDatabase *> others = session->Databases();
    for (TDatabase *other : others) {
        // Another object in the session with the same DatabaseName, compared case-insensitively,
        // is freed when it is an unused temporary; any other match stops the connect.
        if (other == this ||
            other->DatabaseName().compare(m_databaseName, Qt::CaseInsensitive) != 0)
            continue;
        if (other->Temporary() && other->UseCount() == 0)
            session->freeTemporary(other);
        else
            DatabaseError(QStringLiteral("Duplicate database name '%1'").arg(m_databaseName));
    }
}

// The alias a connection opens through, as the engine's configuration has it.
struct TDatabase::AliasSettings {
    QString name;          // AliasName, or DatabaseName when that is empty
    bool byDriver = false; // opened by driver name instead of an alias
    bool known = false;    // the engine knows the alias; always so by driver
    QByteArray driverType;
    engine::ParamList params;
};

void TDatabase::doConnect()
{
    if (BeforeConnect)
        BeforeConnect(*this);
    // BeforeConnect may open the connection itself; this call then does nothing more, and
    // AfterConnect is not called.
    if (m_handle)
        return;
    if (m_databaseName.isEmpty())
        raise(QStringLiteral("Database name missing"));
    // A name the engine cannot be given exactly could match another alias.
    if (m_driverName.isEmpty() && !fitsCp1250(m_aliasName))
        raise(
            QStringLiteral("Alias name '%1' cannot be written in code page 1250").arg(m_aliasName));
    // Joining the session comes first, so an invalid session name fails before the session starts.
    attachToSession();
    m_session->startSession();
    openUnderSessionLock();
    m_session->DBNotification(TDatabaseEvent::dbOpen, *this);
    if (AfterConnect)
        AfterConnect(*this);
}

void TDatabase::openUnderSessionLock()
{
    // Everything from widening the scope to storing the handle runs under the session's lock.
    std::lock_guard guard(m_session->lock());
    const engine::SessionHandle session = m_session->Handle();
    // Declared after the guard, so the scope is restored before the lock is released, also when a
    // later step throws.
    const AllAliasScopes scopes(session);
    const AliasSettings alias = resolveAlias(session);
    const QString password = loginPassword(alias);
    const QString openName = registerSessionAlias(session, alias);
    const engine::DatabaseHandle handle = openHandle(session, openName, password);
    setUpHandle(handle);
    // m_handle is set only after setUpHandle succeeded, so a failed setup leaves the object
    // disconnected.
    m_handle = handle;
}

TDatabase::AliasSettings TDatabase::resolveAlias(engine::SessionHandle session) const
{
    AliasSettings alias;
    // By driver the alias counts as known, with no parameters of its own; an alias the engine does
    // not describe stays unknown and is opened by plain name so that the open reports it.
    alias.name = m_aliasName.isEmpty() ? m_databaseName : m_aliasName;
    alias.byDriver = !m_driverName.isEmpty();
    if (alias.byDriver) {
        alias.driverType = toCp1250(m_driverName);
        alias.known = true;
        return alias;
    }
    engine::AliasDescription description;
    if (engine::aliasDescription(session, toCp1250(alias.name), &description) != engine::status::Ok)
        return alias; // the open reports it with the engine's own error
    alias.known = true;
    alias.driverType = description.driverType;
    Check(engine::aliasOpenParams(session, toCp1250(alias.name), &alias.params));
    return alias;
}

// Only an alias that logs in with a user name gets the password. The program
// asks nobody for it, so LoginPrompt changes nothing here.
QString TDatabase::loginPassword(const AliasSettings &alias)
{
    // By driver the password is always given; through an alias only when the alias's parameters
    // have a USER NAME line.
    if (!alias.byDriver && !engine::findParam(alias.params, "USER NAME"))
        return {};
    return m_params.Values(QStringLiteral("PASSWORD"));
}

// This object's own values travel in a session alias named after
// DatabaseName; returns the name to open.
QString TDatabase::registerSessionAlias(engine::SessionHandle session, const AliasSettings &alias)
{
    // An unknown alias is opened under its own name, which may be AliasName rather than
    // DatabaseName.
    if (!alias.known)
        return alias.name;
    bool overrides = false;
    const engine::ParamList merged =
        mergeParams(alias.params, m_params, alias.byDriver, &overrides);
    // Example: AliasName "main", DatabaseName "work", lines equal to the alias: a session alias
    // "work" derived from "main" is registered. With equal names, no driver and no changed value,
    // the alias itself opens, under the same name.
    if (alias.byDriver || m_databaseName != alias.name || overrides) {
        Check(engine::addAlias(session, toCp1250(m_databaseName), alias.driverType, merged,
                               toCp1250(alias.name)));
        m_sessionAlias = m_databaseName;
    }
    return m_databaseName;
}

engine::DatabaseHandle TDatabase::openHandle(engine::SessionHandle session, const QString &openName,
                                             const QString &password)
{
    engine::DatabaseHandle handle = nullptr;
    const engine::Status opened =
        engine::openDatabase(session, toCp1250(openName), QByteArray(),
                             m_readOnly ? engine::OpenMode::ReadOnly : engine::OpenMode::ReadWrite,
                             m_exclusive ? engine::ShareMode::Exclusive : engine::ShareMode::Shared,
                             toCp1250(password), &handle);
    if (opened != engine::status::Ok) {
        // Build the error before the alias goes, so its entries are still there.
        EDBEngineError error(opened);
        dropSessionAlias();
        throw error;
    }
    return handle;
}

void TDatabase::setUpHandle(engine::DatabaseHandle handle)
{
    // m_handle does not hold the handle yet, so a failing property closes it here and resets what
    // was already set.
    try {
        Check(engine::setProperty(handle, engine::prop::DatabaseAutoCommit, true));
        Check(engine::setProperty(handle, engine::prop::DatabaseTrimFixedText, true));
        Check(engine::setProperty(handle, engine::prop::DatabaseKeepWarnings, true));
        QByteArray type;
        Check(engine::getProperty(handle, engine::prop::DatabaseDriverType, &type));
        // A driver type other than STANDARD counts as SQL-based, and only then is the connection's
        // character set read.
        m_sqlBased = type != "STANDARD";
        m_locale.clear();
        if (m_sqlBased)
            Check(engine::languageDriver(handle, &m_locale));
    } catch (...) {
        engine::closeDatabase(handle);
        m_sqlBased = false;
        m_locale.clear();
        dropSessionAlias();
        throw;
    }
}

void TDatabase::dropSessionAlias()
{
    // The engine alias is deleted only while the session still has a handle; the name is cleared
    // anyway, so a second call does nothing.
    if (!m_sessionAlias.isEmpty() && m_session && m_session->Handle())
        engine::deleteAlias(m_session->Handle(), toCp1250(m_sessionAlias));
    m_sessionAlias.clear();
}

void TDatabase::doDisconnect()
{
    // A closed connection returns before the handlers, so BeforeDisconnect and AfterDisconnect run
    // only around a real close.
    if (!m_handle)
        return;
    if (BeforeDisconnect)
        BeforeDisconnect(*this);
    if (m_session)
        m_session->DBNotification(TDatabaseEvent::dbClose, *this);
    m_closing = true;
    // Iterates over a copy, so a query that leaves m_dataSets while closing does not disturb the
    // loop; each query's error is swallowed so the rest and the handle still close.
    const QList<TQuery *> queries = m_dataSets;
    for (TQuery *q : queries) {
        try {
            q->Close();
        } catch (...) {
        }
    }
    // A connection that is gone already cannot refuse to close.
    engine::closeDatabase(m_handle);
    m_handle = nullptr;
    m_sqlBased = false;
    // With every query closed, no use remains.
    m_useCount = 0;
    m_locale.clear();
    dropSessionAlias();
    m_closing = false;
    if (AfterDisconnect)
        AfterDisconnect(*this);
}

bool TDatabase::EndTransactions()
{
    // A connection that is not open counts as done.
    return !m_handle || engine::endTransactions(m_handle) == engine::status::Ok;
}

void TDatabase::release()
{
    // With a session, its CloseDatabase handles the count; without one the count only drops, never
    // below zero.
    if (m_session)
        m_session->CloseDatabase(this);
    else if (m_useCount > 0)
        --m_useCount;
}

void TDatabase::registerDataSet(TQuery *query)
{
    // Registering the same query twice keeps one entry.
    if (!m_dataSets.contains(query))
        m_dataSets.append(query);
}

void TDatabase::unregisterDataSet(TQuery *query)
{
    m_dataSets.removeAll(query);
}
