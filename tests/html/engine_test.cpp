// Layout, drawing and hit testing of Mini-HTML texts on the recording canvas,
// whose metrics make every expected number easy to work out: at the test
// font a character is 5 wide (6 in bold) and a line 12 high.
#include "testcanvas.h"
#include "ui/html/htmlengine.h"
#include "ui/html/htmlgradient.h"

#include <gtest/gtest.h>

namespace {

// Keeps together what one render produced: the returned hit flag, the result, and the canvas
// holding every recorded draw call.
struct Rendered {
    bool hit = false;
    HTMLRenderResult result;
    RecordingCanvas canvas;
};

// Renders into a fresh RecordingCanvas; the default rectangle is 200x100 at the origin.
Rendered render(const QString &text, HTMLRenderParams params = {},
                CanvasRect rect = {0, 0, 200, 100})
{
    Rendered r;
    r.hit = RenderHTMLText(r.canvas, text, rect, params, r.result);
    return r;
}

// With measureOnly the layout and result are computed but nothing is drawn, as the Measure cases
// check.
HTMLRenderParams measuring()
{
    HTMLRenderParams p;
    p.measureOnly = true;
    return p;
}

// width and height are the expected result for a rectangle rectWidth wide and 300 high; plain is
// the expected plainText.
struct MeasureCase {
    const char *text;
    int rectWidth;
    int width;
    int height;
    const char *plain;
};

void PrintTo(const MeasureCase &c, std::ostream *os)
{
    *os << '"' << c.text << '"';
}

class Measure : public ::testing::TestWithParam<MeasureCase> {};

// Unknown tags such as TAG and SUBX are skipped, so <TAG>a<SUBX>b measures as ab, 10 + 2 = 12. Z
// hides its text from the width but not from plainText or the line height, so a<SUP><Z>b</Z></SUP>
// is 7 wide yet 12 + 12 / 4 = 15 high.
TEST_P(Measure, WidthHeightAndPlainText)
{
    const MeasureCase &c = GetParam();
    const Rendered r = render(QString::fromUtf8(c.text), measuring(), {0, 0, c.rectWidth, 300});
    EXPECT_EQ(r.result.width, c.width);
    EXPECT_EQ(r.result.height, c.height);
    EXPECT_EQ(r.result.plainText, QString::fromUtf8(c.plain));
    EXPECT_TRUE(r.canvas.texts.isEmpty()) << "measuring draws nothing";
}

// Widths are 5 per character, 6 bold, plus 2: abc gives 17 and <B>ab</B>c gives 12 + 5 + 2 = 19;
// lines are 12 high and <BR> and CR LF both become \r. In 30 pixels, aaa is 15 and adding bbb
// makes 35, so each word gets its own line: 36 high, 17 wide. A 35-wide word in 20 stays, giving
// width 37. An open SUP raises only its own line: 15 + 12 + 12 = 39. <UL><LI> starts each item on
// a new line indented 12, so a is 12 + 5 + 2 = 19 wide over three lines.
INSTANTIATE_TEST_SUITE_P(
    Texts, Measure,
    ::testing::Values(
        MeasureCase{"", 200, 0, 12, ""}, MeasureCase{"abc", 200, 17, 12, "abc"},
        MeasureCase{"   abc   ", 200, 17, 12, "abc"}, MeasureCase{"a<BR>b", 200, 7, 24, "a\rb"},
        MeasureCase{"a\r\nb", 200, 7, 24, "a\rb"}, MeasureCase{"<B>ab</B>c", 200, 19, 12, "abc"},
        // nested B: the inner closing tag switches bold off for y
        MeasureCase{"<B><B>x</B>y</B>", 200, 13, 12, "xy"},
        // the trailing space of the last run does not count
        MeasureCase{"abc <B>", 200, 17, 12, "abc "}, MeasureCase{"a&nbsp;b", 200, 17, 12, "a b"},
        // "&amp;" becomes "&&", which shows one "&" while prefixes are on
        MeasureCase{"a &amp; b", 200, 27, 12, "a && b"},
        // a literal " & " switches prefixes off: "&&" shows two
        MeasureCase{"a & b &amp; c", 200, 52, 12, "a & b && c"},
        MeasureCase{"&lt;B&gt;x", 200, 22, 12, "<B>x"},
        MeasureCase{"&LT;b&lt;", 200, 17, 12, "<b<"},
        // "&L" marks L as the prefix character
        MeasureCase{"&LT;b", 200, 22, 12, "&LT;b"}, MeasureCase{"abc<", 200, 17, 12, "abc"},
        MeasureCase{"abc<B", 200, 17, 12, "abc"}, MeasureCase{"abc<Bx", 200, 17, 12, "abc"},
        MeasureCase{"abc<B>de", 200, 29, 12, "abcde"},
        MeasureCase{"<Z>hid</Z>shown", 200, 27, 12, "hidshown"},
        MeasureCase{"<#Name> x", 200, 37, 12, "#Name x"},
        MeasureCase{"<FONT size=\"5\">a</FONT>b", 200, 17, 26, "ab"},
        MeasureCase{"<FONT face=\"Other\" size=\"2\">a</FONT>", 200, 8, 16, "a"},
        MeasureCase{"<UL><LI>a<LI>b</UL>", 200, 19, 36, "ab"},
        MeasureCase{"<TAG>a<SUBX>b", 200, 12, 12, "ab"},
        // wrapping: each word that does not fit starts a new line
        MeasureCase{"aaa bbb ccc", 30, 17, 36, "aaa bbb ccc"},
        // a word wider than the line stays and the next one wraps
        MeasureCase{"aaaaaaa bb", 20, 37, 24, "aaaaaaa bb"},
        // ... even after other words
        MeasureCase{"x aaaaaaa", 20, 47, 12, "x aaaaaaa"},
        // a run moving to the next line has made this one as tall as itself
        MeasureCase{"aaaa <FONT size=\"5\">bbbbbb</FONT>", 70, 62, 52, "aaaa bbbbbb"},
        // so has a hidden run
        MeasureCase{"a<Z><FONT size=\"5\">b</FONT></Z>", 200, 7, 26, "ab"},
        MeasureCase{"a<SUP><Z>b</Z></SUP>", 200, 7, 15, "ab"},
        // a SUP left open raises its own line only
        MeasureCase{"a<SUP>b<BR>c<BR>d", 200, 12, 39, "ab\rc\rd"},
        // blanks at the end never start a line of their own
        MeasureCase{"a<BR>   ", 200, 7, 12, "a\r"}));

// Lines that start below the rectangle minus a line are dropped.
TEST(Layout, StopsAtTheBottomOfTheRectangle)
{
    // Lines start at 0, 12 and 24, and one is drawn only if it starts no lower than the bottom
    // minus 12. With bottom 30 the limit is 18, so c at 24 is dropped; with bottom 20 the limit is
    // 8 and b at 12 goes too.
    const Rendered twoFit = render("a<BR>b<BR>c", {}, {0, 0, 200, 30});
    EXPECT_EQ(twoFit.canvas.drawnText(), "ab");
    EXPECT_EQ(twoFit.result.height, 24);

    const Rendered oneFits = render("a<BR>b<BR>c", {}, {0, 0, 200, 20});
    EXPECT_EQ(oneFits.canvas.drawnText(), "a");
    EXPECT_EQ(oneFits.result.height, 12);
}

// x and top are where the named run is expected to be drawn in a 100x100 rectangle.
struct PlaceCase {
    const char *text;
    const char *run;
    int x;
    int top;
};

void PrintTo(const PlaceCase &c, std::ostream *os)
{
    *os << c.run << " in \"" << c.text << '"';
}

class Place : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(Place, RunIsDrawnAt)
{
    const PlaceCase &c = GetParam();
    const Rendered r = render(QString::fromUtf8(c.text), {}, {0, 0, 100, 100});
    // find gives the recorded draw call for the run's text, or null when that text was not drawn.
    const RecordingCanvas::TextOp *op = r.canvas.find(QString::fromUtf8(c.run));
    ASSERT_NE(op, nullptr) << c.run << " not drawn; drawn: " << r.canvas.drawnText().toStdString();
    EXPECT_EQ(op->x, c.x);
    EXPECT_EQ(op->top, c.top);
}

INSTANTIATE_TEST_SUITE_P(
    Alignment, Place,
    ::testing::Values(
        PlaceCase{"ab", "ab", 0, 0}, PlaceCase{"<P align=\"center\">ab</P>", "ab", 45, 0},
        PlaceCase{"<P align=\"right\">ab", "ab", 90, 0},
        PlaceCase{"<P align=\"left right center\">ab", "ab", 45, 0},
        PlaceCase{"<P align=\"center\">a<BR>bb", "bb", 45, 12},
        // alignment outlives the closing P
        PlaceCase{"<P align=\"center\">a</P>bb", "bb", 45, 12},
        PlaceCase{"<P align=\"center\">a</P><P align=\"right\">bb", "bb", 90, 12},
        // the trailing space does not count when centring
        PlaceCase{"<P align=\"center\">a b", "b", 52, 0},
        PlaceCase{"<P indent=\"7\">ab", "ab", 7, 0},
        PlaceCase{"aaaaaaaaaaaaaaaaaaa bb", "bb", 0, 12}, PlaceCase{"a<IND x=\"40\">b", "b", 40, 0},
        PlaceCase{"a<IND x=\"4x\">b", "b", 5, 0},
        PlaceCase{"aaaaaaaaaa<IND x=\"20\">b", "b", 50, 0},
        PlaceCase{"<OF x=\"30\">a<BR>b", "b", 30, 12},
        PlaceCase{"<OF x=\"30\">a<BR>b</O><BR>c", "c", 0, 24}, PlaceCase{"<UL><LI>a", "a", 12, 12},
        PlaceCase{"<UL><UL><LI>a", "a", 24, 24},
        // superscript raised, subscript lowered by a quarter line
        PlaceCase{"a<SUP>b</SUP>c", "a", 0, 3}, PlaceCase{"a<SUP>b</SUP>c", "b", 5, 0},
        PlaceCase{"a<SUB>b</SUB>c", "a", 0, 0}, PlaceCase{"a<sub>b</sub>c", "b", 5, 3},
        PlaceCase{"a<sub>b</sub>c", "c", 10, 0},
        // a SUB left open does not lower the next line
        PlaceCase{"a<sub>b<BR>c", "c", 0, 15},
        // a taller run on the line puts smaller ones on its baseline cell
        PlaceCase{"a<FONT size=\"5\">b", "a", 0, 14}));

// The sentence is 27 characters, 135 pixels, so the result is 137 wide and starts at (514 - 135) /
// 2 = 189; the <br> adds an empty second line, bringing the height to 24, and nothing is drawn on
// it.
TEST(Layout, NoticeLineIsCentredAndFollowedByAnEmptyLine)
{
    const QString text =
        QString::fromUtf8("<P align=\"center\">Aktualizace byla dokončena.<br></P>");
    const Rendered r = render(text, {}, {0, 0, 514, 137});
    EXPECT_EQ(r.result.height, 24);
    const int lineWidth = 27 * 5;
    EXPECT_EQ(r.result.width, lineWidth + 2);
    ASSERT_FALSE(r.canvas.texts.isEmpty());
    EXPECT_EQ(r.canvas.texts.first().x, (514 - lineWidth) / 2);
    for (const auto &op : r.canvas.texts)
        EXPECT_EQ(op.top, 0) << "nothing is drawn on the empty second line";
}

// FONT color #FF0000 is expected as TColor 0x0000FF, with red in the low byte; the closing FONT
// goes back to the base black while the enclosing B keeps x bold.
TEST(Style, TitleRunsAreBoldInTheBaseColourAndInRed)
{
    const Rendered r = render("<B>Velmora <FONT color=\"#FF0000\">DA Ruvaruvi 2022</FONT> x</B>y");
    const auto *velmora = r.canvas.find("Velmora");
    const auto *red = r.canvas.find("DA");
    const auto *after = r.canvas.find("x");
    const auto *plain = r.canvas.find("y");
    ASSERT_TRUE(velmora && red && after && plain);
    EXPECT_TRUE(velmora->font.bold);
    EXPECT_EQ(velmora->font.color, clBlack);
    EXPECT_TRUE(red->font.bold);
    EXPECT_EQ(red->font.color, TColor(0x0000FF));
    EXPECT_EQ(after->font.color, clBlack) << "the closing FONT returns to the base colour";
    EXPECT_TRUE(after->font.bold);
    EXPECT_FALSE(plain->font.bold);
}

// markup comes before a final x; color is the colour that last drawn run must have.
struct ColorCase {
    const char *markup;
    TColor color;
};

void PrintTo(const ColorCase &c, std::ostream *os)
{
    *os << c.markup;
}

class FontColor : public ::testing::TestWithParam<ColorCase> {};

TEST_P(FontColor, RunTakesTheColour)
{
    const Rendered r = render(QString::fromUtf8(GetParam().markup) + "x");
    ASSERT_FALSE(r.canvas.texts.isEmpty());
    EXPECT_EQ(r.canvas.texts.last().font.color, GetParam().color) << GetParam().markup;
}

// Hex colours are read without regard to case, with their bytes reversed into TColor order, and
// names with the cl prefix map to the matching constant. An unknown name, an empty value or
// bgcolor leaves the base black. After a closing FONT or a closing A the x is black, while an A
// left open gives the default link colour, blue.
INSTANTIATE_TEST_SUITE_P(Values, FontColor,
                         ::testing::Values(ColorCase{"<FONT color=\"#FF0000\">", 0x0000FF},
                                           ColorCase{"<FONT color=\"#ff0000\">", 0x0000FF},
                                           ColorCase{"<FONT color=\"#0000FF\">", 0xFF0000},
                                           ColorCase{"<FONT color=\"red\">", clBlack},
                                           ColorCase{"<FONT color=\"clRed\">", clRed},
                                           ColorCase{"<FONT color=\"clBtnFace\">", clBtnFace},
                                           ColorCase{"<FONT color=\"\">", clBlack},
                                           // BGCOLOR is not taken for COLOR
                                           ColorCase{"<FONT bgcolor=\"#FF0000\">", clBlack},
                                           ColorCase{"<FONT color=\"clRed\"></FONT>", clBlack},
                                           ColorCase{"<FONT color=\"clRed\"><A href=\"u\">a</A>",
                                                     clBlack},
                                           ColorCase{"<A href=\"u\">", clBlue}));

// size 5 gives a 21-pixel font, and the closing FONT restores the base Test font at 10 pixels in
// black, not only the colour.
TEST(Style, ClosingFontRestoresFaceAndSizeOfTheBaseFont)
{
    const Rendered r = render("<FONT face=\"Other\" size=\"5\" color=\"clBlue\">a</FONT>b");
    const auto *a = r.canvas.find("a");
    const auto *b = r.canvas.find("b");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->font.name, "OTHER") << "FONT values arrive upper-cased";
    EXPECT_EQ(a->font.height, 21);
    EXPECT_EQ(b->font.name, "Test");
    EXPECT_EQ(b->font.height, 10);
    EXPECT_EQ(b->font.color, clBlack);
}

