// DIZ.ini and what the command line gives in its place, without running
// anything: the settings read, the password file, the per-alias log names and
// the JSON report.
#include "app/password_file.h"
#include "app/reconnect.h"
#include "app/run_report.h"
#include "app/runlog.h"
#include "app/settings.h"
#include "platform/appdir.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Creates or truncates the file, writes content, then sets the exact mode. Failures are recorded
// through EXPECT, and the path is returned either way.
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

// Overrides as set opts them.
ParamOverrides Overrides(const std::function<void(ParamOverrides &)> &set)
{
    // Starts from a default ParamOverrides and lets the callback set just the fields a case needs.
    // This keeps each case's initialiser a single expression.
    ParamOverrides o;
    set(o);
    return o;
}

// As an editor saves "Unicode" text.
QByteArray Utf16WithMark(const QString &text)
{
    // The FF FE prefix is the little-endian UTF-16 byte order mark, placed before the UTF-16LE
    // encoding of the text.
    QStringEncoder encoder(QStringEncoder::Utf16LE);
    return QByteArray("\xFF\xFE") + QByteArray(encoder.encode(text));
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
    // A case's password is the expected text, or nullptr when the file must be refused, with
    // reason as a fragment of the refusal. Accepted cases take only the first line, drop its CR
    // LF, keep leading and trailing blanks, and read bytes as code page 1250.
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
    // Each case gets its own file, p0, p1 and so on. A case can leave its file read-only (0400),
    // and reopening that file for writing would then fail.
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
        // A refusal gives no password, and its problem names both the path and the reason.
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
    // A missing path, a FIFO, a directory and a character device must each be refused. Reading
    // /dev/zero would never reach a line end, and a FIFO with no writer would block.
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
    // Cases with a name check the exact result. Cases with nullptr, such as path tricks, blanks, a
    // newline, non-ASCII letters and the empty alias, are checked only against the rules in the
    // loop.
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
    // All names must differ, even for "Hotel A" and "Hotel_A". Replacing a character with an
    // allowed one must not make two aliases share a log.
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
        // Every character must be an ASCII letter or digit, or one of '_', '-' and '.', so no name
        // can hold a path separator or a control character.
        for (const QChar ch : name)
            EXPECT_TRUE(ch.isLetterOrNumber() ? ch.unicode() < 128
                                              : QStringLiteral("_-.").contains(ch));
        EXPECT_FALSE(names.contains(name)) << "shared by two aliases";
        names.insert(name);
    }
    // The same alias however written: the engine takes it as one.
    EXPECT_EQ(AliasLogFileName(QStringLiteral("HOTEL1")),
              AliasLogFileName(QStringLiteral("hotel1")));
    // A 300-character alias still yields a name under 80 characters. The 301-character alias must
    // give a different name, so cutting the alias short alone would not pass.
    const QString longName = AliasLogFileName(QString(300, u'h'));
    EXPECT_LT(longName.size(), 80);
    EXPECT_NE(longName, AliasLogFileName(QString(301, u'h')));
}

