// Texts that travel into SQL and into the run log, checked without a database.
#include "app/fee_rules.h"
#include "app/lockfolder.h"
#include "app/loglabels.h"
#include "app/runlog.h"
#include "app/sqltext.h"
#include "platform/cp1250.h"
#include "platform/regional.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Checks, without a database, the texts that go into SQL and into the run log: which fee numbers
// and prices are accepted, how names are quoted and prices written for SQL, how log entries are
// stamped, encoded and stored, where the log lives, and how the engine's lock-folder refusal is
// explained. Tests that depend on date, time or decimal settings set them through RegionalScope
// for their own duration. The log-file and log-folder tests work in temporary folders and use
// POSIX link and stat, so they assume a POSIX file system.
const regional::Settings kCzech{QStringLiteral("dd.MM.yy"), QStringLiteral("H:mm:ss"), u','};
// Day-first dotted date with a four-digit year, 24-hour time with a leading zero, and a decimal
// point: the log file test expects "31.12.2021 14:24:01" from it, and the number test uses it to
// show that a comma stops being a separator.
const regional::Settings kDotted{QStringLiteral("d.M.yyyy"), QStringLiteral("HH:mm:ss"), u'.'};

// Sets the process-wide regional settings while it lives; the destructor goes back to the system's
// settings, not to whatever was set before the scope began.
class RegionalScope {
public:
    explicit RegionalScope(const regional::Settings &s) { regional::setCurrent(s); }
    ~RegionalScope() { regional::resetToSystem(); }
};

TEST(FeeServiceNumberText, OnlyPositiveWholeNumbersWithinIntegerRangeMayEnterSql)
{
    struct Case {
        const char *text;
        bool whole;
    };
    // Accepted: ASCII digits with blanks only around them, leading zeros allowed, value from 1 to
    // 2147483647. Refused: any sign, zero however written, anything past that range, inner blanks,
    // separators, exponents, hex, trailing SQL and digits of other scripts.
    const Case cases[] = {
        {"801", true},
        {" 801", true}, // a leading blank is harmless
        {"801\t \n", true},
        {"1", true},
        {"00000000000000000801", true},
        {"2147483647", true},
        // The template row's number is the negated one: "--5" is a comment.
        {"-5", false},
        {"-801", false},
        {" -1", false},
        {"0", false},
        {"000", false},
        {"-0", false},
        {"-2147483648", false},
        {"2147483648", false},
        {"-2147483649", false},
        {"99999999999999999999999", false},
        {"", false},
        {"   ", false},
        {"-", false},
        {"+801", false},
        {"8 01", false},
        {"801.0", false},
        {"801,0", false},
        {"1e3", false},
        {"801 or 1=1", false},
        {"801; delete from CISSLUZ", false},
        {"801--", false},
        {"0x321", false},
        {"٨٠١", false}, // digits of another script
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsPositiveWholeNumberText(QString::fromUtf8(c.text)), c.whole) << c.text;
}

TEST(FeePriceText, FeesBelowZeroAreRefusedAndRoundingDecidesAboveFifty)
{
    struct Case {
        const char *typed;
        bool inRange;
    };
    // Under kCzech's decimal comma a price passes when it is not below zero and rounds half to
    // even to at most 50: 50,5 rounds to 50 and passes, 50,6 rounds to 51 and 51,5 to 52, so both
    // fail. Every negative value fails, even -0,4, which would round to zero, while -0 and -0,0
    // count as zero. A dot is not a separator here, so 50.5 fails like "abc".
    const Case cases[] = {
        {"50", true},        {"0", true},          {"50,4", true}, // rounds to 50
        {"50,5", true},                                            // to 50, the even neighbour
        {"5E1", true},       {" 12,5 ", true},     {"-0", true}, // zero, whatever its sign
        {"-0,0", true},      {"0,000001", true},   {"50,6", false}, {"51,5", false},
        {"-0,4", false},     {"-0,5", false},      {"-0,6", false}, {"-1", false},
        {"-0,000001", false}, {"-1E-300", false},  {"", false},     {"50.5", false},
        {"abc", false},
    };
    RegionalScope scope(kCzech);
    for (const Case &c : cases)
        EXPECT_EQ(IsPriceInRange(QString::fromUtf8(c.typed)), c.inRange) << c.typed;
}

