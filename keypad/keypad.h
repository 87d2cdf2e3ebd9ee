// The on-screen keypad both screens carry: ten digits, the point, BACK, C, Cut, the sign key and
// Enter. It owns the keys, their shape and what the editing keys do to a text; a screen gives it
// a place, a tab order and, at each press, the field to edit. Enter means something different on
// each screen, so the screen sets its Click.
#pragma once

#include <array>
#include <functional>

#include "runtime/forms.h"

namespace zeko {

// Where the keys act right now.
struct KeyTarget {
  rt::TextBox* field = nullptr;  // nullptr: the keys leave everything as it is
  bool* pointFlag = nullptr;     // set by the point key: does the text hold a point now
  bool digitsOnly = false;       // a whole-number field: digits, BACK and C work, the rest not
};

// Each screen threads its tab order through the keys in its own way.
struct KeypadTabs {
  std::array<int, 10> digits;  // by digit
  int dot, back, clear, cut, sign, enter;
};

class Keypad {
 public:
  Keypad(rt::Screen& screen, std::function<KeyTarget()> target);

  // The keys keep one grid on both screens; (left, top) is where BACK stands.
  void place(int left, int top, const KeypadTabs& tabs);

  // The declaration order is the order in the screen's control list, which the front end and
  // the tab order's ties follow; it stays as the screens have always had it.
  rt::Button btnBackSpace, btnClear, btnCut;
  rt::ControlArray<rt::Button, 0, 9> btnNUM;
  rt::Button btnSymbol, btnEnter, btnDot;

 private:
  void btnNUM_Click(int index);
  void btnDot_Click();
  void btnBackSpace_Click();
  void btnClear_Click();
  void btnCut_Click();
  void btnSymbol_Click();
  // The field of a key that also works on a whole-number field, or of one that does not.
  rt::TextBox* targetField(bool wholeNumberToo) const;

  std::function<KeyTarget()> target_;
};

}  // namespace zeko
