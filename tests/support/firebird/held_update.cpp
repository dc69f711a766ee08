#include "held_update.h"

#include "firebird_fixture.h"

#include <QElapsedTimer>
#include <QFile>

namespace fbtest {

HeldUpdate::HeldUpdate(const FirebirdServer &server, const QString &databasePath,
                       const QString &update)
{
    const QString isql = QFile::exists(QStringLiteral("/usr/bin/isql-fb"))
                             ? QStringLiteral("/usr/bin/isql-fb")
                             : QStringLiteral("isql");
    m_isql.setProcessChannelMode(QProcess::MergedChannels);
    m_isql.start(isql,
                 {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                  QStringLiteral("-password"), server.password(), server.serverName(databasePath)});
    if (!m_isql.waitForStarted(30000)) {
        m_error = QStringLiteral("isql did not start: ") + m_isql.errorString();
        return;
    }
    // The marker comes back once the update has run in the open transaction.
    m_isql.write(update.toUtf8() + ";\nselect 'HELD' || 'ROWS' from rdb$database;\n");
    QByteArray output;
    QElapsedTimer timer;
    timer.start();
    while (!output.contains("HELDROWS") && timer.elapsed() < 30000 &&
           m_isql.state() == QProcess::Running) {
        m_isql.waitForReadyRead(200);
        output += m_isql.readAll();
    }
    m_holding = output.contains("HELDROWS") && !output.contains("Statement failed");
    if (!m_holding)
        m_error = QString::fromUtf8(output);
}

HeldUpdate::~HeldUpdate()
{
    release();
}

void HeldUpdate::release(bool commit)
{
    if (m_isql.state() == QProcess::NotRunning)
        return;
    m_isql.write(commit ? "commit;\nexit;\n" : "rollback;\nexit;\n");
    m_isql.closeWriteChannel();
    if (!m_isql.waitForFinished(30000)) {
        m_isql.kill();
        m_isql.waitForFinished(5000);
    }
    m_holding = false;
}

} // namespace fbtest
