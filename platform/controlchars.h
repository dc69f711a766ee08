#pragma once

#include <QString>

// Text from outside the program (the server, the command line, a file) on its
// way to the run log, a terminal or a dialog. A line feed in it would forge a
// log entry of its own, an escape sequence would steer the operator's
// terminal; such characters are shown as U+FFFD instead.

// True for the control characters: C0, DEL and C1.
bool IsControlCharacter(QChar c);
bool HasControlCharacters(const QString &text);

// Every control character, line ends included, replaced, and so is half a
// surrogate pair (a byte of a file name that was not UTF-8): for one line of
// text.
QString ReplaceControlCharacters(const QString &text);

// For a whole output that has lines of its own: tabs, line feeds and carriage
// returns are kept, everything else replaced as above.
QString ReplaceControlCharactersButLineBreaks(const QString &text);