TEST(Style, SwitchesOfTheSimpleTags)
{
    // Each tag turns its style on for the following runs and its closing tag turns it off; R a=90
    // sets orientation 900 and the closing R sets it back to 0.
    const Rendered r = render("<U>a</U><I>b</I><S>c</S>d<UL><LI>e</UL>f<R a=\"90\">g</R>h");
    const auto font = [&](const char *run) { return r.canvas.find(run)->font; };
    EXPECT_TRUE(font("a").underline);
    EXPECT_TRUE(font("b").italic);
    EXPECT_TRUE(font("c").strikeOut);
    const CanvasFont d = font("d");
    EXPECT_FALSE(d.underline || d.italic || d.strikeOut);
    EXPECT_FALSE(font("e").underline) << "UL and its closing tag leave underlining alone";
    EXPECT_EQ(font("g").orientation, 900);
    EXPECT_EQ(font("h").orientation, 0);
}

TEST(Style, ShadowIsDrawnFirstOffsetInTheShadowColour)
{
    // The shadow copy of ab is drawn before the text itself, moved by shadowOffset 3 on both axes
    // and drawn in shadowColor; the plain c gets no shadow, which makes exactly three draw calls.
    HTMLRenderParams p;
    p.shadowColor = clGray;
    p.shadowOffset = 3;
    const Rendered r = render("<SHAD>ab</SHAD>c", p);
    ASSERT_EQ(r.canvas.texts.size(), 3);
    EXPECT_EQ(r.canvas.texts[0].text, "ab");
    EXPECT_EQ(r.canvas.texts[0].font.color, clGray);
    EXPECT_EQ(r.canvas.texts[0].x, 3);
    EXPECT_EQ(r.canvas.texts[0].top, 3);
    EXPECT_EQ(r.canvas.texts[1].font.color, clBlack);
    EXPECT_EQ(r.canvas.texts[1].x, 0);
}

