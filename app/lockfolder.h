#pragma once

#include <QString>

// The embedded engine keeps its lock files in one folder shared by every
// process that opens the same database: FIREBIRD_LOCK when set, /tmp/firebird
// otherwise. Only root and the group firebird may write the default one.

// The lock folder this process uses, with a trailing "/".
QString EngineLockFolder();

// For the reason of a failed connection: when the engine says it could not use
// lockFolder, a Czech explanation with the remedy for userName; otherwise
// empty.
QString LockFolderProblem(const QString &engineMessage, const QString &lockFolder,
                          const QString &userName);

// The reason to show for a failed connection: the explanation above (for this
// process's lock folder and user) in place of the engine's own words when it
// applies, and then lockFolderProblem set; the engine's message otherwise.
QString ConnectFailureReason(const QString &engineMessage, bool *lockFolderProblem = nullptr);
