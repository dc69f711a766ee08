/*
 * Walks two queries for step 7: first the stays spanning the cut-over date, sending the split call
 * per group, then the reservations, sending the fee call for each. Each walk sends either one call
 * per row through the statement runner, or in batches through BatchedRowCalls. Keys a batch does
 * not take, or one that failed in it, go alone. Lost connections are recovered through the keeper,
 * and for a cut-off batch the calls that took effect are asked for again. m_rowDone carries each
 * single call's result to the observer.
 */
#include "app/stay_fee_walk.h"

#include "app/batched_calls.h"
#include "app/d08_objects.h"
#include "app/input_validation.h"
#include "app/loglabels.h"
#include "app/operator.h"
#include "app/reconnect.h"
#include "app/row_walk.h"
#include "app/run_outcome.h"
#include "app/run_pump.h"
#include "app/run_statements.h"
#include "app/runcounts.h"
#include "app/sqldate.h"
#include "app/statement_runner.h"
#include "db/errors.h"
#include "platform/regional.h"

namespace {

// The row calls go to procedures the program installs itself, so what they
// give is known: the split returns nothing, the fee call one row with the
// new line's number. They are sent without a prepare of their own.
StatementRunner::KnownResult FeeCallResult()
{
    engine::FieldDesc oid;
    oid.name = "OID";
    oid.type = engine::FieldType::Integer;
    return {oid};
}

} // namespace

StayFeeWalk::StayFeeWalk(D08MainObjects &objects, UpdateOperator &ui, StatementRunner &runner,
                         const InputValidation &inputs, ConnectionKeeper &keeper, RunPump &pump)
    : o(objects), m_ui(ui), m_runner(runner), m_inputs(inputs), m_keeper(keeper), m_pump(pump)
{
}

void StayFeeWalk::splitGroup(const QString &group, const QString &dateText)
{
    // Without its number the call would be broken SQL, and the stays of no
    // group could be named to the procedure anyway.
    if (group.isEmpty()) {
        // A row without a group number is never sent: it is logged as left alone, reported not
        // done, and counted.
        leaveGrouplessStaysAlone();
        m_rowDone = false;
        ++m_rowsLeftAlone;
        return;
    }
    m_runner.WriteLog(loglabel::Row + group);
    m_rowDone =
        m_runner.ExecStatement(StaySplitCall(group, dateText), StatementRunner::KnownResult{});
}

void StayFeeWalk::leaveGrouplessStaysAlone()
{
    QString which;
    try {
        QStringList reservations;
        // The reservation numbers are fetched on the worker while the window is pumped; the entry
        // names them only when some were found.
        m_pump.waitFor([&] { reservations = GrouplessSpanningStays(o, o.cutOverDate.date()); });
        if (!reservations.isEmpty())
            which = QStringLiteral(" (rezervace %1)").arg(reservations.join(QStringLiteral(", ")));
    } catch (const EDatabaseError &) {
        // The entry still says why; only the numbers are missing.
    }
    m_runner.WriteLog(loglabel::LeftAlone +
                      QStringLiteral("CisloSkupiny je NULL: pobyty přes datum přechodu bez čísla "
                                     "skupiny nelze rozdělit, zůstaly beze změny") +
                      which);
}

void StayFeeWalk::SplitStaysAndAssignFees()
{
    const QString rowLabel = loglabel::Row;
    m_rowsLeftAlone = 0;
    const QDate cutOver = o.cutOverDate.date();
    // Computed once for the single calls and the batches alike, from the cut-over date as the
    // regional short format writes it.
    const QString dateText = SplitCallDateText(cutOver, regional::formatShortDate(cutOver),
                                               regional::current().shortDateFormat);

    // Sets the date before each opening; the observer hears of the first.
    const auto beforeOpen = [this](int phase, TQuery &query) {
        // told lives in each returned function, so later openings of the same walk set the date
        // again without announcing the phase twice.
        return [this, phase, &query, told = false]() mutable {
            query.ParamByName(QStringLiteral("ADatum")).setAsDate(o.cutOverDate.date());
            if (m_observer && !told)
                m_observer->phaseOpened(phase, query);
            told = true;
        };
    };
    const auto afterRow = [this](int phase) {
        return [this, phase] {
            if (m_observer)
                m_observer->rowDone(phase, m_rowDone);
            m_pump.pump();
        };
    };

    const RowCall split = [&](const QString &group) { splitGroup(group, dateText); };
    RowWalk splitWalk(o.QueryPobyty, QStringLiteral("CisloSkupiny"), m_keeper, m_pump);
    if (m_batched) {
        BatchedRowCalls calls(BatchedRowCalls::Kind::StaySplit, dateText, cutOver, false,
                              o.QueryPobyty, m_pump);
        splitWalk.runInBatches(
            beforeOpen(1, o.QueryPobyty), [&] { return calls.nextSize(); },
            [&](const QStringList &groups) {
                return sendInBatches(1, groups, calls, split, [&](const QString &group) {
                    m_runner.WriteLog(rowLabel + group);
                    // A row done inside a batch is logged with the same two entries a single call
                    // writes before it is sent.
                    m_runner.LogExecuted(StaySplitCall(group, dateText).text);
                });
            });
    } else {
        splitWalk.run(beforeOpen(1, o.QueryPobyty), split, afterRow(1));
    }
    m_ui.setProgressPosition(7);

    TQuery &reservations = o.QueryRezervace;
    m_pump.waitFor([&reservations] { reservations.Close(); });
    // In service mode the query's third SQL line is emptied before the reservations are opened
    // again.
    if (o.serviceMode)
        reservations.SQL().setStrings(2, QString());
    const StatementRunner::KnownResult feeCallResult = FeeCallResult();
    const QString service = m_inputs.feeServiceNumberTyped();
    const RowCall fee = [&](const QString &reservation) {
        m_runner.WriteLog(rowLabel + reservation);
        // A fee call counts as done unless SelectValue gave "~FAIL~"; the returned line number
        // itself is not used.
        m_rowDone = m_runner.SelectValue(FeeCall(reservation, service), feeCallResult) !=
                    QLatin1String(FailValue);
    };
    RowWalk feeWalk(reservations, QStringLiteral("CisloRezervace"), m_keeper, m_pump);
    if (m_batched) {
        BatchedRowCalls calls(BatchedRowCalls::Kind::FeeCall, service, cutOver, o.serviceMode,
                              reservations, m_pump);
        feeWalk.runInBatches(
            beforeOpen(2, reservations), [&] { return calls.nextSize(); },
            [&](const QStringList &keys) {
                return sendInBatches(2, keys, calls, fee, [&](const QString &reservation) {
                    m_runner.WriteLog(rowLabel + reservation);
                    m_runner.LogSelected(FeeCall(reservation, service).text);
                });
            });
    } else {
        feeWalk.run(beforeOpen(2, reservations), fee, afterRow(2));
    }
}