TEST(Style, BackgroundsBehindRuns)
{
    // HI swaps in the highlight colours, and a FONT bgcolor sets only the background; after both
    // close, c has no background and the base colour.
    const Rendered r = render("<HI>a</HI><FONT bgcolor=\"#00FF00\">b</FONT>c");
    EXPECT_EQ(r.canvas.find("a")->background, clHighlight);
    EXPECT_EQ(r.canvas.find("a")->font.color, clHighlightText);
    EXPECT_EQ(r.canvas.find("b")->background, TColor(0x00FF00));
    EXPECT_EQ(r.canvas.find("c")->background, clNone);
    EXPECT_EQ(r.canvas.find("c")->font.color, clBlack);

    // A closing H without its HI has nothing to restore and changes nothing.
    const Rendered stray = render("a</HR>b");
    EXPECT_EQ(stray.canvas.find("b")->font.color, clBlack);
}

TEST(Style, BlinkTakesTheBackgroundColour)
{
    // The brush is set before rendering: BLINK draws its run in that brush colour, and afterwards
    // the brush is white again and not left clear.
    RecordingCanvas canvas;
    canvas.setBrushColor(clWhite);
    HTMLRenderResult result;
    RenderHTMLText(canvas, "<BLINK>a</BLINK>b", {0, 0, 100, 100}, {}, result);
    EXPECT_EQ(canvas.find("a")->font.color, clWhite);
    EXPECT_EQ(canvas.find("b")->font.color, clBlack);
    EXPECT_EQ(canvas.brushColor(), clWhite);
    EXPECT_FALSE(canvas.brushClear()) << "the entry brush is given back";
}

