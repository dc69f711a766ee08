#pragma once

#include "platform/boundedfile.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// Reads INI ("profile") files the way the hotel system's own tools do.
// Sections and keys are matched ignoring case; the first match wins. A value is
// taken as written after the first "=", without surrounding blanks and without
// one pair of matching enclosing quotes (" or '), and is cut to 2047 characters.
// A line without "=" is no key. Lines end in CR LF, LF or a bare CR. Nothing
// is split at commas and no escapes are read. Files are UTF-16 (little or big
// endian) or UTF-8 when they start with the byte order mark of one, UTF-8 when
// they decode as valid UTF-8, code page 1250 otherwise; NULs at the end of a
// file are not read. Only a regular file of at most 1 MiB is read (see
// readBoundedFile).

using ProfileLines = QList<QPair<QString, QString>>; // key, value in file order

struct ProfileSection {
    QString name;
    ProfileLines lines;
};

// A whole profile file, read and parsed once.
struct Profile {
    BoundedFile::Status status = BoundedFile::Status::Missing;
    int error = 0; // errno when Unreadable
    QList<ProfileSection> sections;
    // Some line other than a blank or a comment, inside a section or not.
    bool hasContent = false;

    // The first section of that name, or nullptr.
    const ProfileSection *section(const QString &name) const;
    // The value of key in section, or defaultValue without its trailing blanks
    // when the file, the section or the key is missing.
    QString value(const QString &section, const QString &key, const QString &defaultValue) const;
};

Profile readProfile(const QString &fileName);
// The sections of a file's bytes; hasContent as in Profile.
QList<ProfileSection> parseProfile(const QByteArray &bytes, bool *hasContent = nullptr);

// The value of key in section, or defaultValue when the file, the section or the
// key is missing or the file cannot be read.
QString GetPrivateProfileString(const QString &section, const QString &key,
                                const QString &defaultValue, const QString &fileName);

// The key=value pairs of one section in file order (values read as above);
// empty when the file or the section is missing.
ProfileLines readProfileSection(const QString &section, const QString &fileName);

// Longest value the reader hands back.
constexpr int ProfileValueMaxLength = 2047;
