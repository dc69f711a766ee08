#pragma once

#include <QByteArray>
#include <QString>

// File names as the operating system holds them: bytes, usually but not
// always UTF-8. A name that is not valid UTF-8 (a folder made under another
// locale, a copy from an old disk) must still be found, so the bytes that do
// not decode are carried in the text as the unpaired low surrogates
// U+DC80..U+DCFF and turned back into the same bytes on the way out.

// The text of a file name's bytes; every byte string survives the round trip.
QString FileNameFromBytes(const QByteArray &bytes);
// The bytes of a file name made by FileNameFromBytes (or of any other text,
// in UTF-8).
QByteArray FileNameBytes(const QString &name);
