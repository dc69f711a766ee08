/*
 * Tests TAdvProgress against its defaults, its rendering in smooth and block styles, both
 * orientations, its range rules and its stepping. Setters store values while no window handle
 * exists; clamping to the range starts only once a handle does. The handle is created by show,
 * HandleNeeded or a colour change. Invalid ranges throw EControlError and leave every value
 * unchanged, while the plain TProgressBar throws EInvalidOperation with its own class name.
 */
#include "ui/controls/advprogress.h"
#include "ui/controls/controlerrors.h"

#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

TEST(AdvProgress, Defaults)
{
    TAdvProgress bar;
    // The defaults are 150x17, range 0..100, step 10, block style, horizontal, highlight on window
    // colour, and no handle yet.
    EXPECT_EQ(bar.size(), QSize(150, 17));
    EXPECT_EQ(bar.Min(), 0);
    EXPECT_EQ(bar.Max(), 100);
    EXPECT_EQ(bar.Position(), 0);
    EXPECT_EQ(bar.Step(), 10);
    EXPECT_FALSE(bar.Smooth());
    EXPECT_EQ(bar.Orientation(), TProgressBar::pbHorizontal);
    EXPECT_EQ(bar.BarColor(), clHighlight);
    EXPECT_EQ(bar.BkColor(), clWindow);
    EXPECT_EQ(bar.Version(), QStringLiteral("1.2.0.0"));
    EXPECT_FALSE(bar.HandleAllocated());
}

// The main window's bar: 481 x 17, smooth, highlight on window colour.
TEST(AdvProgress, ShowsThreeEighthsSmoothlyInItsColours)
{
    // The bar sits in a shown parent, so grab paints the colours as the window would.
    QWidget window;
    window.resize(500, 40);
    auto *bar = new TAdvProgress(&window);
    bar->setGeometry(10, 10, 481, 17);
    bar->SetSmooth(true);
    bar->SetBarColor(clHighlight);
    bar->SetBkColor(clWindow);
    bar->SetMax(8);
    bar->SetPosition(3);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QImage img = bar->grab().toImage();
    const QRgb highlight = ToQColor(clHighlight).rgb();
    const QRgb background = ToQColor(clWindow).rgb();
    // Inside the one-pixel frame 479 pixels; three eighths of them are 180.
    const int filled = 180;
    // Row 8 is mid-height. Columns 1 through 180 must be bar colour and 181 through 479
    // background; columns 0 and 480 belong to the frame.
    for (int x = 1; x <= filled; ++x)
        ASSERT_EQ(img.pixel(x, 8), highlight) << "x " << x;
    for (int x = filled + 1; x < 480; ++x)
        ASSERT_EQ(img.pixel(x, 8), background) << "x " << x;
    // Column 100 lies inside the filled part, so every row inside the frame, 1 through 15, must be
    // filled.
    for (int y = 1; y < 16; ++y)
        EXPECT_EQ(img.pixel(100, y), highlight) << "y " << y;
}

TEST(AdvProgress, BlocksWhenNotSmooth)
{
    TAdvProgress bar;
    bar.resize(200, 17);
    bar.SetPosition(100);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    const QImage img = bar.grab().toImage();
    // A full non-smooth bar draws separate blocks, so the colour along row 8 changes many times.
    // More than 20 changes across 196 columns rules out a solid fill.
    int gaps = 0;
    for (int x = 2; x < 198; ++x)
        gaps += img.pixel(x, 8) != img.pixel(x - 1, 8) ? 1 : 0;
    EXPECT_GT(gaps, 20);
}

TEST(AdvProgress, KeepsThePositionUntilTheWindowExists)
{
    // Before show, SetPosition stores any value. Afterwards positions clamp to 0..8, so 12 reads
    // as 8 and -4 as 0.
    TAdvProgress bar;
    bar.SetMax(8);
    bar.SetPosition(3);
    EXPECT_FALSE(bar.HandleAllocated());
    bar.SetPosition(12); // nothing clamps it yet
    EXPECT_EQ(bar.Position(), 12);
    bar.SetPosition(3);
    bar.show();
    ASSERT_TRUE(bar.HandleAllocated());
    EXPECT_EQ(bar.Position(), 3);
    bar.SetPosition(12); // the window clamps into its range
    EXPECT_EQ(bar.Position(), 8);
    bar.SetPosition(-4);
    EXPECT_EQ(bar.Position(), 0);
}

