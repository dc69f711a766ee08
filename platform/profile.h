#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// Reads INI ("profile") files the way the hotel system's own tools do.
// Sections and keys are matched ignoring case; the first match wins. A value is
// taken as written after the first "=", without surrounding blanks and without
// one pair of matching enclosing quotes (" or '), and is cut to 2047 characters.
// Nothing is split at commas and no escapes are read. Files are UTF-8 when they
// carry a byte order mark or decode as valid UTF-8, code page 1250 otherwise.

// The value of key in section, or defaultValue when the file, the section or the
// key is missing.
QString GetPrivateProfileString(const QString &section, const QString &key,
                                const QString &defaultValue, const QString &fileName);

// Section names in file order; empty when the file is missing.
QStringList readProfileSectionNames(const QString &fileName);

// The key=value pairs of one section in file order (values read as above);
// empty when the file or the section is missing.
QList<QPair<QString, QString>> readProfileSection(const QString &section, const QString &fileName);

// Longest value the reader hands back.
constexpr int ProfileValueMaxLength = 2047;
