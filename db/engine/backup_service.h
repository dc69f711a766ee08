#pragma once

// The database server's own backup, run through its services interface. The
// backup file is written by the server, so its path is one the server can
// reach; for an embedded database that is this machine.

#include "db/engine/engine.h"

namespace engine {

struct ServiceObject;
using ServiceHandle = ServiceObject *;

// Where the service manager for a SERVER NAME is found and which database it
// works on: "host[/port]:path" gives "host[/port]:service_mgr" and path; a
// file gives the embedded "service_mgr" and the file's absolute path (relative
// names are taken from configFolder, as a connection takes them).
struct ServiceTarget {
    QByteArray service;
    QByteArray database;
};
ServiceTarget serviceTarget(const QByteArray &serverName, const QString &configFolder);

// Starts a verbose backup of the database of alias into backupFile. The
// engine must have been started.
Status startBackup(SessionHandle session, const QByteArray &alias, const QByteArray &user,
                   const QByteArray &password, const QByteArray &backupFile,
                   ServiceHandle *service);
// Waits up to a second for the service's next line of output; *line stays
// empty when none came. *finished is true once the service has ended; a
// failure of the backup itself answers ServerError with the server's reason
// in the error entries.
Status readServiceLine(ServiceHandle service, QByteArray *line, bool *finished);
// Detaches from the service manager and frees the handle.
Status closeService(ServiceHandle service);

} // namespace engine
