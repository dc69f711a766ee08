#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

// The run log KVTMG2022.log: append-only code page 1250 text, one entry per
// write, each "timestamp | message" ended by CR LF. It lives beside the
// executable unless that folder cannot take it (an installed program's folder
// belongs to root) or DIZ.ini names another folder.

inline constexpr char RunLogFileName[] = "KVTMG2022.log";

// What decides the log's folder, gathered from DIZ.ini and the environment.
struct RunLogSettings {
    QString programDir; // the executable's folder, with a trailing "/"
    QString logDir;     // LogDir= of [Params]; empty for none
    QString stateHome;  // $XDG_STATE_HOME; only an absolute one counts
    QString home;       // $HOME
};

// Whether a log could be written in this folder (trailing "/" included): the
// folder takes new files, or the log already there is a regular file that
// takes entries. The folder is made first when it is missing.
using LogFolderCheck = std::function<bool(const QString &folder)>;

// The folder of the log, with a trailing "/": LogDir= (a relative one from the
// program's folder) when it can take the log, else the program's folder when
// it can, else the user's state folder ($XDG_STATE_HOME/velmora-da/, by default
// ~/.local/state/velmora-da/). When none can, the program's folder, where the
// loss of entries is then told as ever.
QString ChooseRunLogFolder(const RunLogSettings &settings, const LogFolderCheck &usable);

// The check ChooseRunLogFolder is given in a run: it makes a missing folder
// (mode 0700) and asks the system whether this user may write there.
bool LogFolderUsable(const QString &folder);

// Where a run's log goes: --log names a file of its own; --alias alone gives
// the alias a log of its own, so that runs on different databases never share
// one; LogDir= of the DIZ.ini read names a folder.
struct RunLogChoice {
    QString file;   // --log, as given; relative to the working folder
    QString alias;  // --alias, as given
    QString logDir; // LogDir= of [Params]; empty for none
};

// The log's full path for this process: the file of --log as it stands;
// otherwise LogDir= and the environment decide the folder
// (ChooseRunLogFolder), and RunLogFileName, or AliasLogFileName with --alias,
// names the file. The one place that decision is made.
QString RunLogPath(const RunLogChoice &choice = {});

// "KVTMG2022-<alias>.log": the alias case-folded (the engine matches aliases
// ignoring case), every character but a-z, 0-9, "_", "-" and "." replaced by
// "_", at most 48 of them; when anything was replaced or cut, "-" and eight
// hex digits of a hash of the folded alias follow, so that two aliases never
// share a name.
QString AliasLogFileName(const QString &alias);

// True when path is the log beside the executable, where a run from the build
// folder has always written it.
bool RunLogBesideProgram(const QString &path);

// The local date in the short date format, then a blank and the local time in
// the long time format; at midnight (00:00:00 to the second) the date alone.
QString LogTimestamp(const QDateTime &localTime);

// Appends one entry to the regular file at path, creating it when missing; the
// file is opened and closed for this one entry so others can read it during a
// run. A symbolic link, FIFO, device or folder in its place, and a file that
// has another name (a hard link), are never written to, and opening never
// blocks. False when anything failed, with the reason in
// Czech in whyNot when given; never throws.
bool AppendLogEntry(const QString &path, const QDateTime &localTime, const QString &message,
                    QString *whyNot = nullptr);

// Why no entry could be appended to the file at path, as AppendLogEntry
// would say it (Czech), or an empty text when one could; a missing file is
// made, empty.
QString RunLogFileProblem(const QString &path);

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
