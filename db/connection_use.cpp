/*
 * Borrows a connection from the default session for one scope, pairing OpenDatabase in the
 * constructor with CloseDatabase in the destructor.
 */
#include "db/connection_use.h"

#include "db/errors.h"
#include "db/session.h"

TConnectionUse::TConnectionUse(const QString &databaseName, const QString &componentName)
    : m_session(Sessions().SessionByName(QString()))
{
    // Raises, so an empty name never reaches the session.
    if (databaseName.isEmpty())
        DatabaseError(QStringLiteral("Database name missing"), componentName);
    m_database = m_session->OpenDatabase(databaseName);
}

TConnectionUse::~TConnectionUse()
{
    m_session->CloseDatabase(m_database);
}
