/*
 * Tests the colour helpers Darken and Blend against tables of worked values. It then tests
 * TGlowButtonAppearance: its default colours and gradients, its OnChange signal, and Assign
 * copying from another appearance. Colours are compared as TColor integers, and every table row
 * prints its inputs when it fails.
 */
#include "ui/controls/colorblend.h"
#include "ui/controls/glowappearance.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// An input colour, a percentage for each channel, and the expected result.
struct DarkenCase {
    TColor in;
    int r, g, b;
    TColor out;
};

TEST(Darken, ScalesChannelsRoundingHalfToEven)
{
    // Worked values: 240 x 0.9 = 216 exactly, 178 x 0.9 = 160.2 gives 160, and 255 x 0.95 = 242.25
    // gives 242.
    const DarkenCase cases[] = {
        // 225 x 0.9 = 202.5 rounds to the even 202.
        {RGBColor(225, 240, 245), -10, -10, 0, RGBColor(202, 216, 245)},
        {RGBColor(178, 210, 249), -10, -10, 0, RGBColor(160, 189, 249)},
        {RGBColor(173, 200, 245), -10, -10, 0, RGBColor(156, 180, 245)},
        {RGBColor(244, 248, 255), -10, -10, 0, RGBColor(220, 223, 255)},
        {clWhite, -5, -5, -5, RGBColor(242, 242, 242)},
        {clSilver, -5, -5, -5, RGBColor(182, 182, 182)},
        // A zero channel takes a non-negative percentage, never a negative one.
        {RGBColor(0, 100, 0), 7, -50, -3, RGBColor(7, 50, 0)},
        // A positive percentage never lightens.
        {RGBColor(10, 20, 30), 50, 50, 50, RGBColor(10, 20, 30)},
        // System colours are resolved before the arithmetic.
        {clWindow, -10, -10, -10, RGBColor(230, 230, 230)},
    };
    for (const DarkenCase &c : cases)
        EXPECT_EQ(Darken(c.in, c.r, c.g, c.b), c.out)
            << std::hex << c.in << " by " << std::dec << c.r << "," << c.g << "," << c.b;
    // clNone passes through unchanged with the single-percentage form.
    EXPECT_EQ(Darken(clNone, -10), clNone);
}

TEST(Blend, MixesAndFallsBackToTheOtherColour)
{
    struct Case {
        TColor a, b;
        int p;
        TColor out;
    } cases[] = {
        {clWhite, clBlack, 100, clWhite},
        {clWhite, clBlack, 150, clWhite},
        {clWhite, clBlack, 0, clBlack},
        {clWhite, clBlack, -5, clBlack},
        {clWhite, clBlack, 50, RGBColor(128, 128, 128)}, // 127.5 to even
        {RGBColor(225, 240, 245), clWhite, 20, RGBColor(249, 252, 253)},
        {clNone, clRed, 50, clRed},
        {clRed, clNone, 50, clRed},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Blend(c.a, c.b, c.p), c.out)
            << std::hex << c.a << " " << c.b << std::dec << " at " << c.p;
}

