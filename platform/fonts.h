#pragma once

// Registers the interface font (Tahoma) with the application. Where its files
// are missing, DejaVu Sans stands in under the same family name. Safe to call
// more than once; needs a QGuiApplication.
void RegisterApplicationFonts();

// True when the real Tahoma files were found and registered.
bool HaveTahoma();
