#include "app/connection_setup.h"

#include "app/configcheck.h"
#include "app/headless.h"
#include "app/lockfolder.h"
#include "app/loglabels.h"
#include "app/notices.h"
#include "app/operator.h"
#include "app/reconnect.h"
#include "app/run_log.h"
#include "app/run_notice.h"
#include "db/database.h"
#include "db/errors.h"
#include "db/lockwait.h"

#include <QRegularExpression>

namespace {

// The reason on one line.
QString OneLine(const QString &reason)
{
    const QStringList lines =
        reason.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
    return lines.isEmpty() ? QStringLiteral("důvod není znám") : lines.join(QStringLiteral("; "));
}

// One line for standard error: the connection's failure and its reason.
QString ConnectFailureLine(const QString &reason)
{
    return QStringLiteral("Velmora DA Ruvaruvi 2022: Database connect ERROR, připojení k databázi "
                          "se nezdařilo: %1")
        .arg(OneLine(reason));
}

} // namespace

ConnectionSetup::ConnectionSetup(TDatabase &database, UpdateOperator &ui, TLockWait &lockWait,
                                 ConnectionKeeper &keeper, RunLog &log)
    : m_database(database), m_ui(ui), m_lockWait(lockWait), m_keeper(keeper), m_log(log)
{
}

void ConnectionSetup::ReadConfiguration(const DizSettings &settings)
{
    m_database.setAliasName(settings.alias);
    m_database.Params().setValue(QStringLiteral("USER NAME"), settings.user);
    m_database.Params().setValue(QStringLiteral("PASSWORD"), settings.password);
    m_lockWait.setBound(settings.lockWaitSeconds);
    m_keeper.setLimitSeconds(settings.reconnectSeconds);

    // An alias named on the command line was chosen on purpose; the
    // diagnostic is there for a DIZ.ini that points elsewhere.
    if (m_database.AliasName() != QLatin1String("KVT") && !settings.aliasGiven)
        showAliasDiagnostic(settings.passwordFromFile);
    QStringList problems = settings.problems;
    if (const QString engineProblem = EngineConfigurationProblem(); !engineProblem.isEmpty())
        problems << engineProblem;
    if (!problems.isEmpty()) {
        RefuseConnections(m_database, ConfigurationProblemsText(problems));
        m_ui.showPlainMessage(ConfigurationProblemsText(problems));
    }
}

void ConnectionSetup::showAliasDiagnostic(bool passwordFromFile)
{
    // Line feed before carriage return, as the hotel's own tools write it.
    const QString lineEnd = QStringLiteral("\n\r");
    // The box may end up on standard error, in cron's mail or a job log:
    // it says whether a password is set and where from, never which.
    const bool passwordSet = !m_database.Params().Values(QStringLiteral("PASSWORD")).isEmpty();
    const QString password = passwordFromFile ? QStringLiteral("(ze souboru --password-file)")
                             : passwordSet    ? QStringLiteral("(nastaveno)")
                                              : QStringLiteral("(nenastaveno)");
    m_ui.showPlainMessage(QStringLiteral("AliasName = ") + m_database.AliasName() + lineEnd +
                          QStringLiteral("User name = ") +
                          m_database.Params().Values(QStringLiteral("USER NAME")) + lineEnd +
                          QStringLiteral("Password = ") + password);
}

void ConnectionSetup::ConnectDatabase()
{
    QString reason;
    try {
        m_database.setConnected(true);
        m_ui.setStatusText(QStringLiteral("Database connect OK"));
        m_connectFailure.clear();
        return;
    } catch (const EDatabaseError &error) {
        reason = error.Message();
    } catch (const std::exception &) {
        // Memory or the C++ library failed under the layer: no reason the
        // operator could act on, so the general one below stands.
    }
    bool lockFolderProblem = false;
    reason = ConnectFailureReason(reason, &lockFolderProblem);
    m_connectFailure = OneLine(reason);
    // Otherwise only the validation failure that follows would be seen.
    m_log.write(loglabel::ConnectionFailed + QStringLiteral("Připojení k databázi se nezdařilo: ") +
                m_connectFailure);
    // The window shows the reason only when the operator can have it mended;
    // otherwise the notice tells what to do, and the log keeps why.
    if (lockFolderProblem)
        m_ui.tell(reason, ConnectFailureLine(reason));
    else
        m_ui.report(ConnectFailureLine(reason));
    m_ui.setStatusText(QStringLiteral("Database connect ERROR"));
    ShowRunNotice(m_database, m_ui, NoticeConnectFailed);
}
