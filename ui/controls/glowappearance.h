/*
 * Holds the full colour description of a glow button as plain values with one getter and setter
 * per property. It reports changes through a single OnChange signal. Every setter goes through the
 * private store helper, which compares before writing, so setting a property to its current value
 * is silent. Each of the five looks has an upper body pair, a lower mirror pair, a border colour
 * and two gradient kinds. Text colours exist only for the hot and down looks.
 */
#pragma once

#include "platform/color.h"
#include "ui/controls/glowtypes.h"

#include <QObject>

// The colour set of a glow button: the colours and gradient kinds of its five
// looks. Every setter stores a changed value and fires OnChange; the button
// repaints on it.
class TGlowButtonAppearance : public QObject {
    Q_OBJECT

public:
    // With the default null parent the object has no QObject owner. Colour defaults come from the
    // constructor body; everything else comes from the member initialisers below.
    explicit TGlowButtonAppearance(QObject *parent = nullptr);

    // Copies every property through the setters, then the transparent-hover flag.
    void Assign(const TGlowButtonAppearance &source);

    // Setters accept any TColor, clNone included; the painter reads clNone in some slots as taking
    // the other colour of the pair, and in a border as drawing no border.
    TColor BorderColor() const { return m_borderColor; }
    void SetBorderColor(TColor v) { store(m_borderColor, v); }
    TColor BorderColorHot() const { return m_borderColorHot; }
    void SetBorderColorHot(TColor v) { store(m_borderColorHot, v); }
    TColor BorderColorDown() const { return m_borderColorDown; }
    void SetBorderColorDown(TColor v) { store(m_borderColorDown, v); }
    TColor BorderColorChecked() const { return m_borderColorChecked; }
    void SetBorderColorChecked(TColor v) { store(m_borderColorChecked, v); }
    TColor BorderColorDisabled() const { return m_borderColorDisabled; }
    void SetBorderColorDisabled(TColor v) { store(m_borderColorDisabled, v); }

    TColor Color() const { return m_color; }
    void SetColor(TColor v) { store(m_color, v); }
    TColor ColorTo() const { return m_colorTo; }
    void SetColorTo(TColor v) { store(m_colorTo, v); }
    TColor ColorChecked() const { return m_colorChecked; }
    void SetColorChecked(TColor v) { store(m_colorChecked, v); }
    TColor ColorCheckedTo() const { return m_colorCheckedTo; }
    void SetColorCheckedTo(TColor v) { store(m_colorCheckedTo, v); }
    TColor ColorDisabled() const { return m_colorDisabled; }
    void SetColorDisabled(TColor v) { store(m_colorDisabled, v); }
    TColor ColorDisabledTo() const { return m_colorDisabledTo; }
    void SetColorDisabledTo(TColor v) { store(m_colorDisabledTo, v); }
    TColor ColorDown() const { return m_colorDown; }
    void SetColorDown(TColor v) { store(m_colorDown, v); }
    TColor ColorDownTo() const { return m_colorDownTo; }
    void SetColorDownTo(TColor v) { store(m_colorDownTo, v); }
    TColor ColorHot() const { return m_colorHot; }
    void SetColorHot(TColor v) { store(m_colorHot, v); }
    TColor ColorHotTo() const { return m_colorHotTo; }
    void SetColorHotTo(TColor v) { store(m_colorHotTo, v); }

    // Mirror colours fill the lower half of the body. There the gradient runs from the To colour
    // at its top edge to the plain colour at its bottom, the reverse of the upper half. A clNone
    // plain mirror colour is replaced by the look's upper body colour.
    TColor ColorMirror() const { return m_colorMirror; }
    void SetColorMirror(TColor v) { store(m_colorMirror, v); }
    TColor ColorMirrorTo() const { return m_colorMirrorTo; }
    void SetColorMirrorTo(TColor v) { store(m_colorMirrorTo, v); }
    TColor ColorMirrorHot() const { return m_colorMirrorHot; }
    void SetColorMirrorHot(TColor v) { store(m_colorMirrorHot, v); }
    TColor ColorMirrorHotTo() const { return m_colorMirrorHotTo; }
    void SetColorMirrorHotTo(TColor v) { store(m_colorMirrorHotTo, v); }
    TColor ColorMirrorDown() const { return m_colorMirrorDown; }
    void SetColorMirrorDown(TColor v) { store(m_colorMirrorDown, v); }
    TColor ColorMirrorDownTo() const { return m_colorMirrorDownTo; }
    void SetColorMirrorDownTo(TColor v) { store(m_colorMirrorDownTo, v); }
    TColor ColorMirrorChecked() const { return m_colorMirrorChecked; }
    void SetColorMirrorChecked(TColor v) { store(m_colorMirrorChecked, v); }
    TColor ColorMirrorCheckedTo() const { return m_colorMirrorCheckedTo; }
    void SetColorMirrorCheckedTo(TColor v) { store(m_colorMirrorCheckedTo, v); }
    TColor ColorMirrorDisabled() const { return m_colorMirrorDisabled; }
    void SetColorMirrorDisabled(TColor v) { store(m_colorMirrorDisabled, v); }
    TColor ColorMirrorDisabledTo() const { return m_colorMirrorDisabledTo; }
    void SetColorMirrorDisabledTo(TColor v) { store(m_colorMirrorDisabledTo, v); }

