// The window's check before the first change: the question about other
// connections and a backup that cannot be made, answered as an operator
// answers them, on a demo hotel database.
#include "app/preflight.h"
#include "db/database.h"
#include "tests/app/window_fixture.h"
#include "ui/controls/glowbutton.h"

#include <QDir>

using namespace apptest;

namespace {

class WindowPreflight : public WindowTest {
protected:
    void createCheckedWindow(PreflightOptions options = {})
    {
        createWindow();
        preflight = std::make_unique<Preflight>(form->driver(), *form, *form, std::move(options),
                                                AskInDialog);
        form->driver().setBeforeChanges(std::ref(*preflight));
        showWindow();
    }

    void TearDown() override
    {
        preflight.reset();
        WindowTest::TearDown();
    }

    std::unique_ptr<Preflight> preflight;
};

TEST_F(WindowPreflight, OtherConnectionsAreNamedAndNoStopsTheRun)
{
    createCheckedWindow();
    // A second connection in this process: the engine takes both.
    TDatabase other;
    other.setDatabaseName(QStringLiteral("_Other"));
    other.setAliasName(QStringLiteral("KVT"));
    other.setLoginPrompt(false);
    other.Params().setValue(QStringLiteral("USER NAME"), QStringLiteral("SYSDBA"));
    other.Open();

    DialogScript script(form.get());
    script.then(DialogScript::clickOk()).then(DialogScript::click(dbNo));
    ClickMiddle(form->AdvGlowButton1);

    ASSERT_EQ(script.shown.size(), 2);
    EXPECT_TRUE(script.shown[0].notice);
    const ShownDialog &question = script.shown[1];
    EXPECT_FALSE(question.notice);
    EXPECT_EQ(question.kind, dkConfirmation);
    EXPECT_TRUE(question.text.startsWith(
        QStringLiteral("K databázi jsou připojeni další (1):\nuživatel SYSDBA")))
        << question.text.toStdString();
    EXPECT_TRUE(question.text.endsWith(QStringLiteral("pokračovat v aktualizaci?")));
    EXPECT_TRUE(question.atOpen.indicatorTurning);

    // As after a failed validation: only the run button comes back.
    const WindowState stopped = StateOf(*form);
    EXPECT_TRUE(stopped.runEnabled);
    EXPECT_FALSE(stopped.closeEnabled);
    EXPECT_EQ(stopped.runCaption, clRed);
    const QStringList log = lastRun();
    EXPECT_EQ(log.last(), QStringLiteral("PRERUSENO      | obsluha nepokracovala"));
    EXPECT_FALSE(log.contains(QStringLiteral("KROK 2         | ")));

    // Yes goes on to the end.
    script.then(DialogScript::clickOk())
        .then(DialogScript::click(dbYes))
        .then(DialogScript::clickOk());
    ClickMiddle(form->AdvGlowButton1);
    ASSERT_EQ(script.shown.size(), 5);
    EXPECT_EQ(lastRun().last(), QStringLiteral("KONEC          | "));

    // Nobody else: no question and no entry.
    other.Close();
    script.then(DialogScript::clickOk()).then(DialogScript::clickOk());
    ClickMiddle(form->AdvGlowButton1);
    EXPECT_EQ(script.shown.size(), 7);
    EXPECT_TRUE(lastRun().filter(QStringLiteral("PRIPOJENI")).isEmpty());
    EXPECT_EQ(lastRun().last(), QStringLiteral("KONEC          | "));
}

TEST_F(WindowPreflight, BackupFolderThatIsMissingStopsTheRunWithAMessage)
{
    const QString missing = site->filePath(QStringLiteral("nikde"));
    PreflightOptions options;
    options.backupFolder = missing;
    createCheckedWindow(options);

    DialogScript script(form.get());
    script.then(DialogScript::clickOk()).then(DialogScript::click(dbOK));
    ClickMiddle(form->AdvGlowButton1);

    ASSERT_EQ(script.shown.size(), 2);
    EXPECT_TRUE(script.shown[1].text.contains(
        QStringLiteral("Složka pro zálohu %1 neexistuje.").arg(missing)))
        << script.shown[1].text.toStdString();
    EXPECT_TRUE(lastRun().last().startsWith(QStringLiteral("ZALOHA CHYBA   | ") + missing));
    EXPECT_TRUE(StateOf(*form).runEnabled);

    // Once the folder is there, the backup is made and the run goes on.
    ASSERT_TRUE(QDir().mkpath(missing));
    script.then(DialogScript::clickOk()).then(DialogScript::clickOk());
    ClickMiddle(form->AdvGlowButton1);
    EXPECT_EQ(script.shown.size(), 4);
    EXPECT_EQ(QDir(missing).entryList({QStringLiteral("KVT-*.fbk")}, QDir::Files).size(), 1);
    EXPECT_EQ(lastRun().last(), QStringLiteral("KONEC          | "));
}

} // namespace