TEST(Decoration, ErrorMarkZigzagsInRedUnderTheRun)
{
    // ab spans x 0..10, so every zigzag segment stays inside that span; each segment moves 2
    // pixels up or down between y 11 and 13, just under the 12-high line.
    const Rendered r = render("<E>ab</E>cd");
    ASSERT_FALSE(r.canvas.lines.isEmpty());
    for (const auto &l : r.canvas.lines) {
        EXPECT_EQ(l.color, clRed);
        EXPECT_GE(std::min(l.x1, l.x2), 0);
        EXPECT_LE(std::max(l.x1, l.x2), 10) << "the mark ends with its run";
        EXPECT_TRUE(l.y2 == 11 || l.y2 == 13);
        EXPECT_EQ(std::abs(l.y2 - l.y1), 2);
    }
}

TEST(Decoration, RuleSpansTheLineBelowItsText)
{
    // The rule runs from the rectangle's left 0 to its right 150 at y 12, the bottom of a's line,
    // and b starts on the next line at 12. The rule's colour follows the same hex reading as FONT,
    // and centring does not shorten it.
    const Rendered black = render("a<HR>b", {}, {0, 0, 150, 100});
    ASSERT_EQ(black.canvas.lines.size(), 1);
    const auto &l = black.canvas.lines.first();
    EXPECT_EQ(l.color, clBlack);
    EXPECT_EQ(l.x1, 0);
    EXPECT_EQ(l.x2, 150);
    EXPECT_EQ(l.y1, 12);
    EXPECT_EQ(black.canvas.find("b")->top, 12);

    const Rendered red = render("<P align=\"center\"><HR color=\"#FF0000\">");
    ASSERT_EQ(red.canvas.lines.size(), 1);
    EXPECT_EQ(red.canvas.lines.first().color, TColor(0x0000FF));
    EXPECT_EQ(red.canvas.lines.first().x1, 0) << "a centred rule still spans the whole line";
}

