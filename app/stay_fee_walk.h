#pragma once

#include <QString>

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

    // Rows of the last walk that were left alone because no call could be
    // made for them (a group without its number).
    int rowsLeftAlone() const { return m_rowsLeftAlone; }

private:
    void splitGroup(const QString &group, const QString &dateText);
    void leaveGrouplessStaysAlone();

    D08MainObjects &o;
    UpdateOperator &m_ui;
    StatementRunner &m_runner;
    const InputValidation &m_inputs;
    ConnectionKeeper &m_keeper;
    RunPump &m_pump;
    RunObserver *m_observer = nullptr;
    bool m_rowDone = false;
    int m_rowsLeftAlone = 0;
};

// The entry of a row the walk left alone, and why.
inline constexpr char LeftAloneLabel[] = "VYNECHANO      | ";

// 15 blanks and the bar: the label of the row entries and the unattended line.
inline constexpr char RowEntryLabel[] = "               | ";
