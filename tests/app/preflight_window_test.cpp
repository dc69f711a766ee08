// The window's check before the first change: the question about other
// connections and a backup that cannot be made, answered as an operator
// answers them, on a demo hotel database.
#include "app/loglabels.h"
#include "app/preflight.h"
#include "app/preflight_dialogs.h"
#include "db/database.h"
#include "db/session.h"
#include "tests/app/window_fixture.h"
#include "tests/support/child_tests.h"
#include "tests/support/firebird/firebird_fixture.h"
#include "ui/controls/glowbutton.h"
#include "ui/controls/label.h"
#include "ui/controls/messageform.h"

#include <QDir>
#include <QGuiApplication>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <vector>

using namespace apptest;

namespace {

// Fixture that puts a Preflight check in front of the window's first change, so each run first
// asks the questions that check raises.
class WindowPreflight : public WindowTest {
protected:
    // The window must exist before the Preflight, which is built on its driver's run log and pump.
    // The driver gets only a std::ref to the Preflight, so the object itself stays owned by this
    // fixture.
    void createCheckedWindow(PreflightOptions options = {})
    {
        createWindow();
        preflight =
            std::make_unique<Preflight>(form->driver().runLog(), form->driver().pump(), *form,
                                        *form, std::move(options), AskInDialog, QuestionFitsScreen);
        form->driver().setBeforeChanges(std::ref(*preflight));
        showWindow();
    }

    // Destroys the Preflight before the base teardown, so it never outlives the form and driver it
    // holds references into.
    void TearDown() override
    {
        preflight.reset();
        WindowTest::TearDown();
    }

