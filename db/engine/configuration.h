#pragma once

// The engine's alias configuration file. Only the engine's own sources include
// this header.

#include "db/engine/engine.h"

#include <QHash>
#include <QString>

namespace engine::config {

struct Alias {
    QByteArray name;
    QByteArray driver; // from the DRIVER line
    ParamList params;  // every other line, in file order
};

struct Configuration {
    QString file;   // empty when there is none
    QString folder; // the file's folder, with a trailing "/"
    QByteArray clientLibrary;
    QList<Alias> aliases; // none while there is a problem
    ConfigurationProblem problem;

    // The alias of that name (code page 1250, matched ignoring case), or nullptr.
    const Alias *find(const QByteArray &name) const;

    QHash<QString, qsizetype> index; // case-folded name to position in aliases
};

using engine::findParam;

constexpr const char *DefaultClientLibrary = "libfbclient.so.2";

// Reads the file named by DBENGINE_INI, or dbengine.ini beside the executable.
// A file read whole is not read again while it stays the same file with the
// same size and time of change: one run reads it once, however many aliases
// it looks up. No dbengine.ini beside the executable gives no aliases and the
// default client library.
Configuration read();

// The problem in the engine's words, for an error entry; names that code page
// 1250 cannot write appear with \uXXXX escapes.
QByteArray describe(const ConfigurationProblem &problem);

} // namespace engine::config
