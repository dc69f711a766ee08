/*
 * Turns lock-wait callbacks into operator feedback. waiting() updates the status label and its
 * hint on every call, logs the first call of a wait and reports each new holder; retrying() logs
 * once. ended() clears both flags and the last holder and restores the connection status, so the
 * next wait logs afresh.
 */
#include "app/lockwait_report.h"

#include "app/operator.h"
#include "app/run_log.h"
#include "platform/controlchars.h"

LockWaitReport::LockWaitReport(UpdateOperator &ui, RunLog &log) : m_ui(ui), m_log(log) {}

QString LockWaitReport::WaitingText(int waitedSeconds)
{
    return QStringLiteral("Čeká na zámek %1 s").arg(waitedSeconds);
}

QString LockWaitReport::HolderText(const LockHolder &holder)
{
    if (!holder.found) {
        // A positive transaction number is still shown when the connection itself could not be
        // found.
        return holder.transaction > 0
                   ? QStringLiteral("spojení nelze zjistit (transakce %1)").arg(holder.transaction)
                   : QStringLiteral("spojení nelze zjistit");
    }
    // The holder's client names itself: its texts are anybody's.
    QStringList parts;
    parts << QStringLiteral("uživatel %1").arg(ReplaceControlCharacters(holder.user));
    if (!holder.address.isEmpty())
        parts << QStringLiteral("adresa %1").arg(ReplaceControlCharacters(holder.address));
    QString process = ReplaceControlCharacters(holder.process);
    if (holder.pid > 0)
        process = (process + QStringLiteral(" (PID %1)").arg(holder.pid)).trimmed();
    if (!process.isEmpty())
        parts << QStringLiteral("proces ") + process;
    // Parts without text are left out, so a holder with only a user gives 'uživatel X'.
    return parts.join(QStringLiteral(", "));
}

void LockWaitReport::waiting(const LockHolder &holder, int waitedSeconds)
{
    const QString who = HolderText(holder);
    // The label is narrow: it says how long, its hint says who.
    m_ui.setStatusText(WaitingText(waitedSeconds));
    m_ui.setStatusHint(QStringLiteral("Řádek drží jiné spojení: ") + who);
    if (!m_waiting)
        m_log.write(loglabel::LockWait + QStringLiteral("Řádek drží jiné spojení: ") + who);
    // The text is compared with the previous holder, so the report repeats only when the holder
    // changes. The first call always reports, because m_lastHolder starts empty and HolderText
    // never returns empty.
    if (who != m_lastHolder) {
        m_ui.report(QStringLiteral("Velmora DA Ruvaruvi 2022: aktualizace čeká na řádek, který "
                                   "drží jiné spojení: ") +
                    who);
    }
    m_waiting = true;
    m_lastHolder = who;
}

void LockWaitReport::retrying(TLockWait::Retry why)
{
    if (m_retryLogged)
        return;
    m_retryLogged = true;
    m_log.write(loglabel::Retry +
                (why == TLockWait::Retry::RowChanged
                     ? QStringLiteral("Řádek mezitím změnilo jiné spojení")
                     : QStringLiteral("Klíč držel nepotvrzený zápis jiného spojení")) +
                QStringLiteral(", příkaz se posílá znovu v nové transakci."));
}

void LockWaitReport::ended()
{
    // The retry flag is reset even when no wait was seen, so a retry of a later statement is
    // logged again.
    m_retryLogged = false;
    if (!m_waiting)
        return;
    m_waiting = false;
    m_lastHolder.clear();
    // A lock wait needs a live connection.
    m_ui.setStatusText(QStringLiteral("Database connect OK"));
    m_ui.setStatusHint(QString());
}
