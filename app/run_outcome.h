#pragma once

#include <QString>
#include <QtGlobal>

class TQuery;

// How the last run ended.
enum class RunOutcome {
    NotRun,
    Completed,             // reached "KONEC" and no statement failed
    CompletedWithFailures, // reached "KONEC", some statements failed or rows were left alone
    ValidationFailed,      // stopped at the input check
    Aborted,               // an error other than an engine error ended it
    Interrupted,           // a signal asked the program to end; it stopped at a pump
    StoppedBeforeChanges,  // the check before the first change said no
    OtherRunConnected,     // another update run is connected to the database
    ConnectionLost,        // the connection was lost and did not come back in time
};

// Told what a run does as it goes; every call comes from the run itself.
class RunObserver {
public:
    virtual ~RunObserver() = default;
    // Every run log entry, written or not.
    virtual void logEntry(const QString &message) { Q_UNUSED(message); }
    // A row phase of step 7 has opened its query (1 stay split, 2 fees).
    virtual void phaseOpened(int phase, TQuery &rows)
    {
        Q_UNUSED(phase);
        Q_UNUSED(rows);
    }
    // A row of that phase was handled; done is false when its call failed
    // or the row was left alone.
    virtual void rowDone(int phase, bool done)
    {
        Q_UNUSED(phase);
        Q_UNUSED(done);
    }
};
