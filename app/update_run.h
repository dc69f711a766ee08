#pragma once

#include "app/run_outcome.h"

#include <QDateTime>
#include <functional>

class D08MainObjects;
class InputValidation;
class RunPump;
class SoleRunCheck;
class StatementRunner;
class StayFeeWalk;
class UpdateOperator;

// The update run behind the run button: its steps in order, the buttons and
// progress around them, the closing notice and how the run ended.
class UpdateRun {
public:
    // Runs after the reminder and before the first change; false ends the
    // run there as a failed validation does (the check has said why).
    using BeforeChanges = std::function<bool()>;

    UpdateRun(D08MainObjects &objects, UpdateOperator &ui, StatementRunner &runner,
              InputValidation &inputs, StayFeeWalk &walk, RunPump &pump, SoleRunCheck &soleRun);

    void setBeforeChanges(BeforeChanges check) { m_beforeChanges = std::move(check); }
    // The run log says, after the run's start, that nobody attends the run.
    void setUnattended(bool unattended) { m_unattended = unattended; }

    // The whole update run. Errors other than engine errors propagate and
    // leave the buttons disabled.
    void AdvGlowButton1Click();

    RunOutcome lastOutcome() const { return m_outcome; }

private:
    void runSteps();
    // The step's log entry, the observer told first.
    void startStep(int step);
    void endAfterLostConnection();
    void stopBeforeChanges(RunOutcome outcome);

    D08MainObjects &o;
    UpdateOperator &m_ui;
    StatementRunner &m_runner;
    InputValidation &m_inputs;
    StayFeeWalk &m_walk;
    RunPump &m_pump;
    SoleRunCheck &m_soleRun;
    BeforeChanges m_beforeChanges;
    bool m_unattended = false;
    RunOutcome m_outcome = RunOutcome::NotRun;
};

// The exit status of an unattended run: 0 for a clean run, 1 when validation
// failed (the database could not be reached included) or the check before the
// first change stopped the run, 2 when the run completed with failed
// statements, 3 when an error or a lost connection ended it.
int UnattendedExitStatus(RunOutcome outcome);
