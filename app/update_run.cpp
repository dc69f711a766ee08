#include "app/update_run.h"

#include "app/configcheck.h"
#include "app/d08_objects.h"
#include "app/fee_rules.h"
#include "app/input_validation.h"
#include "app/leftover_template.h"
#include "app/loglabels.h"
#include "app/notices.h"
#include "app/operator.h"
#include "app/reconnect.h"
#include "app/run_notice.h"
#include "app/run_pump.h"
#include "app/run_statements.h"
#include "app/runlog.h"
#include "app/signal_watch.h"
#include "app/sole_run.h"
#include "app/statement_runner.h"
#include "app/stay_fee_walk.h"

using Button = UpdateOperator::Button;

UpdateRun::UpdateRun(D08MainObjects &objects, UpdateOperator &ui, StatementRunner &runner,
                     InputValidation &inputs, StayFeeWalk &walk, RunPump &pump,
                     SoleRunCheck &soleRun)
    : o(objects), m_ui(ui), m_runner(runner), m_inputs(inputs), m_walk(walk), m_pump(pump),
      m_soleRun(soleRun)
{
}

namespace {

QLatin1StringView StepLabel(int step)
{
    static constexpr QLatin1StringView labels[] = {loglabel::Step1, loglabel::Step2,
                                                   loglabel::Step3, loglabel::Step4,
                                                   loglabel::Step5, loglabel::Step6,
                                                   loglabel::Step7, loglabel::Step8};
    return labels[step - 1];
}

} // namespace

void UpdateRun::startStep(int step)
{
    if (RunObserver *observer = m_runner.observer())
        observer->stepStarted(step);
    m_runner.WriteLog(StepLabel(step));
}

void UpdateRun::stopBeforeChanges(RunOutcome outcome)
{
    m_ui.setButtonCaptionColor(Button::Run, clRed);
    m_ui.setButtonEnabled(Button::Run, true);
    m_outcome = outcome;
}

void UpdateRun::AdvGlowButton1Click()
{
    try {
        runSteps();
    } catch (const RunInterrupted &interrupted) {
        m_runner.WriteLog(loglabel::Stopped +
                          QStringLiteral("Aktualizace byla přerušena signálem %1.")
                              .arg(SignalWatch::name(interrupted.signal)));
        m_outcome = RunOutcome::Interrupted;
    } catch (const EConnectionAbandoned &) {
        endAfterLostConnection();
    } catch (const EOtherRunConnected &) {
        // Told by the check. What this run did so far stays; a later run
        // does the rest.
        m_outcome = RunOutcome::OtherRunConnected;
        m_ui.setIndicatorActive(false);
        m_ui.setButtonCaptionColor(Button::Run, clRed);
        m_ui.setButtonEnabled(Button::Run, true);
        m_ui.setButtonEnabled(Button::Close, true);
    } catch (const EConnectionRefused &refused) {
        // The configuration was reported at start-up; the log says it again
        // where the run stopped.
        m_runner.WriteLog(loglabel::ConnectionFailed + refused.Message().simplified());
        stopBeforeChanges(RunOutcome::ValidationFailed);
    }
    // A window that stays open after its run must not keep others from theirs.
    m_soleRun.release();
}

// The keeper has logged why. The database holds what was done so far; a later
// run starts again from the beginning and does the rest.
void UpdateRun::endAfterLostConnection()
{
    m_outcome = RunOutcome::ConnectionLost;
    m_ui.setIndicatorActive(false);
    ShowRunNotice(o.Database1, m_ui, NoticeConnectFailed);
    m_ui.setButtonCaptionColor(Button::Run, clRed);
    m_ui.setButtonEnabled(Button::Run, true);
    m_ui.setButtonEnabled(Button::Close, true);
}

