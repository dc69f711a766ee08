// The Mini-HTML language on its own: colours, hint text, tag recognition,
// entities, drawing flags and where runs end.
#include "platform/canvas.h"
#include "testcanvas.h"
#include "ui/html/htmlbreak.h"
#include "ui/html/htmlmarkup.h"

#include <gtest/gtest.h>

namespace {

// One colour case: the attribute text, and what ParseHTMLColor should return when the current
// colour is 0x123456.
struct ColorCase {
    const char *value;
    TColor expected;
};

// Lets gtest name each case by its quoted text instead of dumping the struct's bytes.
void PrintTo(const ColorCase &c, std::ostream *os)
{
    *os << '"' << c.value << '"';
}

class Colors : public ::testing::TestWithParam<ColorCase> {};

TEST_P(Colors, Parse)
{
    // 0x123456 is the current colour; the empty input gives it back unchanged.
    EXPECT_EQ(ParseHTMLColor(QString::fromUtf8(GetParam().value), 0x123456), GetParam().expected)
        << GetParam().value;
}

// Hex colours return with red in the lowest byte, so #123456 becomes 0x563412. "#F00" is not
// expanded as in CSS and gives 0x0000F0, and the five-digit "#FFFFF" gives 0x00FFFF. Malformed hex
// and a lone "#" give 0, while unknown names such as "red" give clBlack. "cl" names match in any
// case.
INSTANTIATE_TEST_SUITE_P(
    Values, Colors,
    ::testing::Values(ColorCase{"", 0x123456}, // empty leaves the colour alone
                      ColorCase{"#FF0000", 0x0000FF}, ColorCase{"#00FF00", 0x00FF00},
                      ColorCase{"#0000FF", 0xFF0000}, ColorCase{"#123456", 0x563412},
                      ColorCase{"#ff0000", 0x0000FF}, ColorCase{"#F00", 0x0000F0},
                      ColorCase{"#", 0}, ColorCase{"#FFFFF", 0x00FFFF}, ColorCase{"#ZZ0000", 0},
                      ColorCase{"clRed", clRed}, ColorCase{"CLRED", clRed},
                      ColorCase{"clBlue", clBlue}, ColorCase{"clNavy", clNavy},
                      ColorCase{"clBtnFace", clBtnFace}, ColorCase{"clInfoBk", clInfoBk},
                      ColorCase{"cl3DDkShadow", cl3DDkShadow},
                      ColorCase{"clHighlightText", clHighlightText}, ColorCase{"red", clBlack},
                      ColorCase{"clNothing", clBlack}));

// One hint-text case: marked-up input and the plain text expected from it.
struct StripCase {
    const char *text;
    const char *plain;
};

void PrintTo(const StripCase &c, std::ostream *os)
{
    *os << '"' << c.text << '"';
}

class Strip : public ::testing::TestWithParam<StripCase> {};

// StripHTMLTags produces the plain text used for hints.
TEST_P(Strip, HintText)
{
    EXPECT_EQ(StripHTMLTags(QString::fromUtf8(GetParam().text)),
              QString::fromUtf8(GetParam().plain));
}

// Tags vanish, and BR and HR of any case become CR LF. A z pair written in the same case drops its
// content, while an unclosed <Z> loses only the tag. A "<" with no closing ">" is kept, and a ">"
// outside a tag stays as written.
INSTANTIATE_TEST_SUITE_P(
    Texts, Strip,
    ::testing::Values(StripCase{"plain", "plain"},
                      StripCase{"<B>Velmora <FONT color=\"#FF0000\">DA</FONT></B>", "Velmora DA"},
                      StripCase{"a<br>b<HR>c<Br>d", "a\r\nb\r\nc\r\nd"},
                      StripCase{"a<z>hidden</z>b<Z>gone</Z>c", "abc"},
                      StripCase{"a<z>x</Z>b", "axb"}, // mixed pair: no hidden span, only tags go
                      StripCase{"a<Z>open to the end", "aopen to the end"}, StripCase{"a<B", "a<B"},
                      StripCase{"a<B>b<", "ab<"}, StripCase{"x > y", "x > y"},
                      StripCase{"<P align=\"center\">Aktualizace byla dokončena.<br></P>",
                                "Aktualizace byla dokončena.\r\n"}));

// One recognition case: tag text and the HTMLTag it should map to.
struct TagCase {
    const char *text;
    HTMLTag tag;
};

void PrintTo(const TagCase &c, std::ostream *os)
{
    *os << '"' << c.text << '"';
}

class Tags : public ::testing::TestWithParam<TagCase> {};

TEST_P(Tags, Identify)
{
    EXPECT_EQ(IdentifyHTMLTag(QString::fromUtf8(GetParam().text)), GetParam().tag)
        << GetParam().text;
}

// Names match in any case, "<br/>" still counts as a break, and attributes may follow the name. A
// missing ">" gives None, as do "</>" and a lone "<". "<UL", "<ULIST" and "<U1" all map to List
// while "<U>" is Underline. Several closing tags share one value: BLINK and BODY end the base
// colour, SUB and SUP end the script, and S and STRIKE both end the strike.
INSTANTIATE_TEST_SUITE_P(
    Names, Tags,
    ::testing::Values(TagCase{"<B>", HTMLTag::Bold}, TagCase{"<b>", HTMLTag::Bold},
                      TagCase{"<BIG>", HTMLTag::None}, TagCase{"<BLINK>", HTMLTag::Blink},
                      TagCase{"<BODY>", HTMLTag::Body}, TagCase{"<BR>", HTMLTag::Break},
                      TagCase{"<br/>", HTMLTag::Break}, TagCase{"<E>", HTMLTag::Error},
                      TagCase{"<FONT>", HTMLTag::Font}, TagCase{"<FONT", HTMLTag::None},
                      TagCase{"<HI>", HTMLTag::Highlight}, TagCase{"<HR>", HTMLTag::Rule},
                      TagCase{"<H1>", HTMLTag::None}, TagCase{"<I>", HTMLTag::Italic},
                      TagCase{"<IND x=\"1\">", HTMLTag::Indent}, TagCase{"<IMG>", HTMLTag::Image},
                      TagCase{"<LI>", HTMLTag::ListItem}, TagCase{"<OF>", HTMLTag::Offset},
                      TagCase{"<OL>", HTMLTag::None}, TagCase{"<P>", HTMLTag::Paragraph},
                      TagCase{"<P", HTMLTag::None}, TagCase{"<R a=\"1\">", HTMLTag::Rotate},
                      TagCase{"<S>", HTMLTag::Strike}, TagCase{"<SHAD>", HTMLTag::Shadow},
                      TagCase{"<SUB>", HTMLTag::Subscript}, TagCase{"<sub>", HTMLTag::Subscript},
                      TagCase{"<SUBX>", HTMLTag::None}, TagCase{"<SUP>", HTMLTag::Superscript},
                      TagCase{"<U>", HTMLTag::Underline}, TagCase{"<UL>", HTMLTag::List},
                      TagCase{"<ULIST>", HTMLTag::List}, TagCase{"<U1>", HTMLTag::List},
                      TagCase{"<Z>", HTMLTag::Hidden}, TagCase{"<A href=\"x\">", HTMLTag::Anchor},
                      TagCase{"<x>", HTMLTag::None}, TagCase{"</A>", HTMLTag::EndAnchor},
                      TagCase{"</B>", HTMLTag::EndBold}, TagCase{"</BLINK>", HTMLTag::EndBaseColor},
                      TagCase{"</BODY>", HTMLTag::EndBaseColor}, TagCase{"</E>", HTMLTag::EndError},
                      TagCase{"</FONT>", HTMLTag::EndFont}, TagCase{"</HI>", HTMLTag::EndHighlight},
                      TagCase{"</I>", HTMLTag::EndItalic}, TagCase{"</LI>", HTMLTag::EndListItem},
                      TagCase{"</OF>", HTMLTag::EndOffset}, TagCase{"</P>", HTMLTag::EndParagraph},
                      TagCase{"</R>", HTMLTag::EndRotate}, TagCase{"</S>", HTMLTag::EndStrike},
                      TagCase{"</SHAD>", HTMLTag::EndShadow}, TagCase{"</SUB>", HTMLTag::EndScript},
                      TagCase{"</SUP>", HTMLTag::EndScript},
                      TagCase{"</STRIKE>", HTMLTag::EndStrike},
                      TagCase{"</U>", HTMLTag::EndUnderline}, TagCase{"</UL>", HTMLTag::EndList},
                      TagCase{"</Z>", HTMLTag::EndHidden}, TagCase{"</>", HTMLTag::None},
                      TagCase{"</B", HTMLTag::None}, TagCase{"<", HTMLTag::None},
                      TagCase{"<B", HTMLTag::None}));

// One preparation case: input, word-wrap setting, expected prepared text and expected drawing
// flags.
struct PrepareCase {
    const char *text;
    bool wordWrap;
    const char *prepared;
    unsigned flags;
};

void PrintTo(const PrepareCase &c, std::ostream *os)
{
    *os << '"' << c.text << '"';
}

class Prepare : public ::testing::TestWithParam<PrepareCase> {};

TEST_P(Prepare, WholeText)
{
    const PrepareCase &c = GetParam();
    // PrepareHTMLText returns the text prepared for drawing together with DT_ text flags; a
    // failing case prints its flags in hex.
    const HTMLPreparedText p = PrepareHTMLText(QString::fromUtf8(c.text), c.wordWrap);
    EXPECT_EQ(p.text, QString::fromUtf8(c.prepared));
    EXPECT_EQ(p.flags, c.flags) << std::hex << p.flags;
}

// The flags every case shares; the cases below only add to them.
constexpr unsigned kFlags = 0x268;

// Without word wrap, DT_END_ELLIPSIS is added. A bare "&" adds DT_NOPREFIX, whereas "&amp;"
// becomes "&&", and the listed named entities become their characters. "&nbsp;" and "&lt;" stay as
// written. Only the first <#Name> loses its brackets. CR LF and a lone CR become <BR>, while a
// lone LF is dropped.
INSTANTIATE_TEST_SUITE_P(
    Texts, Prepare,
    ::testing::Values(PrepareCase{"a", true, "a", kFlags},
                      PrepareCase{"a", false, "a", kFlags | DT_END_ELLIPSIS},
                      PrepareCase{"a & b", true, "a & b", kFlags | DT_NOPREFIX},
                      PrepareCase{"a &amp; b", true, "a && b", kFlags},
                      PrepareCase{"&AMP;amp;", true, "&&&", kFlags},
                      PrepareCase{"&quot;&sect;&permil;&reg;&copy;&para;&trade;&euro;", true,
                                  "\"§‰®©¶™€", kFlags},
                      PrepareCase{"&nbsp;&lt;", true, "&nbsp;&lt;", kFlags},
                      PrepareCase{"x <#Name> <#Other>", true, "x #Name <#Other>", kFlags},
                      PrepareCase{"<#Name", true, "#Name", kFlags},
                      PrepareCase{"a\r\nb\nc\r", true, "a<BR>bc<BR>", kFlags}));

// One run case: text, word-wrap setting and the expected run length.
struct RunCase {
    const char *text;
    bool wordWrap;
    qsizetype length;
};

void PrintTo(const RunCase &c, std::ostream *os)
{
    *os << '"' << c.text << '"';
}

class Runs : public ::testing::TestWithParam<RunCase> {};

TEST_P(Runs, Length)
{
    EXPECT_EQ(HTMLRunLength(QString::fromUtf8(GetParam().text), GetParam().wordWrap),
              GetParam().length)
        << GetParam().text;
}

// With wrap, a run ends after its first space, which the run includes ("ab cd" gives 3), or at a
// tag. Without wrap, spaces do not end it. Text starting with a tag, and empty text, give 0, while
// a leading space alone makes a run of 1.
INSTANTIATE_TEST_SUITE_P(Texts, Runs,
                         ::testing::Values(RunCase{"abc", true, 3}, RunCase{"ab cd", true, 3},
                                           RunCase{"ab cd", false, 5}, RunCase{"ab<B> cd", true, 2},
                                           RunCase{"a b<B>", true, 2}, RunCase{"<B>", true, 0},
                                           RunCase{" x", true, 1}, RunCase{"", true, 0}));

TEST(Runs, FitRule)
{
    EXPECT_TRUE(HTMLRunFits(40, 10, 50));
    EXPECT_FALSE(HTMLRunFits(50, 10, 50)) << "a run reaching the edge exactly does not fit";
    EXPECT_TRUE(HTMLRunFits(90, 50, 50)) << "a run as wide as the line is placed anyway";
    // A negative last argument still lets the call with two zeros fit.
    EXPECT_TRUE(HTMLRunFits(0, 0, -5));
}

// Attribute names match in any case and with surrounding spaces, and the quoted value keeps its
// case. An unterminated quote gives an empty value with found still true, while an absent
// attribute sets found to false. Numbers are read quoted or bare, a non-number reads as 0, and an
// overlong number is capped at 1000000000. A single-letter attribute also matches in any case, and
// the attribute text ends before ">".
TEST(Attributes, ValuesAndNumbers)
{
    EXPECT_EQ(HTMLAttributeValue(u" color=\"#Ab\" face=\"x\"", u" COLOR"), "#Ab");
    bool found = true;
    EXPECT_EQ(HTMLAttributeValue(u" face=\"x", u"FACE", &found), "");
    EXPECT_TRUE(found);
    HTMLAttributeValue(u" face=\"x\"", u"SIZE", &found);
    EXPECT_FALSE(found);
    EXPECT_EQ(HTMLNumberAfter(u" SIZE=\"5\"", u"SIZE"), 5);
    EXPECT_EQ(HTMLNumberAfter(u" SIZE=12", u"SIZE"), 12);
    EXPECT_EQ(HTMLNumberAfter(u" SIZE=\"x\"", u"SIZE"), 0);
    EXPECT_EQ(HTMLNumberAfter(u" SIZE=\"99999999999999999999\"", u"SIZE"), 1000000000);
    EXPECT_EQ(HTMLLeadingInteger(u"-42px"), -42);
    QString v;
    EXPECT_TRUE(HTMLLetterAttribute(u"<IND X=\"12\">", QLatin1Char('x'), v));
    EXPECT_EQ(v, "12");
    EXPECT_FALSE(HTMLLetterAttribute(u"<R>", QLatin1Char('a'), v));
    EXPECT_EQ(HTMLTagAttributes(u"<FONT color=\"1\">rest", 6).toString(), " color=\"1\"");
    EXPECT_EQ(HTMLTagAttributes(u"<B>", 6).toString(), "");
}

// Sizes 1 to 5 map to 8, 10, 12, 14 and 16 points, 0 maps to 0, and 6 and 20 come back unchanged.
TEST(Sizes, FontSizeSteps)
{
    const int expected[] = {0, 8, 10, 12, 14, 16, 6, 20};
    const int given[] = {0, 1, 2, 3, 4, 5, 6, 20};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(HTMLFontSizeToPoints(given[i]), expected[i]) << given[i];
}

} // namespace
