#pragma once

#include <QDateTime>
#include <QString>

// The run log KVTMG2022.log beside the executable: append-only code page 1250
// text, one entry per write, each "timestamp | message" ended by CR LF.

inline constexpr char RunLogFileName[] = "KVTMG2022.log";

// The log's full path: the executable's folder and RunLogFileName.
QString RunLogPath();

// The local date in the short date format, then a blank and the local time in
// the long time format; at midnight (00:00:00 to the second) the date alone.
QString LogTimestamp(const QDateTime &localTime);

// Appends one entry to the file at path, creating the file when missing; the
// file is opened and closed for this one entry so others can read it during a
// run. False when anything failed; never throws.
bool AppendLogEntry(const QString &path, const QDateTime &localTime, const QString &message);
