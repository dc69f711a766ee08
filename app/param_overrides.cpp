/*
 * Picks the DIZ.ini to read: the given file, made absolute, or one beside the program.
 */
#include "app/param_overrides.h"

#include "platform/appdir.h"

#include <QFileInfo>

QString ParamOverrides::dizIniPath() const
{
    if (configFile)
        return QFileInfo(*configFile).absoluteFilePath();
    return executableDir() + QStringLiteral("DIZ.ini");
}
