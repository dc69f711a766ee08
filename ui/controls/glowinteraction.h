#pragma once

#include "ui/controls/glowtypes.h"

#include <QPoint>
#include <QRect>
#include <QSize>

// What the interaction of a glow button asks of the button it serves. The
// widget implements it; a test can implement it without one.
class GlowInteractionHost {
public:
    virtual ~GlowInteractionHost() = default;

    virtual bool enabled() const = 0;
    // Asks for a repaint later, or now.
    virtual void update() = 0;
    virtual void repaint() = 0;
    // Starts the fade timer unless it runs or fades are switched off; stops it.
    virtual void startFadeTimer() = 0;
    virtual void stopFadeTimer() = 0;
    // The button's click. False when the button went away meanwhile; the
    // interaction then touches nothing more.
    virtual bool click() = 0;
    // The pointer came onto the button or left it.
    virtual void mouseEntered() = 0;
    virtual void mouseLeft() = 0;
    // A button of this group went down: the others of its group come up.
    virtual void raiseGroup(int groupIndex) = 0;
    // A checkable linked action keeps the down state instead of the group.
    virtual bool actionOwnsCheck() const = 0;
};

// How a glow button answers the pointer, the keys and the fade timer: its
// press tracking, the hover and press fades, the click on release, and its
// down state with group and check. Plain state without a widget; positions
// are the button's own, sizes its size.
class GlowInteraction {
public:
    // The look asked for; the values are those of the original state word,
    // which the colour choice tests bit by bit.
    enum class DrawState { Normal = 0, Disabled = 1, Pressed = 2, Checked = 4 };
    // Which blend the fade timer drives.
    enum class FadeChannel { Hover, Press, Finished };

    explicit GlowInteraction(GlowInteractionHost &host) : m_host(host) {}

    // --- The pointer ---
    void mouseEnter();
    void mouseLeave();
    // A left press on the body (not on the drop-down part).
    void press();
    // A press the button does not follow: a left press that opens the
    // drop-down menu, or Space or Enter held down on the focused button.
    void pressUntracked();
    // The menu opened and closed again; pointerOutside: it is off the button now.
    void menuOpened();
    void menuClosed(bool pointerOutside);
    // A move while the button may be pressed: the pressed look follows the
    // pointer, which the window system keeps captured while the button is held.
    void trackPress(QPoint pos, QSize size);
    void followHeldPointer(QPoint pos, QSize size);
    // A left release. False when the click made the button go away.
    bool release(QPoint pos, QSize size);

    // --- The fade timer ---
    void fadeTick();

    // --- Keys and focus ---
    // Space or Enter let go.
    void keyReleased();
    // A click by a dialog key: a check button toggles first.
    void keyClick();
    void focusGained();
    // windowOnly: the window lost the activation, the button keeps its focus.
    void focusLost(bool windowOnly);
    bool defaultActive() const { return m_defaultActive; }
    void setDefaultActive(bool value) { m_defaultActive = value; }

    // --- Down, group and check ---
    bool down() const { return m_down; }
    void setDown(bool value);
    // A button of groupIndex, down or not, was pressed by someone else.
    void otherPressed(int groupIndex, bool otherDown);
    int groupIndex() const { return m_groupIndex; }
    void setGroupIndex(int value);
    bool allowAllUp() const { return m_allowAllUp; }
    void setAllowAllUp(bool value) { m_allowAllUp = value; }
    TAdvButtonStyle style() const { return m_style; }
    void setStyle(TAdvButtonStyle value);

    // Every change of the draw state goes through here, so that it always
    // agrees with the enabled state and the down/check settings.
    void setDrawState(DrawState state);
    void normaliseDrawState();

    DrawState drawState() const { return m_drawState; }
    bool mouseInside() const { return m_mouseInside; }
    bool pointerOver() const { return m_pointerOver; }
    void setPointerOver(bool value) { m_pointerOver = value; }
    bool hot() const { return m_hot; }
    bool focused() const { return m_focused; }
    bool pressTracking() const { return m_pressTracking; }
    bool buttonHeld() const { return m_buttonHeld; }
    bool pressedGlow() const { return m_pressedGlow; }
    bool pressInterrupted() const { return m_pressInterrupted; }
    bool menuOpen() const { return m_menuOpen; }
    int hoverBlend() const { return m_hoverBlend; }
    int pressBlend() const { return m_pressBlend; }
    int blendStep() const { return m_blendStep; }
    FadeChannel fadeChannel() const { return m_fadeChannel; }

private:
    void reevaluateHover(bool outside);

    GlowInteractionHost &m_host;
    DrawState m_drawState = DrawState::Normal;
    bool m_mouseInside = false;
    bool m_pointerOver = false;
    bool m_hot = false;
    bool m_focused = false;
    bool m_defaultActive = false;
    bool m_pressTracking = false;
    bool m_buttonHeld = false;
    bool m_pressedGlow = false;
    bool m_pressInterrupted = false;
    bool m_clickedByMouse = false;
    bool m_menuOpen = false;
    int m_hoverBlend = 0;
    int m_pressBlend = 0;
    int m_blendStep = 20;
    FadeChannel m_fadeChannel = FadeChannel::Finished;

    bool m_down = false;
    int m_groupIndex = 0;
    bool m_allowAllUp = false;
    TAdvButtonStyle m_style = bsButton;
};
