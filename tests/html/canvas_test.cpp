// The QPainter canvas: cell metrics, the text drawing rules, and the engine's
// output on real pixels where colour or place is the point.
#include "labelhelpers.h"
#include "platform/canvaspainter.h"
#include "platform/fonts.h"
#include "platform/muldiv.h"
#include "ui/html/htmlengine.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

// Members are built in declaration order, so image and painter exist before canvas takes the
// painter's address; the painter is only begun in the constructor body, once image has its size.
struct Surface {
    QImage image;
    QPainter painter;
    PainterCanvas canvas{&painter};

    Surface(int w, int h, int fontPixels = 19) : image(w, h, QImage::Format_RGB32)
    {
        // Filled white so the dark and colour checks count only what the canvas draws.
        image.fill(Qt::white);
        painter.begin(&image);
        CanvasFont f;
        f.height = fontPixels;
        f.color = clBlack;
        canvas.setFont(f);
    }
    // The painter is ended first so all drawing is finished in image before the tests read its
    // pixels.
    QImage done()
    {
        painter.end();
        return image;
    }
};

// cell is the expected full line height for a Tahoma size given in pixels, bold or not.
struct CellCase {
    int pixels;
    bool bold;
    int cell;
};

void PrintTo(const CellCase &c, std::ostream *os)
{
    *os << c.pixels << (c.bold ? " bold" : "");
}

class Cell : public ::testing::TestWithParam<CellCase> {};

// Lines are as high as the layouts expect, accents included.
TEST_P(Cell, HeightOfTahoma)
{
    if (!HaveTahoma())
        GTEST_SKIP() << "Tahoma is not installed";
    EXPECT_EQ(MeasureFontCell(TahomaPixels(GetParam().pixels, GetParam().bold)).height(),
              GetParam().cell);
}

// Heights are fixed expectations for the installed Tahoma; 19 pixels giving a 23-pixel cell is
// also the pitch the notice artifacts divide by.
INSTANTIATE_TEST_SUITE_P(Sizes, Cell,
                         ::testing::Values(CellCase{11, false, 13}, CellCase{13, false, 16},
                                           CellCase{19, false, 23}, CellCase{21, true, 25}));

// text is what gets drawn with flags; shown is the string whose plain width the calculated
// rectangle must equal.
struct PrefixCase {
    const char *text;
    unsigned flags;
    const char *shown;
};

void PrintTo(const PrefixCase &c, std::ostream *os)
{
    *os << c.text;
}

class Prefix : public ::testing::TestWithParam<PrefixCase> {};

TEST_P(Prefix, MeasuredAsShown)
{
    Surface s(100, 40);
    CanvasRect r{0, 0, 100, 40};
    // With DT_CALCRECT the call only measures and writes the resulting size back into r.
    s.canvas.drawText(QString::fromUtf8(GetParam().text), r,
                      GetParam().flags | DT_SINGLELINE | DT_CALCRECT);
    EXPECT_EQ(r.width(), s.canvas.textWidth(QString::fromUtf8(GetParam().shown)));
    EXPECT_EQ(r.height(), s.canvas.textHeight("gh"));
}

// An ampersand hides itself and marks the next character, && shows one &, and a trailing &
// vanishes; with DT_NOPREFIX every & is measured as written.
INSTANTIATE_TEST_SUITE_P(Texts, Prefix,
                         ::testing::Values(PrefixCase{"&File", 0, "File"},
                                           PrefixCase{"a&&b", 0, "a&b"}, PrefixCase{"a&", 0, "a"},
                                           PrefixCase{"&&", 0, "&"},
                                           PrefixCase{"&File", DT_NOPREFIX, "&File"},
                                           PrefixCase{"a&&b", DT_NOPREFIX, "a&&b"}));

TEST(PainterCanvas, PrefixUnderlinesTheNextCharacter)
{
    Surface s(120, 40);
    CanvasRect r{10, 0, 120, 30};
    s.canvas.drawText("&Wide", r, DT_SINGLELINE | DT_BOTTOM);
    // DT_BOTTOM puts the cell's bottom on the rectangle's bottom at 30, so the cell's top is 30
    // minus the line height.
    const int top = 30 - s.canvas.textHeight("W");
    const int ascent = MeasureFontCell(s.canvas.font().toQFont()).ascent;
    const int w = s.canvas.textWidth("W");
    const QImage img = s.done();
    // The underline row lies one pixel below the baseline; it must be dark for exactly W's width
    // and blank from one pixel past it.
    const int y = top + ascent + 1;
    EXPECT_EQ(CountPixels(img, QRect(10, y, w, 1), IsDark), w) << "a full line under W";
    EXPECT_EQ(CountPixels(img, QRect(10 + w + 1, y, 30, 1), IsDark), 0);
}

