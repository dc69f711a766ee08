#include "app/update_driver.h"

#include "app/notices.h"
#include "app/run_notice.h"
#include "app/runlog.h"
#include "app/signal_watch.h"
#include "app/sqltext.h"
#include "app/unattended.h"

using Input = UpdateOperator::Input;
using Button = UpdateOperator::Button;

namespace {

// Local date and time as plain numbers, so that the comparison below is the
// calendar arithmetic of the local clock whatever the time zone does.
QDateTime Naive(const QDateTime &local)
{
    return QDateTime(local.date(), local.time(), Qt::UTC);
}

} // namespace

UpdateDriver::UpdateDriver(D08MainObjects &objects, UpdateOperator &ui)
    : o(objects), m_ui(ui), m_pump(ui),
      m_keeper(objects.Database1, ui, [this](const QString &entry) { WriteLog(entry); }),
      m_runner(objects.Database1, objects.Q, ui, m_keeper, m_pump),
      m_setup(objects.Database1, ui, m_runner.lockWait(), m_keeper),
      m_inputs(objects, ui, m_runner), m_walk(objects, ui, m_runner, m_inputs, m_keeper, m_pump)
{
}

void UpdateDriver::setObserver(Observer *observer)
{
    m_runner.setObserver(observer);
    m_walk.setObserver(observer);
}

// --- Start-up ---

void UpdateDriver::FormCreate()
{
    o.serviceMode = false;
    m_ui.setButtonCaptionColor(Button::Run, clRed);
    ReadConfiguration();
}

// --- Validation ---

QString UpdateDriver::SqlNumberText(const QString &priceText) const
{
    return ::SqlNumberText(priceText);
}

void UpdateDriver::stopBeforeChanges(Outcome outcome)
{
    m_ui.setButtonCaptionColor(Button::Run, clRed);
    m_ui.setButtonEnabled(Button::Run, true);
    m_outcome = outcome;
}

void UpdateDriver::ShowNotice(int kind, const QStringList &extraLines)
{
    ShowRunNotice(o.Database1, m_ui, kind, extraLines);
}

// --- The run ---

void UpdateDriver::AdvGlowButton1Click()
{
    try {
        runSteps();
    } catch (const RunInterrupted &interrupted) {
        WriteLog(QStringLiteral("PRERUSENO      | Aktualizace byla přerušena signálem %1.")
                     .arg(SignalWatch::name(interrupted.signal)));
        m_outcome = Outcome::Interrupted;
    } catch (const EConnectionAbandoned &) {
        endAfterLostConnection();
    }
}

// The keeper has logged why. The database holds what was done so far; a later
// run starts again from the beginning and does the rest.
void UpdateDriver::endAfterLostConnection()
{
    m_outcome = Outcome::ConnectionLost;
    m_ui.setIndicatorActive(false);
    ShowNotice(NoticeConnectFailed);
    m_ui.setButtonCaptionColor(Button::Run, clRed);
    m_ui.setButtonEnabled(Button::Run, true);
    m_ui.setButtonEnabled(Button::Close, true);
}

