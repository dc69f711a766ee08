#pragma once

#include "db/lockholder.h"
#include "db/lockwait.h"

#include <QString>

class RunLog;
class UpdateOperator;

// Tells that the run waits for a row another connection holds locked, and
// who holds it: on the status label and its hint after every slice, once per
// wait in the run log, and in the operator's report (again when the holder
// changes). A statement sent again after the holder ended is logged,
// once per wait. When the wait ends the label shows the connection state
// again.
class LockWaitReport {
public:
    LockWaitReport(UpdateOperator &ui, RunLog &log);

    void waiting(const LockHolder &holder, int waitedSeconds);
    void retrying(TLockWait::Retry why);
    void ended();

    // "uživatel SYSDBA, adresa 127.0.0.1/4711, proces /usr/bin/isql-fb (PID 42)"
    static QString HolderText(const LockHolder &holder);
    // The status while waiting, short enough for the status label.
    static QString WaitingText(int waitedSeconds);

private:
    UpdateOperator &m_ui;
    RunLog &m_log;
    bool m_waiting = false;
    bool m_retryLogged = false;
    QString m_lastHolder;
};