TEST(Decoration, ListBullets)
{
    // Odd nesting levels draw the U+2022 bullet and even levels an o indented by 12, with the
    // nested item b at 24; type square draws an 8x8 fill in the item's colour.
    const Rendered r =
        render("<UL><LI>a<UL><LI>b</UL></UL><UL><LI type=\"square\" color=\"#00FF00\">c");
    const auto *odd = r.canvas.find(QString(QChar(0x2022)));
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(odd->x, 0);
    const auto *even = r.canvas.find("o");
    ASSERT_NE(even, nullptr);
    EXPECT_EQ(even->x, 12);
    EXPECT_EQ(r.canvas.find("b")->x, 24);
    bool square = false;
    for (const auto &f : r.canvas.fills)
        square |= f.color == TColor(0x00FF00) && f.rect.width() == 8 && f.rect.height() == 8;
    EXPECT_TRUE(square);
}

TEST(Decoration, ParagraphAndBodyBackgrounds)
{
    // The P background fills the full 0..80 width of its own line and the following one, and runs
    // inside the P take it as their background; ef after the closing P has none.
    const Rendered p = render("<P bgcolor=\"#00FF00\">ab<BR>cd</P>ef", {}, {0, 0, 80, 100});
    int green = 0;
    for (const auto &f : p.canvas.fills) {
        if (f.color == TColor(0x00FF00) && f.rect.left == 0 && f.rect.right == 80)
            ++green;
    }
    EXPECT_EQ(green, 2) << "the tag's line and the following one";
    EXPECT_EQ(p.canvas.find("ab")->background, TColor(0x00FF00));
    EXPECT_EQ(p.canvas.find("ef")->background, clNone);

    // The BODY fill is expected at {8, 0, 80, 50} for a rectangle whose left edge is 10.
    const Rendered body = render("<BODY bgcolor=\"#FF0000\">ab", {}, {10, 0, 80, 50});
    ASSERT_FALSE(body.canvas.fills.isEmpty());
    EXPECT_EQ(body.canvas.fills.first().rect, (CanvasRect{8, 0, 80, 50}));
    EXPECT_EQ(body.canvas.fills.first().color, TColor(0x0000FF));

    // With bgcolorto the body gets one band per pixel of the 64-wide rectangle; band i lies i / 64
    // of the way along, so the last band, 63, is 255 * 63 / 64 = 251.
    const Rendered gradient =
        render("<BODY bgcolor=\"#000000\" bgcolorto=\"#FFFFFF\">", {}, {0, 0, 64, 10});
    ASSERT_EQ(gradient.canvas.fills.size(), 64);
    EXPECT_EQ(gradient.canvas.fills.first().color, TColor(0));
    EXPECT_EQ(gradient.canvas.fills.last().color, RGBColor(251, 251, 251));
}

