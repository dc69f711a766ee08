#include "app/startup.h"

#include "app/busy_cursor.h"
#include "app/commandline.h"
#include "app/d08_main.h"
#include "app/display_platform.h"
#include "app/headless.h"
#include "app/preflight.h"
#include "app/preflight_dialogs.h"
#include "app/programmodes.h"
#include "app/server_watchdog.h"
#include "app/signal_event_loop.h"
#include "app/signal_watch.h"
#include "db/session.h"
#include "platform/appdir.h"
#include "platform/fonts.h"
#include "ui/controls/messagedialogs.h"

#include <QApplication>

namespace {

void WriteReport(RunReport report, int status)
{
    report.exitStatus = status;
    // One write, so that reports of runs sharing a pipe never interleave.
    WriteToStandardOutput(QString::fromUtf8(RunReportJson(report)));
}

} // namespace

int RunVelmora(int argc, char **argv)
{
    // Taken before the application object removes the arguments it knows.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine commandLine = CommandLine::parse(arguments);
    if (const std::optional<int> answered = AnswerWithoutRunning(commandLine, arguments.value(0)))
        return *answered;
    QString settingsProblem;
    const std::optional<ParamOverrides> overrides =
        ParamOverridesFor(commandLine, &settingsProblem);
    if (!overrides) {
        WriteToStandardError(settingsProblem);
        if (commandLine.json)
            WriteReport(SettingsRefusedReport(commandLine), 1);
        return 1;
    }

    // Chosen once, here: it decides which operator the run talks to.
    const bool unattended = commandLine.mode() == CommandLine::Mode::Unattended;
    SelectPlatformForDisplay();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora DA Ruvaruvi 2022"));
    RegisterApplicationFonts();
    Session().OnStartup = ShowBusyCursorWhileStarting;
    // Without a display nobody can answer a dialog: its text goes to
    // standard error instead.
    SetHeadlessDialogs(IsHeadless());

    // Without its folder the program would connect with built-in defaults
    // and lose its log: it stops instead.
    if (executableDir().isEmpty()) {
        const QString text = QStringLiteral(
            "Velmora DA Ruvaruvi 2022: složku programu nelze najít (byla smazána nebo "
            "přejmenována), nastavení připojení (DIZ.ini) ani protokol nejsou dostupné. "
            "Aktualizace nebyla spuštěna, nic se nezměnilo.");
        if (unattended)
            WriteToStandardError(text);
        else
            ShowPlainMessage(text);
        return 1;
    }

    int status = 0;
    {
        SignalWatch signalWatch;
        // A server that stops answering is told, not waited for in silence.
        ServerWatchdog watchdog;
        const DizSettings settings = ReadDizSettings(*overrides);
        TFormD08Main form(nullptr, settings, unattended ? RunMode::Unattended : RunMode::Window);
        // The engine takes the signals over when it starts.
        form.Database1.AfterConnect = [&signalWatch](TDatabase &) { signalWatch.restore(); };
        form.driver().setInterruptCheck([&signalWatch] { return signalWatch.pending(); });
        form.driver().setCallWatch(
            [&watchdog](bool inFlight) { watchdog.setCallInFlight(inFlight); });
        ApplyCommandLine(form, commandLine);
        const PreflightOptions options = PreflightOptionsFor(commandLine, settings);
        // Nobody is there to answer its question in an unattended run.
        Preflight preflight(form.driver().runLog(), form.driver().pump(), form,
                            form.driver().runOperator(), options,
                            unattended ? Preflight::Ask() : Preflight::Ask(AskInDialog),
                            QuestionFitsScreen);
        form.driver().setBeforeChanges(std::ref(preflight));
        if (unattended) {
            RunReport report;
            status = RunUnattended(form, commandLine, options, preflight, &report);
            if (signalWatch.pending())
                status = SignalWatch::exitStatus(signalWatch.pending());
            if (commandLine.json) {
                // Looked up while the engine is still there.
                report.database = AliasDatabase(report.alias);
                WriteReport(report, status);
            }
        } else if (IsHeadless()) {
            // A window nobody can see could never be closed; the update did
            // not happen, which a job must not take for success.
            form.FormShow();
            WriteToStandardError(QStringLiteral(
                "Velmora DA Ruvaruvi 2022: není k dispozici obrazovka, okno nelze zobrazit. "
                "Aktualizaci bez obsluhy spustíte s libovolným parametrem, např. velmora-da "
                "auto."));
            status = 1;
        } else if (signalWatch.pending()) {
            // Asked to end while the alias diagnostic was shown.
            status = SignalWatch::exitStatus(signalWatch.pending());
        } else {
            EndEventLoopOnSignal(signalWatch, [&form] { return form.runInProgress(); });
            form.show();
            status = app.exec();
        }
    }
    // The engine is stopped here, while everything it may still report to
    // exists, rather than somewhere in the program's exit.
    Session().Close();
    return status;
}
