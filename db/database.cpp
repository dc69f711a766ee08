#include "db/database.h"

#include "db/errors.h"
#include "db/query.h"
#include "db/session.h"
#include "platform/cp1250.h"

namespace {

const QString OpenDatabaseText =
    QStringLiteral("Cannot perform this operation on an open database");

const QByteArray *findParam(const engine::ParamList &params, const QByteArray &name)
{
    for (const auto &p : params) {
        if (qstricmp(p.first.constData(), name.constData()) == 0)
            return &p.second;
    }
    return nullptr;
}

// iconv's name for a connection character set.
QByteArray iconvName(const QByteArray &charset)
{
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

} // namespace

TDatabase::TDatabase()
{
    m_params.OnChanging = [this] { checkInactive(); };
    m_session = &::Session();
    m_session->addDatabase(this);
}

TDatabase::~TDatabase()
{
    // Whatever the handlers refer to may be gone already.
    BeforeConnect = AfterConnect = BeforeDisconnect = AfterDisconnect = nullptr;
    OnLogin = nullptr;
    try {
        Close();
    } catch (...) {
    }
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
    if (name == m_databaseName)
        return;
    checkInactive();
    m_databaseName = name;
}

void TDatabase::setAliasName(const QString &alias)
{
    checkInactive();
    m_aliasName = alias;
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
    m_session = Sessions().FindSession(name);
    if (m_session)
        m_session->addDatabase(this);
}

void TDatabase::setKeepConnection(bool keep)
{
    m_keepConnection = keep;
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
    if (m_streamedConnected) {
        m_streamedConnected = false;
        setConnected(true);
    }
}

void TDatabase::setConnected(bool connected)
{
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
        if (other == this ||
            other->DatabaseName().compare(m_databaseName, Qt::CaseInsensitive) != 0)
            continue;
        if (other->Temporary() && other->UseCount() == 0)
            delete other;
        else
            DatabaseError(QStringLiteral("Duplicate database name '%1'").arg(m_databaseName));
    }
}

void TDatabase::doConnect()
{
    if (BeforeConnect)
        BeforeConnect(*this);
    if (m_handle)
        return;
    if (m_databaseName.isEmpty())
        raise(QStringLiteral("Database name missing"));
    attachToSession();
    TSession *session = m_session;
    session->startSession();

    std::lock_guard guard(session->lock());
    const engine::SessionHandle sh = session->Handle();
    unsigned savedScope = engine::ScopeAll;
    Check(engine::aliasScope(sh, &savedScope));
    struct RestoreScope {
        engine::SessionHandle handle;
        unsigned scope;
        ~RestoreScope() { engine::setAliasScope(handle, scope); }
    } restore{sh, savedScope};
    Check(engine::setAliasScope(sh, engine::ScopeAll));

    // The alias and its parameters.
    const QString aliasName = m_aliasName.isEmpty() ? m_databaseName : m_aliasName;
    const bool byDriver = !m_driverName.isEmpty();
    QByteArray driverType;
    engine::ParamList aliasParams;
    bool aliasKnown = false;
    if (byDriver) {
        driverType = toCp1250(m_driverName);
        aliasKnown = true;
    } else {
        engine::AliasDescription description;
        if (engine::aliasDescription(sh, toCp1250(aliasName), &description) == engine::status::Ok) {
            aliasKnown = true;
            driverType = description.driverType;
            Check(engine::aliasOpenParams(sh, toCp1250(aliasName), &aliasParams));
        }
    }

    // The password, and the session alias that carries this object's own values.
    QString password;
    if (findParam(aliasParams, "USER NAME") || byDriver) {
        if (m_loginPrompt && OnLogin) {
            TStringList login(m_params.lines());
            OnLogin(*this, login);
            password = login.Values(QStringLiteral("PASSWORD"));
        } else {
            password = m_params.Values(QStringLiteral("PASSWORD"));
        }
    }
    engine::ParamList merged = aliasParams;
    bool overrides = false;
    for (int i = 0; i < m_params.Count(); ++i) {
        const QString name = m_params.Names(i);
        if (name.isEmpty() || name.compare(QLatin1String("PASSWORD"), Qt::CaseInsensitive) == 0)
            continue;
        const QByteArray key = toCp1250(name);
        const QByteArray value = toCp1250(m_params.ValueFromIndex(i));
        bool handled = false;
        for (auto &p : merged) {
            if (qstricmp(p.first.constData(), key.constData()) != 0)
                continue;
            handled = true;
            if (p.second != value) {
                p.second = value;
                overrides = true;
            }
            break;
        }
        if (!handled && byDriver)
            merged.append({key, value});
    }
    QString openName = m_databaseName;
    if (!aliasKnown) {
        // Nothing to register: the open below fails with the engine's error.
        openName = aliasName;
    } else if (byDriver || m_databaseName != aliasName || overrides) {
        Check(engine::addAlias(sh, toCp1250(m_databaseName), driverType, merged));
        m_sessionAlias = m_databaseName;
    }

    auto dropSessionAlias = [&] {
        if (!m_sessionAlias.isEmpty()) {
            engine::deleteAlias(sh, toCp1250(m_sessionAlias));
            m_sessionAlias.clear();
        }
    };

    engine::DatabaseHandle handle = nullptr;
    const engine::Status opened =
        engine::openDatabase(sh, toCp1250(openName), QByteArray(),
                             m_readOnly ? engine::OpenMode::ReadOnly : engine::OpenMode::ReadWrite,
                             m_exclusive ? engine::ShareMode::Exclusive : engine::ShareMode::Shared,
                             toCp1250(password), &handle);
    if (opened != engine::status::Ok) {
        // Build the error before the alias goes, so its entries are still there.
        EDBEngineError error(opened);
        dropSessionAlias();
        throw error;
    }
    try {
        Check(engine::setProperty(handle, engine::prop::DatabaseAutoCommit, true));
        Check(engine::setProperty(handle, engine::prop::DatabaseTrimFixedText, true));
        Check(engine::setProperty(handle, engine::prop::DatabaseKeepWarnings, true));
        QByteArray type;
        Check(engine::getProperty(handle, engine::prop::DatabaseDriverType, &type));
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
    m_handle = handle;
    if (AfterConnect)
        AfterConnect(*this);
}

void TDatabase::doDisconnect()
{
    if (!m_handle)
        return;
    if (BeforeDisconnect)
        BeforeDisconnect(*this);
    m_closing = true;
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
    m_useCount = 0;
    m_locale.clear();
    if (!m_sessionAlias.isEmpty() && m_session && m_session->Handle())
        engine::deleteAlias(m_session->Handle(), toCp1250(m_sessionAlias));
    m_sessionAlias.clear();
    m_closing = false;
    if (AfterDisconnect)
        AfterDisconnect(*this);
}

bool TDatabase::EndTransactions()
{
    return !m_handle || engine::endTransactions(m_handle) == engine::status::Ok;
}

void TDatabase::release()
{
    if (m_session)
        m_session->CloseDatabase(this);
    else if (m_useCount > 0)
        --m_useCount;
}

void TDatabase::registerDataSet(TQuery *query)
{
    if (!m_dataSets.contains(query))
        m_dataSets.append(query);
}

void TDatabase::unregisterDataSet(TQuery *query)
{
    m_dataSets.removeAll(query);
}
