#pragma once

#include "app/loglabels.h"
#include "app/runlog.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

class UpdateOperator;

// The run log as the parts of a run write it: where it goes, the clock of its
// timestamps, and one entry at a time (open with a label of loglabels.h).
// Shared by reference, so that no part needs the driver to reach it. GUI
// thread only.
class RunLog {
public:
    using Clock = std::function<QDateTime()>;

    explicit RunLog(UpdateOperator &ui);

    // The local clock of the timestamps and of the run's own time checks;
    // QDateTime::currentDateTime unless replaced (none restores it).
    void setClock(Clock clock);
    QDateTime now() const;

    // What the command line says of the log; before the first entry.
    void setChoice(RunLogChoice choice);
    // Where the entries go: RunLogPath() of the choice, decided at the first
    // entry or call and kept, so a run's entries stay in one file.
    QString path() const;

    // One timestamped entry; false when it could not be written (the entry
    // is then lost; the first loss is told on standard error). The first
    // entry of a log that is not beside the program tells the operator where
    // it is.
    bool write(const QString &message);

private:
    UpdateOperator &m_ui;
    Clock m_clock;
    RunLogWriter m_writer;
    RunLogChoice m_choice;
    mutable std::optional<QString> m_path;
    bool m_placeTold = false;
};