void UpdateDriver::runSteps()
{
    m_outcome = Outcome::Aborted;
    m_runner.resetFailedStatements();

    o.cutOverDate = CutOverDate();
    m_ui.setButtonEnabled(Button::Run, false);
    m_ui.setButtonEnabled(Button::Close, false);
    WriteLog(QString(63, u'-'));
    WriteLog(QStringLiteral("SPUSTENI AKT.  | "));
    if (isUnattended())
        WriteLog(QString::fromLatin1(RowEntryLabel) + QStringLiteral("Automaticky mod"));
    m_ui.setProgressMaximum(8);
    m_ui.setIndicatorActive(true);

    WriteLog(QStringLiteral("KROK 1         | "));
    if (!m_inputs.ValidateInputs()) {
        stopBeforeChanges(Outcome::ValidationFailed);
        return;
    }

    // Step 1: the reminder.
    ShowNotice(NoticeCloseApplications);
    WriteLog(QStringLiteral("KROK 1b        | "));
    m_pump.pump();
    m_ui.setProgressPosition(1);
    if (m_beforeChanges && !m_beforeChanges()) {
        stopBeforeChanges(Outcome::StoppedBeforeChanges);
        return;
    }

    // Step 2: the fee template row, and the live fee service once the
    // cut-over is near.
    WriteLog(QStringLiteral("KROK 2         | "));
    SelectValue(QStringLiteral("select count(*) Pocet from fbs_vat where vat_rate = 15"));
    WriteLog(QStringLiteral("KROK 2b        | "));
    SelectValue(QStringLiteral("select count(*) Pocet from fbs_vat where vat_rate = 21"));
    ExecStatement(
        QStringLiteral(
            "INSERT INTO CISSLUZ (CISLOSLUZBY, NAZEVSLUZBY, POCETOSOB, TYPPOKOJE, CISLOPOKOJE, "
            "TYPSLUZBY, KODRASTRU, CENA, DIZ, LOPTION, CENA1, CENA2, CENA3, CENA4, VATDPH, "
            "PROVIZE, PLATNY, KODSLUZ, CS_BEZDPH, EXTRA_CODE, SKLADBA_PROC) select -1*CISLOSLUZBY, "
            "NAZEVSLUZBY, POCETOSOB, TYPPOKOJE, CISLOPOKOJE, TYPSLUZBY, KODRASTRU, CENA, DIZ, "
            "LOPTION, CENA1, CENA2, CENA3, CENA4, VATDPH, PROVIZE, PLATNY, KODSLUZ, CS_BEZDPH, "
            "EXTRA_CODE, SKLADBA_PROC from CISSLUZ where CisloSluzby = ") +
        m_inputs.feeServiceNumberTrimmed());
    ExecStatement(QStringLiteral("update CISSLUZ set Cena = ") + m_inputs.priceSqlText() +
                  QStringLiteral(", LOption = UDF_DeleteStr('c', UDF_DeleteStr('Q', LOption)) "
                                 "where CisloSluzby = -") +
                  m_inputs.feeServiceNumberTrimmed());
    if (RepricesLiveService(o.cutOverDate, now())) {
        ExecStatement(QStringLiteral("update CISSLUZ set Cena = ") + m_inputs.priceSqlText() +
                      QStringLiteral(", LOption = UDF_DeleteStr('c', UDF_DeleteStr('Q', "
                                     "LOption)) where CisloSluzby = ") +
                      m_inputs.feeServiceNumberTrimmed());
        WriteLog(QStringLiteral("KROK 2x         | zmena CISSLUZ"));
    }
    m_pump.pump();
    m_ui.setProgressPosition(2);

    WriteLog(QStringLiteral("KROK 3         | "));
    WriteLog(QStringLiteral("KROK 3b        | "));
    m_pump.pump();
    m_ui.setProgressPosition(3);

    WriteLog(QStringLiteral("KROK 4         | "));
    WriteLog(QStringLiteral("KROK 4b         | "));
    m_pump.pump();
    m_ui.setProgressPosition(4);

    WriteLog(QStringLiteral("KROK 5         | "));
    WriteLog(QStringLiteral("KROK 5b        | "));
    m_pump.pump();
    m_ui.setProgressPosition(5);

    // Step 6: install the two procedures.
    WriteLog(QStringLiteral("KROK 6         | "));
    ExecStatement(o.MemoREC_DIZ_DeleniPobytu.Text());
    // Each install commits new metadata and is slow enough that the window
    // should breathe in between.
    m_pump.pump();
    ExecStatement(o.MemoREC_MG_Nastaveni.Text());
    m_pump.pump();
    m_ui.setProgressPosition(6);

    WriteLog(QStringLiteral("KROK 7         | "));
    m_walk.SplitStaysAndAssignFees();
    m_pump.pump();

    // Step 8: the template row goes again.
    ExecStatement(QStringLiteral("delete from CISSLUZ where CisloSluzby = -") +
                  m_inputs.feeServiceNumberTrimmed());
    m_ui.setProgressPosition(8);
    WriteLog(QStringLiteral("KROK 8         | "));
    m_pump.pump();

    const int failed = m_runner.failedStatements();
    if (failed > 0)
        WriteLog(QStringLiteral("CHYBNE PRIKAZY | %1").arg(failed));
    WriteLog(QStringLiteral("KONEC          | "));
    m_ui.setIndicatorActive(false);
    QStringList extra;
    if (failed > 0)
        extra << FailedStatementsNoticeLine(failed, QLatin1String(RunLogFileName));
    ShowNotice(NoticeUpdateFinished, extra);
    m_ui.setButtonCaptionColor(Button::Run, clBlack);
    m_ui.setButtonCaptionColor(Button::Close, clRed);
    m_ui.setButtonEnabled(Button::Run, true);
    m_ui.setButtonEnabled(Button::Close, true);
    m_outcome = failed > 0 ? Outcome::CompletedWithFailures : Outcome::Completed;
}

QDateTime CutOverDate()
{
    return QDateTime(QDate(2022, 1, 1), QTime(0, 0));
}

bool RepricesLiveService(const QDateTime &cutOver, const QDateTime &localNow)
{
    const QDateTime repricingMoment = Naive(cutOver).addSecs(-34560); // 0.4 day
    return Naive(localNow) > repricingMoment;
}

int UnattendedExitStatus(UpdateDriver::Outcome outcome)
{
    switch (outcome) {
    case UpdateDriver::Outcome::Completed:
        return 0;
    case UpdateDriver::Outcome::ValidationFailed:
    case UpdateDriver::Outcome::StoppedBeforeChanges:
        return 1;
    case UpdateDriver::Outcome::CompletedWithFailures:
        return 2;
    case UpdateDriver::Outcome::NotRun:
    case UpdateDriver::Outcome::Aborted:
    case UpdateDriver::Outcome::Interrupted:
    case UpdateDriver::Outcome::ConnectionLost:
        break;
    }
    return 3;
}
