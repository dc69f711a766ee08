// The notice dialog on its own: its layout, how it closes, a window per
// notice, and what it does without an operator.
#include "app/d08_info.h"
#include "app/notices.h"
#include "app/run_notice.h"
#include "app/unattended.h"
#include "db/database.h"
#include "tests/app/window_fixture.h"
#include "tests/driver/driver_fixture.h"
#include "ui/controls/glowbutton.h"
#include "ui/html/dbhtmlabel.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTest>

using namespace apptest;

namespace {

// Each test starts and ends with dialogs shown on screen. TearDown also deletes any widget queued
// for deferred deletion, so no dialog outlives its test.
class NoticeDialog : public ::testing::Test {
protected:
    void SetUp() override { SetHeadlessDialogs(false); }
    void TearDown() override
    {
        SetHeadlessDialogs(false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(NoticeDialog, EachKindOpensWithItsLinesAndClosesEitherWay)
{
    struct Case {
        NoticeKind kind;
        DialogScript::Step close;
    };
    // Each notice kind is paired with a way of closing it, either the close box or the OK button.
    const Case cases[] = {
        {NoticeCloseApplications, DialogScript::pressCloseBox()},
        {NoticeUpdateFinished, DialogScript::clickOk()},
        {NoticeConnectFailed, DialogScript::clickOk()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        // Measurements are taken while the dialog is open, since it may be gone once
        // ShowNoticeLines returns.
        struct Seen {
            QString title;
            QSize size;
            bool modal = false;
            QRect labelRect;
            int labelPixels = 0;
            bool labelTransparent = false;
            int labelLineWidth = -1;
            int neededHeight = 0;
            QRect okRect;
            QString okCaption;
            int okPixels = 0;
            bool okTakesFocus = true;
            QPoint centreOffset;
        } seen;
        DialogScript script;
        // The step runs while the dialog is showing. It records the dialog's layout, saves a
        // picture, and then closes it the way the case says.
        script.then([&seen, &c](QWidget *dialog) {
            auto *info = qobject_cast<TFormD08Info *>(dialog);
            ASSERT_NE(info, nullptr);
            seen.title = info->windowTitle();
            seen.size = info->size();
            seen.modal = info->isModal();
            seen.labelRect = info->DBHTMLabel1->geometry();
            seen.labelPixels = info->DBHTMLabel1->Font().height;
            seen.labelTransparent = info->DBHTMLabel1->Transparent();
            seen.labelLineWidth = info->DBHTMLabel1->LineWidth();
            seen.neededHeight = info->NeededTextHeight();
            seen.okRect = info->AdvGlowButton2->geometry();
            seen.okCaption = info->AdvGlowButton2->Caption();
            seen.okPixels = info->AdvGlowButton2->font().pixelSize();
            seen.okTakesFocus = info->AdvGlowButton2->TabStop();
            seen.centreOffset = info->geometry().center() - info->screen()->geometry().center();
            // A picture of each notice for a person to look at.
            const QDir artifacts(qEnvironmentVariable("VELMORA_BINARY_DIR") +
                                 QStringLiteral("/artifacts/app"));
            artifacts.mkpath(QStringLiteral("."));
            info->grab().save(artifacts.filePath(QStringLiteral("notice-%1.png").arg(c.kind)));
            c.close(dialog);
        });

        ShowNoticeLines(NoticeLines(c.kind));

        ASSERT_EQ(script.shown.size(), 1);
        // The script also records the lines the dialog was shown with.
        EXPECT_EQ(script.shown[0].lines, NoticeLines(c.kind));
        EXPECT_EQ(seen.title, QStringLiteral("Velmora DIZ 2019"));
        // The designed size, grown only by what the text needs beyond it, so
        // that no line of a notice is cut off.
        const int extra = qMax(0, seen.neededHeight - 137);
        // Only the connect-failed notice may need more than the designed height.
        if (c.kind != NoticeConnectFailed) {
            EXPECT_EQ(extra, 0);
        }
        EXPECT_EQ(seen.size, QSize(540, 227 + extra));
        EXPECT_TRUE(seen.modal);
        EXPECT_EQ(seen.labelRect, QRect(8, 16, 514, 137 + extra));
        EXPECT_GE(seen.labelRect.height(), seen.neededHeight);
        EXPECT_EQ(seen.labelPixels, 19);
        EXPECT_TRUE(seen.labelTransparent);
        EXPECT_EQ(seen.labelLineWidth, 0);
        EXPECT_EQ(seen.okRect, QRect(180, 171 + extra, 174, 41));
        EXPECT_EQ(seen.okCaption, QStringLiteral("OK"));
        EXPECT_EQ(seen.okPixels, 13);
        // With TabStop false, the OK button takes no keyboard focus.
        EXPECT_FALSE(seen.okTakesFocus);
        // In the middle of the screen, give or take the window frame.
        EXPECT_LE(qAbs(seen.centreOffset.x()), 4);
        EXPECT_LE(qAbs(seen.centreOffset.y()), 4);
    }
}

TEST_F(NoticeDialog, EnterAndEscapeLeaveItOpen)
{
    bool openAfterKeys = false;
    DialogScript script;
    // Return, Escape and Space are pressed on the dialog itself, and it must still be visible
    // afterwards.
    script.then([&openAfterKeys](QWidget *dialog) {
        QTest::keyClick(dialog, Qt::Key_Return);
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTest::keyClick(dialog, Qt::Key_Space);
        openAfterKeys = dialog->isVisible();
        // OK closes the dialog so that ShowNoticeLines returns.
        DialogScript::clickOk()(dialog);
    });
    ShowNoticeLines(NoticeLines(NoticeUpdateFinished));
    EXPECT_EQ(script.shown.size(), 1);
    EXPECT_TRUE(openAfterKeys);
}

TEST_F(NoticeDialog, EveryNoticeGetsAWindowOfItsOwnThatGoesWhenItCloses)
{
    // A QPointer turns null when its widget is destroyed, which shows each dialog is gone.
    QList<QPointer<QWidget>> dialogs;
    auto remember = [&dialogs](QWidget *dialog) {
        dialogs << dialog;
        DialogScript::clickOk()(dialog);
    };
    DialogScript script;
    // One step for each notice, since each notice gets a new window.
    script.then(remember).then(remember);
    ShowNoticeLines(NoticeLines(NoticeCloseApplications));
    ASSERT_EQ(dialogs.size(), 1);
    // The first dialog is destroyed by the time ShowNoticeLines returns, before the second is
    // shown.
    EXPECT_TRUE(dialogs[0].isNull());
    ShowNoticeLines(NoticeLines(NoticeCloseApplications));
    ASSERT_EQ(dialogs.size(), 2);
    EXPECT_TRUE(dialogs[1].isNull());
}

// Stands for the window: its notices open the real dialog.
class NoticeWindow : public drivertest::RecordingOperator {
public:
    // Every notice this operator gets opens the real dialog, so a dialog appears unless
    // UnattendedOperator keeps the notice from it.
    void showNotice(NoticeKind, const QStringList &lines) override { ShowNoticeLines(lines); }
};

TEST_F(NoticeDialog, UnattendedShowsNothing)
{
    NoticeWindow window;
    UnattendedOperator unattended(window);
    TDatabase database;
    DialogScript script; // any dialog would be a failure
    for (NoticeKind kind : {NoticeCloseApplications, NoticeUpdateFinished, NoticeConnectFailed}) {
        // For each kind, both the run's notice path and a direct showNotice call are tried.
        ShowRunNotice(database, unattended, kind);
        unattended.showNotice(kind, NoticeLines(kind));
    }
    EXPECT_TRUE(script.shown.isEmpty());
    // No notice dialog is left among the top-level windows either.
    EXPECT_TRUE(qApp->topLevelWidgets().isEmpty() ||
                std::none_of(qApp->topLevelWidgets().cbegin(), qApp->topLevelWidgets().cend(),
                             [](QWidget *w) { return qobject_cast<TFormD08Info *>(w); }));
}

TEST_F(NoticeDialog, WithoutADisplayTheTextGoesToStandardError)
{
    // With headless dialogs, the notice's lines go to standard error, each ended by a line end,
    // and no dialog is shown.
    SetHeadlessDialogs(true);
    DialogScript script;
    testing::internal::CaptureStderr();
    ShowNoticeLines(NoticeLines(NoticeCloseApplications));
    const QString err = QString::fromUtf8(testing::internal::GetCapturedStderr());
    EXPECT_TRUE(script.shown.isEmpty());
    EXPECT_EQ(err, QStringLiteral("Před spuštěním aktualizace zkontrolujte,\n"
                                  "zda máte vypnutu aplikaci Velmora\n"
                                  "na všech počítačích v počítačové síti.\n"));
}

} // namespace
