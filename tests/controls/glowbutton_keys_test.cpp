/*
 * Drives a dialog of three glow buttons and an edit field through focus changes, key clicks and
 * mouse clicks, and checks which button's OnClick fires and which keys fall through to the dialog.
 * The fixture builds the dialog again for each test and attaches one QSignalSpy per button, in
 * run, ok, cancel order. It then waits until the dialog is the active window, because
 * default-button tracking follows the focus of an active window. The last test checks the free
 * function that finds a caption's accelerator letter.
 */
#include "ui/controls/glowbutton.h"

#include <QDialog>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A dialog as the program builds them: an edit field, a default button, a
// cancel button and a third one; the dialog counts what reaches it.
class KeyDialog : public QDialog {
public:
    // Counts keys that no button consumed. Bare Shift, Alt and Control presses are skipped, so the
    // modifier presses that QTest sends along with a modified key do not add to the count.
    int keysSeen = 0;

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        const int k = e->key();
        if (k != Qt::Key_Shift && k != Qt::Key_Alt && k != Qt::Key_Control)
            ++keysSeen;
        // Replacing QDialog's handler without calling it keeps Escape from rejecting the dialog,
        // so a key that passes the buttons is only counted.
        e->accept();
    }
};

class GlowButtonKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Parks the pointer far off the dialog so that no button starts out hot.
        QCursor::setPos(2000, 2000);
        dialog.resize(400, 200);
        edit = new QLineEdit(&dialog);
        edit->setGeometry(10, 10, 100, 21);
        run = new TAdvGlowButton(&dialog);
        run->setGeometry(10, 50, 120, 41);
        // The ampersand makes S the accelerator that the Alt+S case clicks.
        run->SetCaption(QStringLiteral("&Spusť aktualizaci"));
        ok = new TAdvGlowButton(&dialog);
        ok->setGeometry(140, 50, 100, 41);
        ok->SetCaption(QStringLiteral("OK"));
        // ok is the Default button that Enter reaches from the edit field; cancel is the Cancel
        // button that Escape reaches.
        ok->SetDefault(true);
        cancel = new TAdvGlowButton(&dialog);
        cancel->setGeometry(250, 50, 100, 41);
        cancel->SetCaption(QStringLiteral("Konec"));
        cancel->SetCancel(true);
        // The order run, ok, cancel here is the order clicks() reports.
        for (auto *b : {run, ok, cancel})
            spies.emplace_back(std::make_unique<QSignalSpy>(b, &TAdvGlowButton::OnClick));
        dialog.show();
        dialog.activateWindow();
        // Focus tests only mean something once the dialog is active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }

    // Click counts as {run, ok, cancel}, for comparing with a case's expected vector.
    std::vector<int> clicks() const
    {
        return {int(spies[0]->count()), int(spies[1]->count()), int(spies[2]->count())};
    }

    KeyDialog dialog;
    QLineEdit *edit = nullptr;
    TAdvGlowButton *run = nullptr;
    TAdvGlowButton *ok = nullptr;
    TAdvGlowButton *cancel = nullptr;
    std::vector<std::unique_ptr<QSignalSpy>> spies;
};

// One watcher of the application's focus serves every button; each button
// answers only to the focus of its own window.
TEST_F(GlowButtonKeys, DefaultFollowsTheFocusOfItsOwnWindowOnly)
{
    // A second top-level window with its own button; its focus must not change which dialog button
    // counts as default-active.
    QWidget other;
    other.resize(200, 100);
    auto *there = new TAdvGlowButton(&other);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    there->setFocus();
    EXPECT_TRUE(there->isDefaultActive());
    EXPECT_TRUE(ok->isDefaultActive()) << "another window's focus leaves this one alone";

    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    // Focusing a button makes it default-active in its own window and takes that role from ok,
    // while the other window's button keeps its state.
    run->setFocus();
    EXPECT_TRUE(run->isDefaultActive());
    EXPECT_FALSE(ok->isDefaultActive());
    EXPECT_TRUE(there->isDefaultActive());
    // When focus moves to something that is not a button, the Default button gets the role back.
    edit->setFocus();
    EXPECT_FALSE(run->isDefaultActive());
    EXPECT_TRUE(ok->isDefaultActive()) << "back to the Default button";
}

