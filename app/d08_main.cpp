/*
 * Builds the main window with fixed geometry and hands the real work to m_driver: FormCreate at
 * construction, ConnectDatabase when the window is first shown, and the update run when the run
 * button is clicked. The window in turn serves the driver's view calls, mapping Button and Input
 * values onto its controls and sending progress, status, notices and plain messages to the right
 * widget, or to standard error when dialogs are headless. m_running and m_closeRequested work
 * together so that a close asked for during a run is held back and carried out once the run
 * returns.
 */
#include "app/d08_main.h"

#include "app/d08_info.h"
#include "app/formsetup.h"
#include "app/headless.h"
#include "db/errors.h"
#include "ui/controls/advprogress.h"
#include "ui/controls/circularprogress.h"
#include "ui/controls/glowbutton.h"
#include "ui/controls/label.h"
#include "ui/controls/messagedialogs.h"
#include "ui/controls/shape.h"
#include "ui/html/advreflectionlabel.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLineEdit>
#include <exception>

namespace {

const QString kWindowTitle = QStringLiteral("Velmora DA Ruvaruvi 2022");
const QString kHeading =
    QStringLiteral("<B>Velmora <FONT color=\"#FF0000\">DA Ruvaruvi 2022</FONT></B>");
// Replaces the heading once the operator agrees to service mode.
const QString kServiceHeading = QStringLiteral("Servisní režim !!!");
const QString kServiceQuestion =
    QStringLiteral("Přejete si aplikaci Velmora DA Ruvaruvi 2022 přepnout do servisního režimu?");

// A label that sizes itself to its text at (left, top).
TLabel *placeLabel(QWidget *form, const char *name, int left, int top, const QString &text,
                   int pixels, bool bold = false)
{
    auto *label = new TLabel(form);
    label->setObjectName(QLatin1String(name));
    label->setFont(TahomaPixels(pixels, bold));
    label->move(left, top);
    label->SetCaption(text);
    return label;
}

QLineEdit *placeEdit(QWidget *form, const char *name, const QRect &rect, const QString &text)
{
    auto *edit = new QLineEdit(form);
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry(rect);
    edit->setText(text);
    return edit;
}

TAdvGlowButton *placeButton(QWidget *form, const char *name, const QRect &rect,
                            const QString &caption, int pixels, bool bold = false)
{
    auto *button = new TAdvGlowButton(form);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(rect);
    button->setFont(TahomaPixels(pixels, bold));
    button->SetCaption(caption);
    return button;
}

} // namespace

