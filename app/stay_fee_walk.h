#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class BatchedRowCalls;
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

    // The row calls go to the server in batches (see BatchedRowCalls).
    void setBatched(bool batched) { m_batched = batched; }
    bool batched() const { return m_batched; }

    void SplitStaysAndAssignFees();

    // Rows of the last walk that were left alone because no call could be
    // made for them (a group without its number).
    int rowsLeftAlone() const { return m_rowsLeftAlone; }

private:
    void splitGroup(const QString &group, const QString &dateText);
    void leaveGrouplessStaysAlone();
    using RowCall = std::function<void(const QString &key)>;
    // The calls of one walk's keys: in batches where they can go so, one by
    // one where not. Returns how many of keys were handled.
    int sendInBatches(int phase, const QStringList &keys, BatchedRowCalls &calls,
                      const RowCall &alone, const RowCall &logDone);
    // Which calls of a batch cut off took effect, asked again when the
    // connection goes once more meanwhile.
    int doneAfterLoss(BatchedRowCalls &calls, const QStringList &cutOff);
    // Sends one call the usual way; false when the connection was lost and
    // made again meanwhile (the walk decides then).
    bool sendAlone(int phase, const QString &key, const RowCall &alone);

    D08MainObjects &o;
    UpdateOperator &m_ui;
    StatementRunner &m_runner;
    const InputValidation &m_inputs;
    ConnectionKeeper &m_keeper;
    RunPump &m_pump;
    RunObserver *m_observer = nullptr;
    bool m_batched = false;
    bool m_rowDone = false;
    int m_rowsLeftAlone = 0;
};
