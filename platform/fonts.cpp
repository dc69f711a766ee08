/*
 * Registers Tahoma from the first directory that holds tahoma.ttf, once per process through
 * g_registered; otherwise the family name Tahoma is mapped to DejaVu Sans.
 */
#include "platform/fonts.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>

namespace {
bool g_registered = false;
bool g_haveTahoma = false;
} // namespace

void RegisterApplicationFonts()
{
    if (g_registered)
        return;
    g_registered = true;
    const char *dirs[] = {"/usr/share/wine/fonts/", "/usr/share/fonts/truetype/wine/"};
    for (const char *dir : dirs) {
        const QString regular = QString::fromLatin1(dir) + "tahoma.ttf";
        if (!QFile::exists(regular))
            continue;
        // Only the regular face decides g_haveTahoma. The bold file is added without checking the
        // result, and the loop stops at the first directory that has tahoma.ttf even if adding it
        // failed.
        if (QFontDatabase::addApplicationFont(regular) >= 0)
            g_haveTahoma = true;
        QFontDatabase::addApplicationFont(QString::fromLatin1(dir) + "tahomabd.ttf");
        break;
    }
    if (!g_haveTahoma)
        QFont::insertSubstitution("Tahoma", "DejaVu Sans");
}

bool HaveTahoma() { return g_haveTahoma; }
