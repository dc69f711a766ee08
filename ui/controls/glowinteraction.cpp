/*
 * Holds the state behind a glow button. The widget feeds it pointer, key, focus and timer events,
 * and it calls back through GlowInteractionHost for painting, the click and the group. Hover and
 * press each have a blend from 0 to 100. fadeTick moves whichever one the last event chose by
 * m_blendStep, plus or minus kBlendStep, and stops the timer at either end. The down state covers
 * grouped buttons and check buttons, which toggle on press, and every draw-state change passes
 * through normaliseDrawState.
 */
#include "ui/controls/glowinteraction.h"

namespace {

// Example: a fade from 0 reaches 100 on the fifth tick, and the sixth tick overshoots and ends it.
constexpr int kBlendStep = 20;

} // namespace

void GlowInteraction::mouseEnter()
{
    if (m_mouseInside)
        return;
    m_host.mouseEntered();
    m_hot = true;
    // Coming back while the button is still held after a leave restores the pressed glow, and no
    // hover fade starts.
    if (m_pressInterrupted)
        m_pressedGlow = true;
    m_host.startFadeTimer();
    if (!m_pressedGlow && m_fadeChannel != FadeChannel::Press) {
        m_blendStep = kBlendStep;
        m_fadeChannel = FadeChannel::Hover;
    }
    m_host.update();
    m_pointerOver = true;
    m_mouseInside = true;
}

void GlowInteraction::mouseLeave()
{
    if (!m_mouseInside)
        return;
    m_host.mouseLeft();
    m_mouseInside = false;
    m_pointerOver = false;
    m_hot = false;
    // Leaving while the button is held marks the press as interrupted, so re-entering before
    // release shows the pressed glow again. Otherwise the hover blend restarts from 100 and fades
    // out.
    if (m_pressedGlow && m_buttonHeld) {
        m_pressedGlow = false;
        m_blendStep = -kBlendStep;
        m_fadeChannel = FadeChannel::Hover;
        m_pressInterrupted = true;
    } else {
        m_pressedGlow = false;
        m_hoverBlend = 100;
        m_blendStep = -kBlendStep;
        m_fadeChannel = FadeChannel::Hover;
    }
    m_host.update();
    m_host.startFadeTimer();
}

void GlowInteraction::reevaluateHover(bool outside)
{
    if (!m_host.enabled() || outside == m_pointerOver)
        return;
    m_pointerOver = outside;
    if (outside)
        mouseLeave();
    else
        mouseEnter();
}

void GlowInteraction::press()
{
    m_pressedGlow = true;
    m_buttonHeld = true;
    m_host.startFadeTimer();
    m_blendStep = kBlendStep;
    m_fadeChannel = FadeChannel::Press;
    // A check button toggles on the press itself. A button already down keeps its look; setDown
    // has given a down check button the pressed look already.
    if (m_style == bsCheck)
        setDown(!m_down);
    if (!m_down) {
        setDrawState(DrawState::Pressed);
        m_host.update();
    }
    // m_clickedByMouse lets release fire the click only for a press that began with press().
    m_pressTracking = true;
    m_clickedByMouse = true;
}

void GlowInteraction::pressUntracked()
{
    m_pressedGlow = true;
    setDrawState(DrawState::Pressed);
    m_host.repaint();
}

void GlowInteraction::menuOpened()
{
    m_menuOpen = true;
    m_host.update();
}

void GlowInteraction::menuClosed(bool pointerOutside)
{
    m_menuOpen = false;
    m_pressedGlow = false;
    setDrawState(m_down ? DrawState::Checked : DrawState::Normal);
    if (pointerOutside)
        mouseLeave();
    m_host.update();
}

void GlowInteraction::trackPress(QPoint pos, QSize size)
{
    m_pointerOver = true;
    if (!m_pressTracking)
        return;
    const bool inside =
        pos.x() >= 0 && pos.x() < size.width() && pos.y() >= 0 && pos.y() <= size.height();
    DrawState state = inside ? DrawState::Pressed : DrawState::Normal;
    if (m_down)
        state = DrawState::Checked;
    const DrawState before = m_drawState;
    setDrawState(state);
    if (m_drawState != before)
        m_host.update();
}

void GlowInteraction::followHeldPointer(QPoint pos, QSize size)
{
    // While the button is held the window system keeps the pointer captured
    // and reports no crossing, so leaving and re-entering are seen here.
    if (!m_buttonHeld)
        return;
    const bool inside = QRect(QPoint(0, 0), size).contains(pos);
    if (!inside && m_mouseInside)
        mouseLeave();
    else if (inside && !m_mouseInside)
        mouseEnter();
}

