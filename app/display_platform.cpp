/*
 * Picks Qt's offscreen platform when no display exists, and reports whether the running
 * application can show anything.
 */
#include "app/display_platform.h"

#include "ui/controls/messagedialogs.h"

#include <QGuiApplication>

void SelectPlatformForDisplay()
{
    // A platform named in the environment always wins.
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return;
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

bool IsHeadless()
{
    return !qobject_cast<QGuiApplication *>(QCoreApplication::instance()) || IsHeadlessPlatform();
}