TEST(Decoration, ParagraphLinesStartWithTheCurrentBackground)
{
    // The FONT background opened on the first line is still the brush when
    // the second line of the paragraph is filled.
    const Rendered r =
        render("<P bgcolor=\"#00FF00\">ab<FONT bgcolor=\"#0000FF\">c<BR>d</FONT></P>", {},
               {0, 0, 80, 100});
    // Collects the full-width line fills in order: green for the P's first line, then blue for the
    // second because the open FONT background is the brush at that point; d keeps that blue as
    // well.
    QVector<TColor> lineFills;
    for (const auto &f : r.canvas.fills) {
        if (f.rect.left == 0 && f.rect.right == 80)
            lineFills.append(f.color);
    }
    EXPECT_EQ(lineFills, (QVector<TColor>{TColor(0x00FF00), TColor(0xFF0000)}));
    EXPECT_EQ(r.canvas.find("d")->background, TColor(0xFF0000));
}

TEST(Wrapping, WithoutWrapRunsEndInAnEllipsisAndRunsAtTheEdgeAreLeftOut)
{
    // With wordWrap off, a run crossing the right edge keeps only what fits with its dots: abc...
    // is 30 in 30. In 40, the bold d (6) plus bold dots (18) fit after abc's 15. At 25 of 30 not
    // even the dots fit, so fgh is left out entirely.
    HTMLRenderParams p;
    p.wordWrap = false;
    const Rendered cut = render("abcdefghij", p, {0, 0, 30, 50});
    ASSERT_EQ(cut.canvas.texts.size(), 1);
    EXPECT_EQ(cut.canvas.texts.first().text, "abc...");

    const Rendered crossing = render("abc<B>defgh", p, {0, 0, 40, 50});
    ASSERT_NE(crossing.canvas.find("..."), nullptr);
    EXPECT_EQ(crossing.canvas.find("...")->text, "d...");

    const Rendered atEdge = render("abcde<B>fgh", p, {0, 0, 30, 50});
    EXPECT_EQ(atEdge.canvas.drawnText(), "abcde");
}

// anchorValue starts as untouched, so a probe that finds nothing must leave it that way;
// mouseAnchor 0 means that check is skipped.
struct ProbeCase {
    int x;
    int y;
    bool hit;
    const char *anchor; // expected value, or the untouched one
    int mouseAnchor;
};

void PrintTo(const ProbeCase &c, std::ostream *os)
{
    *os << c.x << ',' << c.y;
}

class Probe : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(Probe, AnchorUnderThePoint)
{
    const ProbeCase &c = GetParam();
    HTMLRenderParams p = measuring();
    p.probeX = c.x;
    p.probeY = c.y;
    Rendered r;
    r.result.anchorValue = "untouched";
    r.hit = RenderHTMLText(r.canvas, "ab <A href=\"u1\">cd</A> ef <A href=\"u2\">gh</A>",
                           {0, 0, 200, 100}, p, r.result);
    EXPECT_EQ(r.hit, c.hit);
    if (c.mouseAnchor != 0) {
        EXPECT_EQ(r.result.mouseAnchor, c.mouseAnchor);
    }
    EXPECT_EQ(r.result.anchorValue, c.anchor);
    EXPECT_EQ(r.result.anchorCount, 2);
}

// ab and its space cover 0..15, cd 15..25, ef with its spaces 25..45, and gh 45..55. Both edges of
// cd, 15 and 25, count as inside. Points 35 in ef and 5 in ab miss and report mouseAnchor -1, and
// y 17, below the 12-high line, hits nothing. anchorCount is 2 for every point.
INSTANTIATE_TEST_SUITE_P(Points, Probe,
                         ::testing::Values(ProbeCase{20, 5, true, "u1", 1},
                                           ProbeCase{15, 5, true, "u1", 1},
                                           ProbeCase{25, 5, true, "u1", 1},
                                           ProbeCase{50, 5, true, "u2", 2},
                                           ProbeCase{35, 5, false, "untouched", -1},
                                           ProbeCase{5, 5, false, "untouched", -1},
                                           // one line below the text
                                           ProbeCase{20, 17, false, "u1", 0}));

TEST(Anchors, HoverRectangleCoversTheAnchorOnItsLine)
{
    HTMLRenderParams p = measuring();
    p.probeX = 50;
    p.probeY = 3;
    Rendered r;
    r.hit = RenderHTMLText(r.canvas, "ab <A href=\"u1\">cd</A> ef <A href=\"u2\">gh</A>",
                           {0, 0, 200, 100}, p, r.result);
    ASSERT_TRUE(r.hit);
    // gh runs from 45 to 55 on the first line, so the hover rectangle is {45, 0, 55, 12}.
    EXPECT_EQ(r.result.hoverRect, (CanvasRect{45, 0, 55, 12}));
}

struct AlignedProbeCase {
    const char *text;
    int x;
    bool hit;
};

