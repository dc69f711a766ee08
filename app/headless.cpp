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

namespace {
void Write(std::FILE *stream, const QString &text, bool lineEnd)
{
    QByteArray bytes = text.toUtf8();
    if (lineEnd)
        bytes += '\n';
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
    std::fflush(stream);
}
} // namespace

void WriteToStandardError(const QString &text)
{
    Write(stderr, text, true);
}

void WriteToStandardOutput(const QString &text, bool lineEnd)
{
    Write(stdout, text, lineEnd);
}

QString WithoutControlCharacters(QString text)
{
    for (QChar &c : text) {
        if (c.category() == QChar::Other_Control)
            c = u'?';
    }
    return text;
}
