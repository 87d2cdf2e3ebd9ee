// Design-time placing of a control, shared by the keypad and both screens.
#pragma once

#include "runtime/forms.h"

namespace zeko {

inline constexpr const char* kGothic = "ＭＳ Ｐゴシック";
inline constexpr double kFontPoints = 12;

// points 0 leaves the control on the screen's default font.
inline void Place(rt::Control& control, rt::Rect rect, int tab, rt::Frame* in = nullptr,
                  double points = kFontPoints) {
  control.place = rect;
  control.font = points > 0 ? rt::Font{kGothic, points} : rt::Font{};
  control.tabIndex = tab;
  control.container = in;
}

}  // namespace zeko
