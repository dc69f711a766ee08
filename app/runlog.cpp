/*
 * Appends timestamped entries to the run log and decides where that log lives. RunLogPath gathers
 * the choice and the environment into RunLogSettings and asks ChooseRunLogFolder, which tries its
 * candidate folders in order with LogFolderUsable; AliasLogFileName gives each alias its own file
 * name. AppendLogEntry builds one entry in code page 1250, opens the file through openForAppend,
 * writes it whole with writeAll and closes it again, turning errno values into Czech reasons with
 * reasonOf. RunLogWriter wraps this so that the loss of entries is reported at most once per
 * writer.
 */
#include "app/runlog.h"

#include "app/headless.h"
#include "platform/appdir.h"
#include "platform/controlchars.h"
#include "platform/cp1250.h"
#include "platform/filenames.h"
#include "platform/regional.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// ELOOP is what O_NOFOLLOW gives for a symbolic link, and ENXIO is what a nonblocking write-only
// open of a FIFO without a reader gives; any other value falls back to strerror's text in the
// local encoding.
QString reasonOf(int error)
{
    switch (error) {
    case ELOOP:
        return QStringLiteral("je to symbolický odkaz");
    case EISDIR:
        return QStringLiteral("je to složka");
    case ENXIO:
    case EWOULDBLOCK:
        return QStringLiteral("není to obyčejný soubor");
    case EACCES:
    case EPERM:
        return QStringLiteral("přístup odepřen");
    case EROFS:
        return QStringLiteral("disk je jen pro čtení");
    case ENOSPC:
        return QStringLiteral("disk je plný");
    default:
        return QStringLiteral("chyba systému: %1").arg(QString::fromLocal8Bit(strerror(error)));
    }
}

// Stores the reason only when the caller asked for one and always returns false, so callers can
// end with return failWith(...).
bool failWith(QString *whyNot, const QString &reason)
{
    if (whyNot)
        *whyNot = reason;
    return false;
}

// Loops because write may take fewer bytes than asked; an interrupted call (EINTR) is retried,
// while any other error or a write of zero bytes ends with false.
bool writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// Without following a link and without waiting for a FIFO's reader; only a
// regular file with no other name is kept open.
int openForAppend(const QString &path, QString *whyNot)
{
    // O_APPEND puts every write at the current end of the file; O_NOFOLLOW refuses a symbolic link
    // as the last part of the path, and O_NONBLOCK keeps a FIFO from holding the open. The mode
    // 0666 is narrowed by the process umask.
    const int fd = ::open(
        FileNameBytes(path).constData(),
        O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) {
        failWith(whyNot, reasonOf(errno));
        return -1;
    }
    struct stat info = {};
    // The open still succeeds on a device or on a FIFO that has a reader, so the type is checked
    // on the open descriptor itself; anything but a regular file gets the same reason as a FIFO.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        failWith(whyNot, reasonOf(ENXIO));
        return -1;
    }
    // A second name of the file may be anybody's file elsewhere.
    if (info.st_nlink > 1) {
        ::close(fd);
        failWith(whyNot, QStringLiteral("soubor má další pevný odkaz (jiné jméno)"));
        return -1;
    }
    return fd;
}

// The state folder of the XDG base directories; empty without a home.
QString stateFolder(const RunLogSettings &settings)
{
    // A relative XDG_STATE_HOME is ignored, and HOME with .local/state is used in its place; a
    // relative or empty HOME gives the empty result, and the caller then leaves this candidate
    // out.
    QString base = settings.stateHome;
    if (!QDir::isAbsolutePath(base)) {
        if (!QDir::isAbsolutePath(settings.home))
            return QString();
        base = withTrailingSlash(settings.home) + QStringLiteral(".local/state");
    }
    return withTrailingSlash(base) + QStringLiteral("velmora-da/");
}

} // namespace

// Candidates are LogDir=, then the program's folder, then the state folder, and the first one the
// check accepts wins. A relative LogDir= is joined to programDir with no separator, so programDir
// must end in "/": "/opt/p/" and "logs" give "/opt/p/logs/", and cleanPath also resolves ".."
// parts. When no candidate passes, programDir is returned anyway, so the writes fail there and the
// loss gets reported.
QString ChooseRunLogFolder(const RunLogSettings &settings, const LogFolderCheck &usable)
{
    QStringList candidates;
    if (!settings.logDir.isEmpty()) {
        candidates << withTrailingSlash(QDir::cleanPath(
            QDir::isAbsolutePath(settings.logDir) ? settings.logDir
                                                  : settings.programDir + settings.logDir));
    }
    candidates << settings.programDir;
    const QString state = stateFolder(settings);
    if (!state.isEmpty())
        candidates << state;
    for (const QString &folder : candidates) {
        if (usable(folder))
            return folder;
    }
    return settings.programDir;
}

