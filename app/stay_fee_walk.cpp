#include "app/stay_fee_walk.h"

#include "app/d08_objects.h"
#include "app/input_validation.h"
#include "app/operator.h"
#include "app/row_walk.h"
#include "app/run_outcome.h"
#include "app/run_pump.h"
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
        leaveGrouplessStaysAlone();
        m_rowDone = false;
        ++m_rowsLeftAlone;
        return;
    }
    m_runner.WriteLog(QLatin1String(RowEntryLabel) + group);
    m_rowDone =
        m_runner.ExecStatement(QStringLiteral("execute procedure REC_DIZ_DeleniPobytu(") + group +
                                   QStringLiteral(",\"") + dateText + QStringLiteral("\")"),
                               StatementRunner::KnownResult{});
}

void StayFeeWalk::leaveGrouplessStaysAlone()
{
    QString which;
    try {
        const QStringList reservations = GrouplessSpanningStays(o, o.cutOverDate.date());
        if (!reservations.isEmpty())
            which = QStringLiteral(" (rezervace %1)").arg(reservations.join(QStringLiteral(", ")));
    } catch (const EDatabaseError &) {
        // The entry still says why; only the numbers are missing.
    }
    m_runner.WriteLog(QLatin1String(LeftAloneLabel) +
                      QStringLiteral("CisloSkupiny je NULL: pobyty přes datum přechodu bez čísla "
                                     "skupiny nelze rozdělit, zůstaly beze změny") +
                      which);
}

void StayFeeWalk::SplitStaysAndAssignFees()
{
    const QString rowLabel = QLatin1String(RowEntryLabel);
    m_rowsLeftAlone = 0;
    const QDate cutOver = o.cutOverDate.date();
    const QString dateText = SplitCallDateText(cutOver, regional::formatShortDate(cutOver),
                                               regional::current().shortDateFormat);

    // Sets the date before each opening; the observer hears of the first.
    const auto beforeOpen = [this](int phase, TQuery &query) {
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

    RowWalk(o.QueryPobyty, QStringLiteral("CisloSkupiny"), m_keeper)
        .run(
            beforeOpen(1, o.QueryPobyty),
            [&](const QString &group) { splitGroup(group, dateText); }, afterRow(1));
    m_ui.setProgressPosition(7);

    TQuery &reservations = o.QueryRezervace;
    reservations.Close();
    if (o.serviceMode)
        reservations.SQL().setStrings(2, QString());
    const StatementRunner::KnownResult feeCallResult = FeeCallResult();
    RowWalk(reservations, QStringLiteral("CisloRezervace"), m_keeper)
        .run(
            beforeOpen(2, reservations),
            [&](const QString &reservation) {
                m_runner.WriteLog(rowLabel + reservation);
                m_rowDone = m_runner.SelectValue(
                                QStringLiteral("select OID from REC_MG_Nastaveni(") + reservation +
                                    QStringLiteral(", ") + m_inputs.feeServiceNumberTyped() +
                                    QStringLiteral(", 1)"),
                                feeCallResult) != QLatin1String(FailValue);
            },
            afterRow(2));
}
