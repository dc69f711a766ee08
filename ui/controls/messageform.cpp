/*
 * Builds the modal message dialog. The constructor normalises the text, and measureLayout derives
 * every size from the dialog font's average letter width and line height. The constructor then
 * fixes the dialog's size, centres it on the primary screen and creates the icon (except for
 * dkCustom), the message and the buttons in left-to-right order. Every button except Help ends the
 * dialog with done(result). Key handling is shared by keyPressEvent and an event filter on each
 * button through handleKey. Caption widths are cached in g_captionWidths across dialogs.
 */
#include "ui/controls/messageform.h"

#include "platform/muldiv.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <array>

namespace {

// Process-wide on purpose: a caption's width is measured by the first dialog
// that shows the button and every later dialog reuses it.
std::array<int, std::size(kAllDialogButtons)> g_captionWidths{};

// Index of the button in kAllDialogButtons; an unknown value gives slot 0.
int buttonSlot(DialogButton button)
{
    for (size_t i = 0; i < std::size(kAllDialogButtons); ++i) {
        if (kAllDialogButtons[i] == button)
            return int(i);
    }
    return 0;
}

QString withoutAmpersands(QString text)
{
    return text.remove(QLatin1Char('&'));
}

// Zero means not yet measured. The ampersands are removed because they are not drawn, and 8 pixels
// of padding are added.
int rememberedCaptionWidth(DialogButton b, const QFontMetrics &fm)
{
    int &remembered = g_captionWidths[size_t(buttonSlot(b))];
    if (remembered == 0)
        remembered = fm.horizontalAdvance(withoutAmpersands(DialogButtonCaption(b))) + 8;
    return remembered;
}

QRect screenGeometry()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a primary screen an 800×600 area at the origin is used.
    return screen ? screen->geometry() : QRect(0, 0, 800, 600);
}

QStyle::StandardPixmap kindIcon(DialogKind kind)
{
    switch (kind) {
    case dkWarning:
        return QStyle::SP_MessageBoxWarning;
    case dkError:
        return QStyle::SP_MessageBoxCritical;
    case dkInformation:
        return QStyle::SP_MessageBoxInformation;
    case dkConfirmation:
        return QStyle::SP_MessageBoxQuestion;
    case dkCustom:
        break;
    }
    // dkCustom gets SP_CustomBase, but the constructor never calls createIcon for that kind.
    return QStyle::SP_CustomBase;
}

// The first of two buttons the dialog has, else the fallback.
DialogButton firstOf(DialogButtons buttons, DialogButton first, DialogButton second,
                     DialogButton fallback)
{
    if (buttons & first)
        return first;
    if (buttons & second)
        return second;
    return fallback;
}

DialogButton defaultButtonOf(DialogButtons buttons)
{
    // The fallback dbRetry only matters when Retry is present. With none of the three, no button
    // becomes default, and focusFirstButton gives the focus to the first non-Help button.
    return firstOf(buttons, dbOK, dbYes, dbRetry);
}

DialogButton cancelButtonOf(DialogButtons buttons)
{
    // For Abort|Retry|Ignore this returns dbOK, which is never created, so m_cancelButton stays
    // null and Escape does nothing.
    return firstOf(buttons, dbCancel, dbNo, dbOK);
}

} // namespace

