#pragma once

#include <QString>

// Machines without a display (DISPLAY and WAYLAND_DISPLAY both empty) run on
// Qt's offscreen platform; nobody can answer a dialog there.

// Call before the application object is created: selects the offscreen
// platform when there is no display and no platform was asked for.
void SelectPlatformForDisplay();

// True when the application runs on a platform without a screen an operator
// could see (offscreen, minimal), or without a GUI application at all.
bool IsHeadless();

// Writes the text and a line end to standard error as UTF-8.
void WriteToStandardError(const QString &text);

// Writes the text to standard output as UTF-8, with a line end unless
// lineEnd is false.
void WriteToStandardOutput(const QString &text, bool lineEnd = true);

// The text with every control character (and every byte of a file name that
// was not UTF-8) made U+FFFD: for a path or name taken from a file or the
// environment before it reaches a terminal or a dialog.
QString WithoutControlCharacters(QString text);