// Without settings, setSettings is never called and the driver keeps whatever it had before.
TFormD08Main::TFormD08Main(QWidget *parent, std::optional<DizSettings> settings, RunMode mode)
    : QWidget(parent, FixedWindowFlags(Qt::Window)), m_driver(*this, *this, mode)
{
    if (settings)
        m_driver.setSettings(std::move(*settings));
    setObjectName(QStringLiteral("FormD08Main"));
    setWindowTitle(kWindowTitle);
    SetUpFormSurface(this);
    // The window cannot be resized; every control below is placed at fixed pixel coordinates
    // inside 592 by 508.
    setFixedSize(592, 508);

    Shape1 = new TShape(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    // The frame drawn behind the parameter rows, which lie between 72 and 145.
    Shape1->setGeometry(36, 71, 501, 125);
    Shape1->SetBrushColor(clBtnFace);
    Shape1->SetPenColor(clBlack);

    AdvReflectionLabel1 = new TAdvReflectionLabel(this);
    AdvReflectionLabel1->setObjectName(QStringLiteral("AdvReflectionLabel1"));
    AdvReflectionLabel1->setGeometry(300, 8, 284, 40);
    AdvReflectionLabel1->setFont(TahomaCanvasFont(21, true));
    AdvReflectionLabel1->setReflectionSize(20);
    AdvReflectionLabel1->setURLColor(clBlue);
    // The heading is the label's first HTML line, which AdvGlowButton5Click overwrites at index 0.
    AdvReflectionLabel1->HTMLText().add(kHeading);

    Label1 = placeLabel(this, "Label1", 24, 46, QStringLiteral("Parametry aktualizace:"), 16);

    // Fixed width, text to the right: the status texts differ in length.
    Label10 = new TLabel(this);
    Label10->setObjectName(QStringLiteral("Label10"));
    Label10->setFont(TahomaPixels(11));
    Label10->SetAutoSize(false);
    Label10->setGeometry(392, 51, 168, 16);
    Label10->SetAlignment(TLabel::taRightJustify);
    Label10->SetFontColor(clNavy);

    Label11 = placeLabel(this, "Label11", 56, 72, QStringLiteral("Do 1.1.2022"), 13, true);
    Label14 =
        placeLabel(this, "Label14", 56, 96,
                   QStringLiteral("Platné číslo služby pro položku Magistrátní poplatek"), 13);
    // The field that inputText returns for Input::FeeServiceNumber, starting as "801".
    EditCisSluz = placeEdit(this, "EditCisSluz", QRect(392, 91, 81, 21), QStringLiteral("801"));
    Label15 = placeLabel(this, "Label15", 56, 118, QStringLiteral("Od 1.1.2022"), 13, true);
    Label13 = placeLabel(this, "Label13", 56, 145, QStringLiteral("Nastavit cenu na"), 13);
    // The price field, the one inputText returns for any other Input, starting as "50".
    EditCena = placeEdit(this, "EditCena", QRect(156, 143, 27, 21), QStringLiteral("50"));
    Label17 = placeLabel(this, "Label17", 189, 146, QStringLiteral("Kč"), 13);

    // Loaded hidden and stopped; a run shows it and sets it turning.
    AdvCircularProgress1 = new TAdvCircularProgress(this);
    AdvCircularProgress1->setObjectName(QStringLiteral("AdvCircularProgress1"));
    AdvCircularProgress1->setGeometry(473, 282, 60, 60);
    AdvCircularProgress1->setEnabled(false);
    AdvCircularProgress1->hide();

    // The run button, which button() returns for Button::Run.
    AdvGlowButton1 = placeButton(this, "AdvGlowButton1", QRect(56, 355, 481, 41),
                                 QStringLiteral("Spusť aktualizaci"), 16, true);

    AdvProgress1 = new TAdvProgress(this);
    AdvProgress1->setObjectName(QStringLiteral("AdvProgress1"));
    AdvProgress1->setGeometry(56, 436, 481, 17);
    AdvProgress1->SetSmooth(true);
    AdvProgress1->SetBarColor(clHighlight);
    AdvProgress1->SetBkColor(clWindow);

    // The end button, which button() returns for any Button other than Run; clicking it closes the
    // window.
    AdvGlowButton2 =
        placeButton(this, "AdvGlowButton2", QRect(208, 459, 174, 41), QStringLiteral("Konec"), 13);
    // Two pixel rows of it lie below the client area and are cut off.
    AdvGlowButton5 = placeButton(this, "AdvGlowButton5", QRect(0, 496, 90, 14),
                                 QStringLiteral("Servisní režim"), 11);

    // Tab goes round the two edit fields only; the buttons take no focus.
    setTabOrder(EditCisSluz, EditCena);

    connect(AdvGlowButton1, &TAdvGlowButton::OnClick, this, &TFormD08Main::AdvGlowButton1Click);
    connect(AdvGlowButton2, &TAdvGlowButton::OnClick, this, &TFormD08Main::AdvGlowButton2Click);
    connect(AdvGlowButton5, &TAdvGlowButton::OnClick, this, &TFormD08Main::AdvGlowButton5Click);

    CentreOnScreen(this);
    // Called only after every control exists, so the driver can reach all of them.
    FormCreate();
}

TFormD08Main::~TFormD08Main() = default;

void TFormD08Main::FormCreate()
{
    m_driver.FormCreate();
}

void TFormD08Main::FormShow()
{
    // Connects on show, then puts the focus on the end button rather than on an edit field.
    m_driver.ConnectDatabase();
    AdvGlowButton2->setFocus();
}

void TFormD08Main::AdvGlowButton1Click()
{
    // Set before the run starts, so that closeEvent defers any close requested while events are
    // processed during the run.
    m_running = true;
    try {
        m_driver.AdvGlowButton1Click();
    } catch (const EDatabaseError &error) {
        // Ends the run where it failed; the buttons stay as the run left them.
        ShowExceptionMessage(error.Message());
    } catch (const std::exception &error) {
        // what() is decoded as local 8-bit text, like the C library's messages.
        ShowExceptionMessage(QString::fromLocal8Bit(error.what()));
    }
    // Cleared once the run is over, whether it failed or not; a close requested during the run is
    // then carried out.
    m_running = false;
    if (m_closeRequested)
        close();
}

void TFormD08Main::AdvGlowButton2Click()
{
    close();
}

void TFormD08Main::AdvGlowButton5Click()
{
    // Only a Yes answer switches the mode; any other answer leaves the mode and the heading
    // unchanged.
    if (AskDialog(kServiceQuestion, dkWarning, dbYes | dbNo, 0) != mrYes)
        return;
    serviceMode = true;
    AdvReflectionLabel1->HTMLText().put(0, kServiceHeading);
}

void TFormD08Main::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored, so connecting happens only on shows the program itself asks for.
    if (!event->spontaneous())
        FormShow();
}

