#pragma once

#include <QString>

// The folder of the running executable, with a trailing "/". Files that belong
// beside the program (DIZ.ini, the run log, dbengine.ini) are found here.
QString executableDir();

// The folder's path with one trailing "/" (added when missing).
QString withTrailingSlash(QString dir);

// Makes executableDir() answer the given folder (a trailing "/" is added when
// missing); an empty text goes back to the real folder. For tests.
void setExecutableDirOverride(const QString &dir);
