/*
 * Tests TAdvCircularProgress, a ring of 12 segments with a moving head. The tests cover its
 * defaults, when its timer runs, its sweep angle for each size, and how the head moves over two
 * turns. They also cover the progress share shown from the position, the rules for range writes,
 * pausing while disabled, partial repaints and the colours it paints. Most tests call timerTick by
 * hand with a very long interval. ring() turns the segment colours into a 12-letter string, so
 * whole ring states compare in one line.
 */
#include "ui/controls/circularprogress.h"

#include <QPaintEvent>
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace {

// One letter per segment 1..12: H head, A active, I inactive, P progress.
std::string ring(const TAdvCircularProgress &p)
{
    // The comparisons run in order, so the head colour wins; a colour matching none of the four
    // gives '?'.
    const TProgressAppearance &a = *p.Appearance();
    std::string s;
    for (int i = 1; i <= 12; ++i) {
        const TColor c = p.segmentColor(i);
        s += c == a.TransitionSegmentColor() ? 'H'
             : c == a.ActiveSegmentColor()   ? 'A'
             : c == a.ProgressSegmentColor() ? 'P'
             : c == a.InActiveSegmentColor() ? 'I'
                                             : '?';
    }
    return s;
}

// The point in the middle of segment i of a ring of the given size.
QPoint segmentCentre(int i, int size, int sweep)
{
    // Segment i starts (i-1)*30 degrees clockwise from the top, because y grows downwards; half
    // the sweep reaches its middle. With size 60 and sweep 24, segment 1 is at -78 degrees and
    // radius 22.8, giving the point (35, 8).
    const double deg = (i - 1) * 30 - 90 + sweep / 2.0;
    const double rad = deg * M_PI / 180.0;
    const double r = size * 0.38;
    return QPoint(int(std::lround(size / 2.0 + r * std::cos(rad))),
                  int(std::lround(size / 2.0 + r * std::sin(rad))));
}

class CircularProgress : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Ticks are driven by hand; the real timer would fire too rarely to matter.
        progress.SetInterval(1000000);
    }
    void ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            progress.timerTick();
    }
    TAdvCircularProgress progress;
};

TEST_F(CircularProgress, DefaultsAndGeometry)
{
    EXPECT_EQ(progress.size(), QSize(60, 60));
    EXPECT_EQ(progress.Min(), 0);
    EXPECT_EQ(progress.Max(), 100);
    EXPECT_EQ(progress.Position(), 0);
    EXPECT_EQ(progress.Step(), 10);
    EXPECT_EQ(progress.Version(), QStringLiteral("1.0.1.1"));
    EXPECT_EQ(progress.Appearance()->BackGroundColor(), clNone);
    EXPECT_EQ(progress.Appearance()->BorderColor(), clNone);
    EXPECT_EQ(progress.Appearance()->ActiveSegmentColor(), TColor(16752543));
    EXPECT_EQ(progress.Appearance()->InActiveSegmentColor(), TColor(12632256));
    EXPECT_EQ(progress.Appearance()->TransitionSegmentColor(), TColor(10485760));
    EXPECT_EQ(progress.Appearance()->ProgressSegmentColor(), TColor(4194432));
    EXPECT_EQ(progress.sweepAngle(), 24);
    // A 32-pixel hole centred in the 60-pixel box: 14 + 32 + 14 = 60.
    EXPECT_EQ(progress.holeRect(), QRectF(14, 14, 32, 32));
    progress.SetInterval(100);
    EXPECT_EQ(progress.Interval(), 100);
    EXPECT_FALSE(progress.isTimerActive()) << "created stopped";
}

TEST(CircularProgressTimer, StartsAtTheEndOfLoadingOrOnAnEnabledChange)
{
    struct Step {
        const char *what;
        std::function<void(TAdvCircularProgress &)> act;
        bool active;
    };
    // Every step acts on the same control, and the timer state is checked after each one, so each
    // row depends on the rows before it.
    const Step steps[] = {
        {"a new control", [](TAdvCircularProgress &) {}, false},
        {"the form disables it while loading", [](auto &p) { p.setEnabled(false); }, false},
        {"loading ends", [](auto &p) { p.ensurePolished(); }, false},
        {"a run enables it", [](auto &p) { p.setEnabled(true); }, true},
        {"interval 0 stops it", [](auto &p) { p.SetInterval(0); }, false},
        {"a positive interval resumes", [](auto &p) { p.SetInterval(100); }, true},
        {"the run ends", [](auto &p) { p.setEnabled(false); }, false},
    };
    TAdvCircularProgress progress;
    for (const Step &s : steps) {
        s.act(progress);
        EXPECT_EQ(progress.isTimerActive(), s.active) << s.what;
    }

    TAdvCircularProgress enabledAtLoad;
    // Loading a control that is already enabled starts its timer straight away.
    enabledAtLoad.Loaded();
    EXPECT_TRUE(enabledAtLoad.isTimerActive()) << "loaded enabled";
}

