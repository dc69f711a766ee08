/*
 * Sends each statement through three layers. sendLogged logs it and deals with engine errors and
 * lost connections. The lock wait runs it while others hold locks. The pump hands it to the worker
 * while the window is pumped. Failures are counted and the first one's server text is kept. The
 * constructor routes the lock wait's notifications to the lock report.
 */
#include "app/statement_runner.h"

#include "app/loglabels.h"
#include "app/reconnect.h"
#include "app/run_outcome.h"
#include "app/run_pump.h"
#include "db/errors.h"
#include "db/query.h"

StatementRunner::StatementRunner(TDatabase &database, TQuery &query, UpdateOperator &ui,
                                 RunLog &log, ConnectionKeeper &keeper, RunPump &pump)
    : m_query(query), m_log(log), m_keeper(keeper), m_pump(pump), m_lockWait(database),
      m_lockReport(ui, log)
{
    // Each tick of a lock wait is reported and the window pumped, so the window stays responsive
    // while the statement is blocked.
    m_lockWait.OnWaiting = [this, &pump](const LockHolder &holder, int seconds) {
        m_lockReport.waiting(holder, seconds);
        pump.pump();
    };
    m_lockWait.OnRetry = [this](TLockWait::Retry why) { m_lockReport.retrying(why); };
    m_lockWait.OnWaitEnded = [this] { m_lockReport.ended(); };
    // The holder's lookup takes round trips of its own; the window is pumped
    // meanwhile as during the statement.
    m_lockWait.RunCall = [&pump](const std::function<void()> &call) { pump.waitFor(call, {}); };
}

void StatementRunner::logEngineError(const EDBEngineError &error)
{
    // Only the first failure's text is kept. When there are several entries the second is taken,
    // because the first only names the kind of failure.
    if (m_failedStatements++ == 0)
        m_firstFailure = error.Errors(error.ErrorCount() > 1 ? 1 : 0).Message();
    const TDBError &first = error.Errors(0);
    QString entry = loglabel::EngineError + QStringLiteral("%1 %2 %3")
                                                .arg(first.ErrorCode())
                                                .arg(first.NativeError())
                                                .arg(first.Message());
    // The first line alone says only which kind of failure it was; the server's
    // own entries tell why.
    // A server text may hold line feeds of its own; the log's lines end in
    // CR LF throughout.
    for (int i = 1; i < error.ErrorCount(); ++i) {
        QString text = error.Errors(i).Message();
        // CR LF and lone CR both become LF before splitting, so each server line gets exactly one
        // CR LF and empty lines drop out.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
        for (const QString &line : text.split(u'\n', Qt::SkipEmptyParts))
            entry += QStringLiteral("\r\n") + line;
    }
    WriteLog(entry);
}

bool StatementRunner::sendLogged(const QString &label, const Statement &statement,
                                 const std::function<void()> &send)
{
    WriteLog(label + statement.text);
    for (;;) {
        try {
            send();
            return true;
        } catch (const EDBEngineError &error) {
            // Any engine error other than a lost connection is a plain failure: it is logged and
            // counted, with no retry.
            if (!IsConnectionLost(error)) {
                logEngineError(error);
                return false;
            }
            // The decision is taken before reconnecting, from whether the commit's outcome is
            // unknown; recover then makes the connection again.
            const ResendDecision decision = statement.resend.after(IsCommitUncertain(error));
            m_keeper.recover(error);
            switch (decision.action) {
            case AfterLoss::CheckFirst:
                // Counting changes nothing, so the check itself may go again.
                if (SelectValue({decision.check, Resend::Repeatable()}) == QLatin1String("1"))
                    return true;
                [[fallthrough]];
            case AfterLoss::SendAgain:
                WriteLog(label + statement.text);
                continue;
            case AfterLoss::TakeAsDone:
                return true;
            case AfterLoss::LeaveToWalk:
                return false;
            case AfterLoss::CountFailed:
                // Counted without a reason text, so a later engine error finds the count non-zero
                // and leaves firstFailure empty.
                ++m_failedStatements;
                WriteLog(loglabel::Unverified +
                         QStringLiteral("nevime, zda se prikaz provedl; znovu "
                                        "se neposila"));
                return false;
            }
        }
    }
}

bool StatementRunner::ExecStatement(const Statement &statement, std::optional<KnownResult> known)
{
    return sendLogged(loglabel::Exec, statement, [&] {
        m_lockWait.run([&] {
            m_pump.waitFor([&] {
                m_query.setSQL(statement.text);
                m_query.setKnownResult(known);
                m_query.ExecSQL();
            });
        });
    });
}

QString StatementRunner::SelectValue(const Statement &query, std::optional<KnownResult> known)
{
    QString value;
    const bool sent = sendLogged(loglabel::Select, query, [&] {
        m_lockWait.run([&] {
            m_pump.waitFor([&] {
                m_query.setSQL(query.text);
                m_query.setKnownResult(known);
                m_query.Open();
                // Cleared inside the call, so a retried send never keeps a value from an earlier
                // attempt.
                value.clear();
                if (!m_query.Eof() && m_query.FieldCount() > 0)
                    value = m_query.Fields(0).AsString();
                m_query.Close();
            });
        });
    });
    // A statement not taken as sent gives "~FAIL~", which callers compare against.
    return sent ? value : QString::fromLatin1(FailValue);
}

void StatementRunner::LogExecuted(const QString &statement)
{
    WriteLog(loglabel::Exec + statement);
}

void StatementRunner::LogSelected(const QString &query)
{
    WriteLog(loglabel::Select + query);
}
