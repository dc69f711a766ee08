/*
 * Helpers for the driver tests. DemoSite builds a demo database in a temporary folder, writes an
 * engine config for aliases KVT and KVT2, and parses the run log back into entries and timestamps.
 * DbProbe opens its own connection on KVT to read values, rows or a full content snapshot, or to
 * run a statement. ScopedEnv sets an environment variable for its own lifetime. RecordingOperator
 * stands in for the window: each call stores its value in a field and appends a line to a timeline
 * that tests filter by prefix.
 */
#include "driver_fixture.h"

#include "db/database.h"
#include "db/query.h"
#include "db/session.h"
#include "hostdb/hostdatabase.h"
#include "platform/cp1250.h"
#include "tests/support/query/test_query.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace drivertest {

namespace {
// Stops the engine after the last test, before the program's exit tears down
// what it reports its errors into.
class StopEngineAtEnd : public ::testing::Environment {
public:
    void TearDown() override { Session().Close(); }
};
[[maybe_unused]] ::testing::Environment *const stopEngine =
    ::testing::AddGlobalTestEnvironment(new StopEngineAtEnd);
} // namespace

// A negative count asks for the generator's showcase size. On any failure, m_error explains it and
// m_ok stays false, and the engine config is written only once the database exists.
DemoSite::DemoSite(int reservations)
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    DemoOptions options;
    options.reservations = reservations < 0 ? DemoGenerator::showcaseSize() : reservations;
    if (!createDemoDatabase(databasePath(), options, &m_error))
        return;
    writeEngineConfig();
    m_ok = true;
}

QString DemoSite::dir() const
{
    // The trailing slash lets filePath append a bare file name.
    return m_dir.path() + u'/';
}

QString DemoSite::filePath(const QString &name) const
{
    return dir() + name;
}

// Both aliases get the same server name, user, WIN1250 character set and SQL dialect 1, so either
// alias reaches the one demo database.
void DemoSite::writeEngineConfig(const QString &serverName)
{
    QByteArray ini = "[ENGINE]\nCLIENT LIBRARY=libfbclient.so.2\n";
    for (const char *alias : {"KVT", "KVT2"}) {
        ini += QByteArray("\n[") + alias +
               "]\nDRIVER=FIREBIRD\nSERVER NAME=" + QFile::encodeName(serverName) +
               "\nUSER NAME=SYSDBA\nLANGDRIVER=WIN1250\nSQL DIALECT=1\n";
    }
    writeFile(QStringLiteral("dbengine.ini"), ini);
}

// Truncate replaces any earlier content of the file, so a second write gives the new content only.
void DemoSite::writeFile(const QString &name, const QByteArray &content)
{
    QFile file(filePath(name));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(content);
}

// The log uses CR LF line breaks. A line that starts with a timestamp and " | " begins an entry.
// Any other line is appended to the previous entry with CR LF, and a line before any entry becomes
// an entry with an empty timestamp. The trailing CR LF is removed first so that the split leaves
// no empty final line.
QList<QPair<QString, QString>> ParseLog(const QString &text)
{
    // Accepts day, month and year as 1–2 digits, 1–3 word characters and 2–4 digits, separated by
    // ".", "/" or a blank. A time with an optional AM or PM may follow.
    static const QRegularExpression entryStart(
        QStringLiteral("^(\\d{1,2}[./ ]\\w{1,3}[./ ]\\d{2,4}"
                       "(?: \\d{1,2}:\\d\\d:\\d\\d(?: [AP]M)?)?) \\| (.*)$"));
    QString body = text;
    if (body.endsWith(QStringLiteral("\r\n")))
        body.chop(2);
    QList<QPair<QString, QString>> entries;
    if (body.isEmpty())
        return entries;
    for (const QString &line : body.split(QStringLiteral("\r\n"))) {
        const QRegularExpressionMatch m = entryStart.match(line);
        if (m.hasMatch())
            entries.append({m.captured(1), m.captured(2)});
        else if (!entries.isEmpty())
            entries.last().second += QStringLiteral("\r\n") + line;
        else
            entries.append({QString(), line});
    }
    return entries;
}

namespace {
// A missing log gives an empty string, which ParseLog turns into no entries. The file is decoded
// as CP1250.
QString readLog(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return fromCp1250(file.readAll());
}
} // namespace

QStringList DemoSite::logEntries() const
{
    QStringList out;
    // logEntries and logTimestamps parse the same file, so the same index refers to the same entry
    // in both lists.
    for (const auto &entry : ParseLog(readLog(logPath())))
        out << entry.second;
    return out;
}

QStringList DemoSite::logTimestamps() const
{
    QStringList out;
    for (const auto &entry : ParseLog(readLog(logPath())))
        out << entry.first;
    return out;
}

struct DbProbe::Private {
    TDatabase database;
};

DbProbe::DbProbe(const QString &password) : d(new Private)
{
    d->database.setName(QStringLiteral("Probe"));
    d->database.setDatabaseName(QStringLiteral("_Probe"));
    d->database.setAliasName(QStringLiteral("KVT"));
    d->database.setLoginPrompt(false);
    d->database.Params().setValue(QStringLiteral("USER NAME"), QStringLiteral("SYSDBA"));
    // The password is set only when one is given, so an empty argument leaves the engine config to
    // supply it.
    if (!password.isEmpty())
        d->database.Params().setValue(QStringLiteral("PASSWORD"), password);
    d->database.Open();
}

DbProbe::~DbProbe()
{
    delete d;
}

QStringList DbProbe::column(const QString &query)
{
    QStringList values;
    for (const QStringList &row : fbtest::rows(query, QStringLiteral("_Probe"), fbtest::plainText))
        values << row.first();
    return values;
}

