/*
 * Builds the default colour set of a glow button and copies one set onto another. The constructor
 * writes the fields directly, so no OnChange fires while the object is being made. The derived
 * pressed, checked and disabled colours are computed from hot and base colours assigned above
 * them, so those assignments must come first. Assign goes through the public setters, so the
 * receiver emits OnChange once for each property that differs from the source.
 */
#include "ui/controls/glowappearance.h"

#include "ui/controls/colorblend.h"

TGlowButtonAppearance::TGlowButtonAppearance(QObject *parent) : QObject(parent)
{
    // Direct assignment rather than the setters: the gradient kinds, the font flag and the text
    // colours keep the defaults given by the member initialisers.
    m_borderColor = clSilver;
    m_borderColorHot = clBlue;
    m_borderColorDown = clNavy;
    m_borderColorChecked = clBlue;
    m_borderColorDisabled = clGray;

    m_color = clWhite;
    m_colorTo = clWhite;
    m_colorHot = RGBColor(225, 240, 245);
    m_colorHotTo = RGBColor(178, 210, 249);
    m_colorMirror = clSilver;
    m_colorMirrorTo = clWhite;
    m_colorMirrorHot = RGBColor(173, 200, 245);
    m_colorMirrorHotTo = RGBColor(244, 248, 255);

    // The pressed, checked and disabled looks are shades of the hot and normal
    // ones, so they follow the same darkening everywhere.
    m_colorChecked = Darken(m_colorHot, -10, -10, 0);
    m_colorCheckedTo = Darken(m_colorHotTo, -10, -10, 0);
    // Pressed reuses the checked body pair exactly, so by default the two looks differ only in
    // border colour (navy against blue) and in the lower-half gradient kind (radial against
    // vertical).
    m_colorDown = m_colorChecked;
    m_colorDownTo = m_colorCheckedTo;
    // Both disabled body ends are the same colour, so the upper half draws as a flat fill whatever
    // gradient kind is set.
    m_colorDisabled = Darken(clWhite, -5);
    m_colorDisabledTo = m_colorDisabled;

    m_colorMirrorDown = Darken(m_colorMirrorHot, -10, -10, 0);
    m_colorMirrorDownTo = Darken(m_colorMirrorHotTo, -10, -10, 0);
    // Here checked copies down, the reverse of the body colours above; either way both looks end
    // up with identical mirror pairs.
    m_colorMirrorChecked = m_colorMirrorDown;
    m_colorMirrorCheckedTo = m_colorMirrorDownTo;
    m_colorMirrorDisabled = Darken(clSilver, -5);
    // Unlike the body, the disabled mirror keeps two different ends, so the lower half still shows
    // a gradient.
    m_colorMirrorDisabledTo = Darken(clWhite, -5);
}

void TGlowButtonAppearance::Assign(const TGlowButtonAppearance &source)
{
    // Only an early exit: without it every setter would compare a field with its own value and
    // return anyway.
    if (&source == this)
        return;
    // Each setter emits OnChange when its value differs, so one Assign can emit up to 38 signals,
    // and a directly connected listener can see a partly copied set between them.
    SetBorderColor(source.BorderColor());
    SetBorderColorHot(source.BorderColorHot());
    SetBorderColorDown(source.BorderColorDown());
    SetBorderColorChecked(source.BorderColorChecked());
    SetBorderColorDisabled(source.BorderColorDisabled());
    SetColor(source.Color());
    SetColorTo(source.ColorTo());
    SetColorChecked(source.ColorChecked());
    SetColorCheckedTo(source.ColorCheckedTo());
    SetColorDisabled(source.ColorDisabled());
    SetColorDisabledTo(source.ColorDisabledTo());
    SetColorDown(source.ColorDown());
    SetColorDownTo(source.ColorDownTo());
    SetColorHot(source.ColorHot());
    SetColorHotTo(source.ColorHotTo());
    SetColorMirror(source.ColorMirror());
    SetColorMirrorTo(source.ColorMirrorTo());
    SetColorMirrorHot(source.ColorMirrorHot());
    SetColorMirrorHotTo(source.ColorMirrorHotTo());
    SetColorMirrorDown(source.ColorMirrorDown());
    SetColorMirrorDownTo(source.ColorMirrorDownTo());
    SetColorMirrorChecked(source.ColorMirrorChecked());
    SetColorMirrorCheckedTo(source.ColorMirrorCheckedTo());
    SetColorMirrorDisabled(source.ColorMirrorDisabled());
    SetColorMirrorDisabledTo(source.ColorMirrorDisabledTo());
    SetGradient(source.Gradient());
    SetGradientMirror(source.GradientMirror());
    SetGradientHot(source.GradientHot());
    SetGradientMirrorHot(source.GradientMirrorHot());
    SetGradientDown(source.GradientDown());
    SetGradientMirrorDown(source.GradientMirrorDown());
    SetGradientChecked(source.GradientChecked());
    SetGradientMirrorChecked(source.GradientMirrorChecked());
    SetGradientDisabled(source.GradientDisabled());
    SetGradientMirrorDisabled(source.GradientMirrorDisabled());
    SetSystemFont(source.SystemFont());
    SetTextColorHot(source.TextColorHot());
    SetTextColorDown(source.TextColorDown());
    // Plain assignment, so a change to this flag emits nothing.
    transparentHover = source.transparentHover;
}
