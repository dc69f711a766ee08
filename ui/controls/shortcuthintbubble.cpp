/*
 * Shows a shortcut hint as a frameless tooltip label beside a control; the label is created on
 * first show and reused while it lives, and closing deletes it, which clears the QPointer so a
 * later show creates a new one.
 */
#include "ui/controls/shortcuthintbubble.h"

#include <QLabel>

namespace {

QLabel *createBubble()
{
    auto *bubble = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
    bubble->setAttribute(Qt::WA_DeleteOnClose);
    // Showing the bubble does not take focus from the active window.
    bubble->setAttribute(Qt::WA_ShowWithoutActivating);
    bubble->setStyleSheet(QStringLiteral("QLabel { background: #ffffe1; color: black; "
                                         "border: 1px solid #767676; padding: 1px 3px; }"));
    return bubble;
}

// Where the bubble of size s goes, in the control's coordinates.
QPoint bubbleOffset(const QSize &control, const QSize &s, TShortCutHintPos pos)
{
    switch (pos) {
    case shpLeft:
        return {-s.width() - 2, (control.height() - s.height()) / 2};
    // Top and bottom bubbles are centred horizontally and straddle the control's edge by half
    // their height; a 20-high bubble at shpTop starts 10 above the control.
    case shpTop:
        return {(control.width() - s.width()) / 2, -s.height() / 2};
    case shpRight:
        return {control.width() + 2, (control.height() - s.height()) / 2};
    case shpBottom:
        return {(control.width() - s.width()) / 2, control.height() - s.height() / 2};
    }
    return {};
}

} // namespace

ShortcutHintBubble::~ShortcutHintBubble()
{
    hide();
}

void ShortcutHintBubble::show(const QWidget *control, const QString &text, TShortCutHintPos pos)
{
    if (text.isEmpty())
        return;
    if (!m_bubble)
        m_bubble = createBubble();
    m_bubble->setText(text);
    // The bubble is resized to the new text first, because the offset is computed from its size.
    m_bubble->adjustSize();
    m_bubble->move(control->mapToGlobal(bubbleOffset(control->size(), m_bubble->size(), pos)));
    m_bubble->show();
}

void ShortcutHintBubble::hide()
{
    if (m_bubble)
        m_bubble->close();
}