TEST_F(GlowButtonKeys, DialogKeysClickTheRightButtonOnce)
{
    struct Case {
        const char *name;
        int focus; // 0 edit, 1 run, 2 ok, 3 cancel
        int key;
        Qt::KeyboardModifiers mods;
        std::vector<int> clicks; // run, ok, cancel
        // Keys that reach KeyDialog; 0 means a button consumed the key. Shift+Enter clicks nothing
        // and is counted once, since the Shift press itself is skipped.
        int keysSeenByDialog;
    };
    const Case cases[] = {
        {"Enter in the edit field presses the Default button", 0, Qt::Key_Return, {}, {0, 1, 0}, 0},
        {"keypad Enter too", 0, Qt::Key_Enter, Qt::KeypadModifier, {0, 1, 0}, 0},
        {"Escape presses the Cancel button", 0, Qt::Key_Escape, {}, {0, 0, 1}, 0},
        {"Enter on a focused button presses that button", 1, Qt::Key_Return, {}, {1, 0, 0}, 0},
        {"Enter on the focused Cancel button presses it, not Default",
         3,
         Qt::Key_Return,
         {},
         {0, 0, 1},
         0},
        {"Escape with a focused button still goes to Cancel", 1, Qt::Key_Escape, {}, {0, 0, 1}, 0},
        {"Shift+Enter is no dialog key", 0, Qt::Key_Return, Qt::ShiftModifier, {0, 0, 0}, 1},
        {"Alt plus the accelerator clicks", 0, Qt::Key_S, Qt::AltModifier, {1, 0, 0}, 0},
        {"Space on a focused button clicks it", 2, Qt::Key_Space, {}, {0, 1, 0}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget *targets[] = {edit, run, ok, cancel};
        // Each case sets its own focus and clears the spies and the counter, so no case depends on
        // what an earlier one left.
        targets[c.focus]->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), targets[c.focus]);
        for (auto &s : spies)
            s->clear();
        dialog.keysSeen = 0;
        // The key goes to whatever has focus, as a real keystroke would.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(c.key), c.mods);
        EXPECT_EQ(clicks(), c.clicks);
        EXPECT_EQ(dialog.keysSeen, c.keysSeenByDialog);
    }
}

TEST_F(GlowButtonKeys, FocusDecidesWhichButtonIsDefaultActive)
{
    edit->setFocus();
    EXPECT_FALSE(run->isDefaultActive());
    EXPECT_TRUE(ok->isDefaultActive());
    run->setFocus();
    EXPECT_TRUE(run->isDefaultActive());
    EXPECT_FALSE(ok->isDefaultActive());
    // The focused button also draws its focus look.
    EXPECT_TRUE(run->hasFocusLook());
}

// Buttons start with no focus: a click on ok leaves focus in the edit field and Tab skips run.
// After SetTabStop(true) a click does focus ok.
TEST_F(GlowButtonKeys, ButtonsTakeNoFocusByTabOrClickUnlessTabStop)
{
    edit->setFocus();
    QTest::mouseClick(ok, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(QApplication::focusWidget(), edit);
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), run);

    ok->SetTabStop(true);
    QTest::mouseClick(ok, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(QApplication::focusWidget(), ok);
}

TEST_F(GlowButtonKeys, KeysShowThePressedLookUntilReleased)
{
    run->setFocus();
    // Holding Space shows the pressed glow and the Pressed draw state until the release returns it
    // to Normal.
    QTest::keyPress(run, Qt::Key_Space);
    EXPECT_TRUE(run->isPressedGlow());
    EXPECT_EQ(int(run->drawState()), int(TAdvCustomGlowButton::DrawState::Pressed));
    QTest::keyRelease(run, Qt::Key_Space);
    EXPECT_FALSE(run->isPressedGlow());
    EXPECT_EQ(int(run->drawState()), int(TAdvCustomGlowButton::DrawState::Normal));
}

// A disabled Default and a hidden Cancel take neither Enter nor Escape, so nothing clicks and both
// keys reach the dialog.
TEST_F(GlowButtonKeys, DisabledOrHiddenButtonsLetTheKeyPass)
{
    edit->setFocus();
    ok->setEnabled(false);
    QTest::keyClick(edit, Qt::Key_Return);
    cancel->hide();
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(clicks(), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(dialog.keysSeen, 2);
}

// "&&" is a literal ampersand and is skipped; a trailing & has no letter after it, so the result
// is a null QChar.
TEST(CaptionAccelerator, FindsTheLetterAfterASingleAmpersand)
{
    EXPECT_EQ(CaptionAccelerator(QStringLiteral("&Yes")), QChar(u'Y'));
    EXPECT_EQ(CaptionAccelerator(QStringLiteral("N&o to All")), QChar(u'o'));
    EXPECT_EQ(CaptionAccelerator(QStringLiteral("Fish && &Chips")), QChar(u'C'));
    EXPECT_TRUE(CaptionAccelerator(QStringLiteral("Fish && Chips")).isNull());
    EXPECT_TRUE(CaptionAccelerator(QStringLiteral("Trailing&")).isNull());
}

} // namespace