TEST(GlowButtonAppearance, DefaultsIncludeTheDerivedShades)
{
    TGlowButtonAppearance a;
    struct Case {
        const char *name;
        TColor actual;
        TColor expected;
    } cases[] = {
        {"BorderColor", a.BorderColor(), 12632256},
        {"BorderColorHot", a.BorderColorHot(), 16711680},
        {"BorderColorDown", a.BorderColorDown(), 8388608},
        {"BorderColorChecked", a.BorderColorChecked(), 16711680},
        {"BorderColorDisabled", a.BorderColorDisabled(), 8421504},
        {"Color", a.Color(), 16777215},
        {"ColorTo", a.ColorTo(), 16777215},
        {"ColorChecked", a.ColorChecked(), 16111818},
        {"ColorCheckedTo", a.ColorCheckedTo(), 16367008},
        {"ColorDisabled", a.ColorDisabled(), 15921906},
        {"ColorDisabledTo", a.ColorDisabledTo(), 15921906},
        {"ColorDown", a.ColorDown(), 16111818},
        {"ColorDownTo", a.ColorDownTo(), 16367008},
        {"ColorHot", a.ColorHot(), 16117985},
        {"ColorHotTo", a.ColorHotTo(), 16372402},
        {"ColorMirror", a.ColorMirror(), 12632256},
        {"ColorMirrorTo", a.ColorMirrorTo(), 16777215},
        {"ColorMirrorHot", a.ColorMirrorHot(), 16107693},
        {"ColorMirrorHotTo", a.ColorMirrorHotTo(), 16775412},
        {"ColorMirrorDown", a.ColorMirrorDown(), 16102556},
        {"ColorMirrorDownTo", a.ColorMirrorDownTo(), 16768988},
        {"ColorMirrorChecked", a.ColorMirrorChecked(), 16102556},
        {"ColorMirrorCheckedTo", a.ColorMirrorCheckedTo(), 16768988},
        {"ColorMirrorDisabled", a.ColorMirrorDisabled(), 11974326},
        {"ColorMirrorDisabledTo", a.ColorMirrorDisabledTo(), 15921906},
        {"TextColorHot", a.TextColorHot(), 0},
        {"TextColorDown", a.TextColorDown(), 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.name;

    // Matched to expected by index, so the two arrays must keep the same order.
    const TGDIPGradient gradients[] = {a.Gradient(),         a.GradientMirror(),
                                       a.GradientHot(),      a.GradientMirrorHot(),
                                       a.GradientDown(),     a.GradientMirrorDown(),
                                       a.GradientChecked(),  a.GradientMirrorChecked(),
                                       a.GradientDisabled(), a.GradientMirrorDisabled()};
    const TGDIPGradient expected[] = {ggVertical, ggVertical, ggRadial,   ggRadial, ggRadial,
                                      ggRadial,   ggRadial,   ggVertical, ggRadial, ggRadial};
    for (size_t i = 0; i < std::size(gradients); ++i)
        EXPECT_EQ(gradients[i], expected[i]) << "gradient " << i;
    EXPECT_TRUE(a.SystemFont());
    // transparentHover is a plain public field, not a setter-backed property.
    EXPECT_FALSE(a.transparentHover);
}

TEST(GlowButtonAppearance, ChangeEventFiresOnlyForRealChanges)
{
    TGlowButtonAppearance a;
    QSignalSpy spy(&a, &TGlowButtonAppearance::OnChange);
    // Writing the current value emits nothing; each real change below emits once.
    a.SetColor(a.Color());
    a.SetGradientHot(a.GradientHot());
    EXPECT_EQ(spy.count(), 0);
    a.SetColor(clRed);
    a.SetGradientHot(ggVertical);
    EXPECT_EQ(spy.count(), 2);
}

TEST(GlowButtonAppearance, AssignCopiesEverythingAndTheHoverFlag)
{
    TGlowButtonAppearance source;
    source.SetColorMirrorDisabledTo(clRed);
    source.SetBorderColorHot(clGreen);
    source.SetGradientMirrorChecked(ggDiagonalBackward);
    source.SetSystemFont(false);
    source.SetTextColorDown(clBlue);
    source.transparentHover = true;

    TGlowButtonAppearance target;
    QSignalSpy spy(&target, &TGlowButtonAppearance::OnChange);
    target.Assign(source);
    EXPECT_EQ(target.ColorMirrorDisabledTo(), clRed);
    EXPECT_EQ(target.BorderColorHot(), clGreen);
    EXPECT_EQ(target.GradientMirrorChecked(), ggDiagonalBackward);
    EXPECT_FALSE(target.SystemFont());
    EXPECT_EQ(target.TextColorDown(), clBlue);
    EXPECT_TRUE(target.transparentHover);
    EXPECT_EQ(target.Color(), source.Color());
    // One Assign emits five OnChange signals on the target, matching the five values set through
    // setters on the source.
    EXPECT_EQ(spy.count(), 5);
}

} // namespace
