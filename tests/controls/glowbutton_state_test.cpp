/*
 * Drives the glow button's hover, press and fade behaviour through scripted step sequences and
 * checks the state each one leaves: the hot and pressed flags, the draw state, both blends, the
 * blend step, the fade timer and the click count. The same table runs once through the widget with
 * real mouse events and once through GlowInteraction with a counting host, so the two must agree.
 * Fades are ticked by hand, because the fixture's interval is too long to fire. Further tests
 * cover colour blending, disabled, check and group buttons, repeat clicks, modal results, auto
 * size, the drop-down part, the shortcut hint and the defaults.
 */
#include "ui/controls/colorblend.h"
#include "ui/controls/glowbutton.h"
#include "ui/controls/glowinteraction.h"

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using DrawState = TAdvCustomGlowButton::DrawState;
using FadeChannel = TAdvCustomGlowButton::FadeChannel;

// What happens to a button, one step at a time: the pointer enters or leaves
// the window's button, presses and releases it, moves out of and back into it
// while held, or the fade timer ticks.
enum Step { Enter, Leave, Press, Release, MoveOut, MoveIn, ReleaseOutside, Tick };

// A run of n Tick steps, used as in join({{Enter}, ticks(5)}).
std::vector<Step> ticks(int n)
{
    return std::vector<Step>(size_t(n), Tick);
}

// Concatenates step lists in the order given.
std::vector<Step> join(std::initializer_list<std::vector<Step>> parts)
{
    std::vector<Step> all;
    for (const auto &p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// A window with one default-sized button at (50, 50). The fade interval is
// so long that the fade timer exists but never fires by itself; the tests
// tick it by hand.
class GlowButtonStates : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Keep the pointer off the window so that showing it enters nothing.
        QCursor::setPos(2000, 2000);
        // The table test calls SetUp once per case, so the old spy is dropped before the window,
        // which owns the old button, is replaced.
        clicks.reset();
        windowPtr = std::make_unique<QWidget>();
        windowPtr->resize(300, 200);
        button = new TAdvGlowButton(windowPtr.get());
        button->SetGlowInterval(1000000);
        button->move(50, 50);
        button->SetCaption(QStringLiteral("Konec"));
        clicks = std::make_unique<QSignalSpy>(button, &TAdvGlowButton::OnClick);
        windowPtr->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(windowPtr.get()));
        // Moves into the window but outside the button, which spans (50,50) to (149,90), so the
        // first Enter step is a real entry.
        QTest::mouseMove(windowPtr.get(), QPoint(10, 10));
        ASSERT_FALSE(button->isMouseInside());
    }
    // Parks the pointer again so that the next test's window starts with nothing entered.
    void TearDown() override { QCursor::setPos(2000, 2000); }

    void run(const std::vector<Step> &steps)
    {
        for (Step s : steps) {
            switch (s) {
            case Enter:
                // (100, 70) in the window is (50, 20) inside the button.
                QTest::mouseMove(&window(), QPoint(100, 70));
                break;
            case Leave:
                QTest::mouseMove(&window(), QPoint(10, 10));
                break;
            case Press:
                QTest::mousePress(button, Qt::LeftButton, {}, QPoint(50, 20));
                break;
            case Release:
                QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(50, 20));
                break;
            case MoveOut:
                // Point (50, 80) is below the button's 41-pixel height, so the held pointer is
                // outside.
                QTest::mouseMove(button, QPoint(50, 80));
                break;
            case MoveIn:
                QTest::mouseMove(button, QPoint(50, 20));
                break;
            case ReleaseOutside:
                QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(50, 80));
                break;
            case Tick:
                // Advances the fade directly instead of waiting for the timer.
                button->fadeTick();
                break;
            }
        }
    }

    std::unique_ptr<QWidget> windowPtr;
    QWidget &window() { return *windowPtr; }
    TAdvGlowButton *button = nullptr;
    std::unique_ptr<QSignalSpy> clicks;
};