TEST_F(CircularProgress, SweepAngleFollowsTheLargerSide)
{
    // Cases on either side of each threshold of the larger side: below 40 gives 22, 40 to 59 gives
    // 23, 60 to 99 gives 24, 100 to 199 gives 25, and 200 or more gives 26. 39x20 and 20x99 show
    // that only the larger side counts.
    const std::pair<QSize, int> cases[] = {
        {{30, 30}, 22}, {{39, 20}, 22},   {{40, 40}, 23},   {{59, 59}, 23},  {{60, 60}, 24},
        {{20, 99}, 24}, {{100, 100}, 25}, {{199, 199}, 25}, {{200, 50}, 26}, {{250, 250}, 26},
    };
    for (const auto &[size, sweep] : cases) {
        progress.resize(size);
        EXPECT_EQ(progress.sweepAngle(), sweep) << size.width() << "x" << size.height();
    }
}

TEST_F(CircularProgress, HeadPaintsOneTurnActiveAndTheNextInactive)
{
    struct Case {
        int totalTicks;
        const char *expected;
        bool firstTurn;
    } cases[] = {
        {0, "HIIIIIIIIIII", true},   {1, "AHIIIIIIIIII", true},   {11, "AAAAAAAAAAAH", true},
        {12, "HAAAAAAAAAAA", false}, {13, "IHAAAAAAAAAA", false}, {23, "IIIIIIIIIIIH", false},
        {24, "HIIIIIIIIIII", true},
    };
    int done = 0;
    for (const Case &c : cases) {
        // Cumulative: only the ticks not yet done run, so each row continues from the last.
        ticks(c.totalTicks - done);
        done = c.totalTicks;
        EXPECT_EQ(ring(progress), c.expected) << "after " << c.totalTicks << " ticks";
        EXPECT_EQ(progress.isFirstTurn(), c.firstTurn) << "after " << c.totalTicks << " ticks";
    }
}

TEST_F(CircularProgress, PositionColoursItsShareOfTheRing)
{
    progress.SetMax(8);
    progress.SetPosition(3); // 3 of 8 is 4.5 twelfths: four progress segments
    EXPECT_EQ(progress.head(), 3);
    // 4.5 twelfths truncates to 4 segments.
    EXPECT_EQ(progress.progressCount(), 4);
    // SetPosition puts the head on the position value itself, 3 here; segment 4 shows progress.
    EXPECT_EQ(ring(progress), "AAHPIIIIIIII");
    ticks(1);
    // The head now covers the only progress segment.
    EXPECT_EQ(ring(progress), "AAAHIIIIIIII");

    // At Max every segment not yet swept shows the progress colour.
    progress.SetPosition(8);
    EXPECT_EQ(progress.progressCount(), 12);
    ticks(1);
    // The head was put on 8, so one tick lands it on 9; segments 10 to 12 show progress.
    EXPECT_EQ(ring(progress), "AAAAAAAAHPPP");

    // The share counts from Min: 30 of 50 is 7.2 twelfths.
    progress.SetMax(100);
    progress.SetMin(50);
    EXPECT_EQ(progress.Position(), 50);
    progress.SetPosition(80);
    // (80 - 50) / (100 - 50) * 12 = 7.2, truncated to 7.
    EXPECT_EQ(progress.progressCount(), 7);
    // The head follows the position off the ring and wraps into the second turn.
    ticks(1);
    EXPECT_EQ(progress.head(), 1);
    EXPECT_FALSE(progress.isFirstTurn());
    EXPECT_EQ(ring(progress), "HAAAAAAAAAAA");
    ticks(8);
    // Head on 9 in the second turn: segments 1 to 7 show progress, 8 has been swept inactive, and
    // 10 to 12 still show the first turn's active colour.
    EXPECT_EQ(ring(progress), "PPPPPPPIHAAA");

    progress.SetPosition(50);
    // At Min the count is -1, not 0.
    EXPECT_EQ(progress.progressCount(), -1);
}

TEST_F(CircularProgress, RangeWritesFollowTheirRules)
{
    struct Step {
        char what; // n min, x max, p position
        int value;
        int min, max, position;
    } steps[] = {
        {'p', 40, 0, 100, 40}, {'p', 101, 0, 100, 40}, {'p', -1, 0, 100, 40}, {'x', 30, 0, 30, 30},
        {'x', -5, 0, 30, 30},  {'n', 20, 20, 30, 30},  {'n', 31, 20, 30, 30}, {'n', -1, 20, 30, 30},
        {'x', 10, 20, 30, 30}, {'n', 0, 0, 30, 30},    {'p', 5, 0, 30, 5},    {'n', 10, 10, 30, 10},
    };
    for (const Step &s : steps) {
        if (s.what == 'n')
            progress.SetMin(s.value);
        else if (s.what == 'x')
            progress.SetMax(s.value);
        else
            progress.SetPosition(s.value);
        EXPECT_EQ(progress.Min(), s.min) << s.what << " " << s.value;
        EXPECT_EQ(progress.Max(), s.max) << s.what << " " << s.value;
        EXPECT_EQ(progress.Position(), s.position) << s.what << " " << s.value;
    }
}