    // Owned here; the driver refers to it by reference only.
    std::unique_ptr<Preflight> preflight;
};

// A second connection to the site's database from this process: the engine
// takes as many as asked for.
std::unique_ptr<TDatabase> OtherConnection(int number, const QString &password = {})
{
    // Each number gives a distinct database name. The alias is the same KVT the window uses, so
    // the connection reaches the same site database.
    auto other = std::make_unique<TDatabase>();
    other->setDatabaseName(QStringLiteral("_Other%1").arg(number));
    other->setAliasName(QStringLiteral("KVT"));
    // Keeps Open from waiting on a login dialog; the password is set only when one is given.
    other->setLoginPrompt(false);
    other->Params().setValue(QStringLiteral("USER NAME"), QStringLiteral("SYSDBA"));
    if (!password.isEmpty())
        other->Params().setValue(QStringLiteral("PASSWORD"), password);
    other->Open();
    return other;
}

TEST_F(WindowPreflight, OtherConnectionsAreNamedAndNoStopsTheRun)
{
    createCheckedWindow();
    const std::unique_ptr<TDatabase> other = OtherConnection(1);

    DialogScript script(form.get());
    // Dialog one is the close-applications reminder, answered OK. Dialog two is the connection
    // question, answered No.
    script.then(DialogScript::clickOk()).then(DialogScript::click(dbNo));
    ClickMiddle(form->AdvGlowButton1);

    // Exactly two dialogs means no completion notice followed the No.
    ASSERT_EQ(script.shown.size(), 2);
    EXPECT_TRUE(script.shown[0].notice);
    const ShownDialog &question = script.shown[1];
    EXPECT_FALSE(question.notice);
    EXPECT_EQ(question.kind, dkConfirmation);
    EXPECT_TRUE(question.text.startsWith(
        QStringLiteral("K databázi jsou připojeni další (1):\nuživatel SYSDBA")))
        << question.text.toStdString();
    EXPECT_TRUE(question.text.endsWith(QStringLiteral("pokračovat v aktualizaci?")));
    // The indicator is still turning while the question waits for an answer.
    EXPECT_TRUE(question.atOpen.indicatorTurning);

    // The operator chose to stop: the window is at rest again and says so.
    const WindowState stopped = StateOf(*form);
    EXPECT_TRUE(stopped.runEnabled);
    EXPECT_TRUE(stopped.closeEnabled);
    EXPECT_FALSE(stopped.indicatorVisible);
    EXPECT_FALSE(stopped.indicatorTurning);
    EXPECT_EQ(stopped.runCaption, clRed);
    EXPECT_EQ(form->Label10->Caption(), QStringLiteral("Aktualizace nebyla spuštěna."));
    EXPECT_LE(form->Label10->textExtent().width(), form->Label10->width()) << "shown whole";
    const QStringList log = lastRun();
    // The refusal is the last log entry, and step 2 was never reached.
    EXPECT_EQ(log.last(), QStringLiteral("PRERUSENO      | obsluha nepokracovala"));
    EXPECT_FALSE(log.contains(QString(loglabel::Step2)));

    // Yes goes on to the end.
    script.then(DialogScript::clickOk())
        .then(DialogScript::click(dbYes))
        .then(DialogScript::clickOk());
    // The script still holds two steps, so this run adds three dialogs: reminder, question (Yes)
    // and completion, for five in all.
    ClickMiddle(form->AdvGlowButton1);
    ASSERT_EQ(script.shown.size(), 5);
    EXPECT_EQ(lastRun().last(), QString(loglabel::End));
    EXPECT_EQ(form->Label10->Caption(), QStringLiteral("Database connect OK"));

    // Nobody else: no question and no entry.
    other->Close();
    // With the other connection closed, only the reminder and the completion appear: 5 + 2 = 7.
    script.then(DialogScript::clickOk()).then(DialogScript::clickOk());
    ClickMiddle(form->AdvGlowButton1);
    EXPECT_EQ(script.shown.size(), 7);
    EXPECT_TRUE(lastRun().filter(QStringLiteral("PRIPOJENI")).isEmpty());
    EXPECT_EQ(lastRun().last(), QString(loglabel::End));
}

TEST_F(WindowPreflight, BackupFolderThatIsMissingStopsTheRunWithAMessage)
{
    // A path under the site folder that is never created, so the backup cannot be written there.
    const QString missing = site->filePath(QStringLiteral("nikde"));
    PreflightOptions options;
    options.backupFolder = missing;
    createCheckedWindow(options);

    DialogScript script(form.get());
    // The second dialog is the error message, closed with OK.
    script.then(DialogScript::clickOk()).then(DialogScript::click(dbOK));
    ClickMiddle(form->AdvGlowButton1);

    ASSERT_EQ(script.shown.size(), 2);
    EXPECT_TRUE(script.shown[1].text.contains(
        QStringLiteral("Složka pro zálohu %1 neexistuje.").arg(missing)))
        << script.shown[1].text.toStdString();
    // The log entry is the backup-failed label with the missing path right after it.
    EXPECT_TRUE(lastRun().last().startsWith(QString(loglabel::BackupFailed) + missing));
    EXPECT_TRUE(StateOf(*form).runEnabled);

    // Once the folder is there, the backup is made and the run goes on.
    ASSERT_TRUE(QDir().mkpath(missing));
    script.then(DialogScript::clickOk()).then(DialogScript::clickOk());
    ClickMiddle(form->AdvGlowButton1);
    EXPECT_EQ(script.shown.size(), 4);
    // Exactly one backup file matching KVT-*.fbk in the new folder shows the backup was written
    // once.
    EXPECT_EQ(QDir(missing).entryList({QStringLiteral("KVT-*.fbk")}, QDir::Files).size(), 1);
    EXPECT_EQ(lastRun().last(), QString(loglabel::End));
}

// The screen size is fixed when the application starts, so the window runs
// in a child process of this test program on a screen of 1024 x 768.
const char kSmallScreenChild[] = "VELMORA_SMALL_SCREEN_CHILD";

// Writes an offscreen platform config with one 1024 x 768 screen at 96 dpi and device pixel ratio
// 1. It then runs the SmallScreenChild tests in a child process with that config and the child
// marker set.
TEST(ConnectionQuestion, ThirtyConnectionsOnASmallScreen)
{
    // The child runs this same program, so without this skip the test would start itself again.
    if (qEnvironmentVariableIsSet(kSmallScreenChild))
        GTEST_SKIP() << "this is the child";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    QFile file(config);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"screens": [{"name": "small", "x": 0, "y": 0, "width": 1024, "height": 768,
                   "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    file.close();

    ExpectChildTestsPass(
        QStringLiteral("SmallScreenChild.*"),
        {{QString::fromLatin1(kSmallScreenChild), QStringLiteral("1")},
         {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config}});
}

// The demo database behind the private server, so that the other
// connections come with their address and program as they do at a hotel.
class SmallScreenChild : public WindowPreflight {
protected:
    // The server must be running before the engine config can name it. DIZ.ini then gives the
    // window that server's password.
    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet(kSmallScreenChild))
            GTEST_SKIP() << "runs in the child process only";
        // Confirms the child really got the small screen before any window is built.
        ASSERT_EQ(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 1024, 768));
        WindowPreflight::SetUp();
        server.start();
        ASSERT_TRUE(server.running()) << server.error().toStdString();
        site->writeEngineConfig(server.serverName(site->databasePath()));
        site->writeFile(QStringLiteral("DIZ.ini"),
                        "[Params]\nPassword=" + server.password().toUtf8() + "\n");
    }

