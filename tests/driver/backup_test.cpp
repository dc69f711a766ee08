// The backup before the first change where others can reach its folder: the
// built program against embedded demo databases, with links and files planted
// under the names it would take, and signals sent while it is made.
#include "driver_fixture.h"
#include "program_fixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace drivertest;

namespace {

class Backup : public Program {
protected:
    // A folder anybody may write to, as /tmp is.
    QString sharedFolder()
    {
        const QString folder = site.filePath(QStringLiteral("sdilena"));
        EXPECT_TRUE(QDir().mkpath(folder));
        // Mode 01777 gives every user read, write and search and sets the sticky bit, so anyone
        // may create names in the folder but only an entry's owner may delete or rename it.
        EXPECT_EQ(::chmod(QFile::encodeName(folder).constData(), 01777), 0);
        return folder;
    }

    QString value(const char *query)
    {
        ScopedEnv env("DBENGINE_INI", QFile::encodeName(site.engineConfigPath()));
        DbProbe db;
        // Each call makes a fresh probe and returns the query's single value as text, which is why
        // callers compare with strings such as "0".
        return db.value(QString::fromUtf8(query));
    }

    // Adds rows of 30,000 characters each that no compression shrinks.
    void padDatabase(int rows)
    {
        ScopedEnv env("DBENGINE_INI", QFile::encodeName(site.engineConfigPath()));
        DbProbe db;
        db.exec(QStringLiteral("create table PAD (X varchar(30000))"));
        // One statement loops on the server: each row is the 36-character text of one new UUID
        // repeated by rpad to 30,000 characters, so 20 rows come to 600,000 characters and 1500
        // rows to 45,000,000.
        db.exec(QStringLiteral("execute block as declare i integer = 0; begin while (i < %1) "
                               "do begin insert into PAD values (rpad('', 30000, uuid_to_char("
                               "gen_uuid()))); i = i + 1; end end")
                    .arg(rows));
    }

