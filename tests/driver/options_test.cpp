// The program's options, run as the built program against embedded demo
// databases: what they print, what they change and what they leave alone.
#include "app/loglabels.h"
#include "db/session.h"
#include "driver_fixture.h"
#include "program_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace drivertest;

namespace {

class Options : public Program {
protected:
    // The database's whole content and its next transaction number; the
    // probe's connection is closed again before the program needs the file.
    QStringList content()
    {
        ScopedEnv env("DBENGINE_INI", QFile::encodeName(site.engineConfigPath()));
        DbProbe db;
        return db.content();
    }

    qint64 nextTransaction()
    {
        ScopedEnv env("DBENGINE_INI", QFile::encodeName(site.engineConfigPath()));
        DbProbe db;
        return db.value("select MON$NEXT_TRANSACTION from MON$DATABASE").toLongLong();
    }

    // An alias other than KVT: a program that read DIZ.ini would say so.
    void writeTellingDizIni(const QByteArray &more = {})
    {
        site.writeFile(QStringLiteral("DIZ.ini"), "[Params]\nAlias=KVT2\n" + more);
    }
};

TEST_F(Options, HelpAndVersionAnswerWithoutReadingConfigurationOrConnecting)
{
    writeTellingDizIni();
    site.writeEngineConfig(QStringLiteral("nowhere/kvt.fdb"));
    struct Case {
        QStringList arguments;
        const char *output;
    };
    const Case cases[] = {
        {{"--help"}, "Použití: velmora-da [PARAMETR] [VOLBY]"},
        {{"-h"}, "Použití: velmora-da"},
        {{"auto", "--service=801", "--help"}, "Použití: velmora-da"},
        {{"--version"}, "Velmora DA Ruvaruvi 2022 1."},
        // The ways people ask a program what it does run nothing either.
        {{"-?"}, "Použití: velmora-da"},
        {{"/?"}, "Použití: velmora-da"},
        {{"-help"}, "Použití: velmora-da"},
        {{"/help"}, "Použití: velmora-da"},
        {{"", "-?"}, "Použití: velmora-da"},
        {{"-V"}, "Velmora DA Ruvaruvi 2022 1."},
        {{"-v"}, "Velmora DA Ruvaruvi 2022 1."},
        {{"-version"}, "Velmora DA Ruvaruvi 2022 1."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const Outcome outcome = run(c.arguments);
        ASSERT_TRUE(outcome.finished);
        EXPECT_EQ(outcome.exitCode, 0);
        EXPECT_TRUE(outcome.output.startsWith(QString::fromUtf8(c.output)))
            << outcome.output.toStdString();
        EXPECT_TRUE(outcome.errorOutput.isEmpty()) << outcome.errorOutput.toStdString();
        EXPECT_FALSE(QFile::exists(site.logPath()));
    }
}

TEST_F(Options, RefusedCommandLinesChangeNothing)
{
    const QStringList before = content();
    const QStringList cases[] = {
        {"--bogus"},
        {"auto", "--frobnicate=1"},
        {"auto", "--service"},
        {"--price"},
        {"--service=80x"},
        {"--service=801 or 1=1"},
        {"--name=123456789012345678901"},
        {"--preview=yes"},
        {"--backup="},
        // The template row's number is the negated one: "--5" is a comment.
        {"auto", "--service=-5"},
        {"--service", "-801"},
        {"--service=0"},
        // A line break in a value would forge log lines.
        {"auto", "--name=Poplatek\r\n01.01.22 12:00:00 | KONEC          | "},
        {"--backup=/tmp\nKONEC"},
        {"--price=50\x1b[2J"},
    };
    for (const QStringList &arguments : cases) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        const Outcome outcome = run(arguments);
        ASSERT_TRUE(outcome.finished);
        EXPECT_EQ(outcome.exitCode, 64);
        EXPECT_TRUE(outcome.errorOutput.startsWith(QStringLiteral("velmora-da: ")))
            << outcome.errorOutput.toStdString();
        EXPECT_TRUE(outcome.errorOutput.contains(QStringLiteral("Použití: velmora-da")));
        EXPECT_TRUE(outcome.output.isEmpty());
        EXPECT_FALSE(QFile::exists(site.logPath()));
    }
    EXPECT_EQ(content(), before);
}

TEST_F(Options, FirstArgumentsThatSelectUnattendedMode)
{
    for (const char *first : {"auto", "/A", "-x", "--exclusive"}) {
        SCOPED_TRACE(first);
        QFile::remove(site.logPath());
        // Validation stops each run before it changes the catalogue.
        const Outcome outcome = run({QString::fromUtf8(first), QStringLiteral("--price=51")});
        ASSERT_TRUE(outcome.finished);
        EXPECT_EQ(outcome.exitCode, 1) << outcome.errorOutput.toStdString();
        EXPECT_TRUE(log().contains(QStringLiteral("               | Automaticky mod")));
    }
}

TEST_F(Options, InputsFromTheCommandLineAreValidatedAsTypedInput)
{
    struct Case {
        QStringList arguments;
        int exitCode;
        const char *message;  // on standard error
        const char *logEntry; // the last entry of the run
    };
    const Case cases[] = {
        {{"auto", "--service=9999"},
         1,
         "Nesprávně vyplněné pole \"Platné číslo služby pro položku Magistrátní poplatek\"",
         "ERROR CisloSluzby WRONG VALUE  | "},
        {{"auto", "--name= "},
         1,
         "Nesprávně vyplněné pole \"Přejmenovat Magistrátní poplatek na\"",
         "ERROR NazevSluzby WRONG VALUE  | "},
        {{"auto", "--price", "50,5"},
         1,
         "Nesprávně vyplněné pole \"Nastavit cenu na\"",
         "ERROR Cena WRONG VALUE  | "},
        {{"auto", "--price=51"},
         1,
         "Nesprávně vyplněné pole \"Nastavit cenu na\"",
         "ERROR Cena WRONG VALUE  | "},
        // Below zero, though it rounds to zero.
        {{"auto", "--price=-0.4"},
         1,
         "Nesprávně vyplněné pole \"Nastavit cenu na\"",
         "ERROR Cena WRONG VALUE  | "},
        // Code page 1250 has no Cyrillic: the name would be stored as "?".
        {{"auto", "--name=Плата z pobytu"},
         1,
         "Nesprávně vyplněné pole \"Přejmenovat Magistrátní poplatek na\"",
         "ERROR NazevSluzby WRONG VALUE  | "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        QFile::remove(site.logPath());
        const Outcome outcome = run(c.arguments);
        ASSERT_TRUE(outcome.finished);
        EXPECT_EQ(outcome.exitCode, c.exitCode);
        EXPECT_TRUE(outcome.errorOutput.contains(QString::fromUtf8(c.message)))
            << outcome.errorOutput.toStdString();
        EXPECT_EQ(log().last(), QString::fromUtf8(c.logEntry));
    }

    QFile::remove(site.logPath());
    const Outcome outcome =
        run({"--service", " 801", "--name=Poplatek obce", "--price=49.9", "--service-mode"});
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errorOutput.toStdString();
    const QStringList entries = log();
    EXPECT_TRUE(entries.contains(QStringLiteral(
        "EXEC SQL       | insert into TMP_1(ID, STR2) values (GEN_ID(TMP_TRANS_GEN,1), "
        "\"Poplatek obce\")")));
    EXPECT_TRUE(entries.contains(QStringLiteral(
        "EXEC SQL       | update CISSLUZ set Cena = 49.9, LOption = "
        "UDF_DeleteStr('c', UDF_DeleteStr('Q', LOption)) where CisloSluzby = -801")));
    EXPECT_TRUE(entries.contains(
        QStringLiteral("SELECT SQL     | select OID from REC_MG_Nastaveni(6,  801, 1)")));
}

TEST_F(Options, PreviewTellsWhatARunWouldDoAndChangesNothing)
{
    const QStringList before = content();
    const qint64 transactionBefore = nextTransaction();

    const Outcome outcome = run({QStringLiteral("--preview")});
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errorOutput.toStdString();
    const QStringList lines = outcome.output.split(u'\n', Qt::SkipEmptyParts);
    for (const char *line :
         {"Náhled aktualizace (nic se nemění)", "Služba poplatku 801: existuje, cena nyní 21 Kč",
          "Název poplatku: Poplatek z pobytu (v pořádku)", "Nová cena: 50 Kč (v pořádku)",
          "Cena služby 801 se změní hned (je po 31.12.2021 14:24)",
          "Rozdělení pobytů: 5 skupin klientů, 7 pobytů", "Další připojení k databázi: žádná",
          "Aktualizaci lze spustit."})
        EXPECT_TRUE(lines.contains(QString::fromUtf8(line))) << line << "\n"
                                                             << outcome.output.toStdString();
    EXPECT_TRUE(outcome.output.contains(QStringLiteral("Poplatky nyní: 11 rezervací")))
        << outcome.output.toStdString();

    // Nothing written: no log, the same rows, generators and procedures (the
    // name probe's insert was not made, the procedures not installed).
    EXPECT_FALSE(QFile::exists(site.logPath()));
    EXPECT_EQ(content(), before);
    // Every transaction takes a number, read-only ones too, so the counter
    // moves; the content above is what shows nothing was written.
    EXPECT_GT(nextTransaction(), transactionBefore);

    // The inputs as a run would check them; service mode counts again.
    struct Case {
        QStringList arguments;
        int exitCode;
        const char *says;
    };
    const Case cases[] = {
        {{"--preview", "--service=9999"}, 1, "Služba poplatku 9999: nenalezena"},
        {{"--preview", "--price=60"}, 1, "Nová cena: 60 Kč (chybná, povoleno 0 až 50)"},
        {{"--preview", "--name= "}, 1, "Název poplatku:   (chybný)"},
        {{"--preview", "--service-mode"}, 0, "Poplatky nyní: 12 rezervací, servisní režim"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const Outcome o = run(c.arguments);
        ASSERT_TRUE(o.finished);
        EXPECT_EQ(o.exitCode, c.exitCode);
        EXPECT_TRUE(o.output.contains(QString::fromUtf8(c.says))) << o.output.toStdString();
    }
    EXPECT_FALSE(QFile::exists(site.logPath()));
    EXPECT_EQ(content(), before);
}

TEST_F(Options, BackupBeforeTheFirstChangeRestoresToTheOriginalContent)
{
    const QStringList before = content();
    const QString folder = site.filePath(QStringLiteral("zalohy"));
    ASSERT_TRUE(QDir().mkpath(folder));

    const Outcome outcome = run({QStringLiteral("auto"), QStringLiteral("--backup=") + folder});
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errorOutput.toStdString();
    const QString backup = OnlyBackupIn(folder);
    ASSERT_FALSE(backup.isEmpty());
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("/KVT-\\d{8}-\\d{6}\\.fbk$")).match(backup).hasMatch())
        << backup.toStdString();

    // Logged before step 2, with the file's path and size.
    const QStringList entries = log();
    const qsizetype at = entries.indexOf(
        QStringLiteral("ZALOHA         | %1 (%2 B)").arg(backup).arg(QFileInfo(backup).size()));
    ASSERT_GE(at, 0) << entries.join(u'\n').toStdString();
    EXPECT_EQ(entries.at(at - 1), QString(loglabel::Step1b));
    EXPECT_EQ(entries.at(at + 1), QString(loglabel::Step2));

    // Restored into a new database, it holds what the database held before
    // the run, less the probe row validation adds before the backup.
    const QString restored = site.filePath(QStringLiteral("restored.fdb"));
    QProcess gbak;
    gbak.setProcessChannelMode(QProcess::MergedChannels);
    // Restored by gbak's own engine: through the embedded service manager,
    // gbak of these packages now and then crashes on its way out after a
    // complete restore.
    gbak.start(QStringLiteral("gbak"), {"-c", backup, restored, "-user", "SYSDBA"});
    ASSERT_TRUE(gbak.waitForFinished(120000));
    ASSERT_EQ(gbak.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(gbak.exitCode(), 0) << gbak.readAll().toStdString();
    site.writeEngineConfig(restored);
    Session().Close(); // the engine reads its file when it starts again
    QStringList restoredContent = content();
    const QStringList probeRows = restoredContent.filter(QRegularExpression("^TMP_1: "));
    EXPECT_EQ(probeRows.size(), 1);
    for (const QString &row : probeRows)
        restoredContent.removeOne(row);
    QStringList expected = before;
    expected.replaceInStrings(QRegularExpression("^TMP_TRANS_GEN = \\d+$"), "TMP_TRANS_GEN = 1");
    EXPECT_EQ(restoredContent, expected);
}

TEST_F(Options, BackupFolderFromDizIniOrBesideTheProgram)
{
    const QString folder = site.filePath(QStringLiteral("z ini"));
    ASSERT_TRUE(QDir().mkpath(folder));
    site.writeFile(QStringLiteral("DIZ.ini"), "[Params]\nBackup=" + QFile::encodeName(folder));
    Outcome outcome = run({QStringLiteral("auto")});
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errorOutput.toStdString();
    EXPECT_FALSE(OnlyBackupIn(folder).isEmpty());

    // --backup alone: beside the program, whatever DIZ.ini says.
    outcome = run({QStringLiteral("--backup")});
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errorOutput.toStdString();
    EXPECT_FALSE(OnlyBackupIn(site.dir()).isEmpty());
}

TEST_F(Options, BackupThatCannotBeMadeStopsTheRunBeforeAnyChange)
{
    const QString readOnly = site.filePath(QStringLiteral("jen-cteni"));
    ASSERT_TRUE(QDir().mkpath(readOnly));
    QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ExeOwner);
    const bool rootWrites = QFileInfo(readOnly).isWritable(); // root may write anyway

    struct Case {
        const char *title;
        QString folder;
        const char *says;
    };
    QList<Case> cases{
        {"missing folder", site.filePath(QStringLiteral("nikde")), "neexistuje"},
        {"a file, not a folder", site.databasePath(), "není složka"},
    };
    if (!rootWrites)
        cases.append({"read-only folder", readOnly, "nelze zapisovat"});
    const QStringList before = content();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        QFile::remove(site.logPath());
        const Outcome outcome =
            run({QStringLiteral("auto"), QStringLiteral("--backup=") + c.folder});
        ASSERT_TRUE(outcome.finished);
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_TRUE(outcome.errorOutput.contains(QString::fromUtf8(c.says)))
            << outcome.errorOutput.toStdString();
        // The log tells why no run followed, in one entry of its own.
        const QStringList entries = log();
        ASSERT_EQ(entries.size(), 1) << entries.join(u'\n').toStdString();
        EXPECT_TRUE(entries.first().startsWith(QString(loglabel::BackupFolder)));
        EXPECT_TRUE(entries.first().contains(c.folder)) << entries.first().toStdString();
        EXPECT_TRUE(entries.first().contains(QString::fromUtf8(c.says)));
    }
    EXPECT_EQ(content(), before);
}