void TFormD08Main::closeEvent(QCloseEvent *event)
{
    if (m_running) {
        // The run cannot be interrupted: it goes on to its end, and the
        // window closes once it has returned.
        m_closeRequested = true;
        // Ignoring the event keeps the window open; m_closeRequested brings the close back after
        // the run.
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

TAdvGlowButton *TFormD08Main::button(Button which) const
{
    return which == Button::Run ? AdvGlowButton1 : AdvGlowButton2;
}

QString TFormD08Main::inputText(Input field) const
{
    return (field == Input::FeeServiceNumber ? EditCisSluz : EditCena)->text();
}

void TFormD08Main::focusInput(Input field)
{
    (field == Input::FeeServiceNumber ? EditCisSluz : EditCena)->setFocus();
}

void TFormD08Main::setProgressMaximum(int maximum)
{
    AdvProgress1->SetMax(maximum);
}

void TFormD08Main::setProgressPosition(int position)
{
    AdvProgress1->SetPosition(position);
}

void TFormD08Main::setIndicatorActive(bool active)
{
    // Visibility and enabled state change together, so the indicator shows only while it is
    // active.
    AdvCircularProgress1->setVisible(active);
    AdvCircularProgress1->setEnabled(active);
}

void TFormD08Main::setButtonEnabled(Button which, bool enabled)
{
    TAdvGlowButton *b = button(which);
    // A disabled button loses the focus. The window keeps it rather than let
    // it pass to an edit field, whose text would then be selected and
    // replaced by the next key pressed during the run.
    if (!enabled && focusWidget() == b)
        setFocus(Qt::OtherFocusReason);
    // Disabled only after the focus has been moved off it.
    b->setEnabled(enabled);
}

void TFormD08Main::setButtonCaptionColor(Button which, TColor color)
{
    button(which)->SetFontColor(color);
}

// A text wider than the label's 168 pixels loses its start to an ellipsis.
void TFormD08Main::setStatusText(const QString &text)
{
    // A long text (a log's path) keeps its end, where the file's name is.
    Label10->SetCaption(Label10->fontMetrics().elidedText(text, Qt::ElideLeft, Label10->width()));
}

void TFormD08Main::setStatusHint(const QString &hint)
{
    // The tooltip can carry what the shortened status text no longer shows.
    Label10->setToolTip(hint);
}

void TFormD08Main::showNotice(NoticeKind, const QStringList &lines)
{
    // The notice kind is not used here; passing m_closeRequested makes a notice raised after a
    // close request close itself straight away.
    ShowNoticeLines(lines, this, m_closeRequested);
}

void TFormD08Main::showPlainMessage(const QString &text)
{
    // With no display, the message goes to standard error rather than to a dialog.
    if (HeadlessDialogs()) {
        // Written as it stands, line breaks and all.
        WriteToStandardError(text);
        return;
    }
    ShowPlainMessage(text);
}

void TFormD08Main::processEvents()
{
    // Lets repaints and clicks be handled in the middle of a long run; a close that arrives here
    // finds m_running set and is deferred.
    QCoreApplication::processEvents();
}