// Blends run 0..100 and step is the signed change per tick, +20 fading in and -20 fading out, so
// five ticks take a blend from 0 to 100. timer says whether the fade timer exists, and clicks
// counts OnClick.
struct Expect {
    bool hot;
    bool pressedGlow;
    bool pressInterrupted;
    DrawState state;
    int hoverBlend;
    int pressBlend;
    int step;
    bool timer;
    int clicks;
};

struct StepCase {
    const char *name;
    std::vector<Step> steps;
    Expect e;
};

// Step sequences and what they leave behind, for the widget and for its
// interaction alone.
std::vector<StepCase> StepCases()
{
    // Worked examples. After Enter, 6 ticks, Leave and 2 ticks, hover stands at 60, and a new
    // Enter only turns the step to +20. Leaving after Enter and 2 ticks sets hover to 100 rather
    // than keeping 40, so the fade-out starts from full hot. Three press ticks give pressBlend 60.
    // A release keeps pressBlend at 100 with step -20 and clicks once. A press that moves out
    // keeps pressBlend but shows Normal with pressInterrupted set.
    return {
        {"enter starts a fade-in",
         {Enter},
         {true, false, false, DrawState::Normal, 0, 0, 20, true, 0}},
        {"five ticks reach the full hot look",
         join({{Enter}, ticks(5)}),
         {true, false, false, DrawState::Normal, 100, 0, 20, true, 0}},
        {"the sixth tick ends the fade",
         join({{Enter}, ticks(6)}),
         {true, false, false, DrawState::Normal, 100, 0, 20, false, 0}},
        {"leaving during a fade-in fades out from full hot",
         join({{Enter}, ticks(2), {Leave}}),
         {false, false, false, DrawState::Normal, 100, 0, -20, true, 0}},
        {"entering during a fade-out turns it round",
         join({{Enter}, ticks(6), {Leave}, ticks(2), {Enter}}),
         {true, false, false, DrawState::Normal, 60, 0, 20, true, 0}},
        {"a fade-out ends at the normal look",
         join({{Enter}, ticks(6), {Leave}, ticks(6)}),
         {false, false, false, DrawState::Normal, 0, 0, -20, false, 0}},
        {"a press fades the pressed look in",
         join({{Enter}, ticks(6), {Press}, ticks(3)}),
         {true, true, false, DrawState::Pressed, 100, 60, 20, true, 0}},
        {"a release clicks and fades the press out",
         join({{Enter}, ticks(6), {Press}, ticks(6), {Release}}),
         {true, true, false, DrawState::Normal, 100, 100, -20, true, 1}},
        {"the press fade-out clears the pressed glow",
         join({{Enter}, ticks(6), {Press}, ticks(6), {Release}, ticks(6)}),
         {true, false, false, DrawState::Normal, 100, 0, -20, false, 1}},
        {"leaving while pressed shows normal and remembers the press",
         join({{Enter}, ticks(6), {Press}, ticks(6), {MoveOut}}),
         {false, false, true, DrawState::Normal, 100, 100, -20, true, 0}},
        {"re-entering while pressed shows pressed again",
         join({{Enter}, ticks(6), {Press}, ticks(6), {MoveOut, MoveIn}}),
         {true, true, true, DrawState::Pressed, 100, 100, -20, true, 0}},
        {"a press that leaves and re-enters clicks on release",
         join({{Enter}, ticks(6), {Press, MoveOut, MoveIn, Release}}),
         {true, true, false, DrawState::Normal, 100, 0, -20, true, 1}},
        {"a press released outside does not click",
         join({{Enter}, ticks(6), {Press, MoveOut, ReleaseOutside}}),
         {false, false, false, DrawState::Normal, 100, 0, -20, true, 0}},
    };
}

