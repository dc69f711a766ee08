#include "platform/appdir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
QString &overrideDir()
{
    static QString dir;
    return dir;
}
} // namespace

QString withTrailingSlash(QString dir)
{
    if (!dir.endsWith(u'/'))
        dir += u'/';
    return dir;
}

QString executableDir()
{
    if (!overrideDir().isEmpty())
        return overrideDir();
    // /proc works before (and without) an application object.
    const QFileInfo exe(QStringLiteral("/proc/self/exe"));
    QString path = exe.symLinkTarget();
    if (path.isEmpty() && QCoreApplication::instance())
        path = QCoreApplication::applicationFilePath();
    if (path.isEmpty())
        return withTrailingSlash(QDir::currentPath());
    return withTrailingSlash(QFileInfo(path).absolutePath());
}

void setExecutableDirOverride(const QString &dir)
{
    overrideDir() = dir.isEmpty() ? QString() : withTrailingSlash(dir);
}
