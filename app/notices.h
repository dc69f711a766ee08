#pragma once

#include <QString>
#include <QStringList>

// The notices of the notice dialog, each a list of Mini-HTML lines.
enum NoticeKind {
    NoticeCloseApplications = 2, // before the service catalogue is changed
    NoticeUpdateFinished = 3,    // at the end of a run
    NoticeConnectFailed = 4,     // the connect step failed
};

// The fixed lines of a notice kind; empty for an unknown kind.
QStringList NoticeLines(int kind);

// The red line added to the completion notice after a run in which statements
// failed: their number and the log file that tells why.
QString FailedStatementsNoticeLine(int failedStatements, const QString &logFileName);
// The line added to the completion notice when stays were left unsplit
// because their group has no number.
QString LeftAloneNoticeLine(const QString &logFileName);

// The notice as plain text, for a machine without a display: line breaks kept,
// tags dropped.
QString NoticePlainText(const QStringList &lines);