TEST(AdvProgress, RecreatingTheWindowKeepsPositionAndColours)
{
    TAdvProgress bar;
    bar.SetBarColor(clRed);
    // SetBarColor alone creates the handle. The smooth and orientation changes that follow must
    // keep position 5 of 8 and the red colour.
    ASSERT_TRUE(bar.HandleAllocated());
    bar.SetMax(8);
    bar.SetPosition(5);
    bar.SetSmooth(true);
    bar.SetOrientation(TProgressBar::pbVertical);
    EXPECT_EQ(bar.Position(), 5);
    EXPECT_EQ(bar.Max(), 8);
    bar.resize(17, 80);
    const QImage img = bar.grab().toImage();
    // Vertical bars fill upward from the bottom edge, so the pixel near the bottom is red and the
    // one near the top is still background.
    EXPECT_EQ(img.pixel(8, 77), qRgb(255, 0, 0)); // filled from the bottom
    EXPECT_EQ(img.pixel(8, 3), ToQColor(clWindow).rgb());
}

TEST(AdvProgress, LoweringTheMinimumMovesThePositionToIt)
{
    TAdvProgress bar;
    bar.HandleNeeded();
    // With range 10..50 and position 30, a same or larger maximum leaves the position alone.
    // Lowering the minimum to 5 pulls the position down to 5, and raising it to 20 lets the window
    // clamp 5 up to 20.
    bar.SetRange(10, 50);
    bar.SetPosition(30);
    bar.SetMax(50); // unchanged: nothing happens
    EXPECT_EQ(bar.Position(), 30);
    bar.SetMax(60);
    EXPECT_EQ(bar.Position(), 30);
    bar.SetMin(5);
    EXPECT_EQ(bar.Position(), 5);
    bar.SetMin(20); // raising it leaves the window to clamp
    EXPECT_EQ(bar.Position(), 20);
}

TEST(AdvProgress, RangeErrors)
{
    struct Case {
        const char *name;
        bool bits32;
        std::function<void(TAdvProgress &)> act;
        const char *message; // nullptr: accepted
    };
    // Each case starts a fresh bar at 0..100, position 40. An inverted range is reported first. In
    // 16-bit mode any value outside 0..65535 is reported next, while 32-bit mode accepts large and
    // negative ranges.
    const Case cases[] = {
        {"maximum below minimum", true, [](TAdvProgress &b) { b.SetMax(-1); },
         "TAdvProgress property out of range"},
        {"minimum above maximum", true, [](TAdvProgress &b) { b.SetMin(101); },
         "TAdvProgress property out of range"},
        {"inverted range", true, [](TAdvProgress &b) { b.SetRange(9, 8); },
         "TAdvProgress property out of range"},
        {"32-bit range beyond 16 bits", true, [](TAdvProgress &b) { b.SetMax(100000); }, nullptr},
        {"32-bit negative range", true, [](TAdvProgress &b) { b.SetRange(-50, -10); }, nullptr},
        {"16-bit maximum 65535", false, [](TAdvProgress &b) { b.SetMax(65535); }, nullptr},
        {"16-bit maximum 65536", false, [](TAdvProgress &b) { b.SetMax(65536); },
         "Value must be between 0 and 65535"},
        {"16-bit negative minimum", false, [](TAdvProgress &b) { b.SetMin(-1); },
         "Value must be between 0 and 65535"},
        {"16-bit position 70000", false, [](TAdvProgress &b) { b.SetPosition(70000); },
         "Value must be between 0 and 65535"},
        {"16-bit inverted range reports the order first", false,
         [](TAdvProgress &b) { b.SetRange(70000, -1); }, "TAdvProgress property out of range"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TAdvProgress bar;
        bar.Set32BitMode(c.bits32);
        bar.SetPosition(40);
        if (!c.message) {
            EXPECT_NO_THROW(c.act(bar));
            continue;
        }
        try {
            c.act(bar);
            ADD_FAILURE() << "no error";
        } catch (const EControlError &e) {
            EXPECT_EQ(e.message(), QString::fromLatin1(c.message));
        }
        // Nothing was changed.
        EXPECT_EQ(bar.Min(), 0);
        EXPECT_EQ(bar.Max(), 100);
        EXPECT_EQ(bar.Position(), 40);
    }
    // The base class names itself in the message and throws a different exception type.
    TProgressBar plain;
    EXPECT_THROW(plain.SetMax(-1), EInvalidOperation);
    try {
        plain.SetMax(-1);
    } catch (const EInvalidOperation &e) {
        EXPECT_EQ(e.message(), QStringLiteral("TProgressBar property out of range"));
    }
}

TEST(AdvProgress, StepItWrapsAndStepByClamps)
{
    TAdvProgress bar;
    bar.HandleNeeded();
    // StepIt wraps and StepBy clamps. With step 3, the third StepIt gives 9, which is past 8, so
    // the position lands on 1. StepBy(20) from 1 stops at the maximum, 8.
    bar.SetMax(8);
    bar.SetStep(3);
    bar.StepIt();
    bar.StepIt();
    EXPECT_EQ(bar.Position(), 6);
    bar.StepIt(); // 9 is past 8: starts over from the minimum
    EXPECT_EQ(bar.Position(), 1);
    bar.StepBy(20);
    EXPECT_EQ(bar.Position(), 8);
}

} // namespace
