/*
 * Writes text to the standard streams as UTF-8, and strips control characters from text meant for
 * a terminal or a dialog.
 */
#include "app/headless.h"

#include "platform/controlchars.h"

#include <cstdio>

namespace {
void Write(std::FILE *stream, const QString &text, bool lineEnd)
{
    // Whatever a text carries, the terminal takes no escape sequence from it.
    QByteArray bytes = ReplaceControlCharactersButLineBreaks(text).toUtf8();
    if (lineEnd)
        bytes += '\n';
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
    // Flushing after each write keeps messages in order when both streams share one terminal.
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
    return ReplaceControlCharacters(text);
}
