#pragma once

#include <QString>

// The folder of the running executable, with a trailing "/". Files that belong
// beside the program (DIZ.ini, the run log, dbengine.ini) are found here. The
// name is the operating system's own, bytes that are not UTF-8 included (see
// filenames.h). Empty when the folder cannot be found (it was removed or
// renamed after the start, or /proc is not there): nothing beside the program
// can be read then, and the program must not go on with defaults.
QString executableDir();

// The folder's path with one trailing "/" (added when missing).
QString withTrailingSlash(QString dir);

// Makes executableDir() answer the given folder (a trailing "/" is added when
// missing); an empty text goes back to the real folder. For tests.
void setExecutableDirOverride(const QString &dir);
