#pragma once

#include "ui/controls/customglowbutton.h"

// The glow button as windows place it: TAdvCustomGlowButton with its
// down/group/check part made public.
//
// Down: with Style bsCheck the button toggles on every press. With a
// GroupIndex other than 0 it stays down after a click, and pressing one button
// of a group raises the others of the same parent; AllowAllUp lets the last
// down button of a group come up again. A plain button (GroupIndex 0, bsButton)
// is never down.
class TAdvGlowButton : public TAdvCustomGlowButton {
    Q_OBJECT

public:
    explicit TAdvGlowButton(QWidget *parent = nullptr);

    using TAdvCustomGlowButton::AllowAllUp;
    using TAdvCustomGlowButton::Down;
    using TAdvCustomGlowButton::GroupIndex;
    using TAdvCustomGlowButton::SetAllowAllUp;
    using TAdvCustomGlowButton::SetDown;
    using TAdvCustomGlowButton::SetGroupIndex;
    using TAdvCustomGlowButton::SetStyle;
    using TAdvCustomGlowButton::Style;
};
