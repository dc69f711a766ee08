#pragma once

#include "app/run_estimate.h"
#include "app/run_outcome.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// What one unattended run or preview did, for scripts: with --json it goes to
// standard output as one JSON object on one line, in place of the Czech
// summary. Its fields are documented in the README and kept stable: fields
// may be added, never renamed or removed.
struct RunReport {
    QString mode; // "run" or "preview"
    QString alias;
    QString database; // as the alias names it; empty when unknown
    QString outcome;  // see OutcomeName
    int exitStatus = 0;
    // A run: the groups split, the stays of those groups that spanned the
    // cut-over, the reservations given fee lines. A preview: the same to do.
    int groups = 0;
    int stays = 0;
    int reservations = 0;
    // A run: the groups and reservations whose calls failed or could not be
    // made; they are not counted above.
    int groupsNotDone = 0;
    int reservationsNotDone = 0;
    int failedStatements = 0;
    QString firstError; // the server's text of the first failure
    QStringList otherConnections;
    QString backupFile;
    qint64 backupSize = -1; // -1 unknown (no backup, or on the server's machine)
    double seconds = 0;
    QString log; // empty when nothing was logged
    // The database needs no more: nothing to split and no reservation left
    // to give fee lines, and the run or preview got that far.
    bool nothingLeftToDo = false;
    // A preview that could count: the measured link and the run's time.
    std::optional<RunEstimate> estimate;
};

// The object in one line, without a line end.
QByteArray RunReportJson(const RunReport &report);

// The outcome's stable name: "completed", "completed_with_failures",
// "validation_failed", "stopped_before_changes", "connection_lost",
// "interrupted", "aborted" or "not_run".
QString OutcomeName(RunOutcome outcome);

// The SERVER NAME of the engine alias: the database as the alias names it;
// empty when the alias or the configuration cannot be read.
QString AliasDatabase(const QString &alias);
