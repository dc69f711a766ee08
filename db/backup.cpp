/*
 * Drives the engine's backup service. Start opens a service handle into m_service, Next pulls the
 * server's report one line at a time, and close releases the handle, as the destructor does. Start
 * calls close first, so a second Start on the same object abandons a backup still being read. Next
 * closes the handle both when the report ends and when the engine fails, so every later call
 * returns false at once. The static helpers read the alias's SERVER NAME parameter and let
 * engine::serviceTarget name the service manager, to tell whether the file lands in this process,
 * on this host or elsewhere.
 */
#include "db/backup.h"

#include "db/database.h"
#include "db/errors.h"
#include "db/session.h"
#include "platform/cp1250.h"

#include <QFile>
#include <QSysInfo>

TDatabaseBackup::~TDatabaseBackup()
{
    close();
}

void TDatabaseBackup::close()
{
    if (m_service)
        engine::closeService(m_service);
    m_service = nullptr;
}

namespace {

TSession &SessionOf(const TDatabase &database)
{
    // A connection without a session of its own uses the default Session().
    return database.Session() ? *database.Session() : Session();
}

QString AliasOf(const TDatabase &database)
{
    // The same rule TDatabase keeps: an empty AliasName means DatabaseName.
    return database.AliasName().isEmpty() ? database.DatabaseName() : database.AliasName();
}

// The service manager that writes the backup; empty when the alias is
// unknown.
QString ServiceOf(const TDatabase &database)
{
    QString server;
    try {
        server = SessionOf(database)
                     .GetAliasParams(AliasOf(database))
                     .Values(QStringLiteral("SERVER NAME"));
    } catch (const EDatabaseError &) {
        // An unknown alias raises in GetAliasParams; mapping it to an empty name, which IsEmbedded
        // counts as here, keeps both static helpers from throwing.
        return QString();
    }
    return QString::fromLatin1(engine::serviceTarget(toCp1250(server), QString()).service);
}

bool IsEmbedded(const QString &service)
{
    // No such alias counts as here: the backup itself will fail and say why.
    return service.isEmpty() || service == QLatin1String("service_mgr");
}

} // namespace

bool TDatabaseBackup::WrittenByThisProcess(const TDatabase &database)
{
    return IsEmbedded(ServiceOf(database));
}

bool TDatabaseBackup::WrittenHere(const TDatabase &database)
{
    const QString service = ServiceOf(database);
    if (IsEmbedded(service))
        return true;
    // The host is the text before the first ':' and then before the first '/':
    // "srv/3050:service_mgr" gives "srv/3050", then "srv".
    const QString host = service.section(u':', 0, 0).section(u'/', 0, 0).toLower();
    return host == QLatin1String("localhost") || host == QLatin1String("127.0.0.1") ||
           host == QLatin1String("::1") || host == QSysInfo::machineHostName().toLower();
}

void TDatabaseBackup::Start(const TDatabase &database, const QString &file)
{
    close();
    TSession &session = SessionOf(database);
    // Only the session is opened; the connection itself may stay closed, since user and password
    // come from its Params.
    session.Open();
    Check(engine::startBackup(session.Handle(), toCp1250(AliasOf(database)),
                              toCp1250(database.Params().Values(QStringLiteral("USER NAME"))),
                              toCp1250(database.Params().Values(QStringLiteral("PASSWORD"))),
                              QFile::encodeName(file), &m_service));
}

bool TDatabaseBackup::Next(QString *line)
{
    // Cleared first, so line is empty on every false return and when no line came in time.
    line->clear();
    if (!m_service)
        return false;
    QByteArray bytes;
    bool finished = true;
    const engine::Status status = engine::readServiceLine(m_service, &bytes, &finished);
    if (status != engine::status::Ok) {
        // The error is built before close() and thrown after it, so a failing backup still
        // releases the handle.
        EDBEngineError error(status);
        close();
        throw error;
    }
    if (finished) {
        close();
        return false;
    }
    *line = QString::fromLocal8Bit(bytes);
    return true;
}