void PrintTo(const AlignedProbeCase &c, std::ostream *os)
{
    *os << c.text << " at " << c.x;
}

class AlignedProbe : public ::testing::TestWithParam<AlignedProbeCase> {};

// Hit testing follows the aligned place of the text, to the end of the line.
TEST_P(AlignedProbe, FollowsTheAlignedLine)
{
    const AlignedProbeCase &c = GetParam();
    HTMLRenderParams p = measuring();
    p.probeX = c.x;
    p.probeY = 6;
    Rendered r;
    r.hit = RenderHTMLText(r.canvas, c.text, {0, 0, 100, 100}, p, r.result);
    EXPECT_EQ(r.hit, c.hit) << c.text << " at " << c.x;
    if (c.hit) {
        EXPECT_EQ(r.result.anchorValue, "u");
    }
}

// Centred cd covers 45..55 of 100, and the right-aligned ab cd is 25 wide, which puts cd at
// 90..100. Probing at y 6 tests only the first line, so a cd moved to the second line by <BR> is
// missed.
INSTANTIATE_TEST_SUITE_P(
    Lines, AlignedProbe,
    ::testing::Values(AlignedProbeCase{"<P align=\"center\"><A href=\"u\">cd</A>", 50, true},
                      AlignedProbeCase{"<P align=\"center\"><A href=\"u\">cd</A>", 5, false},
                      AlignedProbeCase{"<P align=\"right\">ab <A href=\"u\">cd</A>", 95, true},
                      AlignedProbeCase{"<P align=\"right\">ab <A href=\"u\">cd</A>", 20, false},
                      AlignedProbeCase{"<P align=\"right\">ab<BR><A href=\"u\">cd</A>", 95,
                                       false}));

TEST(Anchors, HoverStylingMarksOnlyTheHoverAnchor)
{
    // Only anchor 2 is hovered: it gets the underline, hoverTextColor and hoverBackground, anchor
    // 1 gets only the link colour, and the text after the anchors is black again with no
    // background.
    HTMLRenderParams p;
    p.hoverStyling = true;
    p.hoverAnchor = 2;
    p.linkColor = clNavy;
    p.hoverTextColor = clRed;
    p.hoverBackground = clYellow;
    const Rendered r = render("<A href=\"1\">one</A> <A href=\"2\">two</A> x", p);
    const auto *one = r.canvas.find("one");
    const auto *two = r.canvas.find("two");
    ASSERT_TRUE(one && two);
    EXPECT_FALSE(one->font.underline);
    EXPECT_EQ(one->font.color, clNavy);
    EXPECT_EQ(one->background, clNone);
    EXPECT_TRUE(two->font.underline);
    EXPECT_EQ(two->font.color, clRed);
    EXPECT_EQ(two->background, clYellow);
    EXPECT_EQ(r.canvas.find("x")->background, clNone);
    EXPECT_EQ(r.canvas.find("x")->font.color, clBlack);

    p.hoverStyling = false;
    const Rendered all = render("<A href=\"1\">one</A> <A href=\"2\">two</A>", p);
    EXPECT_TRUE(all.canvas.find("one")->font.underline);
    EXPECT_EQ(all.canvas.find("two")->font.color, clNavy)
        << "without hover styling every anchor takes the link colour";
}

// The markup changes font, colours, brush and pen while rendering; afterwards the canvas must hold
// exactly the values set before the call.
TEST(Canvas, StateIsGivenBack)
{
    RecordingCanvas canvas;
    canvas.setBrushColor(clYellow);
    canvas.setPenColor(clGreen);
    const CanvasFont before = canvas.font();
    HTMLRenderResult result;
    RenderHTMLText(canvas, "<B><FONT size=\"5\" color=\"clRed\"><E>a<HR color=\"#00FF00\">",
                   {0, 0, 100, 100}, {}, result);
    EXPECT_EQ(canvas.font(), before);
    EXPECT_EQ(canvas.brushColor(), clYellow);
    EXPECT_FALSE(canvas.brushClear());
    EXPECT_EQ(canvas.penColor(), clGreen);
}

// Malformed and hostile markup never crashes nor runs away; under the
// sanitizers it also never reads out of bounds or overflows.
class Malformed : public ::testing::TestWithParam<QString> {};

// Every input runs under all four combinations of wrapping and measuring, with a probe at 3,3 so
// that hit testing also walks the text.
TEST_P(Malformed, RendersWithoutHarm)
{
    for (bool wrap : {true, false}) {
        for (bool measure : {true, false}) {
            HTMLRenderParams p;
            p.wordWrap = wrap;
            p.measureOnly = measure;
            p.probeX = 3;
            p.probeY = 3;
            Rendered r;
            RenderHTMLText(r.canvas, GetParam(), {0, 0, 60, 200}, p, r.result);
            EXPECT_GE(r.result.height, 0);
            EXPECT_GE(r.result.width, 0);
        }
    }
}

