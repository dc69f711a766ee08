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

// The file named by DBENGINE_INI, or dbengine.ini beside the executable, read
// once per start of the engine: while the engine runs, the configuration it
// found is kept for every alias looked up, unless DBENGINE_INI comes to name
// another file. Before the start a file is read again only when it changed,
// so a check made before the start costs no second reading. A file with a
// problem is read again at every use, so that a mended one counts. No
// dbengine.ini beside the executable gives no aliases and the default client
// library. Callers may hold the engine's lock.
Configuration read();

// The problem in the engine's words, for an error entry; names that code page
// 1250 cannot write appear with \uXXXX escapes.
QByteArray describe(const ConfigurationProblem &problem);

} // namespace engine::config
