#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

// The run log KVTMG2022.log beside the executable: append-only code page 1250
// text, one entry per write, each "timestamp | message" ended by CR LF.

inline constexpr char RunLogFileName[] = "KVTMG2022.log";

// Where a run's log goes when the command line says: --log names a file of
// its own; --alias alone gives the alias a log of its own, so that runs on
// different databases never share one.
struct RunLogChoice {
    QString file;  // --log, as given; relative to the working folder
    QString alias; // --alias, as given
};

// The log's full path: the file of --log; otherwise the executable's folder
// and RunLogFileName, or AliasLogFileName with --alias.
QString RunLogPath(const RunLogChoice &choice = {});

// "KVTMG2022-<alias>.log": the alias case-folded (the engine matches aliases
// ignoring case), every character but a-z, 0-9, "_", "-" and "." replaced by
// "_", at most 48 of them; when anything was replaced or cut, "-" and eight
// hex digits of a hash of the folded alias follow, so that two aliases never
// share a name.
QString AliasLogFileName(const QString &alias);

// The local date in the short date format, then a blank and the local time in
// the long time format; at midnight (00:00:00 to the second) the date alone.
QString LogTimestamp(const QDateTime &localTime);

// Appends one entry to the regular file at path, creating it when missing; the
// file is opened and closed for this one entry so others can read it during a
// run. A symbolic link, FIFO, device or folder in its place is never written
// to, and opening never blocks. False when anything failed, with the reason in
// Czech in whyNot when given; never throws.
bool AppendLogEntry(const QString &path, const QDateTime &localTime, const QString &message,
                    QString *whyNot = nullptr);

// Writes entries and tells, once for its whole life, that entries are being
// lost and why.
class RunLogWriter {
public:
    using Reporter = std::function<void(const QString &)>;
    explicit RunLogWriter(Reporter reportLoss) : m_reportLoss(std::move(reportLoss)) {}

    bool write(const QString &path, const QDateTime &localTime, const QString &message);

private:
    Reporter m_reportLoss;
    bool m_lossReported = false;
};
