/*
 * Turns a RunReport into one compact JSON line, gives each RunOutcome its stable name, and reads
 * an alias's SERVER NAME. Unknown values become JSON null rather than empty strings or sentinel
 * numbers. Without an estimate, all five estimate fields are null.
 */
#include "app/run_report.h"

#include "db/errors.h"
#include "db/session.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace {

// Empty text becomes null. For example, a run with no failure writes "first_error":null, not "".
QJsonValue TextOrNull(const QString &text)
{
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

} // namespace

QByteArray RunReportJson(const RunReport &r)
{
    QJsonObject o;
    o.insert(QStringLiteral("alias"), r.alias);
    o.insert(QStringLiteral("database"), TextOrNull(r.database));
    o.insert(QStringLiteral("mode"), r.mode);
    o.insert(QStringLiteral("outcome"), r.outcome);
    o.insert(QStringLiteral("exit_status"), r.exitStatus);
    o.insert(QStringLiteral("nothing_left_to_do"), r.nothingLeftToDo);
    o.insert(QStringLiteral("groups"), r.groups);
    o.insert(QStringLiteral("stays"), r.stays);
    o.insert(QStringLiteral("reservations"), r.reservations);
    o.insert(QStringLiteral("groups_not_done"), r.groupsNotDone);
    o.insert(QStringLiteral("reservations_not_done"), r.reservationsNotDone);
    o.insert(QStringLiteral("failed_statements"), r.failedStatements);
    o.insert(QStringLiteral("first_error"), TextOrNull(r.firstError));
    o.insert(QStringLiteral("other_connections"), QJsonArray::fromStringList(r.otherConnections));
    o.insert(QStringLiteral("backup_file"), TextOrNull(r.backupFile));
    // -1 marks an unknown size, so any negative size is written as null.
    o.insert(QStringLiteral("backup_size"),
             r.backupSize < 0 ? QJsonValue(QJsonValue::Null) : QJsonValue(r.backupSize));
    // Milliseconds are enough, and keep the number short.
    o.insert(QStringLiteral("seconds"), std::round(r.seconds * 1000.0) / 1000.0);
    o.insert(QStringLiteral("log"), TextOrNull(r.log));
    // The member pointer picks the RunEstimate field, and the value is rounded to 1/unit. Unit 100
    // keeps two decimals (3.14159 ms gives 3.14); unit 10 keeps one (123.46 s gives 123.5).
    const auto estimated = [&r](double RunEstimate::*field, double unit) {
        return r.estimate ? QJsonValue(std::round(*r.estimate.*field * unit) / unit)
                          : QJsonValue(QJsonValue::Null);
    };
    o.insert(QStringLiteral("round_trip_ms"), estimated(&RunEstimate::roundTripMs, 100));
    o.insert(QStringLiteral("server_ms_per_call"), estimated(&RunEstimate::serverMsPerCall, 100));
    o.insert(QStringLiteral("estimated_seconds"), estimated(&RunEstimate::plainSeconds, 10));
    o.insert(QStringLiteral("estimated_batched_seconds"),
             estimated(&RunEstimate::batchedSeconds, 10));
    // This is true only when batching saves more than 60 s: plain 300 and batched 200 gives true,
    // and plain 100 and batched 50 gives false.
    o.insert(QStringLiteral("batch_recommended"), r.estimate
                                                      ? QJsonValue(r.estimate->recommendsBatches())
                                                      : QJsonValue(QJsonValue::Null));
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QString OutcomeName(RunOutcome outcome)
{
    switch (outcome) {
    case RunOutcome::NotRun:
        return QStringLiteral("not_run");
    case RunOutcome::Completed:
        return QStringLiteral("completed");
    case RunOutcome::CompletedWithFailures:
        return QStringLiteral("completed_with_failures");
    case RunOutcome::ValidationFailed:
        return QStringLiteral("validation_failed");
    case RunOutcome::Aborted:
        return QStringLiteral("aborted");
    case RunOutcome::Interrupted:
        return QStringLiteral("interrupted");
    case RunOutcome::StoppedBeforeChanges:
        return QStringLiteral("stopped_before_changes");
    case RunOutcome::ConnectionLost:
        return QStringLiteral("connection_lost");
    case RunOutcome::OtherRunConnected:
        return QStringLiteral("other_run_connected");
    }
    // Reached only for a value outside the listed enumerators, which is reported as "aborted".
    return QStringLiteral("aborted");
}

QString AliasDatabase(const QString &alias)
{
    try {
        // An unreadable alias or configuration gives an empty string, which TextOrNull writes as a
        // null database. Exceptions other than EDatabaseError pass through.
        return Session().GetAliasParams(alias).Values(QStringLiteral("SERVER NAME"));
    } catch (const EDatabaseError &) {
        return {};
    }
}