    // The plain name gives the upper half's kind and the Mirror name gives the lower half's. Fades
    // blend only colours, so the kinds always come from the look that was chosen.
    TGDIPGradient Gradient() const { return m_gradient; }
    void SetGradient(TGDIPGradient v) { store(m_gradient, v); }
    TGDIPGradient GradientMirror() const { return m_gradientMirror; }
    void SetGradientMirror(TGDIPGradient v) { store(m_gradientMirror, v); }
    TGDIPGradient GradientHot() const { return m_gradientHot; }
    void SetGradientHot(TGDIPGradient v) { store(m_gradientHot, v); }
    TGDIPGradient GradientMirrorHot() const { return m_gradientMirrorHot; }
    void SetGradientMirrorHot(TGDIPGradient v) { store(m_gradientMirrorHot, v); }
    TGDIPGradient GradientDown() const { return m_gradientDown; }
    void SetGradientDown(TGDIPGradient v) { store(m_gradientDown, v); }
    TGDIPGradient GradientMirrorDown() const { return m_gradientMirrorDown; }
    void SetGradientMirrorDown(TGDIPGradient v) { store(m_gradientMirrorDown, v); }
    TGDIPGradient GradientChecked() const { return m_gradientChecked; }
    void SetGradientChecked(TGDIPGradient v) { store(m_gradientChecked, v); }
    TGDIPGradient GradientMirrorChecked() const { return m_gradientMirrorChecked; }
    void SetGradientMirrorChecked(TGDIPGradient v) { store(m_gradientMirrorChecked, v); }
    TGDIPGradient GradientDisabled() const { return m_gradientDisabled; }
    void SetGradientDisabled(TGDIPGradient v) { store(m_gradientDisabled, v); }
    TGDIPGradient GradientMirrorDisabled() const { return m_gradientMirrorDisabled; }
    void SetGradientMirrorDisabled(TGDIPGradient v) { store(m_gradientMirrorDisabled, v); }

    // Has an effect only when the button does not take its parent's font; then the caption's face
    // is switched.
    bool SystemFont() const { return m_systemFont; }
    void SetSystemFont(bool v) { store(m_systemFont, v); }
    // clNone in either text colour means the button's own font colour is kept for that state.
    TColor TextColorHot() const { return m_textColorHot; }
    void SetTextColorHot(TColor v) { store(m_textColorHot, v); }
    TColor TextColorDown() const { return m_textColorDown; }
    void SetTextColorDown(TColor v) { store(m_textColorDown, v); }

    // Public flag, not a property: a transparent button lets the parent show
    // through even while the pointer is over it. Changing it fires nothing.
    bool transparentHover = false;

signals:
    // Carries no arguments, so a listener learns only that something changed and must re-read the
    // getters it needs.
    void OnChange();

private:
    // Needs operator== on T. The signal fires only after the new value is stored, so a slot that
    // reads the getter sees the new value.
    template <typename T> void store(T &field, T value)
    {
        if (field == value)
            return;
        field = value;
        emit OnChange();
    }

    // These 25 colour fields have no initialisers; the constructor assigns every one of them.
    TColor m_borderColor;
    TColor m_borderColorHot;
    TColor m_borderColorDown;
    TColor m_borderColorChecked;
    TColor m_borderColorDisabled;
    TColor m_color;
    TColor m_colorTo;
    TColor m_colorChecked;
    TColor m_colorCheckedTo;
    TColor m_colorDisabled;
    TColor m_colorDisabledTo;
    TColor m_colorDown;
    TColor m_colorDownTo;
    TColor m_colorHot;
    TColor m_colorHotTo;
    TColor m_colorMirror;
    TColor m_colorMirrorTo;
    TColor m_colorMirrorHot;
    TColor m_colorMirrorHotTo;
    TColor m_colorMirrorDown;
    TColor m_colorMirrorDownTo;
    TColor m_colorMirrorChecked;
    TColor m_colorMirrorCheckedTo;
    TColor m_colorMirrorDisabled;
    TColor m_colorMirrorDisabledTo;
    // The upper halves are radial for every look except normal. The lower halves are radial except
    // for normal and checked, which are vertical.
    TGDIPGradient m_gradient = ggVertical;
    TGDIPGradient m_gradientMirror = ggVertical;
    TGDIPGradient m_gradientHot = ggRadial;
    TGDIPGradient m_gradientMirrorHot = ggRadial;
    TGDIPGradient m_gradientDown = ggRadial;
    TGDIPGradient m_gradientMirrorDown = ggRadial;
    TGDIPGradient m_gradientChecked = ggRadial;
    TGDIPGradient m_gradientMirrorChecked = ggVertical;
    TGDIPGradient m_gradientDisabled = ggRadial;
    TGDIPGradient m_gradientMirrorDisabled = ggRadial;
    // True by default, so a button with its own font draws the caption in the system face unless
    // this is cleared.
    bool m_systemFont = true;
    TColor m_textColorHot = clBlack;
    TColor m_textColorDown = clBlack;
};
