/*
 * Defines the public glow button's constructor, which only forwards the parent.
 */
#include "ui/controls/glowbutton.h"

TAdvGlowButton::TAdvGlowButton(QWidget *parent) : TAdvCustomGlowButton(parent) {}
