/*
 * Recognises a lost connection by the code of an engine error's first entry, and wins the
 * connection back within a time limit. recover logs the server's reason, then gives up at once if
 * the limit is 0. Otherwise it attempts Close and Open repeatedly, with pauses that double between
 * attempts, while the window's events keep being processed. A success raises the reconnect counter
 * and runs the after-reconnect hook. Failure closes the database and throws EConnectionAbandoned.
 */
#include "app/reconnect.h"

#include "app/operator.h"
#include "app/run_log.h"
#include "db/database.h"
#include "db/errors.h"

#include <QElapsedTimer>
#include <QThread>
#include <algorithm>

namespace {

const QString kConnectedStatus = QStringLiteral("Database connect OK");
const QString kFailedStatus = QStringLiteral("Database connect ERROR");
const QString kReconnectingStatus = QStringLiteral("Obnovuji spojení se serverem");

// The server's own words: the entries after the engine's generic first one.
QString ServerReason(const EDBEngineError &error)
{
    QStringList lines;
    // Entry 0 is skipped and repeated texts are dropped. With no other entries, the error's whole
    // message is used.
    for (int i = 1; i < error.ErrorCount(); ++i) {
        const QString text = error.Errors(i).Message().simplified();
        if (!text.isEmpty() && !lines.contains(text))
            lines << text;
    }
    return lines.isEmpty() ? error.Message().simplified() : lines.join(QStringLiteral("; "));
}

} // namespace

bool IsConnectionLost(const EDBEngineError &error)
{
    // Only the first entry's code decides; later entries are not looked at.
    const auto code = error.Errors(0).ErrorCode();
    return code == engine::status::ConnectionLost || code == engine::status::ConnectionLostInCommit;
}

bool IsCommitUncertain(const EDBEngineError &error)
{
    return error.Errors(0).ErrorCode() == engine::status::ConnectionLostInCommit;
}

ConnectionKeeper::ConnectionKeeper(TDatabase &database, UpdateOperator &ui, RunLog &log)
    : m_database(database), m_ui(ui), m_log(log)
{
}

int ConnectionKeeper::pauseBeforeAttemptMs(int attempt)
{
    if (attempt <= 0)
        return 0;
    // Attempt 1 waits 250 ms, 2 waits 500, 3 waits 1000, 4 waits 2000 and 5 waits 4000; from
    // attempt 6 on the wait is 5000. Capping the shift at 5 keeps it from growing without bound.
    return std::min(5000, 250 << std::min(attempt - 1, 5));
}

void ConnectionKeeper::recover(const EDBEngineError &error)
{
    m_log.write(loglabel::ConnectionLost + ServerReason(error));
    if (m_limitSeconds == 0)
        giveUp(QStringLiteral("obnoveni spojeni je vypnuto (Reconnect=0), beh konci"),
               QStringLiteral("Spojení se serverem bylo přerušeno."));
    tellOperator(kReconnectingStatus,
                 QStringLiteral("Spojení se serverem bylo přerušeno, obnovuji je (nejvýše %1 s).")
                     .arg(m_limitSeconds));
    if (!reconnectInTime())
        giveUp(QStringLiteral("spojeni se do %1 s neobnovilo, beh konci").arg(m_limitSeconds),
               QStringLiteral("Spojení se serverem se nepodařilo obnovit."));
    // Raised only after a successful reconnect, so callers comparing reconnects() around a call
    // learn that the connection was replaced.
    ++m_reconnects;
    tellOperator(kConnectedStatus, QStringLiteral("Spojení se serverem je obnoveno."));
    // The hook runs after the operator has been told; if it throws, that ends the run.
    if (m_afterReconnect)
        m_afterReconnect();
}

bool ConnectionKeeper::reconnectInTime()
{
    QElapsedTimer clock;
    clock.start();
    const qint64 limitMs = qint64(m_limitSeconds) * 1000;
    for (int attempt = 0;; ++attempt) {
        const qint64 left = std::max<qint64>(limitMs - clock.elapsed(), 0);
        // The pause is clipped to the time left, so the final wait does not run past the limit.
        waitResponsive(int(std::min<qint64>(pauseBeforeAttemptMs(attempt), left)));
        if (connectOnce()) {
            m_log.write(loglabel::ConnectionBack + QStringLiteral("po %1 s, pokus %2")
                                                       .arg(clock.elapsed() / 1000.0, 0, 'f', 1)
                                                       .arg(attempt + 1));
            return true;
        }
        // Checked after the attempt, so an attempt is still made even when the pause used up the
        // remaining time.
        if (clock.elapsed() >= limitMs)
            return false;
    }
}

void ConnectionKeeper::giveUp(const QString &logText, const QString &reportText)
{
    // A later run connects anew through its first statement.
    m_database.Close();
    m_log.write(loglabel::ConnectionGivenUp + logText);
    tellOperator(kFailedStatus, reportText);
    throw EConnectionAbandoned();
}

bool ConnectionKeeper::connectOnce()
{
    // The old connection's pieces go first; closing a dead connection cannot
    // fail in a way that matters.
    m_database.Close();
    try {
        m_database.Open();
        return true;
    } catch (const EDatabaseError &) {
        return false;
    }
}

void ConnectionKeeper::waitResponsive(int milliseconds)
{
    QElapsedTimer waited;
    waited.start();
    // A do-while, so events are processed even for a 0 ms pause. Sleeps of at most 20 ms keep the
    // window responsive.
    do {
        m_ui.processEvents();
        const qint64 left = milliseconds - waited.elapsed();
        if (left > 0)
            QThread::msleep(unsigned(std::min<qint64>(left, 20)));
    } while (waited.elapsed() < milliseconds);
}

void ConnectionKeeper::tellOperator(const QString &statusText, const QString &reportText)
{
    m_ui.setStatusText(statusText);
    m_ui.report(QStringLiteral("Velmora DA Ruvaruvi 2022: ") + reportText);
}
