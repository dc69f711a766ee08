#pragma once

#include "app/operator.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <optional>
#include <ostream>

// Readable texts in test failures.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

// Test support for the update driver: a folder with a demo hotel database and
// the files the program finds beside itself, a way to look into the database,
// the run log read back, and an operator that records what the run did.
namespace drivertest {

// A temporary folder with a demo hotel database kvt.fdb (the fixed showcase
// reservations unless a size is given) and a dbengine.ini whose alias KVT (and
// KVT2) points at it.
class DemoSite {
public:
    explicit DemoSite(int reservations = -1);

    bool ok() const { return m_ok; }
    QString error() const { return m_error; }
    QString dir() const; // with a trailing "/"
    QString filePath(const QString &name) const;
    QString databasePath() const { return filePath(QStringLiteral("kvt.fdb")); }
    QString engineConfigPath() const { return filePath(QStringLiteral("dbengine.ini")); }
    QString logPath() const { return filePath(QStringLiteral("KVTMG2022.log")); }

    // Rewrites dbengine.ini with the aliases KVT and KVT2 pointing at
    // serverName (a file name relative to the folder, or a path).
    void writeEngineConfig(const QString &serverName = QStringLiteral("kvt.fdb"));
    void writeFile(const QString &name, const QByteArray &content);

    // The run log's entries without their timestamps; an entry that spans
    // several lines keeps them joined by CR LF.
    QStringList logEntries() const;
    // The timestamps of the entries, as written.
    QStringList logTimestamps() const;

private:
    QTemporaryDir m_dir;
    bool m_ok = false;
    QString m_error;
};

// The site's database seen through the database layer, on a connection of its
// own ("_Probe", alias KVT of the dbengine.ini named by DBENGINE_INI). Close it
// before another process needs the file.
class DbProbe {
public:
    // password: for a database behind a server.
    explicit DbProbe(const QString &password = {});
    ~DbProbe();
    DbProbe(const DbProbe &) = delete;
    DbProbe &operator=(const DbProbe &) = delete;

    // The first column of every row as text.
    QStringList column(const QString &query);
    // The first column of the first row, or "<none>" without a row.
    QString value(const QString &query);
    // Every row with its columns joined by " | ", nulls as "<null>".
    QStringList rows(const QString &query);
    // The whole content: every row of every user table (sorted), the
    // generators' values and the names of the stored procedures.
    QStringList content();
    void exec(const QString &statement);

private:
    struct Private;
    Private *d;
};

// Sets an environment variable for the object's lifetime.
class ScopedEnv {
public:
    ScopedEnv(const char *name, const QByteArray &value);
    ~ScopedEnv();

private:
    const char *m_name;
    QByteArray m_previous;
    bool m_had;
};

// Splits log text into (timestamp, message) pairs.
QList<QPair<QString, QString>> ParseLog(const QString &text);

// An operator without a window: it holds the field texts, keeps the state the
// run sets, and writes every call into a timeline such as "progress 3",
// "enable Run 0", "notice 2", "message <text>", "focus FeePrice", "pump".
class RecordingOperator : public UpdateOperator {
public:
    QString inputText(Input field) const override;
    void focusInput(Input field) override;
    void setProgressMaximum(int maximum) override;
    void setProgressPosition(int position) override;
    void setIndicatorActive(bool active) override;
    void setButtonEnabled(Button button, bool enabled) override;
    void setButtonCaptionColor(Button button, TColor color) override;
    void setStatusText(const QString &text) override;
    void setStatusHint(const QString &hint) override;
    void showNotice(NoticeKind kind, const QStringList &lines) override;
    void showPlainMessage(const QString &text) override;
    void processEvents() override;
    void processEventsWhileWaiting() override;

    QString number = QStringLiteral("801");
    QString price = QStringLiteral("50");
    QStringList timeline;
    QList<QStringList> notices; // the lines of every notice shown
    QStringList messages;
    std::optional<Input> focus;
    int progressMaximum = 100;
    int progressPosition = 0;
    bool indicator = false;
    bool runEnabled = true;
    bool closeEnabled = true;
    TColor runCaption = clBlack;
    TColor closeCaption = clBlack;
    QString status;
    QString statusHint;
    int pumps = 0;
    // Called at every pump, after counting it.
    std::function<void(RecordingOperator &)> onPump;
    // The pumps while a database call runs on the worker thread: counted and
    // called apart from the run's own pumps above.
    int pumpsWhileWaiting = 0;
    std::function<void(RecordingOperator &)> onPumpWhileWaiting;

    // The timeline entries that start with prefix.
    QStringList entries(const QString &prefix) const;
};

} // namespace drivertest
