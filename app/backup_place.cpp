#include "app/backup_place.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString SystemReason()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

QString UnpredictableName()
{
    const quint64 bits = QRandomGenerator::system()->generate64();
    return QStringLiteral("zaloha-%1.fbk").arg(bits, 16, 16, QChar(u'0'));
}

QString NameTakenProblem(const QString &target)
{
    return QStringLiteral("Soubor %1 už existuje, záloha ho nepřepíše.").arg(target);
}

bool IsPlainName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(u'/');
}

} // namespace

QString RedirectionProblem(const QString &folder, unsigned mode)
{
    // Anybody could rename the private folder away and put a link in its
    // place; the sticky bit keeps others from renaming what is not theirs.
    if (!(mode & S_IWOTH) || (mode & S_ISVTX))
        return {};
    return QStringLiteral("Do složky %1 může zapisovat kdokoli a nemá nastaven příznak sticky "
                          "(chmod +t): zálohu by bylo možné přesměrovat.")
        .arg(folder);
}

QString BackupNameOfAlias(const QString &alias)
{
    QString name = alias;
    for (QChar &c : name) {
        if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control)
            c = u'_';
    }
    return name;
}

BackupPlace::~BackupPlace()
{
    discard();
    if (m_folder >= 0)
        ::close(m_folder);
}

bool BackupPlace::prepare(const QString &folder, const QString &fileName, bool ownProcess,
                          QString *reason)
{
    discard();
    // A second prepare must not leave the first folder's handle open.
    if (m_folder >= 0)
        ::close(m_folder);
    m_folder = -1;
    m_fileName = fileName;
    m_target = QDir(QFileInfo(folder).absoluteFilePath()).filePath(fileName);
    if (!IsPlainName(fileName)) {
        *reason = QStringLiteral("Název zálohy %1 není platný název souboru.").arg(fileName);
        return false;
    }
    m_folder = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_folder < 0) {
        *reason =
            QStringLiteral("Složku pro zálohu %1 nelze otevřít: %2").arg(folder, SystemReason());
        return false;
    }
    struct stat target;
    if (!ownProcess && ::fstat(m_folder, &target) == 0) {
        *reason = RedirectionProblem(folder, target.st_mode);
        if (!reason->isEmpty())
            return false;
    }
    struct stat existing;
    if (::fstatat(m_folder, QFile::encodeName(fileName).constData(), &existing,
                  AT_SYMLINK_NOFOLLOW) == 0) {
        *reason = NameTakenProblem(m_target);
        return false;
    }

    // mkdtemp makes the folder anew, readable and writable by its owner only.
    const QString pattern = QDir(QFileInfo(folder).absoluteFilePath())
                                .filePath(QStringLiteral(".velmora-da-zaloha-XXXXXX"));
    QByteArray path = QFile::encodeName(pattern);
    if (!::mkdtemp(path.data())) {
        *reason = QStringLiteral("Ve složce %1 nelze vytvořit dočasnou složku pro zálohu: %2")
                      .arg(folder, SystemReason());
        return false;
    }
    m_privateName = QFileInfo(QFile::decodeName(path)).fileName();
    m_private = ::openat(m_folder, QFile::encodeName(m_privateName).constData(),
                         O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat made;
    if (m_private < 0 || ::fstat(m_private, &made) != 0 || made.st_uid != ::geteuid() ||
        (made.st_mode & 07777) != 0700) {
        // Swapped for another between its making and its opening.
        *reason = QStringLiteral("Dočasnou složku pro zálohu ve složce %1 nelze bezpečně použít.")
                      .arg(folder);
        if (m_private >= 0)
            ::close(m_private);
        m_private = -1;
        m_privateName.clear();
        return false;
    }
    m_workName = UnpredictableName();
    if (ownProcess && QFileInfo::exists(QStringLiteral("/proc/self/fd/%1").arg(m_private))) {
        // The folder as this process holds it open, whatever its name may
        // come to stand for meanwhile.
        m_workPath = QStringLiteral("/proc/self/fd/%1/%2").arg(m_private).arg(m_workName);
        return true;
    }
    if (!ownProcess) {
        // A server may run as another user: it may create files here, but
        // nobody but this program can see their names.
        ::fchmod(m_private, 0733);
    }
    m_workPath = QDir(QFile::decodeName(path)).filePath(m_workName);
    return true;
}

qint64 BackupPlace::writtenSize() const
{
    struct stat written;
    if (m_private < 0 ||
        ::fstatat(m_private, QFile::encodeName(m_workName).constData(), &written,
                  AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(written.st_mode))
        return -1;
    return qint64(written.st_size);
}

bool BackupPlace::publish(QString *reason)
{
    const QByteArray from = QFile::encodeName(m_workName);
    const QByteArray to = QFile::encodeName(m_fileName);
    int moved =
        ::renameat2(m_private, from.constData(), m_folder, to.constData(), RENAME_NOREPLACE);
    if (moved != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // A file system without an exclusive rename: a new link fails just
        // as well on a name that is taken.
        moved = ::linkat(m_private, from.constData(), m_folder, to.constData(), 0);
        if (moved == 0)
            ::unlinkat(m_private, from.constData(), 0);
    }
    if (moved != 0) {
        *reason = errno == EEXIST ? NameTakenProblem(m_target)
                                  : QStringLiteral("Zálohu nelze přesunout na místo %1: %2")
                                        .arg(m_target, SystemReason());
        return false;
    }
    m_workName.clear();
    discard();
    return true;
}

void BackupPlace::discard()
{
    if (m_private < 0)
        return;
    if (!m_workName.isEmpty())
        ::unlinkat(m_private, QFile::encodeName(m_workName).constData(), 0);
    ::close(m_private);
    m_private = -1;
    // Left in place when somebody else put something into it.
    ::unlinkat(m_folder, QFile::encodeName(m_privateName).constData(), AT_REMOVEDIR);
    m_privateName.clear();
}