TEST_F(CircularProgress, DisabledRingStopsWhereItIsAndResumes)
{
    // Counts OnProgressUpdate emissions across both the enabled and the disabled ticks.
    QSignalSpy updates(&progress, &TAdvCircularProgress::OnProgressUpdate);
    ticks(4);
    progress.setEnabled(false);
    EXPECT_FALSE(progress.isTimerActive());
    ticks(3);
    // Four ticks moved the head from 1 to 5; the three disabled ticks left it there.
    EXPECT_EQ(progress.head(), 5);
    EXPECT_EQ(updates.count(), 7); // fired on every tick, moving or not
    progress.setEnabled(true);
    EXPECT_TRUE(progress.isTimerActive());
    ticks(1);
    EXPECT_EQ(progress.head(), 6);
    progress.hide(); // hidden but enabled keeps turning
    EXPECT_TRUE(progress.isTimerActive());
}

TEST_F(CircularProgress, RealTimerTurnsTheHead)
{
    progress.SetInterval(10);
    progress.Loaded();
    // Polls for up to 3 seconds until the 10 ms timer has moved the head at least three times.
    EXPECT_TRUE(QTest::qWaitFor([&] { return progress.head() >= 4; }, 3000));
}

// Records the area of each paint.
class PaintRecorder : public QObject {
public:
    QRegion painted;
    // Collects the union of paint regions and returns false, so the control still paints.
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent *>(e)->region();
        return false;
    }
};

TEST(CircularProgressPaint, TickRepaintsOnlyThePartThatChanged)
{
    QWidget window;
    window.resize(200, 200);
    auto *progress = new TAdvCircularProgress(&window);
    // The interval is so long that only the hand-driven ticks move the head.
    progress->SetInterval(1000000);
    progress->move(100, 40);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    PaintRecorder recorder;
    progress->installEventFilter(&recorder);

    struct Case {
        int newHead;
        QRect area;
    } cases[] = {
        {2, {30, 0, 30, 30}},  {3, {30, 0, 30, 30}}, {4, {30, 0, 30, 60}}, {5, {30, 30, 30, 30}},
        {6, {30, 30, 30, 30}}, {7, {0, 30, 60, 30}}, {8, {0, 30, 34, 30}}, {9, {0, 30, 34, 30}},
        {10, {0, 0, 30, 60}},  {11, {0, 0, 30, 34}}, {12, {0, 0, 30, 34}}, {1, {0, 0, 60, 30}},
    };
    // Flushes the paints of the first show before any recording starts.
    QCoreApplication::processEvents();
    for (const Case &c : cases) {
        recorder.painted = QRegion();
        progress->timerTick();
        ASSERT_EQ(progress->head(), c.newHead);
        EXPECT_EQ(progress->tickArea(c.newHead), c.area) << "head " << c.newHead;
        // Lets the pending update be delivered so the recorder sees its paint.
        QTest::qWait(1);
        QCoreApplication::processEvents();
        EXPECT_EQ(recorder.painted.boundingRect(), c.area) << "head " << c.newHead;
    }
}

TEST(CircularProgressPaint, SegmentsShowTheirColoursAroundAnOpenCentre)
{
    QWidget window;
    window.resize(100, 100);
    QPalette pal = window.palette();
    pal.setColor(QPalette::Window, Qt::white);
    window.setPalette(pal);
    // A white background makes the hole and the gaps between segments show as white.
    window.setAutoFillBackground(true);
    auto *progress = new TAdvCircularProgress(&window);
    progress->SetInterval(1000000);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Three ticks: segments 1 to 3 active, head on 4, the rest inactive.
    for (int i = 0; i < 3; ++i)
        progress->timerTick();
    const QImage img = window.grab(progress->geometry()).toImage();
    const TProgressAppearance &a = *progress->Appearance();
    const int sweep = progress->sweepAngle();
    EXPECT_EQ(img.pixel(segmentCentre(1, 60, sweep)), ToQColor(a.ActiveSegmentColor()).rgb());
    EXPECT_EQ(img.pixel(segmentCentre(4, 60, sweep)), ToQColor(a.TransitionSegmentColor()).rgb());
    EXPECT_EQ(img.pixel(segmentCentre(7, 60, sweep)), ToQColor(a.InActiveSegmentColor()).rgb());
    EXPECT_EQ(img.pixel(30, 30), qRgb(255, 255, 255)); // the hole
    // Between two segments the window shows through.
    const double gapDeg = -90 + sweep + (30 - sweep) / 2.0;
    const QPoint gap(int(std::lround(30 + 23 * std::cos(gapDeg * M_PI / 180))),
                     int(std::lround(30 + 23 * std::sin(gapDeg * M_PI / 180))));
    // At least 245 rather than exactly white, which leaves room for smoothed edges.
    EXPECT_GE(qGray(img.pixel(gap)), 245);
}

} // namespace
