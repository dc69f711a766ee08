#include "db/backup.h"

#include "db/database.h"
#include "db/errors.h"
#include "db/session.h"
#include "platform/cp1250.h"

#include <QFile>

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

void TDatabaseBackup::Start(const TDatabase &database, const QString &file)
{
    close();
    TSession *session = database.Session() ? database.Session() : &Session();
    session->Open();
    const QString alias =
        database.AliasName().isEmpty() ? database.DatabaseName() : database.AliasName();
    Check(engine::startBackup(session->Handle(), toCp1250(alias),
                              toCp1250(database.Params().Values(QStringLiteral("USER NAME"))),
                              toCp1250(database.Params().Values(QStringLiteral("PASSWORD"))),
                              QFile::encodeName(file), &m_service));
}

bool TDatabaseBackup::Next(QString *line)
{
    line->clear();
    if (!m_service)
        return false;
    QByteArray bytes;
    bool finished = true;
    const engine::Status status = engine::readServiceLine(m_service, &bytes, &finished);
    if (status != engine::status::Ok) {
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