QString DbProbe::value(const QString &query)
{
    return fbtest::value(query, QStringLiteral("_Probe"), QStringLiteral("<none>"));
}

QStringList DbProbe::rows(const QString &query)
{
    QStringList out;
    for (const QStringList &row : fbtest::rows(query, QStringLiteral("_Probe")))
        out << row.join(QStringLiteral(" | "));
    return out;
}

// The snapshot lists every row of each user table that is not a view, sorted within its table so
// row order does not matter. Each generator's current value is read with gen_id(g, 0), which does
// not advance it. Procedure names come last. Two equal snapshots mean unchanged content.
QStringList DbProbe::content()
{
    QStringList out;
    const QStringList tables =
        column("select trim(rdb$relation_name) from rdb$relations where "
               "coalesce(rdb$system_flag, 0) = 0 and rdb$view_blr is null order by 1");
    for (const QString &table : tables) {
        QStringList tableRows = rows("select * from " + table);
        tableRows.sort();
        for (const QString &row : std::as_const(tableRows))
            out << table + ": " + row;
    }
    const QStringList generators =
        column("select trim(rdb$generator_name) from rdb$generators where "
               "coalesce(rdb$system_flag, 0) = 0 order by 1");
    for (const QString &generator : generators)
        out << generator + " = " + value("select gen_id(" + generator + ", 0) from rdb$database");
    for (const QString &procedure :
         column("select trim(rdb$procedure_name) from rdb$procedures order by 1"))
        out << "procedure " + procedure;
    return out;
}

void DbProbe::exec(const QString &statement)
{
    fbtest::exec(statement, QStringLiteral("_Probe"));
}

// The old value and whether the variable existed are captured before it is overwritten.
ScopedEnv::ScopedEnv(const char *name, const QByteArray &value)
    : m_name(name), m_previous(qgetenv(name)), m_had(qEnvironmentVariableIsSet(name))
{
    qputenv(name, value);
}

ScopedEnv::~ScopedEnv()
{
    // Restoring by m_had keeps "set but empty" apart from "not set".
    if (m_had)
        qputenv(m_name, m_previous);
    else
        qunsetenv(m_name);
}

namespace {
// Any field other than FeeServiceNumber is named FeePrice, and any button other than Run is named
// Close.
QString name(UpdateOperator::Input field)
{
    return field == UpdateOperator::Input::FeeServiceNumber ? QStringLiteral("FeeServiceNumber")
                                                            : QStringLiteral("FeePrice");
}
QString name(UpdateOperator::Button button)
{
    return button == UpdateOperator::Button::Run ? QStringLiteral("Run") : QStringLiteral("Close");
}
} // namespace

QString RecordingOperator::inputText(Input field) const
{
    return field == Input::FeeServiceNumber ? number : price;
}

void RecordingOperator::focusInput(Input field)
{
    focus = field;
    timeline << QStringLiteral("focus ") + name(field);
}

void RecordingOperator::setProgressMaximum(int maximum)
{
    progressMaximum = maximum;
    timeline << QStringLiteral("maximum %1").arg(maximum);
}

void RecordingOperator::setProgressPosition(int position)
{
    progressPosition = position;
    timeline << QStringLiteral("progress %1").arg(position);
}

void RecordingOperator::setIndicatorActive(bool active)
{
    indicator = active;
    timeline << QStringLiteral("indicator %1").arg(int(active));
}

// The conditional selects which member to assign, so one line serves both buttons.
void RecordingOperator::setButtonEnabled(Button button, bool enabled)
{
    (button == Button::Run ? runEnabled : closeEnabled) = enabled;
    timeline << QStringLiteral("enable %1 %2").arg(name(button)).arg(int(enabled));
}

void RecordingOperator::setButtonCaptionColor(Button button, TColor color)
{
    (button == Button::Run ? runCaption : closeCaption) = color;
    // The colour is written as six zero-padded hex digits; for example, 255 becomes "0000ff".
    timeline << QStringLiteral("caption %1 %2").arg(name(button)).arg(color, 6, 16, QChar(u'0'));
}

void RecordingOperator::setStatusText(const QString &text)
{
    status = text;
    timeline << QStringLiteral("status ") + text;
}

void RecordingOperator::setStatusHint(const QString &hint)
{
    statusHint = hint;
    timeline << QStringLiteral("hint ") + hint;
}

// The lines of every notice are collected in one list. The timeline records only each notice's
// kind.
void RecordingOperator::showNotice(NoticeKind kind, const QStringList &lines)
{
    notices << lines;
    timeline << QStringLiteral("notice %1").arg(kind);
}

void RecordingOperator::showPlainMessage(const QString &text)
{
    messages << text;
    timeline << QStringLiteral("message ") + text;
}

// The onPump hook runs after the pump is counted and logged, so a test can change the operator's
// state in the middle of a run.
void RecordingOperator::processEvents()
{
    ++pumps;
    timeline << QStringLiteral("pump");
    if (onPump)
        onPump(*this);
}

// Counted separately from processEvents and left out of the timeline, so waiting loops do not
// crowd it.
void RecordingOperator::processEventsWhileWaiting()
{
    ++pumpsWhileWaiting;
    if (onPumpWhileWaiting)
        onPumpWhileWaiting(*this);
}

// Returns the timeline lines that start with prefix, in their original order; for example, "enable
// Run" gives the run button's enable history.
QStringList RecordingOperator::entries(const QString &prefix) const
{
    QStringList out;
    for (const QString &entry : timeline) {
        if (entry.startsWith(prefix))
            out << entry;
    }
    return out;
}

} // namespace drivertest