TEST(PainterCanvas, TextSitsOnTheBottomAndIsClippedToItsRectangle)
{
    Surface s(300, 60);
    CanvasRect r{0, 10, 40, 50};
    s.canvas.drawText("clipped at forty pixels", r, DT_SINGLELINE | DT_BOTTOM);
    const QImage img = s.done();
    const QRect ink = InkBounds(img, img.rect(), IsDark);
    ASSERT_FALSE(ink.isNull());
    // The rectangle is x 0..39 and y 10..49 in inclusive pixels, so ink may not pass 39 or 49, and
    // bottom alignment keeps it within one cell above 50.
    EXPECT_LE(ink.right(), 39);
    EXPECT_LE(ink.bottom(), 49);
    EXPECT_GE(ink.top(), 50 - MeasureFontCell(TahomaPixels(19)).height());
}

TEST(PainterCanvas, SolidBrushFillsBehindTheText)
{
    Surface s(200, 40);
    s.canvas.setBrushColor(clYellow);
    CanvasRect r{0, 0, 200, 40};
    s.canvas.drawText("ab", r, DT_SINGLELINE | DT_BOTTOM);
    const int w = s.canvas.textWidth("ab");
    const QImage img = s.done();
    // The brush fills the text cell: its bottom-left pixel and the cell's top row at the last text
    // column are yellow, while a pixel right of the text and one above the cell stay white.
    EXPECT_EQ(img.pixel(0, 39), qRgb(255, 255, 0));
    EXPECT_EQ(img.pixel(w - 1, 40 - s.canvas.textHeight("ab")), qRgb(255, 255, 0));
    EXPECT_EQ(img.pixel(w + 1, 39), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(0, 0), qRgb(255, 255, 255));
}

TEST(PainterCanvas, EllipsisShortensToTheRectangle)
{
    Surface s(300, 40);
    CanvasRect r{0, 0, 80, 40};
    const QString text = "abcdefghijklmnopqrstuvwxyz";
    s.canvas.drawText(text, r, DT_SINGLELINE | DT_END_ELLIPSIS | DT_CALCRECT);
    // The shortened text plus its dots ends inside 80 pixels but gives up less than one wide
    // character and the dots.
    EXPECT_LE(r.right, 80);
    EXPECT_GT(r.right, 80 - s.canvas.textWidth("m..."));
    CanvasRect wide{0, 0, 1000, 40};
    s.canvas.drawText(text, wide, DT_SINGLELINE | DT_END_ELLIPSIS | DT_CALCRECT);
    EXPECT_EQ(wide.right, s.canvas.textWidth(text)) << "a text that fits is left whole";
}

TEST(PainterCanvas, TabsExpandToEightAverageCharacters)
{
    Surface s(300, 40);
    // A tab stop is eight average character widths; the a before the tab lies inside the first
    // stop and adds nothing to the measured width.
    const int tab = 8 * MeasureFontCell(s.canvas.font().toQFont()).averageCharWidth;
    CanvasRect r{0, 0, 300, 40};
    s.canvas.drawText("a\tb", r, DT_SINGLELINE | DT_EXPANDTABS | DT_CALCRECT);
    EXPECT_EQ(r.width(), tab + s.canvas.textWidth("b"));
}

// The engine on real pixels.
HTMLRenderResult renderOn(Surface &s, const QString &text, CanvasRect rect, bool wrap = true)
{
    HTMLRenderParams p;
    p.wordWrap = wrap;
    HTMLRenderResult result;
    RenderHTMLText(s.canvas, text, rect, p, result);
    return result;
}

TEST(EnginePixels, AWordWiderThanTheLineIsDrawnPastTheEdgeAndTheNextWordWraps)
{
    Surface s(400, 80);
    const HTMLRenderResult r = renderOn(s, "Unbreakablewordhere next", {0, 0, 60, 80});
    const int cell = MeasureFontCell(TahomaPixels(19)).height();
    const QImage img = s.done();
    // Bands one cell high pick out the first and second laid-out lines.
    const QRect first = InkBounds(img, QRect(0, 0, 400, cell), IsDark);
    const QRect second = InkBounds(img, QRect(0, cell, 400, cell), IsDark);
    // The unbroken word runs far past the 60-pixel line, while the next word starts at the left of
    // the second line and fits inside it.
    EXPECT_GT(first.right(), 100);
    ASSERT_FALSE(second.isNull());
    EXPECT_LE(second.left(), 3);
    EXPECT_LT(second.right(), 60);
    EXPECT_EQ(r.height, 2 * cell);
}

