#pragma once

#include <QStringList>

// True when the first command-line argument (after the program's name) is a
// non-empty text: the program then runs unattended. Its text means nothing.
bool IsUnattendedCommandLine(const QStringList &arguments);

// The program: creates the application and the main window (which reads
// DIZ.ini), then either runs the update unattended and ends with its exit
// status (0 clean, 1 validation or connection failed, 2 failed statements,
// 3 the run was ended by an error), or enters the event loop. SIGINT and
// SIGTERM end it after the statement in flight, with 130 and 143.
int RunVelmora(int argc, char **argv);
