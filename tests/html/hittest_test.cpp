// The label's hit test answers from the anchor map of its last layout: every
// answer equals that of a layout with the probe at the point, and moving the
// mouse no longer lays the text out until something the layout reads changes.
#include "labelhelpers.h"
#include "ui/html/htmlabel.h"

#include <QApplication>
#include <QMouseEvent>
#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

// Lets gtest print answers through PrintToString in the failure messages below.
void PrintTo(const HTMLHitAnswer &a, std::ostream *os)
{
    *os << "{over " << a.over << ", \"" << a.anchorValue.toStdString() << "\", anchor "
        << a.mouseAnchor << ", rect " << a.hoverRect.left << ',' << a.hoverRect.top << ','
        << a.hoverRect.right << ',' << a.hoverRect.bottom << '}';
}

namespace {

// Counts the layouts the label makes: every call that only measures.
class CountingLabel : public THTMLabel {
public:
    using THTMLabel::setBevelOuter;
    using THTMLabel::setBevelWidth;
    using THTMLabel::setBorderStyle;
    using THTMLabel::setBorderWidth;
    using THTMLabel::setEllipsis;
    using THTMLabel::setHover;
    using THTMLabel::setHoverColor;
    using THTMLabel::setLineSpacing;
    using THTMLabel::setVAlignment;
    using THTMLabel::THTMLabel;

    // Only calls with measureOnly set are counted, so drawing calls do not raise it.
    int layouts = 0;

    bool PaintHTML(Canvas &canvas, const QString &text, const CanvasRect &rect,
                   HTMLRenderParams params, HTMLRenderResult &result) override
    {
        if (params.measureOnly)
            ++layouts;
        return THTMLabel::PaintHTML(canvas, text, rect, params, result);
    }
};

QImage filled(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(qRgb(200, 0, 0));
    return img;
}

// A label on a form, with two pictures to refer to.
struct LabelFixture {
    std::unique_ptr<QWidget> form{MakeForm(400, 200)};
    TPictureContainer pictures;
    // Parented to form, so it is deleted with the form; form is declared first, so it already
    // exists here.
    CountingLabel *label = new CountingLabel(form.get());

