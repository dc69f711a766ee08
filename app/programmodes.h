#pragma once

#include "app/commandline.h"
#include "app/param_overrides.h"
#include "app/preflight.h"
#include "app/run_report.h"
#include "app/settings.h"

#include <optional>

class TFormD08Main;

// What the command line asks for beyond the window.

// Help, version and a refused command line: prints the text and gives the
// exit status; nothing when the program goes on to its window or its run.
// Reads no configuration and connects nothing.
std::optional<int> AnswerWithoutRunning(const CommandLine &line, const QString &programPath);

// The settings that replace DIZ.ini's keys. The password comes from the file
// of --password-file: nothing when the line names none, the file's problem
// in problem (and no overrides) when it is refused.
std::optional<ParamOverrides> ParamOverridesFor(const CommandLine &line, QString *problem);

// The backup folder of the settings; and --exclusive.
PreflightOptions PreflightOptionsFor(const CommandLine &line, const DizSettings &settings);

// Gives the window's input fields and service mode the values of the options.
void ApplyCommandLine(TFormD08Main &form, const CommandLine &line);

// The unattended program after the window's creation: the preview, or the
// connect step and the run. Gives the exit status; fills report (its exit
// status left to the caller, who may still change it).
int RunUnattended(TFormD08Main &form, const CommandLine &line, const PreflightOptions &options,
                  const Preflight &preflight, RunReport *report);

// The report of a program that refused its settings before connecting.
RunReport SettingsRefusedReport(const CommandLine &line);