TEST(FeeNameLiteral, DoubleQuotesInsideAreDoubled)
{
    EXPECT_EQ(SqlQuoted(QStringLiteral("Poplatek z pobytu")),
              QStringLiteral("\"Poplatek z pobytu\""));
    // Each inner double quote is doubled, so the third case, text shaped like the end of a value
    // list, stays one quoted literal; an empty name becomes just two quotes.
    EXPECT_EQ(SqlQuoted(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
    EXPECT_EQ(SqlQuoted(QStringLiteral("\"), (1, \"x")), QStringLiteral("\"\"\"), (1, \"\"x\""));
    EXPECT_EQ(SqlQuoted(QString()), QStringLiteral("\"\""));
}

TEST(TrimControl, RemovesBlanksAndControlCharactersAtBothEndsOnly)
{
    // Control characters such as \x01 and \x1f are trimmed like blanks, but the no-break space
    // U+00A0 counts as content, and blanks inside the text stay.
    EXPECT_EQ(TrimControl(QStringLiteral(" \t\r\n 801 \x01")), QStringLiteral("801"));
    EXPECT_EQ(TrimControl(QStringLiteral(" a b ")), QStringLiteral("a b"));
    EXPECT_EQ(TrimControl(QStringLiteral("\u00A0x")), QStringLiteral("\u00A0x"));
    EXPECT_EQ(TrimControl(QStringLiteral(" \x1f ")), QString());
}

TEST(SqlNumberTextTest, PriceBecomesNumberWithDecimalPoint)
{
    struct Case {
        const regional::Settings *settings;
        const char *typed;
        const char *sql;
    };
    // The typed text is read with the current decimal separator and written back in its shortest
    // form with a point: 49,90 gives 49.9, 0,000001 gives 1E-6, and 5E1 gives 50. Text that cannot
    // be read, including a blank used to group thousands, gives an empty string.
    const Case cases[] = {
        {&kCzech, "50", "50"},       {&kCzech, "49,90", "49.9"},
        {&kCzech, " 12,5 ", "12.5"}, {&kCzech, "0,000001", "1E-6"},
        {&kCzech, "-0,5", "-0.5"},   {&kCzech, "5E1", "50"},
        {&kCzech, "50.5", ""}, // not a number under a decimal comma
        {&kCzech, "", ""},           {&kCzech, "1 000", ""},
        {&kDotted, "49.90", "49.9"}, {&kDotted, "49,90", ""},
        {&kDotted, "50", "50"},
    };
    for (const Case &c : cases) {
        RegionalScope scope(*c.settings);
        EXPECT_EQ(SqlNumberText(QString::fromUtf8(c.typed)), QString::fromUtf8(c.sql))
            << c.typed << " with separator " << c.settings->decimalSeparator.toLatin1();
    }
}

TEST(LogTimestampTest, MidnightToTheSecondLeavesTheTimeOut)
{
    RegionalScope scope(kCzech);
    const QDate day(2022, 1, 1);
    struct Case {
        QTime time;
        const char *stamp;
    };
    // Under kCzech the stamp is dd.MM.yy plus H:mm:ss. The time is dropped only when it is
    // midnight to the whole second, so 0:00:00.999 still counts as midnight. Milliseconds are cut
    // off, not rounded: 23:59:59.999 stays 23:59:59.
    const Case cases[] = {
        {QTime(0, 0), "01.01.22"},
        {QTime(0, 0, 0, 999), "01.01.22"},
        {QTime(0, 0, 1), "01.01.22 0:00:01"},
        {QTime(0, 1), "01.01.22 0:01:00"},
        {QTime(14, 24, 5), "01.01.22 14:24:05"},
        {QTime(23, 59, 59, 999), "01.01.22 23:59:59"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LogTimestamp(QDateTime(day, c.time)), QLatin1String(c.stamp))
            << c.time.toString().toStdString();
}

TEST(RunLogFile, EntriesAreAppendedAsCodePage1250WithCrLf)
{
    RegionalScope scope(kDotted);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("KVTMG2022.log"));
    const QDateTime at(QDate(2021, 12, 31), QTime(14, 24, 1));

    ASSERT_TRUE(AppendLogEntry(path, at, QString(loglabel::Step1)));
    // Written in code page 1250: á becomes byte E1, ý FD and ě EC.
    ASSERT_TRUE(AppendLogEntry(path, at, QStringLiteral("ENGINE ERROR   | 1 2 Neznámý kurz měny")));
    // The entry already ends in CRLF and still gets the usual one after it, so a blank line
    // follows it in the file.
    ASSERT_TRUE(AppendLogEntry(path, QDateTime(QDate(2022, 1, 1), QTime(0, 0)),
                               QStringLiteral("EXEC SQL       | line 1\r\nline 2\r\n")));
    // An entry keeps its own line breaks and tabs, and nothing else that
    // could steer a terminal showing the log.
    ASSERT_TRUE(
        AppendLogEntry(path, at, QStringLiteral("PRIPOJENI      | a\x1b[2Jb\x07\x9b\tc\r\nd")));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Each entry is the stamp, " | ", the label and text, then CRLF. The escape \x1b, BEL \x07 and
    // the C1 control \x9b each become a question mark, while the tab and CRLF pass through.
    const QByteArray expected =
        "31.12.2021 14:24:01 | KROK 1         | \r\n"
        "31.12.2021 14:24:01 | ENGINE ERROR   | 1 2 Nezn\xE1m\xFD kurz m\xECny\r\n"
        "1.1.2022 | EXEC SQL       | line 1\r\nline 2\r\n\r\n"
        "31.12.2021 14:24:01 | PRIPOJENI      | a?[2Jb??\tc\r\nd\r\n";
    EXPECT_EQ(file.readAll(), expected);
}

TEST(RunLogFile, AFileWithASecondNameIsNeverWritten)
{
    QTemporaryDir dir;
    const QString other = dir.filePath(QStringLiteral("someone-elses.txt"));
    const QString path = dir.filePath(QStringLiteral("KVTMG2022.log"));
    {
        QFile file(other);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("untouched\n");
    }
    // The log's path becomes a second hard link to the other file, so the file under it has a link
    // count of two; AppendLogEntry refuses it, gives the reason through whyNot and leaves the
    // other file's bytes unchanged.
    ASSERT_EQ(::link(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()),
              0);
    QString whyNot;
    EXPECT_FALSE(AppendLogEntry(path, QDateTime::currentDateTime(), QStringLiteral("x"), &whyNot));
    EXPECT_TRUE(whyNot.contains(QStringLiteral("pevný odkaz"))) << whyNot.toStdString();
    QFile file(other);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "untouched\n");

    // Once the other name is gone, the file is the log's alone again.
    ASSERT_TRUE(QFile::remove(other));
    EXPECT_TRUE(AppendLogEntry(path, QDateTime::currentDateTime(), QStringLiteral("x")));
}

TEST(RunLogFile, ABlockedPlaceLosesTheEntryQuietly)
{
    QTemporaryDir dir;
    // A folder where the file should be: root may write read-only files, but
    // nobody can open a folder as a file.
    const QString path = dir.filePath(QStringLiteral("KVTMG2022.log"));
    ASSERT_TRUE(QDir().mkdir(path));
    // Neither a folder in the file's place nor a missing parent folder makes AppendLogEntry throw:
    // each gives false, and no folder is made for the second path.
    EXPECT_FALSE(AppendLogEntry(path, QDateTime::currentDateTime(), QStringLiteral("x")));
    EXPECT_FALSE(AppendLogEntry(dir.filePath(QStringLiteral("missing/KVTMG2022.log")),
                                QDateTime::currentDateTime(), QStringLiteral("x")));
}

TEST(RunLogPlace, TheProgramsFolderUnlessItCannotTakeTheLog)
{
    // usable: the folders that can take the log; the rest are read-only.
    struct Case {
        const char *what;
        const char *logDir;
        const char *stateHome;
        const char *home;
        QSet<QString> usable;
        const char *folder;
    };
    const QString program = QStringLiteral("/opt/app/");
    const QString state = QStringLiteral("/home/op/.local/state/velmora-da/");
    // As these cases show, the folders are tried in order: LogDir (absolute, or relative to the
    // program folder with ".." resolved), then the program folder, then XDG_STATE_HOME's subfolder
    // if that variable is absolute, otherwise the one under home's .local/state. A home with a
    // trailing slash gives no double slash. With no home and no XDG_STATE_HOME no state folder is
    // tried, and when nothing is usable the program folder is returned anyway.
    const Case cases[] = {
        {"writable program folder", "", "", "/home/op", {program, state}, "/opt/app/"},
        {"installed program", "", "", "/home/op", {state}, "/home/op/.local/state/velmora-da/"},
        {"home with a trailing slash", "", "", "/home/op/", {state},
         "/home/op/.local/state/velmora-da/"},
        {"XDG_STATE_HOME", "", "/var/st", "/home/op", {"/var/st/velmora-da/"},
         "/var/st/velmora-da/"},
        {"relative XDG_STATE_HOME is ignored", "", "st", "/home/op", {state},
         "/home/op/.local/state/velmora-da/"},
        {"LogDir absolute", "/srv/log", "", "/home/op", {program, "/srv/log/"}, "/srv/log/"},
        {"LogDir relative", "logs", "", "/home/op", {program, "/opt/app/logs/"}, "/opt/app/logs/"},
        {"LogDir above the program", "../log/", "", "/home/op", {"/opt/log/"}, "/opt/log/"},
        {"LogDir that cannot take it", "/srv/log", "", "/home/op", {program}, "/opt/app/"},
        {"LogDir and program read-only", "/srv/log", "", "/home/op", {state},
         "/home/op/.local/state/velmora-da/"},
        {"no home at all", "", "", "", {state}, "/opt/app/"},
        {"nothing can take it", "", "", "/home/op", {}, "/opt/app/"},
    };
    for (const Case &c : cases) {
        RunLogSettings settings{program, QString::fromUtf8(c.logDir),
                                QString::fromUtf8(c.stateHome), QString::fromUtf8(c.home)};
        QStringList asked;
        const QString folder = ChooseRunLogFolder(settings, [&](const QString &f) {
            asked << f;
            return c.usable.contains(f);
        });
        EXPECT_EQ(folder, QString::fromUtf8(c.folder)) << c.what;
        // The first usable folder wins: none after it is made or looked at.
        if (c.usable.contains(folder)) {
            EXPECT_EQ(asked.last(), folder) << c.what;
        }
    }
}

TEST(RunLogPlace, AMissingFolderIsMadePrivateAndAFileInItsPlaceRefused)
{
    QTemporaryDir dir;
    const QString made = dir.filePath(QStringLiteral("state/velmora-da/"));
    // The parent "state" folder does not exist yet, so LogFolderUsable makes the whole missing
    // path; only the last folder's mode, 0700, is checked.
    ASSERT_TRUE(LogFolderUsable(made));
    struct stat info = {};
    ASSERT_EQ(::stat(QFile::encodeName(made).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    QFile plain(dir.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    // A path leading through a plain file is refused, both directly below it and further down.
    EXPECT_FALSE(LogFolderUsable(plain.fileName() + u'/'));
    EXPECT_FALSE(LogFolderUsable(plain.fileName() + QStringLiteral("/below/")));
}

TEST(LockFolderText, TheEnginesRefusalOfItsLockFolderIsExplainedWithTheRemedy)
{
    struct Case {
        const char *engine;
        const char *lockFolder;
        bool explained;
    };
    // An explanation comes only for the engine's "directive access failed" message about its lock
    // folder, with permission denied or a read-only file system, whether the lines are split by
    // newlines or by "; ". A failure to open the database file, a login refusal and empty text all
    // give an empty result. The folder may be given without its trailing slash, as /srv/lock
    // shows.
    const Case cases[] = {
        {"The database server reported an error.\noperating system directive access failed\n"
         "Permission denied\n/tmp/firebird/",
         "/tmp/firebird/", true},
        {"operating system directive access failed; Permission denied; /srv/lock/", "/srv/lock",
         true},
        {"operating system directive access failed\nRead-only file system\n/tmp/firebird/",
         "/tmp/firebird/", true},
        // The database file itself is another matter.
        {"I/O error during \"open\" operation for file \"/srv/kvt.fdb\"\nPermission denied",
         "/tmp/firebird/", false},
        {"Your user name and password are not defined.", "/tmp/firebird/", false},
        {"", "/tmp/firebird/", false},
    };
    for (const Case &c : cases) {
        const QString text = LockFolderProblem(QString::fromUtf8(c.engine),
                                               QString::fromUtf8(c.lockFolder), "operator");
        EXPECT_EQ(!text.isEmpty(), c.explained) << c.engine;
        if (!c.explained)
            continue;
        // In Czech, naming the folder, the group with the command for this
        // user, and the shared alternative; not the engine's English.
        for (const char *part : {c.lockFolder, "skupiny firebird", "sudo adduser operator firebird",
                                 "FIREBIRD_LOCK", "stejnou pro všechny"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part;
        EXPECT_FALSE(text.contains(QStringLiteral("directive"))) << text.toStdString();
    }
}

} // namespace