void UpdateRun::runSteps()
{
    m_outcome = RunOutcome::Aborted;
    m_runner.resetFailedStatements();

    o.cutOverDate = CutOverDate();
    m_ui.setButtonEnabled(Button::Run, false);
    m_ui.setButtonEnabled(Button::Close, false);
    m_runner.WriteLog(QString(63, u'-'));
    m_runner.WriteLog(loglabel::Start);
    if (m_unattended)
        m_runner.WriteLog(loglabel::Row + QStringLiteral("Automaticky mod"));
    m_ui.setProgressMaximum(8);
    m_ui.setIndicatorActive(true);

    startStep(1);
    // Another run connected stops this one before it changes anything, the
    // name probe included. Without a connection yet, validation says why,
    // and the check comes once the connection works.
    if (o.Database1.Connected() && m_soleRun.check(false) == SoleRunCheck::Result::OtherRun) {
        stopBeforeChanges(RunOutcome::OtherRunConnected);
        return;
    }
    if (!m_inputs.ValidateInputs()) {
        stopBeforeChanges(RunOutcome::ValidationFailed);
        return;
    }

    // Step 1: the reminder.
    ShowRunNotice(o.Database1, m_ui, NoticeCloseApplications);
    m_runner.WriteLog(loglabel::Step1b);
    m_pump.pump();
    m_ui.setProgressPosition(1);
    if (!m_soleRun.stillMarked() && m_soleRun.check(true) != SoleRunCheck::Result::Alone) {
        stopBeforeChanges(RunOutcome::OtherRunConnected);
        return;
    }
    if (m_beforeChanges && !m_beforeChanges()) {
        stopBeforeChanges(RunOutcome::StoppedBeforeChanges);
        return;
    }
    // A signal during the check (a long backup) ends the run before its
    // first change.
    m_pump.stopIfAsked();

    RemoveLeftoverTemplate(o.Database1, m_runner, m_inputs.feeServiceNumberTrimmed());

    // Step 2: the fee template row, and the live fee service once the
    // cut-over is near.
    startStep(2);
    m_runner.SelectValue(VatRateCount(15));
    m_runner.WriteLog(loglabel::Step2b);
    m_runner.SelectValue(VatRateCount(21));
    m_runner.ExecStatement(FeeTemplateCopy(m_inputs.feeServiceNumberTrimmed()));
    m_runner.ExecStatement(FeePricing(m_inputs.priceSqlText(), m_inputs.feeServiceNumberTrimmed(),
                                      PricedRow::Template));
    if (RepricesLiveService(o.cutOverDate, m_runner.now())) {
        m_runner.ExecStatement(FeePricing(
            m_inputs.priceSqlText(), m_inputs.feeServiceNumberTrimmed(), PricedRow::LiveService));
        m_runner.WriteLog(loglabel::Step2x + QStringLiteral("zmena CISSLUZ"));
    }
    m_pump.pump();
    m_ui.setProgressPosition(2);

    startStep(3);
    m_runner.WriteLog(loglabel::Step3b);
    m_pump.pump();
    m_ui.setProgressPosition(3);

    startStep(4);
    m_runner.WriteLog(loglabel::Step4b);
    m_pump.pump();
    m_ui.setProgressPosition(4);

    startStep(5);
    m_runner.WriteLog(loglabel::Step5b);
    m_pump.pump();
    m_ui.setProgressPosition(5);

    // Step 6: install the two procedures.
    startStep(6);
    m_runner.ExecStatement(ProcedureInstall(o.MemoREC_DIZ_DeleniPobytu.Text()));
    // Each install commits new metadata and is slow enough that the window
    // should breathe in between.
    m_pump.pump();
    m_runner.ExecStatement(ProcedureInstall(o.MemoREC_MG_Nastaveni.Text()));
    m_pump.pump();
    m_ui.setProgressPosition(6);

    startStep(7);
    m_walk.SplitStaysAndAssignFees();
    m_pump.pump();

    // Step 8: the template row goes again.
    m_runner.ExecStatement(FeeTemplateRemoval(m_inputs.feeServiceNumberTrimmed()));
    m_ui.setProgressPosition(8);
    startStep(8);
    m_pump.pump();

    const int failed = m_runner.failedStatements();
    const int leftAlone = m_walk.rowsLeftAlone();
    if (failed > 0)
        m_runner.WriteLog(loglabel::FailedStatements + QString::number(failed));
    if (RunObserver *observer = m_runner.observer())
        observer->runEnded();
    m_runner.WriteLog(loglabel::End);
    m_ui.setIndicatorActive(false);
    QStringList extra;
    if (failed > 0)
        extra << FailedStatementsNoticeLine(failed, QLatin1String(RunLogFileName));
    if (leftAlone > 0)
        extra << LeftAloneNoticeLine(QLatin1String(RunLogFileName));
    ShowRunNotice(o.Database1, m_ui, NoticeUpdateFinished, extra);
    m_ui.setButtonCaptionColor(Button::Run, clBlack);
    m_ui.setButtonCaptionColor(Button::Close, clRed);
    m_ui.setButtonEnabled(Button::Run, true);
    m_ui.setButtonEnabled(Button::Close, true);
    // Rows left alone are work not done, as a failed statement's is.
    m_outcome =
        failed > 0 || leftAlone > 0 ? RunOutcome::CompletedWithFailures : RunOutcome::Completed;
}

int UnattendedExitStatus(RunOutcome outcome)
{
    switch (outcome) {
    case RunOutcome::Completed:
        return 0;
    case RunOutcome::ValidationFailed:
    case RunOutcome::StoppedBeforeChanges:
    case RunOutcome::OtherRunConnected:
        return 1;
    case RunOutcome::CompletedWithFailures:
        return 2;
    case RunOutcome::NotRun:
    case RunOutcome::Aborted:
    case RunOutcome::Interrupted:
    case RunOutcome::ConnectionLost:
        break;
    }
    return 3;
}