bool GlowInteraction::release(QPoint pos, QSize size)
{
    const bool inside = QRect(QPoint(0, 0), size).contains(pos);
    m_blendStep = -kBlendStep;
    m_fadeChannel = FadeChannel::Press;
    m_buttonHeld = false;
    m_pressInterrupted = false;
    m_host.startFadeTimer();

    const bool tracked = m_pressTracking;
    // A grouped plain button toggles on a tracked release inside it. setDown keeps it down when
    // allowAllUp is off.
    if (tracked && m_groupIndex != 0 && m_style == bsButton && inside) {
        setDown(!m_down);
        if (m_down)
            m_host.repaint();
    }

    if (m_clickedByMouse) {
        m_clickedByMouse = false;
        // A false click means the button went away, so nothing further is touched.
        if (inside && !m_host.click())
            return false;
    }

    // m_pressTracking is read again because the click may have disabled the button, and
    // normaliseDrawState then clears tracking.
    if (tracked && m_pressTracking) {
        m_pressTracking = false;
        setDrawState(m_down ? DrawState::Checked : DrawState::Normal);
        m_pointerOver = false;
        if (inside)
            m_host.update();
        reevaluateHover(!inside);
    }
    return true;
}

void GlowInteraction::fadeTick()
{
    int *blend = nullptr;
    if (m_fadeChannel == FadeChannel::Hover)
        blend = &m_hoverBlend;
    else if (m_fadeChannel == FadeChannel::Press)
        blend = &m_pressBlend;
    if (!blend) {
        // Nothing left to fade: a timer kept alive here would only repaint
        // the same look every interval.
        m_host.stopFadeTimer();
        m_host.update();
        return;
    }
    *blend += m_blendStep;
    // The end is detected only after overshooting. Example: a fade-out from 100 ticks down to 0,
    // then to -20, which is clamped to 0 and ends the fade.
    const bool overTop = *blend > 100 && m_blendStep > 0;
    const bool belowZero = *blend < 0 && m_blendStep < 0;
    if (!overTop && !belowZero) {
        m_host.update();
        return;
    }
    *blend = overTop ? 100 : 0;
    const bool pressFadedOut = m_fadeChannel == FadeChannel::Press && m_blendStep < 0;
    m_fadeChannel = FadeChannel::Finished;
    m_host.stopFadeTimer();
    if (pressFadedOut) {
        m_pressedGlow = false;
        m_pressInterrupted = false;
    }
}

void GlowInteraction::keyReleased()
{
    m_pressedGlow = false;
    setDrawState(DrawState::Normal);
    m_host.repaint();
}

void GlowInteraction::keyClick()
{
    if (m_style == bsCheck) {
        setDown(!m_down);
        setDrawState(DrawState::Pressed);
        m_host.repaint();
    }
    // As in release, a false click means the button is gone and nothing more is done.
    if (!m_host.click())
        return;
    setDrawState(DrawState::Normal);
    m_host.update();
}

void GlowInteraction::focusGained()
{
    m_focused = true;
    m_host.update();
}

void GlowInteraction::focusLost(bool windowOnly)
{
    if (!windowOnly) {
        m_pressedGlow = false;
        setDrawState(DrawState::Normal);
    }
    m_focused = false;
    m_host.update();
}

void GlowInteraction::setDown(bool value)
{
    // A plain button outside any group can never be down.
    if (m_groupIndex == 0 && m_style == bsButton)
        value = false;
    // Check buttons bypass the group and allowAllUp rules entirely.
    if (m_style == bsCheck) {
        m_down = value;
        setDrawState(value ? DrawState::Pressed : DrawState::Normal);
        m_host.repaint();
        return;
    }
    // Without allowAllUp, a down grouped button cannot be raised here. It comes up only through
    // otherPressed, when another button of its group goes down.
    if (value == m_down || (m_down && !m_allowAllUp))
        return;
    m_down = value;
    if (value) {
        if (m_drawState == DrawState::Normal)
            m_host.update();
        setDrawState(DrawState::Checked);
        // When a checkable linked action holds the down state, the other buttons of the group are
        // not raised.
        if (!m_host.actionOwnsCheck())
            m_host.raiseGroup(m_groupIndex);
    } else {
        setDrawState(DrawState::Normal);
        m_host.repaint();
    }
}

void GlowInteraction::otherPressed(int groupIndex, bool otherDown)
{
    if (groupIndex != m_groupIndex || !otherDown || !m_down)
        return;
    m_down = false;
    setDrawState(DrawState::Normal);
    m_host.update();
}

void GlowInteraction::setGroupIndex(int value)
{
    if (m_groupIndex == value)
        return;
    m_groupIndex = value;
    normaliseDrawState();
    m_host.update();
}

void GlowInteraction::setStyle(TAdvButtonStyle value)
{
    if (m_style == value)
        return;
    m_style = value;
    normaliseDrawState();
    m_host.update();
}

void GlowInteraction::setDrawState(DrawState state)
{
    m_drawState = state;
    normaliseDrawState();
}

void GlowInteraction::normaliseDrawState()
{
    // A disabled button shows disabled whatever it was doing; enabled again
    // it is checked or normal, and a down check button always shows pressed.
    if (!m_host.enabled()) {
        m_drawState = DrawState::Disabled;
        m_pressTracking = false;
        return;
    }
    if (m_drawState == DrawState::Disabled)
        m_drawState = (m_down && m_groupIndex != 0) ? DrawState::Checked : DrawState::Normal;
    if (m_style == bsCheck && m_down)
        m_drawState = DrawState::Pressed;
}