    explicit LabelFixture(const QString &markup, QSize size = {140, 70})
    {
        // Registered before the markup is set, under the names the markups refer to.
        pictures.addPicture("pic", filled(24, 16));
        pictures.addPicture("pic2", filled(40, 8));
        label->setGeometry(QRect(QPoint(0, 0), size));
        label->setFont(TahomaPixels(13));
        label->setPictureContainer(&pictures);
        label->setHTMLText(markup);
    }
};

void moveTo(QWidget *w, QPoint at)
{
    QMouseEvent e(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

struct MapCase {
    const char *name;
    const char *markup;
    QSize size;
    std::function<void(CountingLabel &)> setup;
};

void PrintTo(const MapCase &c, std::ostream *os)
{
    *os << c.name;
}

// A hover rectangle no layout reports, to see where the answer keeps it.
constexpr CanvasRect kIncomingHover{-9, -9, -5, -5};

const MapCase kMapCases[] = {
    {"two anchors on a line",
     "go <A href=\"one\">here</A> now <A href=\"two\">there</A>",
     {140, 40},
     {}},
    {"an anchor wrapped over lines",
     "a <A href=\"long\">very long anchor that wraps over three lines</A> end",
     {70, 80},
     {}},
    {"an anchor split by other tags",
     "<A href=\"s\">ab<B>cd</B><I>ef</I><FONT size=\"5\">gh</FONT>ij</A> k <A "
     "href=\"t\">x<BR>y</A>",
     {140, 70},
     {}},
    {"anchors in pictures",
     "x <A href=\"p\"><IMG src=\"pic\"> pic</A> y<BR><A href=\"q\">t<IMG src=\"pic\" "
     "align=\"middle\"></A> <A href=\"w\"><IMG src=\"pic\" wrap>w</A>",
     {140, 80},
     {}},
    {"a picture with a hover picture",
     "<A href=\"h\"><IMG src=\"pic\" alt=\"pic2\"> hover</A> <A href=\"t\">text</A>",
     {140, 40},
     {}},
    {"hidden text",
     "<A href=\"v\">vis<Z>hidden</Z>ible</A> <Z><A href=\"z\">gone</A></Z> z",
     {140, 40},
     {}},
    {"centred and right paragraphs, centred vertically",
     "<P align=\"center\"><A href=\"c\">centre</A></P><P align=\"right\"><A "
     "href=\"r\">right</A></P>",
     {140, 80},
     [](CountingLabel &l) { l.setVAlignment(tvaCenter); }},
    {"frames, at the bottom",
     "<A href=\"f\">framed</A> text <A href=\"g\">more</A>",
     {140, 60},
     [](CountingLabel &l) {
         // Bevel and border narrow the text area, and bottom alignment moves the lines, so the map
         // must hold these offsets.
         l.setBevelOuter(bvRaised);
         l.setBevelWidth(2);
         l.setBorderStyle(bsSingle);
         l.setBorderWidth(3);
         l.setVAlignment(tvaBottom);
     }},
    {"frames wider than the label",
     "<A href=\"n\">narrow</A>",
     {20, 14},
     [](CountingLabel &l) {
         // A border of 9 on each side is wider than the 20 x 14 label.
         l.setBorderStyle(bsSingle);
         l.setBorderWidth(9);
     }},
    {"lines drawn over each other",
     "<A href=\"a\">one<BR>two</A><BR><A href=\"b\">three</A>",
     {140, 60},
     [](CountingLabel &l) { l.setLineSpacing(-9); }},
    {"lists, indents, offsets and scripts",
     "<UL><LI><A href=\"l1\">one</A><LI><A href=\"l2\">two</A></UL><IND x=\"30\"><A "
     "href=\"i\">ind</A> <SUB><A href=\"s\">sub</A></SUB><SUP><A href=\"p\">sup</A></SUP><BR><OF "
     "x=\"50\"><A href=\"o\">off</A>",
     {140, 90},
     {}},
    {"one line cut with an ellipsis",
     "start <A href=\"e\">an anchor running past the edge</A> and on",
     {110, 30},
     [](CountingLabel &l) { l.setEllipsis(true); }},
    {"hover styling with an anchor hovered",
     "<A href=\"1\">first</A> <A href=\"2\">second</A>",
     {140, 40},
     [](CountingLabel &l) {
         l.setHover(true);
         l.setHoverColor(clYellow);
         QString anchor;
         // Hit-tests (4, 8), inside the first anchor, so the grid runs with the hover state this
         // leaves.
         l.HitTest(4, 8, anchor);
     }},
    {"anchors left open or closed twice",
     "<A href=\"open\">never closed <BR>next</A></A> <A>no value</A> <A href=\"x\">x",
     {140, 60},
     {}},
};

// Compares the label's answers with the probe layout's over a grid of points
// covering the label and a margin around it; reports the first few that differ.
struct Agreement {
    int mismatches = 0;
    int overAnchor = 0;
};

Agreement compareOverGrid(CountingLabel &label, int step)
{
    Agreement a;
    // The grid goes 4 past every edge; a 140 x 70 label at step 1 gives 149 x 79 points.
    for (int y = -4; y <= label.height() + 4; y += step) {
        for (int x = -4; x <= label.width() + 4; x += step) {
            // probeAnswer is the reference, a layout with the probe at the point; hitAnswer
            // answers from the stored map.
            const HTMLHitAnswer expected = label.probeAnswer(x, y, kIncomingHover);
            const HTMLHitAnswer found = label.hitAnswer(x, y, kIncomingHover);
            a.overAnchor += expected.over ? 1 : 0;
            // Every mismatch is counted, but the short-circuit reports only the first three.
            if (found != expected && ++a.mismatches <= 3)
                ADD_FAILURE() << "at " << x << ',' << y << ": " << ::testing::PrintToString(found)
                              << " instead of " << ::testing::PrintToString(expected);
        }
    }
    return a;
}

class AnchorMapAnswers : public ::testing::TestWithParam<MapCase> {};

TEST_P(AnchorMapAnswers, EqualTheProbeLayoutAtEveryPoint)
{
    const MapCase &c = GetParam();
    LabelFixture f(c.markup, c.size);
    if (c.setup)
        c.setup(*f.label);
    const Agreement a = compareOverGrid(*f.label, 1);
    EXPECT_EQ(a.mismatches, 0);
    // Without this, a case whose points never hit an anchor would pass with no mismatches.
    EXPECT_GT(a.overAnchor, 0) << "the case has no anchor to find";
}

INSTANTIATE_TEST_SUITE_P(Markups, AnchorMapAnswers, ::testing::ValuesIn(kMapCases),
                         [](const ::testing::TestParamInfo<MapCase> &info) {
                             QString name = QString::fromLatin1(info.param.name);
                             // gtest names allow only letters, digits and underscores: "two
                             // anchors on a line" becomes "two_anchors_on_a_line".
                             name.replace(QRegularExpression("[^A-Za-z0-9]"), "_");
                             return name.toStdString();
                         });

// Layouts made while the mouse moves over every tenth point, twice.
std::pair<int, int> layoutsOfTwoSweeps(CountingLabel &label)
{
    int sweeps[2] = {0, 0};
    for (int &made : sweeps) {
        const int before = label.layouts;
        // Starts at y = -2, above the label, so the map for points above is used as well.
        for (int y = -2; y < label.height(); y += 10)
            for (int x = 0; x < label.width(); x += 10)
                moveTo(&label, {x, y});
        // Layouts made during this sweep alone.
        made = label.layouts - before;
    }
    return {sweeps[0], sweeps[1]};
}

struct LayoutChange {
    const char *name;
    std::function<void(CountingLabel &, TPictureContainer &)> apply;
};

TEST(AnchorMap, MouseMovesLayOutOnlyAfterAChange)
{
    // Uses the default 140 x 70 size; the anchors are text on one line and a picture on the next.
    LabelFixture f("go <A href=\"one\">here</A><BR><A href=\"two\"><IMG src=\"pic\"></A>");
    f.label->setVAlignment(tvaCenter);
    const auto [first, second] = layoutsOfTwoSweeps(*f.label);
    EXPECT_GT(first, 0);
    EXPECT_LE(first, 3) << "the hit layout's place and a map for points below and above it";
    // Nothing changed since the first sweep, so every move must be answered from the stored map.
    EXPECT_EQ(second, 0);

    const LayoutChange changes[] = {
        {"text",
         [](CountingLabel &l, TPictureContainer &) { l.setHTMLText("<A href=\"n\">new</A>"); }},
        {"font", [](CountingLabel &l, TPictureContainer &) { l.setFont(TahomaPixels(20)); }},
        {"size", [](CountingLabel &l, TPictureContainer &) { l.resize(90, 60); }},
        {"alignment", [](CountingLabel &l, TPictureContainer &) { l.setVAlignment(tvaBottom); }},
        {"line spacing", [](CountingLabel &l, TPictureContainer &) { l.setLineSpacing(4); }},
        {"pictures",
         [](CountingLabel &, TPictureContainer &p) {
             // Swapping "pic" for a 50 x 40 picture changes the second line's size while the text
             // stays the same.
             p.clear();
             p.addPicture("pic", filled(50, 40));
         }},
    };
    // Changes build on each other in order: each one applies to the label as the previous one left
    // it.
    for (const LayoutChange &change : changes) {
        SCOPED_TRACE(change.name);
        change.apply(*f.label, f.pictures);
        const auto [afterChange, again] = layoutsOfTwoSweeps(*f.label);
        // The change must force at least one new layout, and the sweep after it must need none.
        EXPECT_GT(afterChange, 0);
        EXPECT_EQ(again, 0);
        // The answers are the new layout's.
        const Agreement a = compareOverGrid(*f.label, 3);
        EXPECT_EQ(a.mismatches, 0);
        EXPECT_GT(a.overAnchor, 0);
    }
}

} // namespace
