#include "app/startup.h"

#include "app/d08_main.h"
#include "app/headless.h"
#include "app/signal_watch.h"
#include "app/unattended.h"
#include "db/session.h"
#include "platform/fonts.h"
#include "ui/controls/messagedialogs.h"

#include <QApplication>

bool IsUnattendedCommandLine(const QStringList &arguments)
{
    return arguments.size() > 1 && !arguments.at(1).isEmpty();
}

int RunVelmora(int argc, char **argv)
{
    // Taken before the application object removes the arguments it knows.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    SelectPlatformForDisplay();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora DA Ruvaruvi 2022"));
    RegisterApplicationFonts();
    // Without a display nobody can answer a dialog: its text goes to
    // standard error instead.
    SetHeadlessDialogs(IsHeadless());

    int status = 0;
    {
        SignalWatch signalWatch;
        TFormD08Main form; // reads DIZ.ini
        // The engine takes SIGINT and SIGTERM over when it starts.
        form.Database1.AfterConnect = [&signalWatch](TDatabase &) { signalWatch.restore(); };
        form.driver().setInterruptCheck([&signalWatch] { return signalWatch.pending(); });
        if (IsUnattendedCommandLine(arguments)) {
            setUnattended(true);
            form.FormShow();
            form.AdvGlowButton1Click();
            status = signalWatch.pending() ? SignalWatch::exitStatus(signalWatch.pending())
                                           : UnattendedExitStatus(form.driver().lastOutcome());
        } else if (IsHeadless()) {
            // A window nobody can see could never be closed.
            form.FormShow();
            WriteToStandardError(QStringLiteral(
                "Velmora DA Ruvaruvi 2022: není k dispozici obrazovka, okno nelze zobrazit. "
                "Aktualizaci bez obsluhy spustíte s libovolným parametrem, např. velmora-da "
                "auto."));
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
