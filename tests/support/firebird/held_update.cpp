/*
 * Runs isql as a second Firebird client that locks rows in its own open transaction. Both classes
 * send a statement plus a select that prints a marker, read the merged output through OutputUntil,
 * and count as holding only if the marker arrived with no "Statement failed" text. HeldUpdate
 * keeps isql's input open until release ends the transaction; SelfEndingHold leaves the ending to
 * a shell pipeline that sleeps first.
 */
#include "held_update.h"

#include "firebird_fixture.h"

#include <QElapsedTimer>
#include <QFile>

namespace fbtest {

namespace {

QString IsqlProgram()
{
    // Prefers the isql-fb binary at that fixed path when it exists, otherwise runs "isql" looked
    // up on PATH.
    return QFile::exists(QStringLiteral("/usr/bin/isql-fb")) ? QStringLiteral("/usr/bin/isql-fb")
                                                             : QStringLiteral("isql");
}

// Reads the client's output until the marker has come, the client has gone
// or 30 seconds have passed.
QByteArray OutputUntil(QProcess &client, const QByteArray &marker)
{
    QByteArray output;
    QElapsedTimer timer;
    timer.start();
    while (!output.contains(marker) && timer.elapsed() < 30000 &&
           client.state() == QProcess::Running) {
        // Each wait is capped at 200 ms so the deadline and the process state are checked again
        // even when nothing arrives.
        client.waitForReadyRead(200);
        output += client.readAll();
    }
    return output;
}

} // namespace

HeldUpdate::HeldUpdate(const FirebirdServer &server, const QString &databasePath,
                       const QString &update)
{
    const QString isql = IsqlProgram();
    // Merged so error text from isql lands in the buffer that is searched for the marker and
    // copied into m_error.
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
    const QByteArray output = OutputUntil(m_isql, "HELDROWS");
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
    // Also returns for a process that never started and on a second call, so the destructor after
    // an explicit release does nothing.
    if (m_isql.state() == QProcess::NotRunning)
        return;
    m_isql.write(commit ? "commit;\nexit;\n" : "rollback;\nexit;\n");
    // Closing input gives isql end of file after the commands; if it has not finished within 30 s
    // it is killed.
    m_isql.closeWriteChannel();
    if (!m_isql.waitForFinished(30000)) {
        m_isql.kill();
        m_isql.waitForFinished(5000);
    }
    m_holding = false;
}

} // namespace fbtest

namespace fbtest {

SelfEndingHold::SelfEndingHold(const FirebirdServer &server, const QString &databasePath,
                               const QString &statement, int endAfterMs, End end)
{
    // The shell feeds isql: the statement and a marker, then, after the
    // pause, the end of the transaction. The pause starts when the marker is
    // written; isql answers it within a few milliseconds.
    const QString script =
        QStringLiteral("{ printf '%s;\\nselect '\\''HELD'\\'' || '\\''ROWS'\\'' from "
                       "rdb$database;\\n' \"$1\"; sleep \"$2\"; printf '%s;\\nexit;\\n' \"$3\"; } "
                       "| \"$4\" -q -user SYSDBA -password \"$5\" \"$6\"");
    m_client.setProcessChannelMode(QProcess::MergedChannels);
    // Arguments after the script become $0 ("hold") and $1 to $6, so the statement and password
    // never become script text; endAfterMs 1500 reaches sleep as "1.500".
    m_client.start(QStringLiteral("/bin/sh"),
                   {QStringLiteral("-c"), script, QStringLiteral("hold"), statement,
                    QString::number(endAfterMs / 1000.0, 'f', 3),
                    end == End::Commit ? QStringLiteral("commit") : QStringLiteral("rollback"),
                    IsqlProgram(), server.password(), server.serverName(databasePath)});
    if (!m_client.waitForStarted(30000)) {
        m_error = QStringLiteral("the client did not start: ") + m_client.errorString();
        return;
    }
    const QByteArray output = OutputUntil(m_client, "HELDROWS");
    m_holding = output.contains("HELDROWS") && !output.contains("Statement failed");
    if (!m_holding)
        m_error = QString::fromUtf8(output);
}

SelfEndingHold::~SelfEndingHold()
{
    // Waits up to the default 30 s for the scripted end before killing the client.
    if (!waitEnded()) {
        m_client.kill();
        m_client.waitForFinished(5000);
    }
}

bool SelfEndingHold::waitEnded(int ms)
{
    // True at once when the client has finished or never started.
    return m_client.state() == QProcess::NotRunning || m_client.waitForFinished(ms);
}

} // namespace fbtest