TEST(AliasLog, PathOfEachChoice)
{
    QTemporaryDir program;
    QTemporaryDir elsewhere;
    // The program folder is overridden so settings and logs resolve inside the temporary folder.
    // It is reset at the end so later tests see the real one.
    setExecutableDirOverride(program.path());
    const QString dir = program.path() + u'/';
    // A DIZ.ini named by --config: its LogDir= counts, for the alias's log too.
    const QString otherIni = Write(elsewhere, "jinde.ini",
                                   "[Params]\nLogDir=" + QFile::encodeName(elsewhere.path()), 0600);
    const QString cwd = QDir::currentPath();
    // Reads the settings with the given overrides and keeps only the log choice, which RunLogPath
    // turns into a path.
    const auto choiceOf = [](const ParamOverrides &o) { return ReadDizSettings(o).logChoice; };
    const QString h1 = QStringLiteral("H1");
    struct Case {
        RunLogChoice choice;
        QString path;
    };
    // The cases run from a default KVTMG2022.log beside the program, through the per-alias name
    // and a --config file's LogDir, to an explicit log file. An absolute log path is kept as it
    // is, and a relative one resolves against the working folder.
    const Case cases[] = {
        {choiceOf({}), dir + QStringLiteral("KVTMG2022.log")},
        {choiceOf(Overrides([&](ParamOverrides &o) { o.alias = h1; })),
         dir + QStringLiteral("KVTMG2022-h1.log")},
        {choiceOf(Overrides([&](ParamOverrides &o) {
             o.configFile = otherIni;
             o.alias = h1;
         })),
         elsewhere.path() + QStringLiteral("/KVTMG2022-h1.log")},
        {choiceOf(Overrides([&](ParamOverrides &o) {
             o.configFile = otherIni;
             o.alias = h1;
             o.logFile = QStringLiteral("/var/log/h1.log");
         })),
         QStringLiteral("/var/log/h1.log")},
        {choiceOf(Overrides([&](ParamOverrides &o) { o.logFile = QStringLiteral("logs/h1.log"); })),
         cwd + QStringLiteral("/logs/h1.log")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RunLogPath(c.choice), c.path);
    setExecutableDirOverride(QString());
}

// Both files hold every key the program reads, each with its own value: a
// setting taken from the other file, or left at its default, shows.
TEST(DizSettings, EveryKeyComesFromTheOneFileRead)
{
    QTemporaryDir program;
    QTemporaryDir elsewhere;
    setExecutableDirOverride(program.path());
    // Every key differs between the two files, so a value read from the wrong file, or left at its
    // default, fails a comparison.
    Write(program, "DIZ.ini",
          "[Params]\nAlias=VEDLE\nUser=U1\nPassword=P1\nLockWait=5\nReconnect=15\nBatch=1\n"
          "Backup=zalohy\nLogDir=/srv/vedle\n",
          0600);
    const QString other = Write(elsewhere, "jinde.ini",
                                "[Params]\nAlias=JINDE\nUser=U2\nPassword=P2\nLockWait=9\n"
                                "Reconnect=0\nBatch=0\nBackup=/srv/zalohy\nLogDir=/srv/jinde\n",
                                0600);
    struct Case {
        const char *title;
        ParamOverrides overrides;
        const char *path, *alias, *user, *password;
        int lockWait, reconnect;
        bool batched;
        QString backup;
        const char *logDir;
    };
    // Beside the program, the relative Backup "zalohy" resolves against the program folder. The
    // --config file's absolute backup folder is kept as written.
    const Case cases[] = {
        {"beside the program",
         {},
         "DIZ.ini",
         "VEDLE",
         "U1",
         "P1",
         5,
         15,
         true,
         program.filePath(QStringLiteral("zalohy")),
         "/srv/vedle"},
        {"named by --config", Overrides([&](ParamOverrides &o) { o.configFile = other; }), nullptr,
         "JINDE", "U2", "P2", 9, 0, false, QStringLiteral("/srv/zalohy"), "/srv/jinde"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        const DizSettings s = ReadDizSettings(c.overrides);
        // A null path in a case means the --config file; otherwise the name is looked for in the
        // program folder.
        EXPECT_EQ(s.path, c.path ? program.filePath(QString::fromUtf8(c.path)) : other);
        EXPECT_EQ(s.alias, QString::fromUtf8(c.alias));
        EXPECT_EQ(s.user, QString::fromUtf8(c.user));
        EXPECT_EQ(s.password, QString::fromUtf8(c.password));
        EXPECT_EQ(s.lockWaitSeconds, c.lockWait);
        EXPECT_EQ(s.reconnectSeconds, c.reconnect);
        EXPECT_EQ(s.batched, c.batched);
        EXPECT_EQ(s.backupFolder, c.backup);
        EXPECT_EQ(s.logChoice.logDir, QString::fromUtf8(c.logDir));
        // Values that come from a file are never flagged as given on the command line or read from
        // a password file.
        EXPECT_FALSE(s.aliasGiven);
        EXPECT_FALSE(s.passwordFromFile);
        EXPECT_TRUE(s.problems.isEmpty()) << s.problems.join(u'\n').toStdString();
    }
    setExecutableDirOverride(QString());
}

TEST(DizSettings, AnOptionTakesItsKeysPlaceAsGiven)
{
    QTemporaryDir program;
    setExecutableDirOverride(program.path());
    const QString dir = program.path() + u'/';
    Write(program, "DIZ.ini",
          "[Params]\nAlias=VEDLE\nUser=U1\nPassword=P1\nBatch=0\nBackup=zalohy\n", 0600);
    const QString name = QStringLiteral("H1");
    // Every option is set, so each field below must show the option's value, not the value of
    // DIZ.ini's key.
    ParamOverrides given;
    given.alias = name;
    given.user = QStringLiteral("U9");
    given.password = QStringLiteral("tajne");
    given.logFile = QStringLiteral("h1.log");
    given.batch = true;
    const DizSettings s = ReadDizSettings(given);
    EXPECT_EQ(s.alias, name);
    EXPECT_TRUE(s.aliasGiven);
    EXPECT_EQ(s.user, QStringLiteral("U9"));
    EXPECT_EQ(s.password, QStringLiteral("tajne"));
    // passwordFromFile is expected whenever the overrides carry a password.
    EXPECT_TRUE(s.passwordFromFile);
    EXPECT_TRUE(s.batched);
    EXPECT_EQ(s.logChoice.file, QStringLiteral("h1.log"));
    EXPECT_EQ(s.logChoice.alias, name);
    // Backup has no override here, so DIZ.ini's relative key still resolves against the program
    // folder.
    EXPECT_EQ(s.backupFolder, dir + QStringLiteral("zalohy"));

    // --backup's folder is the operator's, taken from the working folder as
    // every path of the command line is: the key's rule does not touch it.
    struct Case {
        QString given;
        QString folder;
    };
    // An empty --backup gives the program folder itself, with its slash, not the key's folder.
    // Relative and absolute options come back exactly as given.
    const Case cases[] = {
        {QString(), dir},
        {QStringLiteral("jinam"), QStringLiteral("jinam")},
        {QStringLiteral("/srv/z"), QStringLiteral("/srv/z")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ReadDizSettings(Overrides([&](ParamOverrides &o) {
                      o.backupFolder = c.given;
                  })).backupFolder,
                  c.folder)
            << c.given.toStdString();
    setExecutableDirOverride(QString());
}

// The file as editors leave it, and what makes it untrustworthy; the
// problems are those the connect step tells, in its order.
TEST(DizSettings, TheFileIsReadAsWrittenAndItsProblemsKept)
{
    QTemporaryDir program;
    setExecutableDirOverride(program.path());
    const QString diz = program.filePath(QStringLiteral("DIZ.ini"));
    const QString missing = program.filePath(QStringLiteral("chybi.ini"));
    struct Case {
        const char *title;
        // A content of nullopt means no DIZ.ini at all. A config of nullopt means no --config was
        // given.
        std::optional<QByteArray> content; // none: no DIZ.ini
        std::optional<QString> config;
        const char *alias;
        QStringList problems; // a part of each, in order
    };
    // A missing or empty file falls back to alias KVT with no problem. A missing --config file
    // also gives KVT and a problem, without falling back to DIZ.ini's VEDLE. An empty Alias key
    // stays empty and is reported.
    const Case cases[] = {
        {"no file", std::nullopt, std::nullopt, "KVT", {}},
        {"empty file", QByteArray(), std::nullopt, "KVT", {}},
        {"UTF-16 with its byte order mark",
         Utf16WithMark(QStringLiteral("[Params]\r\nAlias=Žďár\r\n")),
         std::nullopt,
         "Žďár",
         {}},
        {"bare CR line ends", QByteArray("[Params]\rUser=U\rAlias=CR\r"), std::nullopt, "CR", {}},
        {"content but no [Params]",
         QByteArray("[Parms]\nAlias=JINDE\n"),
         std::nullopt,
         "KVT",
         {QStringLiteral("nemá oddíl [Params]")}},
        {"empty alias",
         QByteArray("[Params]\nAlias=\n"),
         std::nullopt,
         "",
         {QStringLiteral("klíč Alias prázdný")}},
        {"--config names no file",
         QByteArray("[Params]\nAlias=VEDLE\n"),
         missing,
         "KVT",
         {QStringLiteral("určený volbou --config, neexistuje")}},
        {"--config names the file beside the program",
         QByteArray("[Params]\nAlias=\n"),
         diz,
         "",
         {QStringLiteral("klíč Alias prázdný")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        // The file is removed before each case, so "no file" really finds none and no content
        // carries over.
        QFile::remove(diz);
        if (c.content)
            Write(program, "DIZ.ini", *c.content, 0600);
        const DizSettings s =
            ReadDizSettings(Overrides([&](ParamOverrides &o) { o.configFile = c.config; }));
        EXPECT_EQ(s.alias, QString::fromUtf8(c.alias));
        // ASSERT stops this case on a size mismatch, so the loop below never indexes past the end
        // of problems.
        ASSERT_EQ(s.problems.size(), c.problems.size()) << s.problems.join(u'\n').toStdString();
        for (qsizetype i = 0; i < c.problems.size(); ++i)
            EXPECT_TRUE(s.problems[i].contains(c.problems[i])) << s.problems[i].toStdString();
    }
    setExecutableDirOverride(QString());
}

TEST(ReconnectSettings, LimitFromTheProfileAndGrowingPauses)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("DIZ.ini"));
    struct Case {
        const char *content;
        int seconds;
    };
    // A missing, negative or non-numeric Reconnect gives the default of 60 seconds, while 0 is
    // kept as a valid value.
    const Case cases[] = {
        {"", 60},
        {"[Params]\nReconnect=15\n", 15},
        {"[Params]\nReconnect=0\n", 0},
        {"[Params]\nReconnect=-4\n", 60},
        {"[Params]\nReconnect=soon\n", 60},
    };
    for (const Case &c : cases) {
        QFile file(ini);
        // Truncate empties the file on each pass. The first case writes no bytes, which leaves an
        // empty profile.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.content);
        file.close();
        const DizSettings s =
            ReadDizSettings(Overrides([&](ParamOverrides &o) { o.configFile = ini; }));
        EXPECT_EQ(s.reconnectSeconds, c.seconds) << c.content;
    }
    // After no pause before the first attempt, the pause starts at 250 ms and doubles: 250, 500,
    // 1000, 2000, 4000. The next doubling, 8000, is capped at 5000, as is every later one.
    const int expected[] = {0, 250, 500, 1000, 2000, 4000, 5000, 5000};
    for (int attempt = 0; attempt < 8; ++attempt)
        EXPECT_EQ(ConnectionKeeper::pauseBeforeAttemptMs(attempt), expected[attempt]) << attempt;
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
    // The first error holds a newline and the control byte 0x01. The report must escape both, yet
    // still parse back to the same text.
    r.firstError = QStringLiteral("violation of PRIMARY\nKEY \"x\"\x01");
    r.otherConnections = {QStringLiteral("uživatel SYSDBA")};
    r.backupFile = QStringLiteral("/srv/zalohy/HOTEL1.fbk");
    r.backupSize = 123456;
    r.seconds = 1.23456;
    r.log = QStringLiteral("/opt/velmora/KVTMG2022-hotel1.log");

    const QByteArray json = RunReportJson(r);
    EXPECT_FALSE(json.contains('\n'));
    // Each byte is cast to uchar so that UTF-8 bytes of 0x80 and above, such as those in
    // "uživatel", are not read as negative and flagged.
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
    // toInteger reads the size as a 64-bit integer, since backup sizes can exceed the int range.
    EXPECT_EQ(o.value("backup_size").toInteger(), 123456);
    // Seconds are expected rounded to three decimals: 1.23456 becomes 1.235.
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
    // Every outcome value is listed. Each name must be unique and use only lowercase ASCII letters
    // and underscores.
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
