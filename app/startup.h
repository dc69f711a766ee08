#pragma once

// The program: reads its command line (help, version and a refused option
// end it at once), creates the application and the main window (which reads
// DIZ.ini), then either runs unattended and ends with its exit status (0
// clean, 1 validation, connection, other connections or the backup stopped
// it, 2 failed statements, 3 the run was ended by an error, 64 a refused
// command line), or enters the event loop (1 without a display, where no
// window can be shown). Without its own folder it stops at once with 1.
// SIGINT, SIGTERM and SIGHUP end it after the statement in flight, with 130,
// 143 and 129.
int RunVelmora(int argc, char **argv);
