#pragma once

#include "ui/controls/glowtypes.h"

#include <QPointer>
#include <QString>

class QLabel;
class QWidget;

// The small bubble that shows a control's shortcut letter beside it while
// the keyboard tips are up. Closes its window when hidden or destroyed.
class ShortcutHintBubble {
public:
    ShortcutHintBubble() = default;
    ShortcutHintBubble(const ShortcutHintBubble &) = delete;
    ShortcutHintBubble &operator=(const ShortcutHintBubble &) = delete;
    ~ShortcutHintBubble();

    // Shows `text` beside `control` on the side `pos` names; nothing for an
    // empty text.
    void show(const QWidget *control, const QString &text, TShortCutHintPos pos);
    void hide();

private:
    QPointer<QLabel> m_bubble;
};