QString repeated(const QString &s, int n)
{
    return s.repeated(n);
}

// The inputs cover unclosed tags, numbers at and past the int limits, bad colours and image
// sources, nesting in the thousands, long unbroken words, and NUL, noncharacter and lone surrogate
// characters.
INSTANTIATE_TEST_SUITE_P(
    Texts, Malformed,
    ::testing::Values(
        "<", "<<", "<<<", "<<<<<<<<", "</", "</>", "</B", "<B", "<B>", "<FONT", "<FONT>", "<P",
        "<LI", "<A href=\"x", "<A href=\"x\">", "a</A></A></A>", "<IMG", "<IMG src=\"",
        "<FONT size=\"99999999999999\">x", "<FONT size=\"-99999999\">x", "<FONT size=\"0\">x",
        "<FONT size=\"", "<FONT face=\"\" color=\"#\">x", "<FONT color=\"#GGHHII\">x",
        "<IND x=\"99999999999\">x", "<IND x=\"2147483647\">x<IND x=\"2147483647\">y",
        "<OF x=\"-2147483648\">x<BR>y", "<OF x=\"2147483647\">x<BR>y<BR>z", "<R a=\"2147483647\">x",
        "<R a=\"\">x", "<R>", "<P align=\">x", "<P indent=\"-5000000\">x", "<UL>",
        "</UL></UL></UL>x", "<LI><LI><LI><LI>", "&;&amp&&nbsp&lt&gt;&&&", "&amp;amp;amp;amp;amp;",
        "&nbsp;&NBSP;&nbsp", "<#", "<#>", "<#<#<#", "\r\r\r\n\n", "\t\ta\tb", "a&", "&", "&&&",
        "<E>" + QString(200, 'w'), "<Z>", "</Z></Z>x", "<SUP><SUB><SUP>x</S>y",
        "<SHAD><BLINK><HI>x</HI></H></B>",
        "<IMG src=\"IDX:-5\" width=\"2147483647\" height=\"-2147483648\">",
        "<IMG src=\"IDX:99999999999\">", "<IMG src=\"SSYS:\">", "<IMG src=\"LSYS:abc\">",
        "<IMG src=\"FILE:///nonexistent/x.png\">", "<IMG src=\"RES://missing\">",
        "<IMG src=\"://\" align=\"top\" wrap>", "<BODY background=\"FILE://\" bgcolor=\"\">",
        "<BODY bgcolor=\"#FF0000\" bgcolorto=\"#00FF00\" dir=\"v\">x",
        "<P bgcolor=\"#FF0000\" bgcolorto=\"\">x<BR>y", "<HR color=\"#zz\">", "<HR",
        repeated("<B>", 5000) + "x", repeated("<UL>", 3000) + "<LI>x", repeated("<BR>", 3000),
        repeated("a ", 3000), QString(5000, 'w'), repeated("<A href=\"x\">a", 500),
        repeated("<FONT size=\"5\">", 2000) + "x",
        QString(QChar(0)) + "a" + QString(QChar(0xFFFF)) + QString(QChar(0xD800))));

TEST(Gradient, BandsRunFromTheFirstToTheSecondColour)
{
    RecordingCanvas canvas;
    // Four bands from black to (200, 100, 0) each step a quarter, so band i lies i / 4 of the way:
    // 50, 25 for band 1 and 150, 75 for the last, which stops short of the end colour. In the
    // 10-wide rectangle band 0 covers 0..3 and band 3 covers 8..10.
    DrawHTMLGradient(canvas, RGBColor(0, 0, 0), RGBColor(200, 100, 0), 4, {0, 0, 10, 5}, true);
    ASSERT_EQ(canvas.fills.size(), 4);
    EXPECT_EQ(canvas.fills[0].color, RGBColor(0, 0, 0));
    EXPECT_EQ(canvas.fills[1].color, RGBColor(50, 25, 0));
    EXPECT_EQ(canvas.fills[3].color, RGBColor(150, 75, 0));
    // bands overlap by a pixel and never leave the rectangle
    EXPECT_EQ(canvas.fills[0].rect, (CanvasRect{0, 0, 3, 5}));
    EXPECT_EQ(canvas.fills[3].rect, (CanvasRect{8, 0, 10, 5}));

    RecordingCanvas vertical;
    // Zero bands gives a single fill of the whole rectangle.
    DrawHTMLGradient(vertical, clBlack, clWhite, 0, {0, 0, 10, 5}, false);
    ASSERT_EQ(vertical.fills.size(), 1);
    EXPECT_EQ(vertical.fills[0].rect, (CanvasRect{0, 0, 10, 5}));
}

} // namespace
