/*
 * Renders a glow button inside a plain window of a known background colour and checks single
 * pixels of the grabbed image against expected colours. The tests cover the normal, hot, pressed,
 * disabled, focused, square, borderless and transparent looks, and the choice of caption font.
 * Each test gets a 100 x 41 button at the window's top-left with fading off, so a state change
 * shows in the very next grab. The helpers compare colours channel by channel within a tolerance
 * and count the pixels that pass a colour test.
 */
#include "ui/controls/glowbutton.h"

#include <QTest>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

using DrawState = TAdvCustomGlowButton::DrawState;

// Window background; a grabbed pixel of this colour lies outside the button's painted shape.
constexpr QRgb kParent = qRgb(240, 240, 240);

::testing::AssertionResult near(QRgb actual, QRgb expected, int tolerance)
{
    // Each channel is checked on its own and alpha is ignored. With tolerance 3, (252,246,250)
    // passes for (249,249,249), but (253,249,249) fails on red.
    const int dr = std::abs(qRed(actual) - qRed(expected));
    const int dg = std::abs(qGreen(actual) - qGreen(expected));
    const int db = std::abs(qBlue(actual) - qBlue(expected));
    if (dr <= tolerance && dg <= tolerance && db <= tolerance)
        return ::testing::AssertionSuccess();
    // The message prints both colours so that a wrong pixel can be read straight from the test
    // log.
    return ::testing::AssertionFailure()
           << "got (" << qRed(actual) << "," << qGreen(actual) << "," << qBlue(actual)
           << ") expected (" << qRed(expected) << "," << qGreen(expected) << "," << qBlue(expected)
           << ") within " << tolerance;
}

// Goes through ToQColor so that appearance colours compare with grabbed pixels.
QRgb rgb(TColor c)
{
    return ToQColor(c).rgb();
}

// A default 100 x 41 button at the top-left of a button-face window; the
// window is grabbed so that the corners show what lies behind the button.
class GlowButtonPaint : public ::testing::Test {
protected:
    void SetUp() override
    {
        QCursor::setPos(2000, 2000);
        window.resize(200, 100);
        QPalette pal = window.palette();
        pal.setColor(QPalette::Window, QColor(kParent));
        window.setPalette(pal);
        // Auto-fill makes the window paint kParent wherever the button leaves pixels unpainted.
        window.setAutoFillBackground(true);
        button = new TAdvGlowButton(&window);
        // Interval 0 turns fading off, so looks change at once.
        button->SetGlowInterval(0);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // (150, 80) lies outside the button, which covers 0..99 x 0..40, so a later hover() is a
        // real entry.
        QTest::mouseMove(&window, QPoint(150, 80));
    }

    // Grabs only the button's rectangle from the window, so the corners show whatever the rounded
    // button did not paint.
    QImage shot() { return window.grab(button->geometry()).toImage(); }
    // (50, 20) is the button's centre.
    void hover() { QTest::mouseMove(&window, QPoint(50, 20)); }

    QWidget window;
    TAdvGlowButton *button = nullptr;
};

TEST_F(GlowButtonPaint, NormalLookIsWhiteOverASilverRamp)
{
    ASSERT_EQ(button->size(), QSize(100, 41));
    const QImage img = shot();
    // Upper half (rows 0..20) white.
    for (int y : {2, 10, 20})
        EXPECT_TRUE(near(img.pixel(50, y), qRgb(255, 255, 255), 0)) << "row " << y;
    // Lower half runs down from white towards silver at the bottom edge.
    int previous = 256;
    // The red channel must never rise going down the lower half. previous starts at 256, so row 21
    // always passes.
    for (int y = 21; y <= 39; ++y) {
        const int v = qRed(img.pixel(50, y));
        EXPECT_LE(v, previous) << "row " << y;
        previous = v;
    }
    EXPECT_TRUE(near(img.pixel(50, 21), qRgb(249, 249, 249), 3));
    EXPECT_TRUE(near(img.pixel(50, 39), qRgb(192, 192, 192), 6));
    // The border is silver on every side, the corners show the window.
    for (QPoint p : {QPoint(50, 0), QPoint(50, 40), QPoint(0, 20), QPoint(99, 20)})
        EXPECT_TRUE(near(img.pixel(p), qRgb(192, 192, 192), 0)) << p.x() << "," << p.y();
    // Rounded corners leave the four corner pixels showing the window.
    for (QPoint p : {QPoint(0, 0), QPoint(99, 0), QPoint(0, 40), QPoint(99, 40)})
        EXPECT_TRUE(near(img.pixel(p), kParent, 0)) << p.x() << "," << p.y();
}

