/*
 * Routes Enter, Return and Escape key presses in a window to its glow buttons, and tells those
 * buttons where the focus moved. GlowDialogKeys is an event filter made as a child of its window;
 * ensure finds an existing one by its object name. Offer asks the window's buttons one at a time
 * until one takes the key. GlowFocusTracker is a single child of the application object, also
 * found by name. It passes each focus change to the glow buttons of the newly focused widget's
 * window.
 */
#include "ui/controls/glowdialogkeys.h"

#include "ui/controls/customglowbutton.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>

namespace {

// These object names let both ensure functions find an existing instance among the direct
// children, so repeated calls create nothing new.
const char kDialogKeysName[] = "velmora_glow_dialog_keys";
const char kFocusTrackerName[] = "velmora_glow_focus_tracker";

bool isDialogKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
}

// The glow buttons of a window, the window itself first when it is one.
QList<TAdvCustomGlowButton *> glowButtonsOf(QWidget *window)
{
    QList<TAdvCustomGlowButton *> buttons;
    if (auto *self = qobject_cast<TAdvCustomGlowButton *>(window))
        buttons.append(self);
    buttons += window->findChildren<TAdvCustomGlowButton *>();
    return buttons;
}

} // namespace

GlowDialogKeys::GlowDialogKeys(QWidget *window) : QObject(window)
{
    setObjectName(QLatin1String(kDialogKeysName));
    window->installEventFilter(this);
}

void GlowDialogKeys::ensure(QWidget *window)
{
    if (!window->findChild<QObject *>(QLatin1String(kDialogKeysName), Qt::FindDirectChildrenOnly))
        new GlowDialogKeys(window);
}

bool GlowDialogKeys::offer(QWidget *window, QKeyEvent *event)
{
    if (!isDialogKey(event->key()))
        return false;
    // A click may delete buttons, so each is looked at through a guard.
    QList<QPointer<TAdvCustomGlowButton>> guarded;
    for (TAdvCustomGlowButton *button : glowButtonsOf(window))
        guarded.append(button);
    for (const QPointer<TAdvCustomGlowButton> &button : guarded) {
        // A button deleted by an earlier click reads as null here. findChildren also reaches
        // buttons inside nested top-level widgets, and those belong to another window, so they are
        // skipped.
        if (!button || button->window() != window)
            continue;
        if (button->dialogKey(event->key(), event->modifiers()))
            return true;
    }
    return false;
}

bool GlowDialogKeys::eventFilter(QObject *watched, QEvent *event)
{
    // The key press is consumed only when a button took it; otherwise the window handles it as
    // usual.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType())
        return offer(static_cast<QWidget *>(watched), static_cast<QKeyEvent *>(event));
    return false;
}

GlowFocusTracker::GlowFocusTracker() : QObject(QCoreApplication::instance())
{
    setObjectName(QLatin1String(kFocusTrackerName));
    connect(qApp, &QApplication::focusChanged, this,
            [](QWidget *, QWidget *now) { focusChanged(now); });
}

void GlowFocusTracker::ensure()
{
    if (!qApp ||
        qApp->findChild<QObject *>(QLatin1String(kFocusTrackerName), Qt::FindDirectChildrenOnly))
        return;
    new GlowFocusTracker;
}

void GlowFocusTracker::focusChanged(QWidget *now)
{
    if (!now)
        return;
    QWidget *window = now->window();
    for (TAdvCustomGlowButton *button : glowButtonsOf(window)) {
        // Buttons inside nested top-level widgets of this window are left out, as in offer.
        if (button->window() == window)
            button->focusMovedTo(now);
    }
}
