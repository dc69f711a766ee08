#pragma once

#include "app/connection_setup.h"
#include "app/d08_objects.h"
#include "app/input_validation.h"
#include "app/lockwait_report.h"
#include "app/operator.h"
#include "app/reconnect.h"
#include "app/run_log.h"
#include "app/run_outcome.h"
#include "app/run_pump.h"
#include "app/settings.h"
#include "app/sole_run.h"
#include "app/statement_runner.h"
#include "app/stay_fee_walk.h"
#include "app/unattended.h"
#include "app/update_run.h"
#include "db/lockwait.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

// The update logic of the main window, in front of the pieces that do it:
// start-up configuration and connection, the run log and statement runner,
// input validation, the stay split and fee pass, and the update run. It works
// on the window's objects and reaches the operator only through
// UpdateOperator: the one given, or unattended the UnattendedOperator in front
// of it. GUI thread only.
class UpdateDriver {
public:
    using Outcome = RunOutcome;
    using Observer = RunObserver;
    using Clock = RunLog::Clock;
    using BeforeChanges = UpdateRun::BeforeChanges;

    UpdateDriver(D08MainObjects &objects, UpdateOperator &ui, RunMode mode = RunMode::Window);

    // The operator the run talks to.
    UpdateOperator &runOperator() { return m_ui; }
    // The run log, shared by the run's parts and whoever runs beside them.
    RunLog &runLog() { return m_log; }
    // Where a signal that asks the program to end is seen.
    const RunPump &pump() const { return m_pump; }

    // The local clock used for log timestamps and the re-pricing test;
    // QDateTime::currentDateTime unless replaced.
    void setClock(Clock clock) { m_log.setClock(std::move(clock)); }
    QDateTime now() const { return m_log.now(); }
    // Asked at every pump: the signal that asks the program to end, 0 while
    // none has. The run then stops there, after the statement in flight.
    void setInterruptCheck(std::function<int()> check)
    {
        m_pump.setInterruptCheck(std::move(check));
    }
    // The signal that asked the program to end, 0 while none has.
    int pendingSignal() const { return m_pump.pendingSignal(); }
    // Told when a database call goes to the run's worker thread (true) and
    // when it has returned (false); see RunPump.
    void setCallWatch(std::function<void(bool inFlight)> watch)
    {
        m_pump.setCallWatch(std::move(watch));
    }

    // Runs after the reminder and before the first change; false ends the
    // run there as a failed validation does (the check has said why).
    void setBeforeChanges(BeforeChanges check) { m_run.setBeforeChanges(std::move(check)); }
    // Not owned; nullptr for none.
    void setObserver(Observer *observer);

    // --- Start-up ---

    // The creation handler's work: service flag off, the run button's caption
    // red, then ReadConfiguration().
    void FormCreate();
    // The settings read at start-up; before FormCreate. Without them
    // FormCreate reads the DIZ.ini beside the program.
    void setSettings(DizSettings settings) { m_settings = std::move(settings); }
    // Puts the settings into Database1 (see ConnectionSetup), the run log's
    // place and the row calls of step 7.
    void ReadConfiguration();
    // The row calls of step 7 in batches or not, in place of the settings'
    // choice; see BatchedRowCalls.
    void setBatched(bool batched) { m_walk.setBatched(batched); }
    // The connect step; see ConnectionSetup. Never throws.
    void ConnectDatabase() { m_setup.ConnectDatabase(); }

    // --- The run ---

    // Checks the fee service number, the fee name and the price against the
    // database; reports the first failure to the operator and the log.
    bool ValidateInputs() { return m_inputs.ValidateInputs(); }
    // The run button's action: the whole update run. Errors other than engine
    // errors propagate and leave the buttons disabled.
    void AdvGlowButton1Click() { m_run.AdvGlowButton1Click(); }

    Outcome lastOutcome() const { return m_run.lastOutcome(); }
    // Statements and queries of the current or last run that failed.
    int failedStatements() const { return m_runner.failedStatements(); }
    // The server's text of the first of them; see StatementRunner.
    QString firstFailure() const { return m_runner.firstFailure(); }
    QString logFilePath() const { return m_log.path(); }
    // Why the database could not be reached, while it still cannot; empty
    // when it is connected.
    QString connectionFailure() const;

private:
    D08MainObjects &o;
    std::optional<UnattendedOperator> m_unattended;
    UpdateOperator &m_ui;
    std::optional<DizSettings> m_settings;
    RunLog m_log;
    RunPump m_pump;
    ConnectionKeeper m_keeper;
    StatementRunner m_runner;
    ConnectionSetup m_setup;
    InputValidation m_inputs;
    StayFeeWalk m_walk;
    SoleRunCheck m_soleRun;
    UpdateRun m_run;
};
