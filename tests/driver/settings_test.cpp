// What the command line gives in place of DIZ.ini, without running anything:
// the password file, the per-alias log names and the JSON report.
#include "app/password_file.h"
#include "app/run_report.h"
#include "app/runlog.h"
#include "platform/appdir.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString Write(const QTemporaryDir &dir, const char *name, const QByteArray &content, int mode)
{
    const QString path = dir.filePath(QString::fromUtf8(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    EXPECT_EQ(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
    return path;
}

TEST(PasswordFile, OnlyTheOwnersFileIsRead)
{
    QTemporaryDir dir;
    struct Case {
        const char *title;
        QByteArray content;
        int mode;
        const char *password; // nullptr: refused
        const char *reason;   // in the refusal
    };
    const Case cases[] = {
        {"owner only", "tajne\n", 0600, "tajne", nullptr},
        {"read-only for the owner", "tajne", 0400, "tajne", nullptr},
        {"CR LF and a second line", "tajne heslo\r\nrest\n", 0600, "tajne heslo", nullptr},
        {"blanks are part of it", " s mezerou \n", 0600, " s mezerou ", nullptr},
        {"code page 1250", "\x9Elu\x9Dou\xE8k\xFD\n", 0600, "žluťoučký", nullptr},
        {"group may read", "tajne\n", 0640, nullptr, "0640"},
        {"others may read", "tajne\n", 0604, nullptr, "chmod 600"},
        {"everybody may read", "tajne\n", 0644, nullptr, "0644"},
        {"empty", "", 0600, nullptr, "prázdný"},
        {"empty first line", "\nsecond\n", 0600, nullptr, "prázdný"},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        const QString path =
            Write(dir, QByteArray("p" + QByteArray::number(n++)).constData(), c.content, c.mode);
        const PasswordFile file = ReadPasswordFile(path);
        if (c.password) {
            EXPECT_EQ(file.password, QString::fromUtf8(c.password));
            EXPECT_TRUE(file.problem.isEmpty()) << file.problem.toStdString();
            continue;
        }
        EXPECT_FALSE(file.password);
        EXPECT_TRUE(file.problem.contains(path)) << file.problem.toStdString();
        EXPECT_TRUE(file.problem.contains(QString::fromUtf8(c.reason)))
            << file.problem.toStdString();
    }
}

TEST(PasswordFile, WhatIsNoFileIsRefusedWithoutWaiting)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = dir.filePath(QStringLiteral("folder"));
    ASSERT_TRUE(QDir().mkdir(folder));
    struct Case {
        QString path;
        const char *reason;
    };
    const Case cases[] = {
        {dir.filePath(QStringLiteral("missing")), "neexistuje"},
        {fifo, "není to obyčejný soubor"}, // a FIFO without a writer would block
        {folder, "není to obyčejný soubor"},
        {QStringLiteral("/dev/zero"), "není to obyčejný soubor"},
    };
    for (const Case &c : cases) {
        const PasswordFile file = ReadPasswordFile(c.path);
        EXPECT_FALSE(file.password) << c.path.toStdString();
        EXPECT_TRUE(file.problem.contains(QString::fromUtf8(c.reason)))
            << file.problem.toStdString();
    }
    // A name from the command line reaches the terminal without its control
    // characters.
    const PasswordFile escape =
        ReadPasswordFile(dir.filePath(QStringLiteral("heslo\x1b]0;titulek\x07")));
    EXPECT_FALSE(escape.problem.contains(u'\x1b')) << escape.problem.toStdString();
    EXPECT_TRUE(escape.problem.contains(QStringLiteral("heslo\uFFFD]0;titulek\uFFFD")));
}

TEST(AliasLog, NamesAreSafeAndNeverShared)
{
    struct Case {
        const char *alias;
        const char *name; // nullptr: only checked for safety
    };
    const Case cases[] = {
        {"KVT", "KVTMG2022-kvt.log"},
        {"hotel_1", "KVTMG2022-hotel_1.log"},
        {"Hotel-Praha.2", "KVTMG2022-hotel-praha.2.log"},
        {"../../etc/passwd", nullptr},
        {"Hotel A", nullptr},
        {"Hotel_A", "KVTMG2022-hotel_a.log"},
        {"Hotel/A", nullptr},
        {"Hotel\nA", nullptr},
        {"Hotel Žižkov", nullptr},
        {"..", nullptr},
        {"", nullptr},
    };
    QSet<QString> names;
    for (const Case &c : cases) {
        const QString alias = QString::fromUtf8(c.alias);
        const QString name = AliasLogFileName(alias);
        SCOPED_TRACE(name.toStdString());
        if (c.name) {
            EXPECT_EQ(name, QString::fromUtf8(c.name));
        }
        EXPECT_TRUE(name.startsWith(QStringLiteral("KVTMG2022-")));
        EXPECT_TRUE(name.endsWith(QStringLiteral(".log")));
        for (const QChar ch : name)
            EXPECT_TRUE(ch.isLetterOrNumber() ? ch.unicode() < 128
                                              : QStringLiteral("_-.").contains(ch));
        EXPECT_FALSE(names.contains(name)) << "shared by two aliases";
        names.insert(name);
    }
    // The same alias however written: the engine takes it as one.
    EXPECT_EQ(AliasLogFileName(QStringLiteral("HOTEL1")),
              AliasLogFileName(QStringLiteral("hotel1")));
    const QString longName = AliasLogFileName(QString(300, u'h'));
    EXPECT_LT(longName.size(), 80);
    EXPECT_NE(longName, AliasLogFileName(QString(301, u'h')));
}

TEST(AliasLog, PathOfEachChoice)
{
    QTemporaryDir program;
    QTemporaryDir elsewhere;
    setExecutableDirOverride(program.path());
    const QString dir = program.path() + u'/';
    // A DIZ.ini named by --config: its LogDir= counts, for the alias's log too.
    const QString otherIni = Write(elsewhere, "jinde.ini",
                                   "[Params]\nLogDir=" + QFile::encodeName(elsewhere.path()), 0600);
    const QString cwd = QDir::currentPath();
    struct Case {
        RunLogChoice choice;
        QString path;
    };
    const Case cases[] = {
        {{}, dir + QStringLiteral("KVTMG2022.log")},
        {{QString(), QStringLiteral("H1"), QString()}, dir + QStringLiteral("KVTMG2022-h1.log")},
        {{QString(), QStringLiteral("H1"), otherIni},
         elsewhere.path() + QStringLiteral("/KVTMG2022-h1.log")},
        {{QStringLiteral("/var/log/h1.log"), QStringLiteral("H1"), otherIni},
         QStringLiteral("/var/log/h1.log")},
        {{QStringLiteral("logs/h1.log"), QString(), QString()},
         cwd + QStringLiteral("/logs/h1.log")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RunLogPath(c.choice), c.path);
    setExecutableDirOverride(QString());
}

TEST(JsonReport, OneLineWithEveryDocumentedField)
{
    RunReport r;
    r.mode = QStringLiteral("run");
    r.alias = QStringLiteral("HOTEL1");
    r.database = QStringLiteral("127.0.0.1/3050:/srv/h1.fdb");
    r.outcome = OutcomeName(RunOutcome::CompletedWithFailures);
    r.exitStatus = 2;
    r.groups = 3;
    r.stays = 7;
    r.reservations = 11;
    r.failedStatements = 1;
    r.firstError = QStringLiteral("violation of PRIMARY\nKEY \"x\"\x01");
    r.otherConnections = {QStringLiteral("uživatel SYSDBA")};
    r.backupFile = QStringLiteral("/srv/zalohy/HOTEL1.fbk");
    r.backupSize = 123456;
    r.seconds = 1.23456;
    r.log = QStringLiteral("/opt/velmora/KVTMG2022-hotel1.log");

    const QByteArray json = RunReportJson(r);
    EXPECT_FALSE(json.contains('\n'));
    for (const char c : json)
        EXPECT_GE(uchar(c), 0x20) << "a control character reaches the terminal";
    QJsonParseError error;
    const QJsonObject o = QJsonDocument::fromJson(json, &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << json.toStdString();
    EXPECT_EQ(o.value("alias").toString(), r.alias);
    EXPECT_EQ(o.value("database").toString(), r.database);
    EXPECT_EQ(o.value("mode").toString(), QStringLiteral("run"));
    EXPECT_EQ(o.value("outcome").toString(), QStringLiteral("completed_with_failures"));
    EXPECT_EQ(o.value("exit_status").toInt(), 2);
    EXPECT_EQ(o.value("nothing_left_to_do").toBool(true), false);
    EXPECT_EQ(o.value("groups").toInt(), 3);
    EXPECT_EQ(o.value("stays").toInt(), 7);
    EXPECT_EQ(o.value("reservations").toInt(), 11);
    EXPECT_EQ(o.value("failed_statements").toInt(), 1);
    EXPECT_EQ(o.value("first_error").toString(), r.firstError);
    EXPECT_EQ(o.value("other_connections").toArray().first().toString(), r.otherConnections[0]);
    EXPECT_EQ(o.value("backup_file").toString(), r.backupFile);
    EXPECT_EQ(o.value("backup_size").toInteger(), 123456);
    EXPECT_DOUBLE_EQ(o.value("seconds").toDouble(), 1.235);
    EXPECT_EQ(o.value("log").toString(), r.log);

    // What is unknown is null, never an empty text a script might take for
    // a value.
    const QJsonObject bare = QJsonDocument::fromJson(RunReportJson(RunReport{})).object();
    for (const char *key : {"database", "first_error", "backup_file", "backup_size", "log"})
        EXPECT_TRUE(bare.value(QLatin1String(key)).isNull()) << key;
    EXPECT_TRUE(bare.value("other_connections").isArray());
}

TEST(JsonReport, OutcomeNamesAreDistinctSnakeCase)
{
    QSet<QString> names;
    for (RunOutcome o :
         {RunOutcome::NotRun, RunOutcome::Completed, RunOutcome::CompletedWithFailures,
          RunOutcome::ValidationFailed, RunOutcome::Aborted, RunOutcome::Interrupted,
          RunOutcome::StoppedBeforeChanges, RunOutcome::ConnectionLost}) {
        const QString name = OutcomeName(o);
        EXPECT_FALSE(names.contains(name)) << name.toStdString();
        names.insert(name);
        for (const QChar c : name)
            EXPECT_TRUE((c >= u'a' && c <= u'z') || c == u'_') << name.toStdString();
    }
}

} // namespace
