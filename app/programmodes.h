#pragma once

#include "app/commandline.h"
#include "app/preflight.h"

#include <optional>

class TFormD08Main;

// What the command line asks for beyond the window.

// Help, version and a refused command line: prints the text and gives the
// exit status; nothing when the program goes on to its window or its run.
// Reads no configuration and connects nothing.
std::optional<int> AnswerWithoutRunning(const CommandLine &line, const QString &programPath);

// The backup folder of --backup (the executable's folder without one), else
// that of DIZ.ini; and --exclusive.
PreflightOptions PreflightOptionsFor(const CommandLine &line);

// Gives the window's input fields and service mode the values of the options.
void ApplyCommandLine(TFormD08Main &form, const CommandLine &line);

// The unattended program after the window's creation: the preview, or the
// connect step and the run. Gives the exit status.
int RunUnattended(TFormD08Main &form, const CommandLine &line, const PreflightOptions &options);
