// The main window as the operator finds it: its controls at their places with
// their fonts and contents, how it looks, and where the keyboard goes.
#include "app/lockwait_report.h"
#include "tests/app/window_fixture.h"
#include "ui/controls/advprogress.h"
#include "ui/controls/circularprogress.h"
#include "ui/controls/glowbutton.h"
#include "ui/controls/label.h"
#include "ui/controls/shape.h"
#include "ui/html/advreflectionlabel.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QWindow>

using namespace apptest;

namespace {

// The heading as the reflection label holds it, compared with what ContentOf returns.
const QString kHeading =
    QStringLiteral("<B>Velmora <FONT color=\"#FF0000\">DA Ruvaruvi 2022</FONT></B>");

// The window tests share WindowTest's setup; form is the window that createWindow() builds.
class MainWindow : public WindowTest {};

// The text a control shows, whatever its kind.
QString ContentOf(QWidget *w)
{
    // Labels and glow buttons give their Caption, and edits give their text. The reflection label
    // gives its HTML lines joined by line ends. Any other control gives an empty string, which the
    // place table never compares.
    if (auto *label = qobject_cast<TLabel *>(w))
        return label->Caption();
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        return edit->text();
    if (auto *button = qobject_cast<TAdvGlowButton *>(w))
        return button->Caption();
    if (auto *heading = qobject_cast<TAdvReflectionLabel *>(w))
        return heading->HTMLText().joined(QStringLiteral("\n"));
    return {};
}

// A pixel counts as background only when it is exactly the button-face colour, so any antialiased
// edge counts as drawn.
bool IsBackground(QRgb pixel)
{
    return QColor(pixel) == ToQColor(clBtnFace);
}

TEST_F(MainWindow, ControlsSitAtTheirRectanglesWithTheirFontsAndContents)
{
    createWindow();

    // One expected control: its objectName, its rectangle in window coordinates, and its font and
    // content.
    struct Place {
        const char *name;
        QRect rect;
        int pixels; // character height; 0: the window's base font
        bool bold;
        QString content;
        bool sizedByText; // the label's size is what its text takes
    };
    const Place places[] = {
        {"Shape1", {36, 71, 501, 125}, 0, false, {}, false},
        {"AdvReflectionLabel1", {300, 8, 284, 40}, 21, true, kHeading, false},
        {"Label1", {24, 46, 159, 19}, 16, false, "Parametry aktualizace:", true},
        {"Label10", {392, 51, 168, 16}, 11, false, {}, false},
        {"Label11", {56, 72, 77, 16}, 13, true, "Do 1.1.2022", true},
        {"Label14",
         {56, 96, 292, 16},
         13,
         false,
         "Platné číslo služby pro položku Magistrátní poplatek",
         true},
        {"EditCisSluz", {392, 91, 81, 21}, 0, false, "801", false},
        {"Label15", {56, 118, 77, 16}, 13, true, "Od 1.1.2022", true},
        {"Label13", {56, 145, 94, 16}, 13, false, "Nastavit cenu na", true},
        {"EditCena", {156, 143, 27, 21}, 0, false, "50", false},
        {"Label17", {189, 146, 13, 16}, 13, false, "Kč", true},
        {"AdvCircularProgress1", {473, 282, 60, 60}, 0, false, {}, false},
        {"AdvGlowButton1", {56, 355, 481, 41}, 16, true, "Spusť aktualizaci", false},
        {"AdvProgress1", {56, 436, 481, 17}, 0, false, {}, false},
        {"AdvGlowButton2", {208, 459, 174, 41}, 13, false, "Konec", false},
        {"AdvGlowButton5", {0, 496, 90, 14}, 11, false, "Servisní režim", false},
    };
    for (const Place &p : places) {
        SCOPED_TRACE(p.name);
        // Controls are found by objectName, so a renamed control fails here with its name in the
        // trace.
        auto *w = form->findChild<QWidget *>(QLatin1String(p.name));
        ASSERT_NE(w, nullptr);
        // Every control sits directly on the window, so its pos() is in window coordinates.
        EXPECT_EQ(w->parentWidget(), form.get());
        EXPECT_EQ(w->pos(), p.rect.topLeft());
        if (p.sizedByText) {
            // Heights are the font's cell; widths may differ by the odd pixel
            // of glyph advance from the reference rendering.
            EXPECT_EQ(w->height(), p.rect.height());
            EXPECT_NEAR(w->width(), p.rect.width(), 3);
        } else {
            EXPECT_EQ(w->size(), p.rect.size());
        }
        // A 0 in the table means the window's base font of 11 pixels, the size the window itself
        // is checked for below.
        const int pixels = p.pixels ? p.pixels : 11;
        // The reflection label keeps its own font record rather than a QFont. Its height and
        // weight are therefore read from Font(), and its family is not checked.
        if (auto *heading = qobject_cast<TAdvReflectionLabel *>(w)) {
            EXPECT_EQ(heading->Font().height, pixels);
            EXPECT_EQ(heading->Font().bold, p.bold);
        } else {
            EXPECT_EQ(w->font().family(), QStringLiteral("Tahoma"));
            EXPECT_EQ(w->font().pixelSize(), pixels);
            EXPECT_EQ(w->font().bold(), p.bold);
        }
        // An empty content in the table means the control's text is not checked.
        if (!p.content.isEmpty()) {
            EXPECT_EQ(ContentOf(w), p.content);
        }
    }

    // Later controls are drawn over earlier ones: the rectangle lies behind.
    const QList<QWidget *> order = form->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    // Shape1 coming first among the direct children means it is painted before every other
    // control.
    EXPECT_EQ(order.indexOf(form->Shape1), 0);

    EXPECT_EQ(form->windowTitle(), QStringLiteral("Velmora DA Ruvaruvi 2022"));
    EXPECT_EQ(form->size(), QSize(592, 508));
    // Equal minimum and maximum sizes keep the window from being resized.
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    const Qt::WindowFlags flags = form->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(form->palette().color(QPalette::Window), ToQColor(clBtnFace));
    EXPECT_EQ(form->font().pixelSize(), 11);
    // The service-mode button's lowest two rows lie outside the client area.
    EXPECT_EQ(form->AdvGlowButton5->geometry().bottom() - (form->height() - 1), 2);

    // Settings beyond place and font.
    EXPECT_EQ(form->Label10->Alignment(), TLabel::taRightJustify);
    EXPECT_FALSE(form->Label10->AutoSize());
    EXPECT_EQ(form->Label10->FontColor(), clNavy);
    EXPECT_EQ(form->Shape1->BrushColor(), clBtnFace);
    EXPECT_EQ(form->Shape1->PenColor(), clBlack);
    EXPECT_EQ(form->AdvReflectionLabel1->ReflectionSize(), 20);
    EXPECT_EQ(form->AdvReflectionLabel1->URLColor(), clBlue);
    EXPECT_TRUE(form->AdvProgress1->Smooth());
    EXPECT_EQ(form->AdvProgress1->BarColor(), clHighlight);
    EXPECT_EQ(form->AdvProgress1->BkColor(), clWindow);
    EXPECT_EQ(form->AdvProgress1->Position(), 0);
    EXPECT_TRUE(form->AdvCircularProgress1->isHidden());
    EXPECT_FALSE(form->AdvCircularProgress1->isTimerActive());
    // Red from creation; "Konec" in the window-text colour until a run ends.
    EXPECT_EQ(form->AdvGlowButton1->FontColor(), clRed);
    EXPECT_EQ(form->AdvGlowButton2->FontColor(), clWindowText);

    // What belongs to the window without being shown.
    EXPECT_EQ(form->EditName, QStringLiteral("Poplatek z pobytu"));
    EXPECT_LE(form->EditName.size(), 20);
    EXPECT_FALSE(form->MemoREC_DIZ_DeleniPobytu.Text().isEmpty());
    EXPECT_FALSE(form->MemoREC_MG_Nastaveni.Text().isEmpty());
    EXPECT_FALSE(form->serviceMode);
    EXPECT_EQ(form->Database1.DatabaseName(), QStringLiteral("_Main"));
}

TEST_F(MainWindow, LooksAsDesigned)
{
    createWindow();
    showWindow();
    // The status caption is checked first, so the pixel checks below measure this text.
    ASSERT_EQ(form->Label10->Caption(), QStringLiteral("Database connect OK"));
    // The window's centre is compared with the screen's, allowing four pixels for the frame.
    const QPoint offCentre = form->geometry().center() - form->screen()->geometry().center();
    EXPECT_LE(qAbs(offCentre.x()), 4);
    EXPECT_LE(qAbs(offCentre.y()), 4);
    const QImage image = form->grab().toImage();
    ASSERT_EQ(image.size(), QSize(592, 508));

    // The parameter frame: a black outline around a button-face inside.
    for (const QPoint &p : {QPoint(36, 71), QPoint(536, 71), QPoint(36, 195), QPoint(536, 195),
                            QPoint(300, 71), QPoint(36, 130)})
        EXPECT_EQ(QColor(image.pixel(p)), QColor(Qt::black)) << p.x() << "," << p.y();
    // (300, 185) lies inside the frame; (20, 300) lies outside it, on the window.
    EXPECT_TRUE(IsBackground(image.pixel(300, 185)));
    EXPECT_TRUE(IsBackground(image.pixel(20, 300)));

    // The status ends at the label's right edge, in navy.
    const QRect status = form->Label10->geometry();
    // These start values fail the checks below if the label draws nothing: leftmost starts past
    // the right edge and rightmost before the left edge.
    int leftmost = status.right() + 1;
    int rightmost = -1;
    bool navy = false;
    for (int y = status.top(); y <= status.bottom(); ++y) {
        for (int x = status.left(); x <= status.right(); ++x) {
            const QColor c(image.pixel(x, y));
            if (IsBackground(image.pixel(x, y)))
                continue;
            leftmost = qMin(leftmost, x);
            rightmost = qMax(rightmost, x);
            // A pixel with strong blue and little red or green is enough to show the text is navy.
            navy = navy || (c.blue() > 100 && c.red() < 60 && c.green() < 60);
        }
    }
    // Right-justified text ends within three pixels of the right edge and starts more than 30
    // pixels in from the left.
    EXPECT_GE(rightmost, status.right() - 3);
    EXPECT_GT(leftmost, status.left() + 30);
    EXPECT_TRUE(navy);

    // The heading shows its red part, and its reflection below the text.
    const QRect heading = form->AdvReflectionLabel1->geometry();
    int redAbove = 0;
    int drawnBelow = 0;
    for (int y = heading.top(); y <= heading.bottom(); ++y) {
        for (int x = heading.left(); x <= heading.right(); ++x) {
            const QColor c(image.pixel(x, y));
            // The top 22 rows hold the text itself; red pixels there show the part in the FONT
            // colour.
            if (y < heading.top() + 22 && c.red() > 200 && c.green() < 80 && c.blue() < 80)
                ++redAbove;
            // Rows more than 30 below the top lie past the text, where only the reflection draws.
            if (y > heading.top() + 30 && !IsBackground(image.pixel(x, y)))
                ++drawnBelow;
        }
    }
    EXPECT_GT(redAbove, 50);
    EXPECT_GT(drawnBelow, 20);

    // The run button's caption is red.
    const QRect run = form->AdvGlowButton1->geometry();
    int red = 0;
    // Margins of 10 rows and 150 columns keep the count to the middle of the 481 by 41 button,
    // where the caption lies.
    for (int y = run.top() + 10; y < run.bottom() - 10; ++y)
        for (int x = run.left() + 150; x < run.right() - 150; ++x) {
            const QColor c(image.pixel(x, y));
            red += c.red() > 200 && c.green() < 80 && c.blue() < 80;
        }

    EXPECT_GT(red, 30);
}

TEST_F(MainWindow, KonecHasTheFocusAndEnterClosesTheWindow)
{
    createWindow();
    showWindow();
    // The window opens with the focus on Konec.
    EXPECT_EQ(QApplication::focusWidget(), form->AdvGlowButton2);
    // Return on the focused Konec button closes the window.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(MainWindow, TabGoesRoundTheTwoEditFieldsOnly)
{
    createWindow();
    showWindow();
    struct Press {
        Qt::Key key;
        const char *focus;
    };
    // From "Konec", where the window opens.
    const Press presses[] = {
        {Qt::Key_Tab, "EditCisSluz"},     {Qt::Key_Tab, "EditCena"},
        {Qt::Key_Tab, "EditCisSluz"},     {Qt::Key_Backtab, "EditCena"},
        {Qt::Key_Backtab, "EditCisSluz"}, {Qt::Key_Backtab, "EditCena"},
    };
    int step = 0;
    for (const Press &p : presses) {
        SCOPED_TRACE(step++);
        QWidget *from = QApplication::focusWidget();
        ASSERT_NE(from, nullptr);
        // Backtab is sent with Shift, as a keyboard gives it.
        QTest::keyClick(from, p.key, p.key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), QLatin1String(p.focus));
    }
}

TEST_F(MainWindow, GlowButtonsTakeNoFocusWhenClicked)
{
    createWindow();
    showWindow();
    form->EditCena->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), form->EditCena);

    // The service-mode question, declined.
    DialogScript script(form.get());
    // The one scripted step answers No to the service-mode question.
    script.then(DialogScript::click(dbNo));
    ClickMiddle(form->AdvGlowButton5);
    EXPECT_EQ(script.shown.size(), 1);
    // The focus is still in EditCena after the click and the dialog it opened.
    EXPECT_EQ(form->focusWidget(), form->EditCena);
}

} // namespace

// The statuses the run adds while it waits fit the narrow status label whole;
// who holds a locked row goes to the label's hint.
TEST_F(MainWindow, WaitingStatusesFitTheStatusLabel)
{
    createWindow();
    // Widths are measured with the status label's own font.
    const QFontMetrics metrics(form->Label10->font());
    // The waiting texts for the smallest and largest waits given, and the reconnect status.
    for (const QString &status :
         {LockWaitReport::WaitingText(2), LockWaitReport::WaitingText(86400),
          QStringLiteral("Obnovuji spojení se serverem")}) {
        EXPECT_LE(metrics.horizontalAdvance(status), form->Label10->width())
            << status.toStdString();
    }
    // The hint goes to the label's tool tip, and an empty hint clears it.
    form->setStatusHint(QStringLiteral("Řádek drží jiné spojení: uživatel SYSDBA"));
    EXPECT_EQ(form->Label10->toolTip(), QStringLiteral("Řádek drží jiné spojení: uživatel SYSDBA"));
    form->setStatusHint(QString());
    EXPECT_TRUE(form->Label10->toolTip().isEmpty());
}
