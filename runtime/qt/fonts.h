// Fonts for the screens: the layout asks for Windows' Japanese UI fonts by name, at point sizes
// measured at 96 DPI.
#pragma once

#include <QFont>

#include "runtime/forms.h"

namespace zeko::qt {

// The family a screen gets when neither the control nor the screen names one.
inline constexpr const char* kDefaultFamily = "ＭＳ Ｐゴシック";
inline constexpr double kDefaultPoints = 9;

// Points at 96 DPI to pixels: 12 pt is 16 px, so the text matches the twips layout.
int PixelSize(double points);

// Maps the Windows families the screens name onto installed fonts with Japanese glyphs. Call once
// after the application object exists; later calls change nothing.
void InstallFontSubstitutes();

// The Qt font for a control: its own family and size, else the screen's, else the default.
QFont ToQFont(const rt::Font& font, const rt::Font& screenDefault);

}  // namespace zeko::qt
