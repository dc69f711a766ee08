#pragma once

// Machines without a display (DISPLAY and WAYLAND_DISPLAY both empty) run on
// Qt's offscreen platform; nobody can answer a dialog there.

// Call before the application object is created: selects the offscreen
// platform when there is no display and no platform was asked for.
void SelectPlatformForDisplay();

// True when the application runs on a platform without a screen an operator
// could see (offscreen, minimal), or without a GUI application at all.
bool IsHeadless();