TEST_F(GlowButtonStates, EventSequencesDriveTheDrawStateBlendsAndTimer)
{
    // Each case calls SetUp itself, so every sequence starts on a fresh window and button.
    for (const StepCase &c : StepCases()) {
        SCOPED_TRACE(c.name);
        SetUp();
        run(c.steps);
        EXPECT_EQ(button->isHot(), c.e.hot);
        EXPECT_EQ(button->isPressedGlow(), c.e.pressedGlow);
        EXPECT_EQ(button->isPressInterrupted(), c.e.pressInterrupted);
        EXPECT_EQ(int(button->drawState()), int(c.e.state));
        EXPECT_EQ(button->hoverBlend(), c.e.hoverBlend);
        EXPECT_EQ(button->pressBlend(), c.e.pressBlend);
        EXPECT_EQ(button->blendStep(), c.e.step);
        EXPECT_EQ(button->hasFadeTimer(), c.e.timer);
        EXPECT_EQ(clicks->count(), c.e.clicks);
        // A case that ends with the button held is released outside it, which clicks nothing, so
        // no press carries into the next case.
        if (button->isButtonHeld())
            QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(50, 80));
    }
}

// The same sequences on the interaction alone, without a widget: a host that
// counts the clicks and keeps the fade timer's state.
class CountingHost : public GlowInteractionHost {
public:
    // Host that only records the fade timer's state and the click count; enabled() is always true
    // and every other callback does nothing.
    bool enabled() const override { return true; }
    void update() override {}
    void repaint() override {}
    void startFadeTimer() override { fadeTimer = true; }
    void stopFadeTimer() override { fadeTimer = false; }
    bool click() override
    {
        ++clicks;
        return true;
    }
    void mouseEntered() override {}
    void mouseLeft() override {}
    void raiseGroup(int) override {}
    bool actionOwnsCheck() const override { return false; }

    bool fadeTimer = false;
    int clicks = 0;
};

TEST(GlowInteractionAlone, StepSequencesLeaveWhatTheWidgetShows)
{
    // The button's size and the points the widget steps use.
    const QSize size(100, 41);
    // Points are in button coordinates for a 100 x 41 button, so out at (50, 80) lies below it.
    const QPoint in(50, 20), out(50, 80);
    for (const StepCase &c : StepCases()) {
        SCOPED_TRACE(c.name);
        CountingHost host;
        GlowInteraction button(host);
        for (Step step : c.steps) {
            switch (step) {
            case Enter:
                button.mouseEnter();
                break;
            case Leave:
                button.mouseLeave();
                break;
            case Press:
                button.press();
                break;
            case Release:
                button.release(in, size);
                break;
            case MoveOut:
            case MoveIn:
                // A held move calls trackPress and then followHeldPointer with the same point; the
                // table's MoveOut and MoveIn results come from that pair.
                button.trackPress(step == MoveIn ? in : out, size);
                button.followHeldPointer(step == MoveIn ? in : out, size);
                break;
            case ReleaseOutside:
                button.release(out, size);
                break;
            case Tick:
                button.fadeTick();
                break;
            }
        }
        EXPECT_EQ(button.hot(), c.e.hot);
        EXPECT_EQ(button.pressedGlow(), c.e.pressedGlow);
        EXPECT_EQ(button.pressInterrupted(), c.e.pressInterrupted);
        EXPECT_EQ(int(button.drawState()), int(c.e.state));
        EXPECT_EQ(button.hoverBlend(), c.e.hoverBlend);
        EXPECT_EQ(button.pressBlend(), c.e.pressBlend);
        EXPECT_EQ(button.blendStep(), c.e.step);
        // host.fadeTimer takes the place of the widget's hasFadeTimer.
        EXPECT_EQ(host.fadeTimer, c.e.timer);
        EXPECT_EQ(host.clicks, c.e.clicks);
    }
}

