#pragma once

#include "app/d08_objects.h"
#include "app/operator.h"
#include "db/attachments.h"

#include <QString>
#include <functional>
#include <optional>

class RunLog;
class RunPump;

// What the run does between the reminder and its first change.
struct PreflightOptions {
    // Unattended: other connections end the run instead of being reported.
    bool exclusive = false;
    // Where the backup goes; none without a backup.
    std::optional<QString> backupFolder;
};

// Why a backup cannot go into folder (Czech), or an empty text when it can.
// serverWrites: a server process on this machine writes it, which a folder
// anybody may write to could redirect.
QString BackupFolderProblem(const QString &folder, bool serverWrites);
// The backup file's name: "<alias>-<yyyymmdd-hhmmss>.fbk", with separators
// and control characters of the alias made "_".
QString BackupFileName(const QString &alias, const QDateTime &localTime);
// One connection as the operator reads it (Czech); another run of this
// program is named as such.
QString DescribeAttachment(const TAttachmentInfo &attachment);

// The question about other connections: the heading, as many of the lines as
// fits allows (at least none), "a další N" for the rest, then the closing
// question. Without fits every line is listed.
QString ConnectionQuestion(const QString &heading, const QStringList &lines, const QString &closing,
                           const std::function<bool(const QString &)> &fits);

// The check the run makes before its first change: it names the other
// connections to the database (the operator is asked whether to go on; with
// nobody to ask they are reported, and end the run with --exclusive), then
// takes the backup when one is wanted. Nothing is shown or logged when there
// is nobody else and no backup. Installed into the run as its check before
// changes, it reaches the run only through the log and the pump. GUI thread
// only.
class Preflight {
public:
    // Asks the operator a yes/no question; true for yes. None when nobody
    // attends the run.
    using Ask = std::function<bool(const QString &question)>;
    // Whether a question can be shown whole; none: every question can.
    using Fits = std::function<bool(const QString &question)>;

    Preflight(RunLog &log, const RunPump &pump, D08MainObjects &objects, UpdateOperator &ui,
              PreflightOptions options, Ask ask, Fits fits = {});

    // True when the run may go on to its first change.
    bool operator()();

    // What the last check found: the other connections, described; the
    // backup made (empty without one) and its size (-1 when the server's
    // machine holds it).
    QStringList otherConnections() const { return m_others; }
    QString backupFile() const { return m_backupFile; }
    qint64 backupSize() const { return m_backupSize; }

private:
    bool connectionsAllowRun();
    bool backupMade(const QString &folder);
    void showDeclined();
    void clearDeclined();

    RunLog &m_log;
    const RunPump &m_pump;
    D08MainObjects &o;
    UpdateOperator &m_ui;
    PreflightOptions m_options;
    Ask m_ask;
    QStringList m_others;
    QString m_backupFile;
    qint64 m_backupSize = -1;
    Fits m_fits;
    // The status label says that the last run was not started.
    bool m_declinedShown = false;
};
