#pragma once

#include "platform/canvas.h"

#include <QFont>
#include <Qt>

class QWidget;

// What both windows of the program share: a fixed dialog border without
// minimise and maximise boxes, the button-face surface with a Tahoma base
// font in the window-text colour, and a place in the middle of the screen.

// Flags of a fixed-size window of this type (Qt::Window, Qt::Dialog) with a
// title and a close box only.
Qt::WindowFlags FixedWindowFlags(Qt::WindowType type);

// Tahoma with the given character height in pixels.
QFont TahomaPixels(int pixels, bool bold = false);
// The same for the HTML labels, which draw in the window-text colour.
CanvasFont TahomaCanvasFont(int pixels, bool bold = false);

// Button-face background, window-text text, base font Tahoma 11 pixels.
void SetUpFormSurface(QWidget *form);

// Moves the window so that it lies in the middle of its screen.
void CentreOnScreen(QWidget *form);
