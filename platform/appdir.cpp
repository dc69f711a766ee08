#include "platform/appdir.h"

#include "platform/filenames.h"

#include <QByteArray>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString &overrideDir()
{
    static QString dir;
    return dir;
}

// The executable's path as the kernel names it; empty when unknown. Read
// without an application object, byte for byte.
QByteArray executablePath()
{
    QByteArray path(PATH_MAX, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", path.data(), size_t(path.size()));
    if (n <= 0 || n >= path.size())
        return {};
    path.truncate(n);
    return path;
}

bool isFolder(const QByteArray &path)
{
    struct stat info = {};
    return ::stat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode);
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
    const QByteArray path = executablePath();
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return {};
    // A folder removed since the start leaves its old name in the link.
    const QByteArray folder = slash == 0 ? QByteArray("/") : path.left(slash);
    if (!path.startsWith('/') || !isFolder(folder))
        return {};
    return withTrailingSlash(FileNameFromBytes(folder));
}

void setExecutableDirOverride(const QString &dir)
{
    overrideDir() = dir.isEmpty() ? QString() : withTrailingSlash(dir);
}
