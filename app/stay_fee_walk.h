#pragma once

class ConnectionKeeper;
class D08MainObjects;
class InputValidation;
class RunObserver;
class RunPump;
class StatementRunner;
class UpdateOperator;

// Step 7 of a run: splits the stays spanning the cut-over date group by group,
// then re-prices the fee lines of each reservation departing after it.
class StayFeeWalk {
public:
    StayFeeWalk(D08MainObjects &objects, UpdateOperator &ui, StatementRunner &runner,
                const InputValidation &inputs, ConnectionKeeper &keeper, RunPump &pump);

    // Not owned; nullptr for none.
    void setObserver(RunObserver *observer) { m_observer = observer; }

    void SplitStaysAndAssignFees();

private:
    D08MainObjects &o;
    UpdateOperator &m_ui;
    StatementRunner &m_runner;
    const InputValidation &m_inputs;
    ConnectionKeeper &m_keeper;
    RunPump &m_pump;
    RunObserver *m_observer = nullptr;
};

// 15 blanks and the bar: the label of the row entries and the unattended line.
inline constexpr char RowEntryLabel[] = "               | ";