TEST_F(GlowButtonPaint, HotLookUsesTheHotSetWithItsRadialGlows)
{
    hover();
    ASSERT_TRUE(button->isHot());
    const TGlowButtonAppearance &a = *button->Appearance();
    const QImage img = shot();
    EXPECT_TRUE(near(img.pixel(50, 0), rgb(a.BorderColorHot()), 0));
    // Outside the glows the solid grounds show: the upper colour down to row
    // 20, which overwrites the lower half's first two rows, then the lower.
    EXPECT_TRUE(near(img.pixel(3, 18), rgb(a.ColorHot()), 0));
    EXPECT_TRUE(near(img.pixel(3, 20), rgb(a.ColorHot()), 0));
    EXPECT_TRUE(near(img.pixel(3, 21), rgb(a.ColorMirrorHot()), 0));
    // The glows are brightest at their centre points on the outer edges.
    EXPECT_TRUE(near(img.pixel(50, 1), rgb(a.ColorHotTo()), 8));
    EXPECT_TRUE(near(img.pixel(50, 39), rgb(a.ColorMirrorHotTo()), 8));
}

TEST_F(GlowButtonPaint, DisabledLookIsGreyWithAGreyCaption)
{
    // A wide, bold, red caption gives enough caption pixels to prove that the disabled look
    // ignores the font colour.
    button->SetCaption(QStringLiteral("MMMM"));
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(16);
    f.setBold(true);
    button->setFont(f);
    button->SetFontColor(clRed);
    button->setEnabled(false);
    const QImage img = shot();
    EXPECT_TRUE(near(img.pixel(3, 10), qRgb(242, 242, 242), 0));
    EXPECT_TRUE(near(img.pixel(3, 36), qRgb(182, 182, 182), 0));
    EXPECT_TRUE(near(img.pixel(50, 39), qRgb(242, 242, 242), 8));
    EXPECT_TRUE(near(img.pixel(50, 0), qRgb(128, 128, 128), 0));
    // The caption is drawn grey whatever its own colour.
    bool sawGrey = false;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            // Reddish means red more than 40 above green; grey pixels have equal channels and
            // never qualify.
            EXPECT_FALSE(qRed(p) > qGreen(p) + 40) << "reddish pixel at " << x << "," << y;
            // Grey caption pixels are looked for only in rows 6..34, away from the grey border at
            // rows 0 and 40.
            sawGrey |= near(p, qRgb(128, 128, 128), 10) && y > 5 && y < 35;
        }
    }
    EXPECT_TRUE(sawGrey);
}

// Applies match to every pixel and returns how many pass.
int countPixels(const QImage &img, bool (*match)(QRgb))
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += match(img.pixel(x, y)) ? 1 : 0;
    return n;
}

bool isRed(QRgb p)
{
    // isRed and isDark use fixed channel thresholds, wide enough for anti-aliased glyph pixels
    // that are clearly one colour or the other.
    return qRed(p) > 180 && qGreen(p) < 90 && qBlue(p) < 90;
}
bool isDark(QRgb p)
{
    return qRed(p) < 80 && qGreen(p) < 80 && qBlue(p) < 80;
}