TEST_F(GlowButtonStates, FadesBlendTheBodyColours)
{
    const TGlowButtonAppearance &a = *button->Appearance();
    // After Enter and 2 ticks hoverBlend is 40, so each body colour is Blend(hot, normal, 40). The
    // gradient kinds are not blended but taken from the hot set.
    run(join({{Enter}, ticks(2)}));
    auto set = button->chooseColors();
    EXPECT_EQ(set.color, Blend(a.ColorHot(), a.Color(), 40));
    EXPECT_EQ(set.mirror, Blend(a.ColorMirrorHot(), a.ColorMirror(), 40));
    EXPECT_EQ(set.border, Blend(a.BorderColorHot(), a.BorderColor(), 40));
    EXPECT_EQ(set.gradient, a.GradientHot()); // the kinds are those of the chosen set

    // Four more ticks finish the hover fade at 100; a press and 2 ticks put pressBlend at 40,
    // blending the down colours over the hot ones.
    run(join({ticks(4), {Press}, ticks(2)}));
    set = button->chooseColors();
    EXPECT_EQ(set.colorTo, Blend(a.ColorDownTo(), a.ColorHotTo(), 40));
    EXPECT_EQ(set.border, Blend(a.BorderColorDown(), a.BorderColorHot(), 40));

    // Six ticks after the release end the press fade, the timer is gone, and the plain hot colours
    // remain.
    run(join({ticks(4), {Release}, ticks(6)}));
    set = button->chooseColors();
    EXPECT_FALSE(button->hasFadeTimer());
    EXPECT_EQ(set.color, a.ColorHot());
}

TEST_F(GlowButtonStates, WithoutAGlowIntervalLooksChangeAtOnce)
{
    // Zero and negative intervals both skip the fade timer: each look shows at once, and a full
    // press and release still clicks once.
    for (int interval : {0, -5}) {
        SCOPED_TRACE(interval);
        button->SetGlowInterval(interval);
        run({Enter});
        EXPECT_FALSE(button->hasFadeTimer());
        EXPECT_EQ(button->chooseColors().color, button->Appearance()->ColorHot());
        run({Press});
        EXPECT_FALSE(button->hasFadeTimer());
        EXPECT_EQ(button->chooseColors().color, button->Appearance()->ColorDown());
        run({Release, Leave});
        EXPECT_FALSE(button->hasFadeTimer());
        EXPECT_EQ(button->chooseColors().color, button->Appearance()->Color());
        EXPECT_EQ(clicks->count(), 1);
        clicks->clear();
    }
}

TEST_F(GlowButtonStates, RealTimerRunsTheFadeAndGoesAway)
{
    // With a 30 ms interval, five 20-point steps and the final tick take about 180 ms, well inside
    // the 2 s wait.
    button->SetGlowInterval(30);
    run({Enter});
    ASSERT_TRUE(button->hasFadeTimer());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !button->hasFadeTimer(); }, 2000));
    EXPECT_EQ(button->hoverBlend(), 100);
}

TEST_F(GlowButtonStates, DisabledButtonIgnoresTheMouseAndRecovers)
{
    // A disabled button neither clicks nor goes hot, and draws the disabled colour and state.
    button->setEnabled(false);
    run({Enter, Press, Release});
    EXPECT_EQ(clicks->count(), 0);
    EXPECT_EQ(button->chooseColors().color, button->Appearance()->ColorDisabled());
    EXPECT_EQ(int(button->drawState()), int(DrawState::Disabled));
    button->setEnabled(true);
    // drawState is read after chooseColors, which the test relies on to bring the draw state up to
    // date.
    run({Leave});
    button->chooseColors();
    EXPECT_EQ(int(button->drawState()), int(DrawState::Normal));
    run({Enter, Press, Release});
    EXPECT_EQ(clicks->count(), 1);
}

TEST_F(GlowButtonStates, DownFollowsStyleAndGroup)
{
    // A plain button is never down.
    button->SetDown(true);
    EXPECT_FALSE(button->Down());

    // A check button toggles on every press and shows pressed while down.
    button->SetStyle(bsCheck);
    run({Enter, Press, Release});
    EXPECT_TRUE(button->Down());
    button->chooseColors();
    EXPECT_EQ(int(button->drawState()), int(DrawState::Pressed));
    run({Press, Release});
    EXPECT_FALSE(button->Down());
    EXPECT_EQ(clicks->count(), 2);
}