int StayFeeWalk::sendInBatches(int phase, const QStringList &keys, BatchedRowCalls &calls,
                               const RowCall &alone, const RowCall &logDone)
{
    const auto done = [&](const QString &key) {
        logDone(key);
        if (m_observer)
            m_observer->rowDone(phase, true);
    };
    qsizetype next = 0;
    while (next < keys.size()) {
        // A signal asks the run to end after the statement in flight: here
        // the batch, whose results are logged first.
        m_pump.stopIfAsked();
        // A key batches cannot take, or any key once batches are unusable, goes alone. A
        // connection lost there ends this set of keys at that key.
        if (!calls.usable() || !BatchedRowCalls::Takes(keys.at(next))) {
            if (!sendAlone(phase, keys.at(next), alone))
                return int(next);
            ++next;
            continue;
        }
        qsizetype end = next;
        while (end < keys.size() && BatchedRowCalls::Takes(keys.at(end)))
            ++end;
        const QStringList batch = keys.mid(next, end - next);
        const BatchedRowCalls::Outcome outcome =
            calls.run(batch, [&](int index) { done(batch.at(index)); });
        // outcome.done counts the finished keys from the batch's front: with 3 of 5 done, next
        // moves by 3.
        next += outcome.done;
        if (outcome.lost) {
            try {
                // The exception is rethrown only to reach the engine error for recovery; an
                // exception of any other type propagates out.
                std::rethrow_exception(outcome.lost);
            } catch (const EDBEngineError &error) {
                m_keeper.recover(error);
            }
            const QStringList cutOff = batch.mid(outcome.done);
            // With 2 of 5 done, cutOff holds the other 3. If 1 of them took effect, the first is
            // reported done and the count handled rises by one.
            const int tookEffect = doneAfterLoss(calls, cutOff);
            for (int i = 0; i < tookEffect; ++i)
                done(cutOff.at(i));
            return int(next) + tookEffect;
        }
        // After a failure inside a batch, the key right after the done ones goes alone so its full
        // reason is logged. This is skipped while a signal waits, and the loop's stopIfAsked comes
        // first.
        if (outcome.failed && !m_pump.pendingSignal()) {
            // Alone, the call is logged before it is sent and its error with
            // the server's full reason.
            if (!sendAlone(phase, keys.at(next), alone))
                return int(next);
            ++next;
        }
    }
    // A signal arriving during the last batch is acted on here, after that batch's results were
    // logged.
    m_pump.stopIfAsked();
    return int(keys.size());
}

int StayFeeWalk::doneAfterLoss(BatchedRowCalls &calls, const QStringList &cutOff)
{
    for (;;) {
        try {
            // Asked until an answer comes: each lost connection is recovered and the question sent
            // again, while any other error propagates.
            return calls.doneAfterLoss(cutOff);
        } catch (const EDBEngineError &error) {
            if (!IsConnectionLost(error))
                throw;
            m_keeper.recover(error);
        }
    }
}

bool StayFeeWalk::sendAlone(int phase, const QString &key, const RowCall &alone)
{
    const int reconnects = m_keeper.reconnects();
    alone(key);
    // When the reconnect count moved during the call, no observer report or pump follows for this
    // key.
    if (m_keeper.reconnects() != reconnects)
        return false;
    if (m_observer)
        m_observer->rowDone(phase, m_rowDone);
    m_pump.pump();
    return true;
}