TMessageForm::TMessageForm(const QString &text, DialogKind kind, DialogButtons buttons,
                           QWidget *parent)
    : QDialog(parent), m_text(text), m_kind(kind), m_buttons(buttons)
{
    setObjectName(QStringLiteral("MessageForm"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setLayoutDirection(QGuiApplication::layoutDirection());
    // The font must be set before measureLayout, which reads it.
    setFont(QApplication::font("QMessageBoxLabel"));

    const QString shown = NormalisedLineBreaks(text);
    const FormLayout layout = measureLayout(shown);
    setFixedSize(layout.clientWidth, layout.clientHeight);
    const QRect screen = screenGeometry();
    // Example: on a 1920×1080 screen at the origin, a 300×120 client moves to (810, 480).
    move(screen.left() + screen.width() / 2 - layout.clientWidth / 2,
         screen.top() + screen.height() / 2 - layout.clientHeight / 2);
    setWindowTitle(kind == dkCustom ? ApplicationTitle() : DialogKindCaption(kind));

    if (kind != dkCustom)
        createIcon(layout);
    createMessage(layout, shown);
    createButtons(layout);
    focusFirstButton();
}

TMessageForm::FormLayout TMessageForm::measureLayout(const QString &shown) const
{
    // Every size follows the dialog font's average character.
    const QFontMetrics fm(font());
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // u is the average letter width and v the line height. Horizontal sizes count quarters of u
    // and vertical sizes eighths of v. Example with u 8 and v 16: margins 16, spacings 20, buttons
    // 100×28, button spacing 8.
    const int u = fm.horizontalAdvance(letters) / 52;
    const int v = fm.height();
    FormLayout l;
    l.horzMargin = MulDiv(8, u, 4);
    l.vertMargin = MulDiv(8, v, 8);
    l.horzSpacing = MulDiv(10, u, 4);
    l.vertSpacing = MulDiv(10, v, 8);
    l.buttonWidth = MulDiv(50, u, 4);
    l.buttonHeight = MulDiv(14, v, 8);
    l.buttonSpacing = MulDiv(4, u, 4);

    int count = 0;
    for (DialogButton b : kAllDialogButtons) {
        if (!(m_buttons & b))
            continue;
        ++count;
        // Every button takes the widest of the minimum width and the present captions' widths, so
        // the row is uniform.
        l.buttonWidth = std::max(l.buttonWidth, rememberedCaptionWidth(b, fm));
    }

    const int textFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextExpandTabs;
    // The text wraps within half the screen width and grows in height with its lines.
    const QRect textRect =
        fm.boundingRect(QRect(0, 0, screenGeometry().width() / 2, 0), textFlags, shown);
    l.textWidth = textRect.width();
    l.textHeight = textRect.height();
    l.iconTextWidth = l.textWidth;
    l.iconTextHeight = l.textHeight;
    if (m_kind != dkCustom) {
        // The icon is 32 pixels square, sits left of the text with horzSpacing between them, and
        // makes the block at least 32 high.
        l.iconTextWidth += l.horzSpacing + 32;
        l.iconTextHeight = std::max(l.iconTextHeight, 32);
    }
    // Example: two buttons 100 wide with spacing 8 give a row of 208.
    l.rowWidth = count > 0 ? count * l.buttonWidth + (count - 1) * l.buttonSpacing : 0;
    l.clientWidth = std::max(l.iconTextWidth, l.rowWidth) + 2 * l.horzMargin;
    // The icon-and-text block, then vertSpacing, then the button row, with a margin above and
    // below.
    l.clientHeight = l.iconTextHeight + l.buttonHeight + l.vertSpacing + 2 * l.vertMargin;
    return l;
}

void TMessageForm::place(QWidget *w, const QRect &r) const
{
    if (layoutDirection() == Qt::RightToLeft)
        w->setGeometry(QRect(width() - r.left() - r.width(), r.top(), r.width(), r.height()));
    else
        w->setGeometry(r);
}

void TMessageForm::createIcon(const FormLayout &l)
{
    m_image = new QLabel(this);
    m_image->setObjectName(QStringLiteral("Image"));
    m_image->setPixmap(style()->standardIcon(kindIcon(m_kind), nullptr, this).pixmap(32, 32));
    place(m_image, QRect(l.horzMargin, l.vertMargin, 32, 32));
}

void TMessageForm::createMessage(const FormLayout &l, const QString &shown)
{
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("Message"));
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_message->setText(shown);
    // Without an icon iconTextWidth equals textWidth, so the text starts at the margin; with one
    // it starts after the icon and spacing.
    place(m_message, QRect(l.iconTextWidth - l.textWidth + l.horzMargin, l.vertMargin, l.textWidth,
                           l.textHeight));
}

void TMessageForm::createButtons(const FormLayout &l)
{
    const DialogButton defaultKind = defaultButtonOf(m_buttons);
    const DialogButton cancelKind = cancelButtonOf(m_buttons);
    // The row is centred. Example: a client width of 300 with a row of 208 starts at x 46.
    int x = (l.clientWidth - l.rowWidth) / 2;
    const int top = l.iconTextHeight + l.vertMargin + l.vertSpacing;
    for (DialogButton b : kAllDialogButtons) {
        if (!(m_buttons & b))
            continue;
        QPushButton *button = createButton(b);
        place(button, QRect(x, top, l.buttonWidth, l.buttonHeight));
        x += l.buttonWidth + l.buttonSpacing;
        if (b == defaultKind) {
            m_defaultButton = button;
            button->setDefault(true);
        }
        if (b == cancelKind)
            m_cancelButton = button;
    }
}

QPushButton *TMessageForm::createButton(DialogButton b)
{
    auto *button = new QPushButton(DialogButtonCaption(b), this);
    button->setObjectName(DialogButtonName(b));
    // Auto-default lets whichever button holds the focus act as default while it has it.
    button->setAutoDefault(true);
    // The filter lets the dialog handle Ctrl+C and Escape before the focused button does.
    button->installEventFilter(this);
    m_buttonWidgets.insert(b, button);
    if (b == dbHelp) {
        connect(button, &QPushButton::clicked, this,
                [this] { ShowDialogHelp(m_helpContext, m_helpFile); });
    } else {
        const int result = DialogButtonResult(b);
        // The result is captured by value, so each button ends the dialog with its own modal
        // result.
        connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
    }
    return button;
}

// Without a default button the first one holds the focus, so Enter presses it.
void TMessageForm::focusFirstButton()
{
    QPushButton *focus = m_defaultButton;
    if (!focus) {
        for (DialogButton b : kAllDialogButtons) {
            if ((m_buttons & b) && b != dbHelp) {
                focus = m_buttonWidgets.value(b);
                break;
            }
        }
    }
    if (focus)
        focus->setFocus(Qt::OtherFocusReason);
}

QString TMessageForm::clipboardText() const
{
    // Layout: a line of 27 dashes, the title, dashes, the text as given (not normalised), dashes,
    // each present caption after three spaces, and dashes.
    const QString dashes(27, QLatin1Char('-'));
    const QString crlf = QStringLiteral("\r\n");
    QString row;
    for (DialogButton b : kAllDialogButtons) {
        if (m_buttons & b)
            row += QStringLiteral("   ") + withoutAmpersands(DialogButtonCaption(b));
    }
    return dashes + crlf + windowTitle() + crlf + dashes + crlf + m_text + crlf + dashes + crlf +
           row + crlf + dashes + crlf;
}

void TMessageForm::copyToClipboard()
{
    // The beep comes before the copy, whether or not the copy succeeds.
    QApplication::beep();
    const QString text = clipboardText();
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (clipboard)
        clipboard->setText(text);
    // The clipboard is read back; if it lacks the text, an error dialog opens over this one and
    // this one stays open.
    if (!clipboard || clipboard->text() != text)
        ShowExceptionMessage(QStringLiteral("Cannot open clipboard"));
}

bool TMessageForm::handleKey(QKeyEvent *event)
{
    // Ctrl must be the only modifier; Ctrl+Shift+C is not handled here.
    if (event->key() == Qt::Key_C && event->modifiers() == Qt::ControlModifier) {
        copyToClipboard();
        return true;
    }
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Escape presses the cancel button; without one it does nothing.
        if (m_cancelButton)
            m_cancelButton->click();
        return true;
    }
    return false;
}

void TMessageForm::keyPressEvent(QKeyEvent *event)
{
    if (handleKey(event)) {
        // Accepting stops QDialog's own key handling, which would otherwise reject on Escape.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TMessageForm::eventFilter(QObject *watched, QEvent *event)
{
    // The dialog sees its keys before the focused button does.
    if (event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent *>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

void TMessageForm::reject()
{
    // The close box and QDialog's reject paths end with mrCancel instead of QDialog's Rejected
    // value.
    done(mrCancel);
}
