/*
 * Keeps two update runs off one database by marking this run's connection with a context variable
 * holding its process id, then listing other connections that carry the same mark. check marks and
 * looks, then logs and tells the operator what it found; release takes the mark away. stillMarked
 * compares the keeper's reconnect count with the one saved at marking, since a connection made
 * again carries no mark.
 */
#include "app/sole_run.h"

#include "app/operator.h"
#include "app/preflight.h"
#include "app/reconnect.h"
#include "app/run_log.h"
#include "db/attachments.h"
#include "db/database.h"
#include "db/errors.h"

#include <QCoreApplication>

namespace {

// One described line per attachment, joined with "\n"; the log's copy turns these into CR LF.
QString Described(const QList<TAttachmentInfo> &runs)
{
    QStringList lines;
    for (const TAttachmentInfo &run : runs)
        lines << DescribeAttachment(run);
    return lines.join(u'\n');
}

} // namespace

SoleRunCheck::SoleRunCheck(TDatabase &database, UpdateOperator &ui, const ConnectionKeeper &keeper,
                           RunLog &log)
    : m_database(database), m_ui(ui), m_keeper(keeper), m_log(log)
{
}

QString SoleRunCheck::MarkName()
{
    return QStringLiteral("VELMORA_DA_AKTUALIZACE");
}

void SoleRunCheck::tell(const QString &text)
{
    m_ui.tell(text, QStringLiteral("Velmora DA Ruvaruvi 2022: ") + text);
}

SoleRunCheck::Result SoleRunCheck::check(bool mustKnow)
{
    QList<TAttachmentInfo> runs;
    try {
        MarkAttachment(m_database.DatabaseName(), MarkName(),
                       QString::number(QCoreApplication::applicationPid()));
        m_marked = true;
        // The count saved here lets stillMarked tell that the marked connection has since been
        // replaced.
        m_markedAtReconnects = m_keeper.reconnects();
        // The monitoring tables hold still for a transaction: look afresh.
        m_database.EndTransactions();
        runs = OtherAttachmentsMarked(m_database.DatabaseName(), MarkName());
    } catch (const EDatabaseError &error) {
        // Without mustKnow, a failure returns Unknown silently; if the mark was set before the
        // look failed, it stays and claimed() remains true.
        if (mustKnow) {
            // The mark is taken away before the failure is logged and told.
            release();
            m_log.write(loglabel::OtherRun +
                        QStringLiteral("Nelze ověřit, zda neběží jiná "
                                       "aktualizace: ") +
                        error.Message().simplified());
            tell(QStringLiteral("Nelze ověřit, zda k databázi není připojena jiná běžící "
                                "aktualizace:\n%1\nAktualizace proto nepokračuje.")
                     .arg(error.Message()));
        }
        return Result::Unknown;
    }
    if (runs.isEmpty())
        return Result::Alone;
    // Gone at once, so that the other run, looking now, is not stopped by it.
    release();
    const QString who = Described(runs);
    m_log.write(loglabel::OtherRun +
                QStringLiteral("K databázi je připojena jiná běžící aktualizace, "
                               "tato nepokračuje:\r\n") +
                QString(who).replace(u'\n', QStringLiteral("\r\n")));
    tell(QStringLiteral("K databázi je připojena jiná běžící aktualizace:\n%1\n\nDvě aktualizace "
                        "nesmějí měnit databázi současně. Tato aktualizace proto nepokračuje; "
                        "spusťte ji znovu, až ta druhá skončí.")
             .arg(who));
    return Result::OtherRun;
}

bool SoleRunCheck::stillMarked() const
{
    return m_marked && m_database.Connected() && m_keeper.reconnects() == m_markedAtReconnects;
}

void SoleRunCheck::release()
{
    // A mark on a lost or replaced connection is already gone, so only the flag is cleared.
    if (!stillMarked()) {
        m_marked = false;
        return;
    }
    // The flag is cleared before the call, so it stays cleared even when taking the mark away
    // fails.
    m_marked = false;
    try {
        MarkAttachment(m_database.DatabaseName(), MarkName(), QString());
    } catch (const EDatabaseError &) {
        // A connection that cannot take the mark away ends soon, and the
        // mark with it.
    }
}
