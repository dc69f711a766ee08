#pragma once

// The engine's alias configuration file. Only the engine's own sources include
// this header.

#include "db/engine/engine.h"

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
    QList<Alias> aliases;
};

constexpr const char *DefaultClientLibrary = "libfbclient.so.2";

// Reads the file named by DBENGINE_INI, or dbengine.ini beside the executable.
// A missing file gives no aliases and the default client library.
Configuration read();

// The value of name among params (ignoring case), or nothing.
const QByteArray *findParam(const ParamList &params, const QByteArray &name);

} // namespace engine::config
