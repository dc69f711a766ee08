/*
 * Explains a failed connection when the embedded engine could not use its lock folder. It finds
 * the folder in use, looks for that folder in the engine's message, and builds a Czech remedy that
 * names the current user.
 */
#include "app/lockfolder.h"

#include "app/headless.h"
#include "platform/appdir.h"

#include <QRegularExpression>
#include <QStringList>
#include <pwd.h>
#include <unistd.h>

QString EngineLockFolder()
{
    const QString named = qEnvironmentVariable("FIREBIRD_LOCK");
    return withTrailingSlash(named.isEmpty() ? QStringLiteral("/tmp/firebird") : named);
}

QString LockFolderProblem(const QString &engineMessage, const QString &lockFolder,
                          const QString &userName)
{
    // The engine names the folder on a line of its own after the system's
    // reason ("Permission denied").
    const QStringList lines = engineMessage.split(QRegularExpression(QStringLiteral("[\r\n;]+")),
                                                  Qt::SkipEmptyParts);
    bool namesFolder = false;
    bool denied = false;
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        // Both sides get a trailing slash, so a message line '/tmp/firebird' matches the folder
        // '/tmp/firebird/'.
        if (!line.isEmpty() && withTrailingSlash(line) == withTrailingSlash(lockFolder))
            namesFolder = true;
        if (line.compare(QLatin1String("Permission denied"), Qt::CaseInsensitive) == 0)
            denied = true;
    }
    // A message that never names the folder gets no explanation, even when it says Permission
    // denied. The lines 'Permission denied' and '/tmp/firebird' together give the write-permission
    // wording.
    if (!namesFolder)
        return QString();
    const QString why = denied ? QStringLiteral("tento uživatel do ní nesmí zapisovat")
                               : QStringLiteral("databázový stroj ji nemůže použít");
    return QStringLiteral(
               "Databázový stroj nemůže použít složku zámků %1 (%2). Náprava: správce přidá "
               "uživatele %3 do skupiny firebird (sudo adduser %3 firebird) a uživatel se "
               "znovu přihlásí. Jinou složku zámků lze nastavit proměnnou FIREBIRD_LOCK, ale "
               "stejnou pro všechny programy, které s databází pracují.")
        .arg(WithoutControlCharacters(lockFolder), why, WithoutControlCharacters(userName));
}

QString ConnectFailureReason(const QString &engineMessage, bool *lockFolderProblem)
{
    const struct passwd *account = ::getpwuid(::getuid());
    // When the uid has no password entry, the numeric uid stands in as the user name.
    const QString user = account ? QString::fromLocal8Bit(account->pw_name)
                                 : QString::number(::getuid());
    const QString problem = LockFolderProblem(engineMessage, EngineLockFolder(), user);
    // The out flag is optional; with a null pointer only the text is returned.
    if (lockFolderProblem)
        *lockFolderProblem = !problem.isEmpty();
    return problem.isEmpty() ? engineMessage : problem;
}
