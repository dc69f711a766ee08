#pragma once

#include "app/settings.h"

#include <QString>

class ConnectionKeeper;
class RunLog;
class TDatabase;
class TLockWait;
class UpdateOperator;

// Start-up: the settings of DIZ.ini into the connection, the lock wait and
// the reconnect limit, then the connect step.
class ConnectionSetup {
public:
    ConnectionSetup(TDatabase &database, UpdateOperator &ui, TLockWait &lockWait,
                    ConnectionKeeper &keeper, RunLog &log);

    // Alias, user name and password of settings into the connection, its lock
    // wait and reconnect limit; the alias diagnostic when the alias, taken
    // from DIZ.ini, is not exactly "KVT". When DIZ.ini or the alias
    // configuration cannot be trusted, says why and makes the connection refuse
    // to connect.
    void ReadConfiguration(const DizSettings &settings);
    // Opens the connection and sets the status label to "Database connect OK",
    // or on any failure to "Database connect ERROR" and shows the
    // connection-failure notice. A failure's reason goes to the run log and
    // the operator's report first, so that it is not mistaken for what
    // follows from it. Never throws.
    void ConnectDatabase();
    // Why the last connect step failed; empty after one that succeeded.
    QString connectFailure() const { return m_connectFailure; }

private:
    void showAliasDiagnostic(bool passwordFromFile);

    TDatabase &m_database;
    UpdateOperator &m_ui;
    TLockWait &m_lockWait;
    ConnectionKeeper &m_keeper;
    RunLog &m_log;
    QString m_connectFailure;
};
