#pragma once

#include <QObject>

class QKeyEvent;
class QWidget;
class TAdvCustomGlowButton;

// Enter and Escape are offered to the glow buttons of a window before the
// window itself sees them, the way a dialog hands them to its default and
// cancel buttons. One filter serves each window. (Accelerators go through the
// window's shortcut map, which sees them even when an edit field has the focus.)
class GlowDialogKeys : public QObject {
public:
    // Gives the window its filter unless it has one.
    static void ensure(QWidget *window);
    // Offers the key to the window's glow buttons; true when one took it.
    static bool offer(QWidget *window, QKeyEvent *event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit GlowDialogKeys(QWidget *window);
};

// Which glow button Enter activates follows the focus: the focused glow
// button, else every button marked Default. One connection to the
// application's focus signal serves all buttons; it lives as long as the
// application object and is made by the first button.
class GlowFocusTracker : public QObject {
public:
    static void ensure();

private:
    GlowFocusTracker();
    static void focusChanged(QWidget *now);
};
