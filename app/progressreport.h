#pragma once

#include "app/update_driver.h"

#include <QElapsedTimer>
#include <cstdio>

// Progress of an unattended run for whoever watches it: a line per step on
// standard error, during step 7 the rows done of each phase with their total
// (rewritten in place on a terminal, a line every tenth otherwise), and at
// the end one summary line on standard output: the groups split and the
// reservations given their fees are those whose calls succeeded, and rows
// not done are named beside them. The run log is not touched.
class ProgressReport : public UpdateDriver::Observer {
public:
    explicit ProgressReport(const UpdateDriver &driver);
    // For tests: where the lines go, and whether that is a terminal.
    ProgressReport(const UpdateDriver &driver, std::FILE *progress, std::FILE *summary,
                   bool terminal);

    void logEntry(const QString &message) override;
    void phaseOpened(int phase, TQuery &rows) override;
    void rowDone(int phase, bool done) override;

    // With --json: the stays of the groups the split takes are counted as it
    // begins, and finish() writes no summary (the JSON object replaces it).
    void setForJson(bool forJson) { m_forJson = forJson; }

    // Ends an unfinished progress line and writes the summary.
    void finish();

    // The rows walked, and of them those whose calls succeeded or not.
    int rowsDone(int phase) const { return m_done[phase == 1 ? 0 : 1]; }
    int rowsSucceeded(int phase) const { return rowsDone(phase) - rowsNotDone(phase); }
    int rowsNotDone(int phase) const { return m_notDone[phase == 1 ? 0 : 1]; }
    // The stays counted as the split began; 0 unless counted.
    int staysToSplit() const { return m_stays; }
    // Since the report was made.
    double seconds() const { return double(m_clock.elapsed()) / 1000.0; }

private:
    void write(const QString &text, bool lineEnd);
    void endRowLine();
    void showRows(int phase);

    const UpdateDriver &m_driver;
    std::FILE *m_progress;
    std::FILE *m_summary;
    bool m_terminal;
    QElapsedTimer m_clock;
    int m_done[2] = {0, 0};    // rows walked
    int m_notDone[2] = {0, 0}; // of them, rows whose call failed or was not made
    int m_total[2] = {-1, -1};
    int m_lastMark = -1; // the last tenth (or hundred rows) shown
    bool m_rowLineOpen = false;
    bool m_forJson = false;
    int m_stays = 0;
};