bool LogFolderUsable(const QString &folder)
{
    // The program's folder by its own bytes, whatever their encoding.
    const QByteArray name = FileNameBytes(folder);
    struct stat info = {};
    if (::stat(name.constData(), &info) != 0) {
        // Only the folder itself is made private; parents get the usual mode.
        const QString parent = QFileInfo(QDir::cleanPath(folder)).path();
        // mkpath makes missing parents with the usual mode, then mkdir makes the folder itself
        // with 0700, narrowed by the umask.
        if (!QDir().mkpath(parent) || ::mkdir(name.constData(), 0700) != 0)
            return false;
    } else if (!S_ISDIR(info.st_mode)) {
        return false;
    }
    // Creating a file in a folder needs both write and search permission; access checks them for
    // the real user ID.
    if (::access(name.constData(), W_OK | X_OK) == 0)
        return true;
    // An administrator may have left a log there that this user may write.
    const QByteArray log = FileNameBytes(folder + QLatin1String(RunLogFileName));
    // lstat is used so that a symbolic link with the log's name does not count as a log.
    return ::lstat(log.constData(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(log.constData(), W_OK) == 0;
}

QString RunLogPath(const RunLogChoice &choice)
{
    // A --log file is only made absolute against the working folder; no folder check is made for
    // it.
    if (!choice.file.isEmpty())
        return QFileInfo(choice.file).absoluteFilePath();
    RunLogSettings settings;
    settings.programDir = executableDir();
    settings.logDir = choice.logDir;
    settings.stateHome = qEnvironmentVariable("XDG_STATE_HOME");
    settings.home = qEnvironmentVariable("HOME");
    const QString name = choice.alias.isEmpty() ? QString::fromLatin1(RunLogFileName)
                                                : AliasLogFileName(choice.alias);
    return ChooseRunLogFolder(settings, LogFolderUsable) + name;
}

// Worked example: "KVT" folds to "kvt", every character is kept and nothing is cut, so the result
// is "KVTMG2022-kvt.log". "Moje DB" folds to "moje db", the blank becomes "_", and "-" with the
// first eight hex digits of the SHA-1 of "moje db" follows, giving "moje_db-" plus those eight
// digits.
QString AliasLogFileName(const QString &alias)
{
    constexpr qsizetype kMaxAliasCharacters = 48;
    const QString folded = alias.toCaseFolded();
    QString safe;
    // An alias longer than 48 characters counts as changed even when every character is kept, so
    // the hash tells apart aliases that share their first 48.
    bool changed = folded.size() > kMaxAliasCharacters;
    // Iterates over UTF-16 code units, so a character outside the Basic Multilingual Plane becomes
    // two underscores.
    for (const QChar c : folded.left(kMaxAliasCharacters)) {
        const bool kept = (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' ||
                          c == u'-' || c == u'.';
        safe += kept ? c : u'_';
        changed = changed || !kept;
    }
    if (changed) {
        // The hash covers the whole folded alias, including the part beyond 48 characters.
        const QByteArray hash =
            QCryptographicHash::hash(folded.toUtf8(), QCryptographicHash::Sha1).toHex();
        safe += u'-' + QString::fromLatin1(hash.left(8));
    }
    QString name = QLatin1String(RunLogFileName);
    // Inserting at the last "." puts the alias part just before ".log".
    return name.insert(name.lastIndexOf(u'.'), u'-' + safe);
}

bool RunLogBesideProgram(const QString &path)
{
    // A plain string comparison: a path that names the same file another way does not match.
    return path == executableDir() + QLatin1String(RunLogFileName);
}

QString LogTimestamp(const QDateTime &localTime)
{
    QString stamp = regional::formatShortDate(localTime.date());
    const QTime time = localTime.time();
    // Only the hour, minute and second are compared, so milliseconds past midnight still give the
    // date alone.
    if (time.hour() != 0 || time.minute() != 0 || time.second() != 0)
        stamp += u' ' + regional::formatLongTime(time);
    return stamp;
}

QString RunLogFileProblem(const QString &path)
{
    QString whyNot;
    // Opening with O_CREAT is itself the test, so a missing file is left behind, empty; an empty
    // result means an entry could be appended.
    const int fd = openForAppend(path, &whyNot);
    if (fd >= 0)
        ::close(fd);
    return whyNot;
}

bool AppendLogEntry(const QString &path, const QDateTime &localTime, const QString &message,
                    QString *whyNot)
{
    // The catch keeps any exception from building or encoding the entry from leaving; whyNot is
    // then left as it was, which RunLogWriter reads as a lack of memory.
    try {
        // An entry's own line breaks stay; nothing else in it may steer a
        // terminal that shows the log.
        const QByteArray entry =
            toCp1250(QStringLiteral("%1 | %2").arg(LogTimestamp(localTime),
                                                   ReplaceControlCharactersButLineBreaks(message))) +
            "\r\n";
        const int fd = openForAppend(path, whyNot);
        if (fd < 0)
            return false;
        const bool written = writeAll(fd, entry);
        // errno is saved at once because close may overwrite it.
        const int writeError = errno;
        // A close error is told only after a successful write; after a failed write, the write's
        // own error is the reason given.
        if (::close(fd) != 0 && written)
            return failWith(whyNot, reasonOf(errno));
        return written || failWith(whyNot, reasonOf(writeError));
    } catch (...) {
        return false;
    }
}

bool RunLogWriter::write(const QString &path, const QDateTime &localTime, const QString &message)
{
    QString whyNot;
    if (AppendLogEntry(path, localTime, message, &whyNot))
        return true;
    // After a failure, an empty reason comes only from AppendLogEntry's catch, since every other
    // failing path sets one.
    if (whyNot.isEmpty())
        whyNot = QStringLiteral("nedostatek paměti");
    if (!m_lossReported && m_reportLoss) {
        // The flag is set before the reporter runs, so a reporter that writes to the log itself
        // cannot report the loss a second time.
        m_lossReported = true;
        m_reportLoss(QStringLiteral("Do protokolu %1 nelze zapisovat (%2), jeho záznamy se "
                                    "ztrácejí.")
                         .arg(WithoutControlCharacters(path), whyNot));
    }
    return false;
}
