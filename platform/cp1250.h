#pragma once

#include <QByteArray>
#include <QString>

// Conversion between the program's Unicode texts and the 8-bit bytes of code page
// 1250 used by the run log and the hotel database. Characters the code page lacks
// become "?"; the five bytes it leaves undefined map to the control characters of
// the same value and back, so any byte string survives a round trip.
QByteArray toCp1250(const QString &text);
QString fromCp1250(const QByteArray &bytes);
// True when toCp1250 loses nothing of text: every character has a byte of
// its own.
bool fitsCp1250(const QString &text);

// Conversion for other 8-bit character sets, by iconv name ("CP1250", "UTF-8",
// "ISO-8859-2"). Unknown names fall back to code page 1250.
QByteArray encodeText(const QString &text, const char *charset);
QString decodeText(const QByteArray &bytes, const char *charset);
