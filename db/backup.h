#pragma once

#include "db/engine/backup_service.h"

#include <QString>

class TDatabase;

// The database server's own backup of a connection's database, taken a line
// of the server's report at a time so that the caller can keep its window
// alive in between.
class TDatabaseBackup {
public:
    TDatabaseBackup() = default;
    ~TDatabaseBackup();
    TDatabaseBackup(const TDatabaseBackup &) = delete;
    TDatabaseBackup &operator=(const TDatabaseBackup &) = delete;

    // Starts the backup of the database behind database's alias, as its user,
    // into file (a path on the server's machine). The connection need not be
    // open, but its session must have started. Raises EDBEngineError.
    void Start(const TDatabase &database, const QString &file);
    // Waits up to a second for the next line of the server's report (line
    // stays empty when none came); false once the backup has ended. Raises EDBEngineError with the
    // server's reason when the backup failed.
    bool Next(QString *line);

    // True when the server writes the backup on this machine: an embedded
    // database, or a server on this host. Otherwise the folder is one of the
    // server's machine, which this one cannot look into. Never throws.
    static bool WrittenHere(const TDatabase &database);
    // True when this very process writes it: an embedded database. Never
    // throws.
    static bool WrittenByThisProcess(const TDatabase &database);

private:
    void close();

    engine::ServiceHandle m_service = nullptr;
};