    // The database as no run has touched it: no template row, the old price.
    void expectUntouched()
    {
        // Both reads go through value, so each opens its own connection after the program has
        // exited.
        EXPECT_EQ(value("select count(*) from CISSLUZ where CisloSluzby = -801"), "0");
        EXPECT_EQ(value("select Cena from CISSLUZ where CisloSluzby = 801"), "21");
    }
};

// What is in folder, hidden entries included.
QStringList Entries(const QString &folder)
{
    // Hidden and System widen the listing so that entries such as dot-files are not missed, and
    // NoDotAndDotDot makes an empty folder give an empty list.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

QByteArray Content(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, which never equals the secret's text, so a
    // removed or unreadable secret fails the check.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The clock is held at one fixed moment and every name for that minute is planted beforehand, so
// the program finds each candidate name taken; it must end with exit code 1, say the name already
// exists, log a backup error last and never reach step 2.
TEST_F(Backup, NameTakenInASharedFolderIsNeitherFollowedNorReplaced)
{
    const QString faketime = QStandardPaths::findExecutable(QStringLiteral("faketime"));
    if (faketime.isEmpty())
        GTEST_SKIP() << "faketime is not installed";
    const QString folder = sharedFolder();
    // A file only its owner may read, outside the folder.
    const QString secret = site.filePath(QStringLiteral("secret"));
    site.writeFile(QStringLiteral("secret"), "root only\n");
    ASSERT_EQ(::chmod(QFile::encodeName(secret).constData(), 0600), 0);
    const QString absent = site.filePath(QStringLiteral("absent"));

    // Each case plants one kind of entry under a full path it is given.
    struct Case {
        const char *title;
        std::function<void(const QString &name)> plant;
    };
    const Case cases[] = {
        {"a link to a file of another",
         [&](const QString &name) { ASSERT_TRUE(QFile::link(secret, name)); }},
        {"a link to a file that does not exist",
         [&](const QString &name) { ASSERT_TRUE(QFile::link(absent, name)); }},
        {"a file that is there already",
         [&](const QString &name) {
             QFile file(name);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write("somebody's file\n");
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        // The folder is emptied first, so one case's planted names never meet the next case.
        for (const QString &entry : Entries(folder))
            QFile::remove(QDir(folder).filePath(entry));
        // The clock starts at a known moment: every name of that minute.
        for (int second = 0; second < 60; ++second)
            c.plant(folder +
                    QStringLiteral("/KVT-20211231-1600%1.fbk").arg(second, 2, 10, QChar(u'0')));
        // arg(second, 2, 10, '0') pads to two digits, so second 5 gives a name ending 160005.fbk,
        // 60 names in all; this snapshot is what the folder must still hold after the run.
        const QStringList planted = Entries(folder);

        // faketime and its start time go in the second list, beside the program's own arguments.
        const Outcome outcome = run({QStringLiteral("auto"), QStringLiteral("--backup=") + folder},
                                    {faketime, QStringLiteral("2021-12-31 16:00:00")});
        ASSERT_TRUE(outcome.finished);
        EXPECT_EQ(outcome.exitCode, 1) << outcome.errorOutput.toStdString();
        EXPECT_TRUE(outcome.errorOutput.contains(QStringLiteral("už existuje")))
            << outcome.errorOutput.toStdString();
        EXPECT_TRUE(log().last().startsWith(QStringLiteral("ZALOHA CHYBA   | ")));
        EXPECT_FALSE(log().contains(QStringLiteral("KROK 2         | ")));

        // A link followed for writing would overwrite the secret or create the missing target, so
        // neither file may change.
        EXPECT_EQ(Content(secret), "root only\n");
        EXPECT_FALSE(QFileInfo::exists(absent));
        EXPECT_EQ(Entries(folder), planted); // nothing left behind, nothing replaced
        for (const QString &entry : planted) {
            const QFileInfo info(QDir(folder).filePath(entry));
            // Only the plain-file case planted regular files; in the two link cases every entry
            // must still be a link, not a file put in its place.
            EXPECT_EQ(info.isSymLink(), c.title != std::string("a file that is there already"));
        }
        expectUntouched();
    }
}

// Without planted names the backup succeeds: exactly one regular file, not a link, and a log line
// with its absolute path and size, e.g. "(4096 B)" for a 4096-byte file.
TEST_F(Backup, MadeInASharedFolderUnderItsOwnNameOnly)
{
    const QString folder = sharedFolder();
    const Outcome outcome = run({QStringLiteral("auto"), QStringLiteral("--backup=") + folder});
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errorOutput.toStdString();
    // The backup and nothing else: its private place has gone again.
    const QStringList entries = Entries(folder);
    ASSERT_EQ(entries.size(), 1) << entries.join(u' ').toStdString();
    const QFileInfo backup(QDir(folder).filePath(entries.first()));
    EXPECT_TRUE(backup.isFile() && !backup.isSymLink());
    EXPECT_TRUE(log().contains(QStringLiteral("ZALOHA         | %1 (%2 B)")
                                   .arg(backup.absoluteFilePath())
                                   .arg(backup.size())));
}

TEST_F(Backup, AFullDiskLeavesNoPartialBackup)
{
    const QString folder = site.filePath(QStringLiteral("mala"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // A 64 KiB tmpfs mounted on the folder makes the disk fill; where mount fails or takes over 30
    // s, the test is skipped.
    QProcess mount;
    mount.start(QStringLiteral("mount"),
                {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                 QStringLiteral("size=64k"), QStringLiteral("tmpfs"), folder});
    if (!mount.waitForFinished(30000) || mount.exitStatus() != QProcess::NormalExit ||
        mount.exitCode() != 0)
        GTEST_SKIP() << "a small file system cannot be mounted here";
    // Built only after the mount succeeded, its destructor unmounts at every exit from the test, a
    // failed ASSERT included.
    struct Unmount {
        QString folder;
        ~Unmount() { QProcess::execute(QStringLiteral("umount"), {folder}); }
    } unmount{folder};

    // 20 rows of 30,000 characters are far more than 64 KiB, so writing the backup runs out of
    // space.
    padDatabase(20);
    const Outcome outcome = run({QStringLiteral("auto"), QStringLiteral("--backup=") + folder});
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.exitCode, 1) << outcome.errorOutput.toStdString();
    const QStringList entries = log();
    ASSERT_FALSE(entries.isEmpty());
    // Told under the name the backup was to have.
    EXPECT_TRUE(entries.last().startsWith(QStringLiteral("ZALOHA CHYBA   | ") + folder + u'/'))
        << entries.last().toStdString();
    // The error must name the final path in the folder, not a /proc/ path or a name starting with
    // zaloha-.
    EXPECT_FALSE(entries.last().contains(QStringLiteral("/proc/"))) << entries.last().toStdString();
    EXPECT_FALSE(entries.last().contains(QStringLiteral("zaloha-")))
        << entries.last().toStdString();
    // The folder must be empty afterwards, so no partial file remains.
    EXPECT_EQ(Entries(folder), QStringList());
    expectUntouched();
}

// The expected prefixes show each slash of the alias turned into an underscore, e.g. "../../KVT"
// gives ".._.._KVT-", so the backup stays in zalohy.
TEST_F(Backup, AliasAndRelativeFolderKeepTheBackupInItsFolder)
{
    struct Case {
        const char *title;
        const char *alias;
        const char *namePrefix;
    } cases[] = {
        {"a plain alias", "KVT", "KVT-"},
        {"an alias that climbs out", "../../KVT", ".._.._KVT-"},
        {"an alias with a separator", "a/KVT", "a_KVT-"},
    };
    const QString folder = site.filePath(QStringLiteral("zalohy"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // The folder above the site is checked both before and after the cases, so a backup that
    // climbed out is not confused with earlier leftovers.
    const QString above = QFileInfo(site.dir() + QStringLiteral("..")).absoluteFilePath();
    const QStringList backupsAbove = {QStringLiteral("*KVT*.fbk")};
    ASSERT_TRUE(QDir(above).entryList(backupsAbove).isEmpty());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        for (const QString &entry : Entries(folder))
            QFile::remove(QDir(folder).filePath(entry));
        // A relative folder is the one beside the program, wherever the run
        // is started from.
        site.writeFile(QStringLiteral("DIZ.ini"),
                       QByteArray("[Params]\nAlias=") + c.alias + "\nBackup=zalohy\n");
        // The engine configuration gets a section named after the alias, so the program finds the
        // database under it.
        site.writeFile(QStringLiteral("dbengine.ini"),
                       QByteArray("[ENGINE]\nCLIENT LIBRARY=libfbclient.so.2\n[") + c.alias +
                           "]\nDRIVER=FIREBIRD\nSERVER NAME=kvt.fdb\nUSER NAME=SYSDBA\n"
                           "LANGDRIVER=WIN1250\nSQL DIALECT=1\n");
        ASSERT_NO_FATAL_FAILURE(freshDatabase());

        // No --backup is given, so the folder comes from Backup=zalohy in DIZ.ini.
        const Outcome outcome = run({QStringLiteral("auto")});
        ASSERT_TRUE(outcome.finished);
        EXPECT_EQ(outcome.exitCode, 0) << outcome.errorOutput.toStdString();
        const QStringList made = Entries(folder);
        ASSERT_EQ(made.size(), 1) << made.join(u' ').toStdString();
        EXPECT_TRUE(made.first().startsWith(QLatin1String(c.namePrefix)))
            << made.first().toStdString();
        EXPECT_TRUE(made.first().endsWith(QLatin1String(".fbk")));
    }
    EXPECT_TRUE(QDir(above).entryList(backupsAbove).isEmpty());
    EXPECT_TRUE(QDir(site.dir()).entryList(backupsAbove).isEmpty());
}

TEST_F(Backup, ASignalDuringTheBackupEndsTheRunBeforeAnyChange)
{
    const QString folder = site.filePath(QStringLiteral("zalohy"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // 1500 rows, about 45 million characters, make the backup take long enough to catch it under
    // way.
    padDatabase(1500); // the backup takes a while
    QProcess program;
    program.setProcessEnvironment(ProgramEnvironment(site, "C"));
    // The program is started from the temporary folder, not the site.
    program.setWorkingDirectory(QDir::tempPath());
    program.start(site.filePath(QStringLiteral("velmora-da")),
                  {QStringLiteral("auto"), QStringLiteral("--backup=") + folder});
    ASSERT_TRUE(program.waitForStarted(30000));
    const pid_t pid = pid_t(program.processId());

    // The backup's own place appears when it starts and goes when it ends.
    QElapsedTimer timer;
    timer.start();
    bool started = false;
    // The loop polls every 0.5 ms (usleep takes microseconds) for up to 120 s and stops early if
    // the program exits; the first entry in the folder marks the backup as under way.
    while (!started && timer.elapsed() < 120000 && program.state() == QProcess::Running) {
        started = !Entries(folder).isEmpty();
        if (!started)
            QThread::usleep(500);
    }
    ASSERT_TRUE(started);
    // Held still, so that the signal arrives while the backup is made.
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    // A stopped process keeps SIGTERM pending and receives it on SIGCONT, so the signal lands
    // while the backup runs.
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    ASSERT_EQ(::kill(pid, SIGCONT), 0);
    ASSERT_TRUE(program.waitForFinished(180000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    // 143 is 128 plus SIGTERM's number 15; with NormalExit this shows the program handled the
    // signal and exited with that code itself instead of being killed by it.
    EXPECT_EQ(program.exitCode(), 143) << program.readAllStandardError().toStdString();

    const QStringList entries = log();
    ASSERT_FALSE(entries.isEmpty());
    EXPECT_EQ(entries.last(),
              QStringLiteral("PRERUSENO      | Aktualizace byla přerušena signálem SIGTERM."));
    // No ZALOHA line appears at all, so neither a success nor an error is logged for the
    // interrupted backup.
    EXPECT_TRUE(entries.filter(QStringLiteral("ZALOHA")).isEmpty())
        << entries.join(u'\n').toStdString();
    EXPECT_FALSE(entries.contains(QStringLiteral("KROK 2         | ")));
    EXPECT_EQ(Entries(folder), QStringList()); // no partial backup
    expectUntouched();
}

} // namespace