TEST_F(GlowButtonStates, GroupButtonsRaiseEachOther)
{
    // A second button in the same window joins group 1 with the first.
    auto *other = new TAdvGlowButton(&window());
    other->SetGlowInterval(1000000);
    other->move(160, 50);
    other->show();
    QCoreApplication::processEvents();
    for (TAdvGlowButton *b : {button, other})
        b->SetGroupIndex(1);

    // A group button goes down on click and draws Checked, where a check button draws Pressed.
    run({Enter, Press, Release});
    EXPECT_TRUE(button->Down());
    EXPECT_EQ(int(button->drawState()), int(DrawState::Checked));

    // Without AllowAllUp a down button of a group stays down.
    run({Press, Release});
    EXPECT_TRUE(button->Down());

    // Setting another group member down raises this one and returns it to Normal.
    other->SetDown(true);
    EXPECT_TRUE(other->Down());
    EXPECT_FALSE(button->Down());
    EXPECT_EQ(int(button->drawState()), int(DrawState::Normal));

    // With AllowAllUp the down button may be raised, leaving no member down.
    other->SetAllowAllUp(true);
    other->SetDown(false);
    EXPECT_FALSE(other->Down());
}

TEST_F(GlowButtonStates, RepeatClickClicksWhileHeld)
{
    // Each repeat tick while held clicks once, the release adds one more click, and a tick after
    // release clicks nothing.
    button->SetRepeatClick(true);
    run({Enter, Press});
    ASSERT_TRUE(button->hasRepeatTimer());
    button->RepeatTimerTick();
    button->RepeatTimerTick();
    EXPECT_EQ(clicks->count(), 2);
    run({Release});
    EXPECT_EQ(clicks->count(), 3);
    button->RepeatTimerTick(); // not held any more
    EXPECT_EQ(clicks->count(), 3);
}

TEST_F(GlowButtonStates, FailingRepeatClickStopsTheRepeatTimer)
{
    button->SetRepeatClick(true);
    // A throwing OnClick handler must come out of RepeatTimerTick and leave the button's only
    // child timer stopped, so the failure does not repeat.
    QObject::connect(button, &TAdvGlowButton::OnClick, [] { throw std::runtime_error("boom"); });
    run({Enter, Press});
    EXPECT_THROW(button->RepeatTimerTick(), std::runtime_error);
    const auto timers = button->findChildren<QTimer *>();
    ASSERT_EQ(timers.size(), 1);
    EXPECT_FALSE(timers.front()->isActive());
    // The handler is removed first so that the click from the release does not throw.
    QObject::disconnect(button, &TAdvGlowButton::OnClick, nullptr, nullptr);
    run({Release});
}

TEST_F(GlowButtonStates, ClickSetsTheModalResultOfADialog)
{
    QDialog dialog;
    dialog.resize(200, 100);
    auto *ok = new TAdvGlowButton(&dialog);
    ok->SetGlowInterval(1000000);
    ok->SetModalResult(7);
    // exec() runs its own event loop, so the click is queued to run inside it; a click with
    // ModalResult 7 makes exec return 7.
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        QTest::mouseClick(ok, Qt::LeftButton, {}, QPoint(20, 20));
    });
    EXPECT_EQ(dialog.exec(), 7);
}

TEST_F(GlowButtonStates, AutoSizeMeasuresTheCaption)
{
    button->SetCaption(QStringLiteral("A rather long caption"));
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(13);
    button->setFont(f);
    button->SetWordWrap(false);
    button->SetAutoSize(true);
    const QSize text =
        QFontMetrics(button->captionFont())
            .boundingRect(QRect(0, 0, 4096, 4096), Qt::TextSingleLine, button->Caption())
            .size();
    // Width is 3*2 + caption width + 2*1 + 2, and the drop-down part adds 14; a 150-pixel caption
    // gives 160, or 174 with the drop-down. Height is 2*2 + caption height + 2*1.
    EXPECT_EQ(button->width(), 3 * 2 + text.width() + 2 * 1 + 2);
    EXPECT_EQ(button->height(), 2 * 2 + text.height() + 2 * 1);
    button->SetDropDownButton(true);
    EXPECT_EQ(button->width(), 3 * 2 + text.width() + 2 * 1 + 2 + 14);
}

} // namespace

