#pragma once

#include "app/param_overrides.h"
#include "app/reconnect.h"
#include "app/runlog.h"

#include <QString>
#include <QStringList>
#include <optional>

// DIZ.ini's [Params] as the program uses them, read once at start-up with the
// command line's settings put in place of their keys. Everyone who needs a
// setting takes it from here, never from the file.
struct DizSettings {
    QString path; // the DIZ.ini read

    // Alias (KVT), User (SYSDBA) and Password (the built-in one) unless
    // --alias, --user or --password-file give them.
    QString alias;
    QString user;
    QString password;
    bool aliasGiven = false;       // by --alias: chosen on purpose
    bool passwordFromFile = false; // by --password-file

    // LockWait: the bound of one statement's wait in seconds; 0 for none.
    int lockWaitSeconds = 0;
    // Reconnect: seconds to get a lost connection back; 0 switches it off.
    int reconnectSeconds = DefaultReconnectSeconds;
    // Batch=1 or --batch: the row calls of step 7 go in batches.
    bool batched = false;
    // --backup's folder (the program's own when it names none), else Backup=
    // with a relative folder taken from the program's folder; none for no
    // backup.
    std::optional<QString> backupFolder;
    // --log and --alias, with LogDir=.
    RunLogChoice logChoice;

    // Why the file cannot be trusted to choose the database, one Czech
    // sentence each in the order they are told; empty when it can.
    QStringList problems;
};

// Reads the DIZ.ini that overrides names (the one beside the program without
// --config) once, and applies overrides.
DizSettings ReadDizSettings(const ParamOverrides &overrides = {});
