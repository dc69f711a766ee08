#pragma once

#include "app/lockwait_report.h"
#include "app/resend_policy.h"
#include "app/run_log.h"
#include "db/engine/engine.h"
#include "db/lockwait.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class ConnectionKeeper;

// What SelectValue gives after an engine error.
inline constexpr char FailValue[] = "~FAIL~";
class EDBEngineError;
class RunObserver;
class RunPump;
class TDatabase;
class TQuery;
class UpdateOperator;

// The statements of a run: each statement is logged, sent on
// one query under the lock wait, and a lost connection is made again with the
// statement dealt with as its kind allows.
class StatementRunner {
public:
    StatementRunner(TDatabase &database, TQuery &query, UpdateOperator &ui, RunLog &log,
                    ConnectionKeeper &keeper, RunPump &pump);

    // Not owned; nullptr for none.
    void setObserver(RunObserver *observer) { m_observer = observer; }
    RunObserver *observer() const { return m_observer; }

    // The run's log, for the parts that write between the statements.
    RunLog &log() { return m_log; }
    bool WriteLog(const QString &message) { return m_log.write(message); }
    QDateTime now() const { return m_log.now(); }

    // What a statement is known to give, no rows or one row of these columns:
    // such a statement goes to the server without a prepare of its own.
    using KnownResult = std::vector<engine::FieldDesc>;

    // Logs and executes one statement; after a lost connection it is dealt
    // with as its Resend says. An engine error is logged with its reason and
    // gives false; other errors propagate.
    bool ExecStatement(const Statement &statement, std::optional<KnownResult> known = {});
    // Logs and opens one query and gives the first column of its first row as
    // text (empty without a row or for null), or "~FAIL~" after an engine
    // error.
    QString SelectValue(const Statement &query, std::optional<KnownResult> known = {});

    // The entries ExecStatement and SelectValue write before they send, for a
    // statement the server made as part of a batch and that went through.
    void LogExecuted(const QString &statement);
    void LogSelected(const QString &query);

    // Statements and queries that failed since the last reset.
    int failedStatements() const { return m_failedStatements; }
    // The server's own text of the first engine error among them (the
    // engine's when the server gave none); empty when none failed so.
    QString firstFailure() const { return m_firstFailure; }
    void resetFailedStatements()
    {
        m_failedStatements = 0;
        m_firstFailure.clear();
    }
    // Bounded by DIZ.ini at start-up.
    TLockWait &lockWait() { return m_lockWait; }

private:
    void logEngineError(const EDBEngineError &error);
    // Logs the statement with its label and sends it with send(); a lost
    // connection is made again and the statement dealt with as its kind
    // allows. False after an engine error (logged) or a row call cut off.
    bool sendLogged(const QString &label, const Statement &statement,
                    const std::function<void()> &send);

    TQuery &m_query;
    RunLog &m_log;
    ConnectionKeeper &m_keeper;
    // The statements go to the worker thread; the window is pumped meanwhile.
    RunPump &m_pump;
    RunObserver *m_observer = nullptr;
    int m_failedStatements = 0;
    QString m_firstFailure;
    TLockWait m_lockWait;
    LockWaitReport m_lockReport;
};