TEST_F(GlowButtonPaint, RedCaptionShowsBlackWhileHotOrPressed)
{
    button->SetCaption(QStringLiteral("Spusť aktualizaci"));
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(16);
    f.setBold(true);
    button->setFont(f);
    // Widened to 200 pixels to make room for the long caption.
    button->resize(200, 41);
    button->SetFontColor(clRed);

    // Normal shows more than 20 red pixels and no dark ones; hot shows the reverse, and pressed
    // also shows no red.
    const QImage normal = shot();
    EXPECT_GT(countPixels(normal, isRed), 20);
    EXPECT_EQ(countPixels(normal, isDark), 0);

    hover();
    const QImage hot = shot();
    EXPECT_EQ(countPixels(hot, isRed), 0);
    EXPECT_GT(countPixels(hot, isDark), 20);

    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(50, 20));
    ASSERT_EQ(int(button->drawState()), int(DrawState::Pressed));
    EXPECT_EQ(countPixels(shot(), isRed), 0);
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(50, 20));
}

TEST_F(GlowButtonPaint, FocusFrameIsDrawnInsideTheBorder)
{
    // The focus look needs an active window.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    button->setFocus();
    ASSERT_TRUE(button->hasFocusLook());
    const QImage img = shot();
    // With the focus look, the top and left inner rows take the same colour.
    EXPECT_TRUE(near(img.pixel(50, 1), qRgb(137, 173, 228), 0));
    EXPECT_TRUE(near(img.pixel(1, 20), qRgb(137, 173, 228), 0));
    // The dotted frame alternates grey and body pixels along its top row.
    int grey = 0;
    // Over 80 pixels a dotted line gives about 40 grey ones, so 30..50 accepts the alternation but
    // rejects a solid line or no frame.
    for (int x = 10; x < 90; ++x)
        grey += near(img.pixel(x, 2), qRgb(128, 128, 128), 2) ? 1 : 0;
    EXPECT_GT(grey, 30);
    EXPECT_LT(grey, 50);

    // With ftNone, the inner top row goes back to the white upper body.
    button->SetFocusType(ftNone);
    ASSERT_FALSE(button->isHot());
    EXPECT_TRUE(near(shot().pixel(50, 1), qRgb(255, 255, 255), 0));
}

TEST_F(GlowButtonPaint, SquareAndBorderlessButtons)
{
    button->SetRounded(false);
    // A square button paints its corner with the border colour; without a border, the top row
    // shows the white body instead.
    EXPECT_TRUE(near(shot().pixel(0, 0), qRgb(192, 192, 192), 0));
    button->SetBorderStyle(TAdvGlowButton::bsNone);
    EXPECT_TRUE(near(shot().pixel(50, 0), qRgb(255, 255, 255), 0));
}

TEST_F(GlowButtonPaint, TransparentButtonShowsTheWindowUntilHovered)
{
    button->SetTransparent(true);
    // A transparent button that is not hot paints neither body nor border; hovering brings the hot
    // border.
    EXPECT_TRUE(near(shot().pixel(50, 10), kParent, 0));
    EXPECT_TRUE(near(shot().pixel(50, 0), kParent, 0));
    hover();
    EXPECT_TRUE(near(shot().pixel(50, 0), rgb(button->Appearance()->BorderColorHot()), 0));
}

TEST_F(GlowButtonPaint, CaptionFontFollowsTheSystemFontRule)
{
    // ParentFont starts true and the caption follows the window's family. Setting a font clears
    // ParentFont, yet while the appearance's SystemFont is on, the caption keeps the pixel size
    // but uses a fixed family. Turning SystemFont off lets the chosen family through, and
    // SetParentFont(true) restores the flag.
    QFont own(QStringLiteral("DejaVu Serif"));
    own.setPixelSize(13);
    EXPECT_TRUE(button->ParentFont());
    EXPECT_EQ(button->captionFont().family(), window.font().family());
    button->setFont(own);
    EXPECT_FALSE(button->ParentFont());
    EXPECT_EQ(button->captionFont().family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(button->captionFont().pixelSize(), 13);
    button->Appearance()->SetSystemFont(false);
    EXPECT_EQ(button->captionFont().family(), QStringLiteral("DejaVu Serif"));
    button->SetParentFont(true);
    EXPECT_TRUE(button->ParentFont());
}

} // namespace
