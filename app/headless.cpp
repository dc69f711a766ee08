#include "app/headless.h"

#include "ui/controls/messagedialogs.h"

#include <QGuiApplication>
#include <cstdio>

void SelectPlatformForDisplay()
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return;
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

bool IsHeadless()
{
    return !qobject_cast<QGuiApplication *>(QCoreApplication::instance()) || IsHeadlessPlatform();
}

void WriteToStandardError(const QString &text)
{
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stderr);
    std::fflush(stderr);
}
