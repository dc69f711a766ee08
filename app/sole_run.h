#pragma once

#include <QString>
#include <exception>

class ConnectionKeeper;
class RunLog;
class TDatabase;
class UpdateOperator;

// Raised when a run that had its connection made again finds another run
// connected meanwhile: the run ends there.
class EOtherRunConnected : public std::exception {
public:
    const char *what() const noexcept override { return "another update run is connected"; }
};

// Two update runs must never change one database at the same time. A run
// marks its own connection where every other connection sees it, and only
// then looks for another marked connection in a fresh view of the server's
// monitoring tables. Two runs that mark at the same moment both see each
// other and both stop; neither can go on unseen by the other. Embedded, the
// engine holds the file for one process, so nobody else is ever found there.
// GUI thread only.
class SoleRunCheck {
public:
    enum class Result {
        Alone,    // marked, and no other run is connected
        OtherRun, // another run is connected: told, and this run's mark is gone
        Unknown,  // the server could not be asked
    };

    SoleRunCheck(TDatabase &database, UpdateOperator &ui, const ConnectionKeeper &keeper,
                 RunLog &log);

    // Marks this run's connection and looks for another run. Another run is
    // told to the operator (a message, or a report without a window) and the
    // log; a check that could not be made is told only when mustKnow. Never
    // throws.
    Result check(bool mustKnow);
    // True while the connection that was found alone still carries the mark:
    // a connection made again since carries none.
    bool stillMarked() const;
    // True from a check until release(), whatever became of the connection.
    bool claimed() const { return m_marked; }
    // Takes the mark away, when the connection still carries it. Never throws.
    void release();

    // The name of the mark among the connection's context variables.
    static QString MarkName();

private:
    void tell(const QString &text);

    TDatabase &m_database;
    UpdateOperator &m_ui;
    const ConnectionKeeper &m_keeper;
    RunLog &m_log;
    bool m_marked = false;
    int m_markedAtReconnects = 0;
};