namespace {

// Button at (50, 50) with fading off, in a window shown before each test.
class GlowButtonExtras : public ::testing::Test {
protected:
    void SetUp() override
    {
        QCursor::setPos(2000, 2000);
        window.resize(300, 200);
        button = new TAdvGlowButton(&window);
        button->SetGlowInterval(0);
        button->move(50, 50);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    QWidget window;
    TAdvGlowButton *button = nullptr;
};

TEST_F(GlowButtonExtras, DropDownPartOpensTheMenuInsteadOfClicking)
{
    // The menu has no parent, so the test deletes it and then checks that the button forgets it.
    auto *menu = new QMenu;
    QAction *item = menu->addAction(QStringLiteral("Item"));
    QSignalSpy chosen(item, &QAction::triggered);
    QSignalSpy clicks(button, &TAdvGlowButton::OnClick);
    QSignalSpy dropDowns(button, &TAdvGlowButton::OnDropDown);
    button->SetDropDownButton(true);
    button->SetDropDownMenu(menu);

    QPoint menuAt;
    // The menu opens while mousePress is still running, so this queued call waits for the popup,
    // records its position, triggers the item and closes it, which lets mousePress return.
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
        menuAt = QApplication::activePopupWidget()->pos();
        item->trigger();
        QApplication::activePopupWidget()->close();
    });
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(95, 20)); // the last 14 pixels
    EXPECT_EQ(dropDowns.count(), 1);
    EXPECT_EQ(chosen.count(), 1);
    // The menu opens at the button's bottom-left corner, in global coordinates.
    EXPECT_EQ(menuAt, button->mapToGlobal(QPoint(0, button->height())));
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(95, 20));
    EXPECT_EQ(clicks.count(), 0);
    // Pressing the drop-down part starts no pressed glow, and its release clicks nothing.
    EXPECT_FALSE(button->isPressedGlow());

    // The rest of a split button is an ordinary button.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(dropDowns.count(), 1);

    // A removed menu is forgotten.
    delete menu;
    EXPECT_EQ(button->DropDownMenu(), nullptr);
}

TEST_F(GlowButtonExtras, ShortCutHintShowsBesideTheButtonUntilHidden)
{
    // The hint shows as a visible top-level tool-tip window, found by scanning the top-level
    // widgets.
    button->SetShortCutHint(QStringLiteral("K"));
    button->ShowShortCutHint();
    QWidget *bubble = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->windowFlags().testFlag(Qt::ToolTip))
            bubble = w;
    }
    ASSERT_NE(bubble, nullptr);
    const QRect b(button->mapToGlobal(QPoint(0, 0)), button->size());
    EXPECT_LT(bubble->geometry().top(), b.top()); // shpTop: straddles the top edge
    EXPECT_GT(bubble->geometry().bottom(), b.top());
    button->HideShortCutHint();
    EXPECT_FALSE(bubble->isVisible());
}

TEST_F(GlowButtonExtras, VersionAndDefaults)
{
    EXPECT_EQ(button->Version(), QStringLiteral("2.1.0.6"));
    EXPECT_EQ(button->size(), QSize(100, 41));
    EXPECT_EQ(button->AntiAlias(), aaClearType);
    EXPECT_EQ(button->BorderStyle(), TAdvGlowButton::bsSingle);
    EXPECT_EQ(button->FocusType(), ftBorder);
    EXPECT_EQ(button->Layout(), blGlyphLeft);
    EXPECT_EQ(button->ImageIndex(), -1);
    EXPECT_EQ(button->Spacing(), 2);
    EXPECT_EQ(button->MarginHorz(), 1);
    EXPECT_EQ(button->InitRepeatPause(), 400);
    EXPECT_EQ(button->RepeatPause(), 100);
    EXPECT_EQ(button->NotesFont().family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(button->NotesFont().pointSize(), 8);
    EXPECT_FALSE(button->TabStop());
    // No focus policy goes with TabStop being false.
    EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(button->Rounded());
    EXPECT_TRUE(button->WordWrap());
    EXPECT_EQ(button->ModalResult(), 0);
}

} // namespace
