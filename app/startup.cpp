#include "app/startup.h"

#include "app/d08_main.h"
#include "app/headless.h"
#include "app/unattended.h"
#include "db/errors.h"
#include "db/session.h"
#include "platform/fonts.h"

#include <QApplication>
#include <exception>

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

    int status = 0;
    {
        TFormD08Main form;
        form.FormCreate();
        if (IsUnattendedCommandLine(arguments)) {
            setUnattended(true);
            form.FormShow();
            try {
                form.AdvGlowButton1Click();
            } catch (const EDatabaseError &error) {
                form.showPlainMessage(error.Message());
            } catch (const std::exception &error) {
                form.showPlainMessage(QString::fromLocal8Bit(error.what()));
            }
            status = UnattendedExitStatus(form.driver().lastOutcome());
        } else {
            form.show();
            status = app.exec();
        }
    }
    // The engine is stopped here, while everything it may still report to
    // exists, rather than somewhere in the program's exit.
    Session().Close();
    return status;
}