    // Closes the shared Session after the window is gone, so the next test does not reuse its
    // connection.
    void TearDown() override
    {
        WindowPreflight::TearDown();
        Session().Close();
    }

    // Private database server whose connections report an address and program.
    fbtest::FirebirdServer server;
};

// Thirty connections once made the question 967 pixels tall, its buttons off
// the screen. It lists what fits and counts the rest; the log keeps them all.
TEST_F(SmallScreenChild, QuestionListsWhatFitsAndTheLogKeepsEveryConnection)
{
    createCheckedWindow();
    std::vector<std::unique_ptr<TDatabase>> others;
    // Thirty extra connections, each opened with the server's password.
    for (int i = 1; i <= 30; ++i)
        others.push_back(OtherConnection(i, server.password()));

    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QRect dialogFrame, yes, no;
    DialogScript script(form.get());
    // The second step records where the question and its Yes and No buttons sit on the screen,
    // then answers No.
    script.then(DialogScript::clickOk()).then([&](QWidget *dialog) {
        auto *message = qobject_cast<TMessageForm *>(dialog);
        ASSERT_NE(message, nullptr);
        dialogFrame = message->frameGeometry();
        // Each pair maps a button id to the rectangle that receives its global position.
        for (auto [button, rect] : {std::pair{dbYes, &yes}, std::pair{dbNo, &no}}) {
            QPushButton *b = message->button(button);
            *rect = QRect(b->mapToGlobal(QPoint(0, 0)), b->size());
        }
        DialogScript::click(dbNo)(dialog);
    });
    ClickMiddle(form->AdvGlowButton1);

    ASSERT_EQ(script.shown.size(), 2);
    // The whole frame, not only the buttons, must fit inside the available screen area.
    EXPECT_TRUE(screen.contains(dialogFrame)) << dialogFrame.height() << " px tall";
    EXPECT_TRUE(screen.contains(yes));
    EXPECT_TRUE(screen.contains(no));

    const QStringList lines = script.shown[1].text.split(u'\n');
    ASSERT_EQ(lines.first(), QStringLiteral("K databázi jsou připojeni další (30):"));
    // Finds the "a další N" line that counts the connections left out.
    const qsizetype more = lines.indexOf(QRegularExpression(QStringLiteral("^a další \\d+$")));
    // More than 1 means at least one connection sits between the header and the count line.
    ASSERT_GT(more, 1) << script.shown[1].text.toStdString();
    const qsizetype listed = more - 1;
    EXPECT_EQ(lines[more], QStringLiteral("a další %1").arg(30 - listed));
    for (qsizetype i = 1; i < more; ++i)
        EXPECT_TRUE(lines[i].contains(QStringLiteral("uživatel SYSDBA, z adresy 127.0.0.1")))
            << lines[i].toStdString();
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral("pokračovat v aktualizaci?")));

    const QStringList log = lastRun();
    const auto entry = std::find_if(log.begin(), log.end(), [](const QString &e) {
        return e.startsWith(QString(loglabel::Connections));
    });
    ASSERT_NE(entry, log.end());
    // Within one log entry, connections are separated by CRLF.
    const QStringList logged = entry->split(QStringLiteral("\r\n"));
    EXPECT_EQ(logged.first(), QStringLiteral("PRIPOJENI      | 30"));
    // The header plus one line for each of the 30 connections makes 31.
    EXPECT_EQ(logged.size(), 31) << "every connection on a line of its own";
    // The No answer still ends the run with the operator's refusal.
    EXPECT_EQ(log.last(), QStringLiteral("PRERUSENO      | obsluha nepokracovala"));
}

} // namespace
