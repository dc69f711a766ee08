#pragma once

#include <QString>
#include <optional>

// Settings of DIZ.ini's [Params] that the command line gives instead; each one
// given wins over its key.
struct ParamOverrides {
    std::optional<QString> configFile; // a DIZ.ini read in place of the one beside the program
    std::optional<QString> alias;
    std::optional<QString> user;
    std::optional<QString> password; // from --password-file
    std::optional<QString> logFile;  // --log
    // --backup; an empty folder is the program's own.
    std::optional<QString> backupFolder;
    bool batch = false; // --batch

    // The DIZ.ini the program reads.
    QString dizIniPath() const;
};
