#include "ui/controls/messageform.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <array>
#include <cmath>

namespace {

// Caption widths are measured once per button kind for the program's life.
std::array<int, std::size(kAllDialogButtons)> g_captionWidths{};

int mulDiv(int a, int b, int c)
{
    return int(std::lround(double(a) * b / c));
}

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

// Line breaks may come as CR LF, LF CR or either alone; each is one break.
QString normalisedBreaks(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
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
    return QStyle::SP_CustomBase;
}

DialogButton defaultButtonOf(DialogButtons buttons)
{
    if (buttons & dbOK)
        return dbOK;
    if (buttons & dbYes)
        return dbYes;
    return dbRetry;
}

DialogButton cancelButtonOf(DialogButtons buttons)
{
    if (buttons & dbCancel)
        return dbCancel;
    if (buttons & dbNo)
        return dbNo;
    return dbOK;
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
    setFont(QApplication::font("QMessageBoxLabel"));

    // Every size follows the dialog font's average character.
    const QFontMetrics fm(font());
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const int u = fm.horizontalAdvance(letters) / 52;
    const int v = fm.height();
    const int horzMargin = mulDiv(8, u, 4);
    const int vertMargin = mulDiv(8, v, 8);
    const int horzSpacing = mulDiv(10, u, 4);
    const int vertSpacing = mulDiv(10, v, 8);
    int buttonWidth = mulDiv(50, u, 4);
    const int buttonHeight = mulDiv(14, v, 8);
    const int buttonSpacing = mulDiv(4, u, 4);

    int count = 0;
    for (DialogButton b : kAllDialogButtons) {
        if (!(buttons & b))
            continue;
        ++count;
        int &remembered = g_captionWidths[size_t(buttonSlot(b))];
        if (remembered == 0)
            remembered = fm.horizontalAdvance(withoutAmpersands(DialogButtonCaption(b))) + 8;
        buttonWidth = std::max(buttonWidth, remembered);
    }

    const QRect screen = QGuiApplication::primaryScreen()
                             ? QGuiApplication::primaryScreen()->geometry()
                             : QRect(0, 0, 800, 600);
    const QString shown = normalisedBreaks(text);
    const int textFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextExpandTabs;
    const QRect textRect = fm.boundingRect(QRect(0, 0, screen.width() / 2, 0), textFlags, shown);
    const int textWidth = textRect.width();
    const int textHeight = textRect.height();

    const bool hasIcon = kind != dkCustom;
    int iconTextWidth = textWidth;
    int iconTextHeight = textHeight;
    if (hasIcon) {
        iconTextWidth += horzSpacing + 32;
        iconTextHeight = std::max(iconTextHeight, 32);
    }
    const int rowWidth = count > 0 ? count * buttonWidth + (count - 1) * buttonSpacing : 0;
    const int clientWidth = std::max(iconTextWidth, rowWidth) + 2 * horzMargin;
    const int clientHeight = iconTextHeight + buttonHeight + vertSpacing + 2 * vertMargin;
    setFixedSize(clientWidth, clientHeight);
    move(screen.left() + screen.width() / 2 - clientWidth / 2,
         screen.top() + screen.height() / 2 - clientHeight / 2);

    setWindowTitle(kind == dkCustom ? ApplicationTitle() : DialogKindCaption(kind));

    const bool mirrored = layoutDirection() == Qt::RightToLeft;
    auto place = [&](QWidget *w, const QRect &r) {
        w->setGeometry(
            mirrored ? QRect(clientWidth - r.left() - r.width(), r.top(), r.width(), r.height())
                     : r);
    };

    if (hasIcon) {
        m_image = new QLabel(this);
        m_image->setObjectName(QStringLiteral("Image"));
        m_image->setPixmap(style()->standardIcon(kindIcon(kind), nullptr, this).pixmap(32, 32));
        place(m_image, QRect(horzMargin, vertMargin, 32, 32));
    }

    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("Message"));
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_message->setText(shown);
    place(m_message,
          QRect(iconTextWidth - textWidth + horzMargin, vertMargin, textWidth, textHeight));

    const DialogButton defaultKind = defaultButtonOf(buttons);
    const DialogButton cancelKind = cancelButtonOf(buttons);
    int x = (clientWidth - rowWidth) / 2;
    const int top = iconTextHeight + vertMargin + vertSpacing;
    for (DialogButton b : kAllDialogButtons) {
        if (!(buttons & b))
            continue;
        auto *button = new QPushButton(DialogButtonCaption(b), this);
        button->setObjectName(DialogButtonName(b));
        button->setAutoDefault(true);
        place(button, QRect(x, top, buttonWidth, buttonHeight));
        x += buttonWidth + buttonSpacing;
        button->installEventFilter(this);
        m_buttonWidgets.insert(b, button);
        if (b == dbHelp) {
            connect(button, &QPushButton::clicked, this,
                    [this] { ShowDialogHelp(m_helpContext, m_helpFile); });
        } else {
            const int result = DialogButtonResult(b);
            connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
        }
        if (b == defaultKind) {
            m_defaultButton = button;
            button->setDefault(true);
        }
        if (b == cancelKind)
            m_cancelButton = button;
    }
    // Without a default button the first one holds the focus, so Enter
    // presses it.
    QPushButton *focus = m_defaultButton;
    if (!focus) {
        for (DialogButton b : kAllDialogButtons) {
            if ((buttons & b) && b != dbHelp) {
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
    QApplication::beep();
    const QString text = clipboardText();
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (clipboard)
        clipboard->setText(text);
    if (!clipboard || clipboard->text() != text)
        ShowExceptionMessage(QStringLiteral("Cannot open clipboard"));
}

bool TMessageForm::handleKey(QKeyEvent *event)
{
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
    done(mrCancel);
}