TEST_F(Options, BackupTheServerRefusesEndsTheRunWithItsReason)
{
    const QString faketime = QStandardPaths::findExecutable(QStringLiteral("faketime"));
    if (faketime.isEmpty())
        GTEST_SKIP() << "faketime is not installed";
    // The clock starts at a known moment, so the backup's file name is
    // known to the minute: folders of the names it may take are in the way.
    const QString folder = site.filePath(QStringLiteral("zalohy"));
    for (int second = 0; second < 60; ++second)
        ASSERT_TRUE(QDir().mkpath(
            folder + QStringLiteral("/KVT-20211231-1600%1.fbk").arg(second, 2, 10, QChar(u'0'))));

    const Outcome outcome = run({QStringLiteral("auto"), QStringLiteral("--backup=") + folder},
                                {faketime, QStringLiteral("2021-12-31 16:00:00")});
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.exitCode, 1) << outcome.errorOutput.toStdString();
    EXPECT_TRUE(outcome.errorOutput.contains(
        QStringLiteral("Zálohu databáze do %1/KVT-20211231-1600").arg(folder)))
        << outcome.errorOutput.toStdString();
    EXPECT_TRUE(outcome.errorOutput.contains(QStringLiteral("se nepodařilo vytvořit")))
        << outcome.errorOutput.toStdString();
    // The server's reason is in the log, under an entry of its own.
    const QStringList entries = log();
    ASSERT_GE(entries.size(), 2);
    const QString last = entries.last();
    EXPECT_TRUE(
        last.startsWith(QStringLiteral("ZALOHA CHYBA   | %1/KVT-20211231-1600").arg(folder)))
        << last.toStdString();
    EXPECT_GE(last.count(QStringLiteral("\r\n")), 1) << last.toStdString();
    EXPECT_FALSE(entries.contains(QString(loglabel::Step2)));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 0);

    ScopedEnv env("DBENGINE_INI", QFile::encodeName(site.engineConfigPath()));
    DbProbe db;
    EXPECT_EQ(db.value("select count(*) from CISSLUZ where CisloSluzby = -801"), "0");
    EXPECT_EQ(db.value("select Cena from CISSLUZ where CisloSluzby = 801"), "21");
}

} // namespace
