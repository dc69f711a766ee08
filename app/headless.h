#pragma once

#include <QString>

// What the program says on its terminal, for the run without a window and
// for the dialogs nobody could answer.

// Writes the text and a line end to standard error as UTF-8.
void WriteToStandardError(const QString &text);

// Writes the text to standard output as UTF-8, with a line end unless
// lineEnd is false.
void WriteToStandardOutput(const QString &text, bool lineEnd = true);

// The text with every control character (and every byte of a file name that
// was not UTF-8) made U+FFFD: for a path or name taken from a file or the
// environment before it reaches a terminal or a dialog.
QString WithoutControlCharacters(QString text);
