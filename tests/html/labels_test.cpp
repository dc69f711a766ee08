// The HTML labels as widgets: text lines, sizing, painting, the mouse, hints,
// data placeholders and the reflection.
#include "labelhelpers.h"
#include "platform/canvaspainter.h"
#include "ui/html/advreflectionlabel.h"
#include "ui/html/dbhtmlabel.h"
#include "ui/html/htmlabel.h"

#include <QApplication>
#include <QBuffer>
#include <QDesktopServices>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <QUrl>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Collects what the desktop would have been asked to open.
class LinkCatcher : public QObject {
    Q_OBJECT
public:
    // Registers this object as the desktop handler for four URL schemes, so a
    // QDesktopServices::openUrl call for any of them reaches the open slot and no outside program
    // is started. The slot is passed by name because setUrlHandler invokes it through Qt's
    // meta-object system.
    LinkCatcher()
    {
        for (const char *scheme : {"https", "http", "mailto", "file"})
            QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    // Unregisters the same four schemes so that later tests never call into a destroyed catcher.
    ~LinkCatcher() override
    {
        for (const char *scheme : {"https", "http", "mailto", "file"})
            QDesktopServices::unsetUrlHandler(scheme);
    }
    // Every URL handed to open, as its string form and in call order; tests compare the whole
    // list.
    QStringList opened;

public slots:
    // Only records the URL; nothing is opened.
    void open(const QUrl &url) { opened.append(url.toString()); }
};

// Sends a mouse move with no button held straight to the widget. The call is synchronous, so the
// label's hover state is already updated when the next line runs. The global position is mapped
// from the local point so the two agree.
void moveTo(QWidget *w, QPoint at)
{
    QMouseEvent e(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Sends only a press, with no release; the chosen button is both the cause and the only button
// held.
void press(QWidget *w, QPoint at, Qt::MouseButton button = Qt::LeftButton)
{
    QMouseEvent e(QEvent::MouseButtonPress, at, w->mapToGlobal(at), button, button, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Renders the form and its children off screen and converts the result to RGB32, so pixel reads
// compare directly with qRgb values.
QImage grabbed(QWidget *form)
{
    return form->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Two added lines are shown as one text joined by a space and lay out as a single line one font
// cell high. setHTMLText with a list instead stores one line in which the entries are joined with
// no separator.
TEST(HTMLabel, LinesAreJoinedWithASpaceIntoOneText)
{
    THTMLabel label;
    label.setFont(TahomaPixels(19));
    label.HTMLText().add("a");
    label.HTMLText().add("b");
    EXPECT_EQ(label.GetDisplayText(), "a b");
    label.resize(300, 100);
    // Renders once before TextHeight is read.
    label.grab();
    EXPECT_EQ(label.TextHeight(), MeasureFontCell(TahomaPixels(19)).height()) << "one line";

    // The CR LF after "b" is dropped, and the three entries become one stored line, "abc".
    label.setHTMLText(QStringList{"a", "b\r\n", "c"});
    ASSERT_EQ(label.HTMLText().count(), 1);
    EXPECT_EQ(label.HTMLText().at(0), "abc");
}

// Checks the fixed version strings, that setVersion changes nothing, and the values each class
// starts with.
TEST(Labels, VersionsAndDefaults)
{
    THTMLabel html;
    TDBHTMLabel db;
    TAdvReflectionLabel reflection;
    EXPECT_EQ(html.Version(), "1.8.3.4");
    EXPECT_EQ(db.Version(), "1.3.1.0");
    EXPECT_EQ(reflection.Version(), "1.5.1.0");
    // The setter is ignored and the getter still returns the built-in string.
    html.setVersion("9.9.9.9");
    EXPECT_EQ(html.Version(), "1.8.3.4");

    EXPECT_EQ(html.width(), 120);
    EXPECT_TRUE(html.Transparent());
    EXPECT_EQ(html.URLColor(), clBlue);
    EXPECT_EQ(html.ShadowColor(), clGray);
    EXPECT_EQ(html.ShadowOffset(), 2);
    EXPECT_EQ(html.LineWidth(), 2);
    EXPECT_EQ(html.BevelWidth(), 1);
    EXPECT_EQ(html.BorderColor(), clBlack);
    EXPECT_EQ(html.ColorTo(), clNone);
    EXPECT_EQ(html.HoverColor(), clNone);
    EXPECT_EQ(html.VAlignment(), tvaTop);
    EXPECT_EQ(html.AutoSizeType(), asVertical);
    EXPECT_EQ(db.SelectFontColor(), clBlack);

    // The reflection label has its own defaults: 185 by 40, a bold font of height 16, and a 20-row
    // reflection that fades from opacity 128 to 0.
    EXPECT_EQ(reflection.size(), QSize(185, 40));
    EXPECT_EQ(reflection.Font().height, 16);
    EXPECT_TRUE(reflection.Font().bold);
    EXPECT_EQ(reflection.ReflectionSize(), 20);
    EXPECT_EQ(reflection.ReflectionAxis(), -7);
    EXPECT_EQ(reflection.ReflectionOpacityStart(), 128);
    EXPECT_EQ(reflection.ReflectionOpacityEnd(), 0);
}

// Vertical auto-sizing takes effect at the first paint. For a font cell h, three lines give a
// height of 3h + 6, and the width of 200 is left alone.
TEST(HTMLabel, AutoSizingMakesTheLabelAsHighAsItsTextAfterTheFirstPaint)
{
    std::unique_ptr<QWidget> form(MakeForm(400, 300));
    auto *label = new THTMLabel(form.get());
    label->setGeometry(10, 10, 200, 20);
    label->setFont(TahomaPixels(19));
    label->HTMLText().add("one<BR>two<BR>three");
    label->setAutoSizing(true);
    form->grab();
    // The three BR-separated pieces are three lines, so the height is three cells plus 6 pixels.
    EXPECT_EQ(label->height(), 3 * MeasureFontCell(TahomaPixels(19)).height() + 6);
    EXPECT_EQ(label->width(), 200) << "vertical auto-sizing leaves the width";

    // Switching to asBoth also fits the width to the text, again with 6 pixels added.
    label->setAutoSizeType(asBoth);
    form->grab();
    EXPECT_EQ(label->width(), label->TextWidth() + 6);
}

// alTop keeps the label's own height of 30 and takes the parent's full width at the top. alClient
// fills the parent. Both follow the parent when it is shown and resized to 400 by 250.
TEST(HTMLabel, AlignDocksAgainstTheParent)
{
    std::unique_ptr<QWidget> form(MakeForm(300, 200));
    auto *top = new THTMLabel(form.get());
    top->resize(50, 30);
    top->setAlign(alTop);
    EXPECT_EQ(top->geometry(), QRect(0, 0, 300, 30));
    auto *client = new THTMLabel;
    client->setAlign(alClient);
    // The align is set before there is a parent, so the docking must be applied when the parent is
    // set, not only when the align changes.
    client->setParent(form.get());
    EXPECT_EQ(client->geometry(), QRect(0, 0, 300, 200));
    form->show();
    form->resize(400, 250);
    EXPECT_EQ(top->geometry(), QRect(0, 0, 400, 30));
    EXPECT_EQ(client->geometry(), QRect(0, 0, 400, 250));
}

// A docked label moved to another parent takes that parent's size and ignores later resizes of its
// first parent.
TEST(HTMLabel, AfterAReparentOnlyTheNewParentIsFollowed)
{
    std::unique_ptr<QWidget> first(MakeForm(300, 200));
    std::unique_ptr<QWidget> second(MakeForm(120, 80));
    auto *label = new THTMLabel(first.get());
    label->setAlign(alClient);
    // Reparenting to the 120 by 80 form sizes the label at once, with no show or resize needed.
    label->setParent(second.get());
    EXPECT_EQ(label->geometry(), QRect(0, 0, 120, 80));
    first->show();
    second->show();
    first->resize(500, 400);
    EXPECT_EQ(label->geometry(), QRect(0, 0, 120, 80)) << "the old parent's size no longer counts";
    second->resize(150, 90);
    EXPECT_EQ(label->geometry(), QRect(0, 0, 150, 90));
}

// Sizing and the text's size follow the changes themselves; a paint finds
// everything laid out and changes nothing.
TEST(HTMLabel, ChangesLayOutTheTextAndPaintOnlyDraws)
{
    std::unique_ptr<QWidget> form(MakeForm(400, 300));
    auto *label = new THTMLabel(form.get());
    label->setGeometry(10, 10, 200, 20);
    label->setFont(TahomaPixels(19));
    label->setAutoSizing(true);
    label->HTMLText().add("one<BR>two");
    const int cell = MeasureFontCell(TahomaPixels(19)).height();
    // No grab has happened yet, so the text change itself has already resized the label to two
    // cells plus 6.
    EXPECT_EQ(label->height(), 2 * cell + 6) << "sized by the text change";
    EXPECT_EQ(label->TextHeight(), 2 * cell);
    label->HTMLText().add("<BR>three");
    EXPECT_EQ(label->height(), 3 * cell + 6);

    int resizes = 0;
    // Counts Resize events reaching the label. It returns false so the label still receives and
    // handles each event.
    struct ResizeCounter : QObject {
        int &count;
        explicit ResizeCounter(int &c) : count(c) {}
        bool eventFilter(QObject *, QEvent *e) override
        {
            // Adds 1 only for Resize events, since the comparison yields 0 or 1.
            count += e->type() == QEvent::Resize;
            return false;
        }
    } counter(resizes);
    // The form is shown before the filter is installed, so resizes caused by showing are not
    // counted.
    form->show();
    label->installEventFilter(&counter);
    // Two paints in a row must cause no resize and leave the height at three cells plus 6.
    form->grab();
    form->grab();
    EXPECT_EQ(resizes, 0);
    EXPECT_EQ(label->height(), 3 * cell + 6);
}

// For each vertical alignment, the ink of one line must lie within the band where a line one cell
// high would sit in the 100-pixel label. That band starts at 0 for top, at (100 - cell) / 2 for
// centre, and at 100 - cell for bottom. For example, a 23-pixel cell centres at 38 through integer
// division.
TEST(HTMLabel, VerticalAlignmentPlacesTheText)
{
    const int cell = MeasureFontCell(TahomaPixels(19)).height();
    for (const auto &[alignment, top] :
         {std::pair{tvaTop, 0}, std::pair{tvaCenter, (100 - cell) / 2},
          std::pair{tvaBottom, 100 - cell}}) {
        std::unique_ptr<QWidget> form(MakeForm(200, 100));
        auto *label = new THTMLabel(form.get());
        label->setGeometry(0, 0, 200, 100);
        label->setFont(TahomaPixels(19));
        label->setVAlignment(alignment);
        label->HTMLText().add("Text");
        const QImage img = grabbed(form.get());
        // The bounds must not be empty; otherwise the position checks below would test nothing.
        const QRect ink = InkBounds(img, img.rect(), IsDark);
        ASSERT_FALSE(ink.isNull());
        EXPECT_GE(ink.top(), top) << alignment;
        EXPECT_LE(ink.bottom(), top + cell) << alignment;
    }
}

// Tests an opaque white label with a lowered bevel and a 2-pixel red single border along row 30.
// Column 0 shows the bevel's shadow on the left and its highlight at column 99 on the right.
// Columns 1 and 2 are red, and column 3 is already the white background.
TEST(HTMLabel, OpaqueBackgroundWithBevelAndBorder)
{
    std::unique_ptr<QWidget> form(MakeForm(100, 60));
    auto *label = new THTMLabel(form.get());
    label->setGeometry(0, 0, 100, 60);
    label->setTransparent(false);
    label->setColor(clWhite);
    label->setBevelOuter(bvLowered);
    label->setBorderWidth(2);
    label->setBorderStyle(bsSingle);
    label->setBorderColor(clRed);
    const QImage img = grabbed(form.get());
    EXPECT_EQ(img.pixel(0, 30), ToQColor(clBtnShadow).rgb()) << "lowered: shadow on the left";
    EXPECT_EQ(img.pixel(99, 30), ToQColor(clBtnHighlight).rgb());
    EXPECT_EQ(img.pixel(1, 30), qRgb(255, 0, 0)) << "the border covers the frame";
    EXPECT_EQ(img.pixel(2, 30), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(3, 30), qRgb(255, 255, 255));

    // With ColorTo set to black the background becomes a gradient that darkens towards the right,
    // so red falls between x 10 and x 90.
    label->setColorTo(clBlack);
    const QImage gradient = grabbed(form.get());
    EXPECT_GT(qRed(gradient.pixel(10, 30)), qRed(gradient.pixel(90, 30)));
}

// Fixture: a 300 by 60 label whose middle word "here" is a link. offAnchor sits near the left
// edge, over the plain "go".
struct AnchorLabel {
    std::unique_ptr<QWidget> form{MakeForm(300, 60)};
    THTMLabel *label = new THTMLabel(form.get());
    QPoint onAnchor;
    QPoint offAnchor{2, 10};

    AnchorLabel()
    {
        label->setGeometry(0, 0, 300, 60);
        label->setFont(TahomaPixels(19));
        label->HTMLText().add("go <A href=\"https://example.org/x\">here</A> now");
        // Five pixels into "here": the pixel width of "go " in the same font, plus 5.
        onAnchor = QPoint(LabelTextWidth(TahomaPixels(19), "go ") + 5, 10);
    }
};

// HitTest answers whether the point lies on an anchor and writes its href into the out argument,
// or an empty string when it does not. It also updates HoverAnchor, which reads 1 on this anchor
// and -1 off it.
TEST(HTMLabel, HitTestFindsTheAnchor)
{
    AnchorLabel a;
    QString anchor;
    EXPECT_TRUE(a.label->HitTest(a.onAnchor.x(), a.onAnchor.y(), anchor));
    EXPECT_EQ(anchor, "https://example.org/x");
    EXPECT_EQ(a.label->HoverAnchor(), 1);
    EXPECT_FALSE(a.label->HitTest(a.offAnchor.x(), a.offAnchor.y(), anchor));
    EXPECT_EQ(anchor, "");
    EXPECT_EQ(a.label->HoverAnchor(), -1);
    // y 40 lies below the single text line, so even the anchor's x misses.
    EXPECT_FALSE(a.label->HitTest(a.onAnchor.x(), 40, anchor)) << "below the line";
}

// Moving onto the anchor shows the hand cursor and fires enter once. A second move inside the
// anchor fires nothing. Moving off restores the arrow and fires exit with an empty string. A
// further move off the anchor fires nothing again.
TEST(HTMLabel, MouseOverAnAnchorShowsTheHandAndReportsEnterAndExit)
{
    AnchorLabel a;
    QStringList events;
    a.label->OnAnchorEnter = [&](QObject *, const QString &s) { events << "enter " + s; };
    a.label->OnAnchorExit = [&](QObject *, const QString &s) { events << "exit " + s; };

    moveTo(a.label, a.onAnchor);
    EXPECT_EQ(a.label->cursor().shape(), Qt::PointingHandCursor);
    // Still on the same anchor, so no second enter is reported.
    moveTo(a.label, a.onAnchor + QPoint(2, 0));
    moveTo(a.label, a.offAnchor);
    EXPECT_EQ(a.label->cursor().shape(), Qt::ArrowCursor);
    moveTo(a.label, a.offAnchor + QPoint(1, 0));
    EXPECT_EQ(events, (QStringList{"enter https://example.org/x", "exit "}));
}

// Only a left press on the anchor counts. It fires OnAnchorClick and hands the https URL to the
// desktop, where LinkCatcher records it. Presses off the anchor and right presses do neither.
TEST(HTMLabel, LeftClickOnAnAnchorFollowsIt)
{
    // Created before the label, so the handlers are registered before any press.
    LinkCatcher links;
    AnchorLabel a;
    QStringList clicked;
    a.label->OnAnchorClick = [&](QObject *, const QString &s) { clicked << s; };
    press(a.label, a.offAnchor);
    press(a.label, a.onAnchor, Qt::RightButton);
    EXPECT_TRUE(clicked.isEmpty());
    press(a.label, a.onAnchor);
    EXPECT_EQ(clicked, QStringList{"https://example.org/x"});
    EXPECT_EQ(links.opened, QStringList{"https://example.org/x"});

    // An anchor that is no link target only fires the event.
    a.label->HTMLText().clear();
    a.label->HTMLText().add("<A href=\"local\">local anchor</A>");
    // (5, 10) lies inside the only anchor, at the start of the line. The click event fires, but
    // opened keeps its single earlier entry.
    press(a.label, QPoint(5, 10));
    EXPECT_EQ(clicked.last(), "local");
    EXPECT_EQ(links.opened.size(), 1);
}

// With hover on and a red hover font colour, the anchor area has no red pixels until the mouse is
// over the anchor, and more than 20 then. A Leave event resets HoverAnchor to -1 and the red
// disappears.
TEST(HTMLabel, HoverStylesOnlyTheAnchorUnderTheMouse)
{
    AnchorLabel a;
    a.label->setHover(true);
    a.label->setHoverFontColor(clRed);
    // Starts 5 pixels left of the probe point, at the start of "here", and spans 60 by 30.
    const QRect anchorArea(a.onAnchor.x() - 5, 0, 60, 30);
    EXPECT_EQ(CountPixels(grabbed(a.form.get()), anchorArea, IsRed), 0);
    moveTo(a.label, a.onAnchor);
    EXPECT_GT(CountPixels(grabbed(a.form.get()), anchorArea, IsRed), 20);
    // Leave is sent directly, as the widget would get it when the mouse exits.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(a.label, &leave);
    EXPECT_EQ(a.label->HoverAnchor(), -1);
    EXPECT_EQ(CountPixels(grabbed(a.form.get()), anchorArea, IsRed), 0);
}

// With AnchorHint on, a tooltip over the anchor shows the href as rewritten by OnAnchorHint. Once
// HintShowFull is also on, a tooltip away from the anchor shows the whole text with its tags
// stripped.
TEST(HTMLabel, HintsShowTheAnchorOrTheWholeText)
{
    AnchorLabel a;
    a.form->show();
    a.label->setShowHint(true);
    a.label->setAnchorHint(true);
    a.label->OnAnchorHint = [](QObject *, QString &s) { s = "see " + s; };
    QHelpEvent over(QEvent::ToolTip, a.onAnchor, a.label->mapToGlobal(a.onAnchor));
    QApplication::sendEvent(a.label, &over);
    EXPECT_EQ(QToolTip::text(), "see https://example.org/x");

    // HintShowFull is checked away from the anchor, where the full text is shown instead of an
    // anchor hint.
    a.label->setHintShowFull(true);
    QHelpEvent elsewhere(QEvent::ToolTip, a.offAnchor, a.label->mapToGlobal(a.offAnchor));
    QApplication::sendEvent(a.label, &elsewhere);
    EXPECT_EQ(QToolTip::text(), "go here now");
    // Hides the tooltip so that it does not carry over into later tests.
    QToolTip::hideText();
}

// A record in memory, the kind of source a query adapter provides.
class Record : public FieldValueSource {
public:
    // While false, the label shows each placeholder as its name in brackets, as with no source at
    // all.
    bool active = true;
    // Text values keyed by upper-case field name. Every lookup upper-cases the requested name, so
    // "Name" in a placeholder finds "NAME".
    QMap<QString, QString> values;
    // Encoded picture bytes keyed the same way. A key here makes both hasField and isPictureField
    // true.
    QMap<QString, QByteArray> pictures;

    bool isActive() const override { return active; }
    bool hasField(const QString &name) const override
    {
        // A field exists if it has either a text value or picture bytes.
        return values.contains(name.toUpper()) || pictures.contains(name.toUpper());
    }
    QString fieldText(const QString &name) const override { return values.value(name.toUpper()); }
    bool isPictureField(const QString &name) const override
    {
        return pictures.contains(name.toUpper());
    }
    QByteArray fieldData(const QString &name) const override
    {
        return pictures.value(name.toUpper());
    }
    // Emits the source's changed signal. The tests rely on the label rebuilding its display text
    // when that signal arrives.
    void moved() { emit changed(); }
};

// <#Field> placeholders show as (Field) while there is no source or the source is inactive, and as
// the field value once the source is active. OnGetData can replace a value, and OnTransformData
// then changes the result. Substituted text is never expanded again.
TEST(DBHTMLabel, PlaceholdersAreFilledFromTheRecord)
{
    TDBHTMLabel label;
    label.HTMLText().add("Guest <#Name>, room <#Room><#Missing>.");
    EXPECT_EQ(label.GetDisplayText(), "Guest (Name), room (Room)(Missing).") << "without a source";

    Record record;
    record.values = {{"NAME", "Novák"}, {"ROOM", "12"}};
    record.active = false;
    // Attaching an inactive source still shows the bracketed names, including (Missing), which no
    // source has.
    label.setDatasource(&record);
    EXPECT_EQ(label.GetDisplayText(), "Guest (Name), room (Room)(Missing).") << "inactive";

    record.active = true;
    // Only the changed signal makes the label notice that the record became active. The missing
    // field then yields nothing.
    record.moved();
    EXPECT_EQ(label.GetDisplayText(), QString::fromUtf8("Guest Novák, room 12."));

    // OnGetData receives the field name as written in the text, "Room", and here replaces only
    // that field's value.
    label.OnGetData = [](QObject *, const QString &field, QString &data) {
        if (field == "Room")
            data = "<#Name>";
    };
    // Runs after OnGetData on each value, so "Novák" becomes "NOVÁK" and the substituted "<#Name>"
    // becomes "<#NAME>".
    label.OnTransformData = [](QObject *, const QString &, QString &data) {
        data = data.toUpper();
    };
    record.moved();
    EXPECT_EQ(label.GetDisplayText(), QString::fromUtf8("Guest NOVÁK, room <#NAME>."))
        << "values are never searched for placeholders";
}

TEST(DBHTMLabel, PictureFieldsBecomeCachedPictures)
{
    // A 7 by 5 blue image is saved as PNG bytes into png, which become the field's data.
    QImage img(7, 5, QImage::Format_ARGB32);
    img.fill(qRgb(0, 0, 255));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");

    Record record;
    record.pictures = {{"PHOTO", png}};
    TDBHTMLabel label;
    label.setDatasource(&record);
    label.HTMLText().add("<#Photo>");
    // DB_0 is the name the label gives the first database picture.
    EXPECT_EQ(label.GetDisplayText(), "<IMG src=\"FILE://DB_0\">");
    THTMLPicture *picture = label.PictureCache().findPicture("FILE://DB_0");
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->isDBPicture());
    EXPECT_EQ(picture->width(), 7);
    record.moved();
    record.moved();
    EXPECT_EQ(label.PictureCache().count(), 1) << "rebuilding reuses the picture";
}

// A text without placeholders, displayed with no source, keeps its tags and Czech characters
// unchanged.
TEST(DBHTMLabel, NoticeWithoutSourceShowsItsLinesUnchanged)
{
    TDBHTMLabel label;
    label.HTMLText().add("<P align=\"center\">Aktualizace byla dokončena.<br></P>");
    EXPECT_EQ(label.GetDisplayText(),
              QString::fromUtf8("<P align=\"center\">Aktualizace byla dokončena.<br></P>"));
}

// The title label with an opaque white background: every captured pixel is
// opaque, so the reflection's alpha is the row opacity itself.
struct ReflectionForm {
    std::unique_ptr<QWidget> form{MakeForm(300, 60)};
    TAdvReflectionLabel *label = new TAdvReflectionLabel(form.get());

    // The 284 by 40 geometry and the 21-pixel bold font fix the text size on which the reflection
    // tests depend.
    explicit ReflectionForm(bool transparent = false, const char *text = "Velmora DA")
    {
        label->setGeometry(0, 0, 284, 40);
        label->setFont(TahomaPixels(21, true));
        label->setTransparent(transparent);
        label->setColor(clWhite);
        label->HTMLText().add(text);
    }
    // Renders the form; the render also brings the reflection image up to date.
    QImage grab() { return grabbed(form.get()); }
};

// With an opaque background, every pixel in a reflection row has the same alpha, round((20 - row)
// / 20 * 128). Row 0 gives 128, row 10 gives 64, and row 19 gives 6.4, which rounds to 6. From row
// 20, the reflection size, every row is fully clear. The reflection image is as high as the text.
TEST(Reflection, RowsFadeFrom128AndAreClearFromRow20)
{
    ReflectionForm r;
    r.grab();
    const QImage &reflection = r.label->Reflection();
    ASSERT_EQ(reflection.height(), r.label->TextHeight());
    ASSERT_GT(reflection.height(), 20);
    // Every seventh column is sampled. The uniform background means any column must show the row's
    // alpha.
    for (const auto &[row, alpha] : {std::pair{0, 128}, std::pair{10, 64}, std::pair{19, 6}}) {
        for (int x = 0; x < reflection.width(); x += 7)
            ASSERT_EQ(qAlpha(reflection.pixel(x, row)), alpha) << "row " << row << " x " << x;
    }
    for (int row = 20; row < reflection.height(); ++row)
        EXPECT_EQ(CountPixels(reflection, QRect(0, row, reflection.width(), 1),
                              [](QRgb c) { return qAlpha(c) != 0; }),
                  0)
            << "row " << row;
}

// On a transparent label only the text's own pixels are mirrored. Each pixel's alpha stays at or
// below its row's opaque value, and more than 50 pixels are visible. Some of the mirror is painted
// below the text inside the 40-pixel label.
TEST(Reflection, TransparentLabelMirrorsOnlyItsText)
{
    ReflectionForm r(true);
    const QImage shown = r.grab();
    const QImage &reflection = r.label->Reflection();
    int visible = 0;
    for (int row = 0; row < reflection.height(); ++row) {
        // The opaque row alpha from the test above is the ceiling here. For example, row 5 allows
        // at most 15 / 20 * 128 = 96.
        const int limit = row < 20 ? int(std::lround((20.0 - row) / 20 * 128)) : 0;
        for (int x = 0; x < reflection.width(); ++x) {
            const int a = qAlpha(reflection.pixel(x, row));
            ASSERT_LE(a, limit) << row;
            visible += a > 0;
        }
    }
    EXPECT_GT(visible, 50);
    // Drawn from text height - 7 downwards; the label's 40 pixels cut it off.
    const int top = r.label->TextHeight() - 7;
    // Pixels darker than grey 225 in the band between the text's bottom and the label's bottom can
    // only come from the reflection.
    EXPECT_GT(CountPixels(shown, QRect(0, r.label->TextHeight(), 284, 40 - r.label->TextHeight()),
                          [](QRgb c) { return qGray(c) < 225; }),
              0);
    EXPECT_EQ(top, 18) << "a 25-pixel text";
}

// An opacity start of 300 is not taken, while 255 is taken and rebuilds the image at once. A
// reflection size of 0 clears every pixel and leaves no rebuild pending.
TEST(Reflection, OpacityAndSizeSettings)
{
    ReflectionForm r;
    r.grab();
    // 300 lies outside 0..255, so the old 128 stays.
    r.label->setReflectionOpacityStart(300);
    EXPECT_EQ(r.label->ReflectionOpacityStart(), 128);
    r.label->setReflectionOpacityStart(255);
    EXPECT_EQ(qAlpha(r.label->Reflection().pixel(3, 0)), 255) << "rebuilt at once";

    // The rebuild happens inside the setter, so RebuildPending is already false before any paint.
    r.label->setReflectionSize(0);
    EXPECT_FALSE(r.label->RebuildPending()) << "rebuilt when set, not when painted";
    const QImage &reflection = r.label->Reflection();
    EXPECT_EQ(CountPixels(reflection, reflection.rect(), [](QRgb c) { return qAlpha(c) != 0; }), 0);
}

// ReflectionX follows the paragraph alignment: (284 - TextWidth) / 2 when centred, 284 - TextWidth
// when right-aligned.
TEST(Reflection, CentredTextIsCapturedWhereItIsDrawn)
{
    ReflectionForm r(false, "<P align=\"center\">ab");
    r.grab();
    EXPECT_EQ(r.label->ReflectionX(), (284 - r.label->TextWidth()) / 2);
    // Spaces around "=" and a mixed-case value are still recognised as right alignment.
    ReflectionForm right(false, "<P ALIGN = \"Right\">ab");
    right.grab();
    EXPECT_EQ(right.label->ReflectionX(), 284 - right.label->TextWidth());
}

// The reflection is rebuilt by the change itself; painting only draws it.
TEST(Reflection, ChangesRebuildTheReflectionAtOnce)
{
    ReflectionForm r(false, "<P align=\"center\">Velmora DA");
    r.form->show();
    // After each change the reflection must already be rebuilt. It must be the text's size and
    // centred for the label's current width.
    const auto mirrorsTheText = [&](const char *what) {
        EXPECT_FALSE(r.label->RebuildPending()) << what;
        EXPECT_EQ(r.label->Reflection().size(), QSize(r.label->TextWidth(), r.label->TextHeight()))
            << what;
        EXPECT_EQ(r.label->ReflectionX(), (r.label->width() - r.label->TextWidth()) / 2) << what;
    };
    mirrorsTheText("new");
    const int height = r.label->TextHeight();
    r.label->setFont(TahomaPixels(30, true));
    mirrorsTheText("font");
    EXPECT_GT(r.label->TextHeight(), height);
    r.label->resize(250, 40);
    mirrorsTheText("size");
    const int width = r.label->TextWidth();
    // THTMLabel joined "a" and "b" with a space; this label appends the new line directly.
    r.label->HTMLText().add("X");
    EXPECT_EQ(r.label->GetDisplayText(), "<P align=\"center\">Velmora DAX")
        << "lines join without a space";
    mirrorsTheText("text");
    EXPECT_GT(r.label->TextWidth(), width);
    const QImage before = r.label->Reflection();
    // Changing the axis leaves the reflection image identical to the previous one.
    r.label->setReflectionAxis(-3);
    EXPECT_EQ(r.label->Reflection(), before) << "the axis only moves the reflection";
}

// On the reflection label any button follows an anchor. A right press on the mailto link only
// opens it. A middle press on "here", which has no scheme, fires only OnAnchorClick.
TEST(Reflection, AnyButtonFollowsAnAnchor)
{
    LinkCatcher links;
    ReflectionForm r(true,
                     "<A href=\"mailto:desk@example.org\">mail</A> <A href=\"here\">here</A>");
    QStringList clicked;
    r.label->OnAnchorClick = [&](QObject *, const QString &s) { clicked << s; };
    // (5, 10) falls inside "mail", the first anchor.
    press(r.label, QPoint(5, 10), Qt::RightButton);
    EXPECT_EQ(links.opened, QStringList{"mailto:desk@example.org"});
    EXPECT_TRUE(clicked.isEmpty()) << "a link target is only opened";
    // Five pixels into "here": the width of "mail " in the label's 21-pixel bold font, plus 5.
    const int here = LabelTextWidth(TahomaPixels(21, true), "mail ") + 5;
    press(r.label, QPoint(here, 10), Qt::MiddleButton);
    EXPECT_EQ(clicked, QStringList{"here"});
}

} // namespace

#include "labels_test.moc"