TEST(EnginePixels, EllipsisKeepsTheRunInsideTheLine)
{
    Surface s(400, 40);
    renderOn(s, "abcdefghijklmnopqrstuvwxyz", {0, 0, 80, 40}, false);
    const QImage img = s.done();
    const QRect ink = InkBounds(img, img.rect(), IsDark);
    EXPECT_LT(ink.right(), 80);
    // Without wrapping, the shortened run ends inside 80 pixels yet still fills most of the line.
    EXPECT_GT(ink.right(), 60);
}

TEST(EnginePixels, SuperscriptAndSubscriptMoveByAQuarterLine)
{
    const int cell = MeasureFontCell(TahomaPixels(19)).height();
    const int w = LabelTextWidth(TahomaPixels(19), "x");
    // SUP moves the middle x up and SUB moves it down by a quarter cell; either way the line grows
    // to cell + cell / 4.
    for (const auto &[tag, shift] : {std::pair{"SUP", -cell / 4}, std::pair{"SUB", cell / 4}}) {
        SCOPED_TRACE(tag);
        Surface s(200, 60);
        const HTMLRenderResult r = renderOn(s, QString("x<%1>x</%1>x").arg(tag), {0, 0, 200, 60});
        EXPECT_EQ(r.height, cell + cell / 4);
        const QImage img = s.done();
        // Columns one x wide separate the first letter from the shifted middle one, whose top and
        // bottom must both move by the same shift.
        const QRect outer = InkBounds(img, QRect(0, 0, w, 60), IsDark);
        const QRect middle = InkBounds(img, QRect(w, 0, w, 60), IsDark);
        ASSERT_FALSE(outer.isNull() || middle.isNull());
        EXPECT_EQ(middle.top() - outer.top(), shift);
        EXPECT_EQ(middle.bottom() - outer.bottom(), shift);
    }
}

TEST(EnginePixels, RotatedTextLeavesItsLine)
{
    Surface s(200, 200);
    renderOn(s, "<R a=\"90\">rotated</R>", {50, 100, 200, 200});
    const QImage img = s.done();
    const QRect ink = InkBounds(img, img.rect(), IsDark);
    ASSERT_FALSE(ink.isNull());
    // At an angle of 90 the word's ink is taller than it is wide.
    EXPECT_GT(ink.height(), ink.width()) << "the text runs upwards";
}

// A text asking for ever new sizes keeps the font data bounded, and the
// fonts it keeps still measure as before.
TEST(FontCache, KeepsABoundedNumberOfFonts)
{
    PainterCanvas canvas;
    CanvasFont f;
    f.height = 13;
    canvas.setFont(f);
    const int width = canvas.textWidth(QStringLiteral("abc"));
    // 380 different sizes pass through the cache, far more than the 32 fonts it may hold at any
    // moment.
    for (int pixels = 20; pixels < 400; ++pixels) {
        CanvasFont other = f;
        other.height = pixels;
        canvas.setFont(other);
        canvas.textWidth(QStringLiteral("abc"));
        ASSERT_LE(CachedFontCount(), 32u) << "after " << pixels << " pixels";
    }
    // By now the first font may have been dropped and rebuilt; either way its measurement must
    // come back unchanged.
    canvas.setFont(f);
    EXPECT_EQ(canvas.textWidth(QStringLiteral("abc")), width);
}

// Font sizes and dialog units are scaled as the Windows layouts scale them.
TEST(MulDiv, RoundsHalvesAwayFromZeroWithA64BitProduct)
{
    struct Case {
        int a, b, c, expected;
    };
    // MulDiv computes a * b / c over a 64-bit product and rounds halves away from zero: 7 * 1 / 2
    // = 3.5 gives 4, -3.5 gives -4, 14 * 72 / 96 = 10.5 gives 11, and 10 * 96 / 72 = 13.33 gives
    // 13. A zero divisor and a result past the int range, as in 3 * 5 / 0 and INT_MAX * 2 / 1,
    // both give -1, while INT_MAX * INT_MAX / INT_MAX returns INT_MAX because the product does not
    // wrap.
    const Case cases[] = {
        {7, 1, 2, 4},
        {-7, 1, 2, -4},
        {7, -1, 2, -4},
        {-7, -1, -2, -4},
        {5, 3, 2, 8},
        {-5, 3, 2, -8},
        {14, 72, 96, 11},
        {10, 96, 72, 13},
        {1, 1, 3, 0},
        {2, 1, 3, 1},
        {3, 5, 0, -1},
        {2147483647, 2, 1, -1},
        {2147483647, 2147483647, 2147483647, 2147483647},
        {-2147483647 - 1, 1, 1, -2147483647 - 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << " * " << c.b << " / " << c.c;
}

} // namespace
