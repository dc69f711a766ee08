/*
 * Builds DizSettings from one reading of DIZ.ini's [Params] section, with each command-line
 * override taking the place of its key. Key reads one [Params] value with a fallback;
 * ReconnectSeconds and BackupFolder turn raw text into the stored values. The problems are
 * gathered last, because DizProblems is given the alias that was finally settled.
 */
#include "app/settings.h"

#include "app/configcheck.h"
#include "app/d08_objects.h"
#include "app/headless.h"
#include "db/lockwait.h"
#include "platform/appdir.h"
#include "platform/profile.h"

#include <QDir>

namespace {

const QString kParams = QStringLiteral("Params");

QString Key(const Profile &diz, const char *key, const QString &defaultValue = QString())
{
    return diz.value(kParams, QLatin1String(key), defaultValue);
}

// 60 when missing or not a whole number of at least 0.
int ReconnectSeconds(const QString &text)
{
    bool ok = false;
    // The text is trimmed, so " 30 " gives 30 and "0" stays 0, while "-5", "abc" or an empty value
    // give the default.
    const int seconds = text.trimmed().toInt(&ok);
    return ok && seconds >= 0 ? seconds : DefaultReconnectSeconds;
}

// Like every file the program reads, a relative folder is taken from the
// program's folder; a drive or share of a server on another machine is left
// as written.
std::optional<QString> BackupFolder(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // A leading backslash ("\\srv\share") or a colon as the second character ("D:\x") counts as
    // another machine's path; any text with a colon in second place matches.
    const bool serverPath =
        trimmed.startsWith(u'\\') || (trimmed.size() > 1 && trimmed.at(1) == u':');
    // For example, "backup" becomes executableDir() followed by "backup".
    if (QDir::isRelativePath(trimmed) && !serverPath)
        return executableDir() + trimmed;
    return trimmed;
}

} // namespace

DizSettings ReadDizSettings(const ParamOverrides &overrides)
{
    DizSettings s;
    s.path = overrides.dizIniPath();
    const Profile diz = readProfile(s.path);

    s.alias = overrides.alias.value_or(Key(diz, "Alias", QStringLiteral("KVT")));
    s.user = overrides.user.value_or(Key(diz, "User", QStringLiteral("SYSDBA")));
    s.password = overrides.password.value_or(Key(diz, "Password", QLatin1String(DefaultPassword)));
    s.aliasGiven = overrides.alias.has_value();
    s.passwordFromFile = overrides.password.has_value();

    s.lockWaitSeconds = TLockWait::BoundFromText(Key(diz, "LockWait"));
    s.reconnectSeconds = ReconnectSeconds(Key(diz, "Reconnect"));
    // Only exactly "1" after trimming turns batching on; "yes" or "2" leave it off.
    s.batched = overrides.batch || Key(diz, "Batch").trimmed() == QLatin1String("1");
    if (overrides.backupFolder)
        s.backupFolder =
            overrides.backupFolder->isEmpty() ? executableDir() : *overrides.backupFolder;
    else
        s.backupFolder = BackupFolder(Key(diz, "Backup"));
    // The alias here comes only from --alias, so an alias read from DIZ.ini leaves the log with
    // its shared name.
    s.logChoice = {overrides.logFile.value_or(QString()), overrides.alias.value_or(QString()),
                   Key(diz, "LogDir")};

    // The message about a missing --config file comes before those from DizProblems.
    if (overrides.configFile && diz.status == BoundedFile::Status::Missing)
        s.problems << QStringLiteral("Soubor nastavení %1, určený volbou --config, neexistuje.")
                          .arg(WithoutControlCharacters(s.path));
    s.problems << DizProblems(s.path, diz, s.alias);
    return s;
}
