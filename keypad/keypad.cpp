/*
 * Builds the keys, wires their clicks and turns a press into one edit of a text field. A press
 * asks target_ which field is active at that moment, hands its text to a function from
 * keypad_rules and writes the result back, so no text is kept here between presses. Enter gets no
 * handler in this code.
 */
#include "keypad/keypad.h"

#include <string>
#include <utility>

#include "keypad/keypad_rules.h"
#include "keypad/layout.h"
#include "runtime/numeric.h"

namespace zeko {

Keypad::Keypad(rt::Screen& screen, std::function<KeyTarget()> target)
    : btnBackSpace(screen, "btnBackSpace", "BACK"),
      btnClear(screen, "btnClear", "C"),
      btnCut(screen, "btnCut", "Cut"),
      btnNUM([&screen](int i) {
        return std::make_unique<rt::Button>(screen, "btnNUM", rt::LongToText(i), i);
      }),
      btnSymbol(screen, "btnSymbol", "+/-"),
      btnEnter(screen, "btnEnter", "Enter"),
      btnDot(screen, "btnDot", "・"),
      target_(std::move(target)) {
  // The handlers hold this, so the Keypad must stay at the address it was built at. The index is
  // captured by value because i is gone once the loop ends.
  for (int i = 0; i <= 9; ++i) btnNUM[i].Click = [this, i] { btnNUM_Click(i); };
  btnDot.Click = [this] { btnDot_Click(); };
  btnBackSpace.Click = [this] { btnBackSpace_Click(); };
  btnClear.Click = [this] { btnClear_Click(); };
  btnCut.Click = [this] { btnCut_Click(); };
  btnSymbol.Click = [this] { btnSymbol_Click(); };
}

void Keypad::place(int left, int top, const KeypadTabs& tabs) {
  // Keys are 615 wide on a step of 720, which leaves gaps of 105. kLong covers two cells (720 +
  // 615), and two kWide keys with a gap fill the three digit columns: 975 + 105 + 975 = 2055 = 2 *
  // 720 + 615.
  constexpr int kKey = 615, kStep = 720, kLong = 1335, kWide = 975;
  const auto put = [&](rt::Button& key, int x, int y, int width, int height, int tab,
                       double points = kFontPoints) {
    Place(key, {left + x, top + y, width, height}, tab, nullptr, points);
  };
  put(btnBackSpace, 0, 0, kWide, kKey, tabs.back);
  put(btnClear, 1080, 0, kWide, kKey, tabs.clear);
  put(btnCut, 3 * kStep, 0, kKey, kLong, tabs.cut, 10.5);
  // 7 8 9 on the first row under BACK, 1 2 3 on the third; 0 spans two columns below 1 and 2.
  for (int d = 1; d <= 9; ++d) {
    // For 7, row is 3 - 6 / 3 = 1 and column 6 % 3 = 0; for 3, row is 3 and column 2.
    const int row = 3 - (d - 1) / 3, column = (d - 1) % 3;
    put(btnNUM[d], column * kStep, row * kStep, kKey, kKey,
        tabs.digits[static_cast<std::size_t>(d)]);
  }
  put(btnSymbol, 3 * kStep, 2 * kStep, kKey, kKey, tabs.sign, 10.5);
  put(btnEnter, 3 * kStep, 3 * kStep, kKey, kLong, tabs.enter, 9.75);
  put(btnNUM[0], 0, 4 * kStep, kLong, kKey, tabs.digits[0]);
  put(btnDot, 2 * kStep, 4 * kStep, kKey, kKey, tabs.dot);
}

// nullptr stands for both "no field now" and "this key does not work on a whole-number field", so
// callers need one test.
rt::TextBox* Keypad::targetField(bool wholeNumberToo) const {
  const KeyTarget target = target_();
  if (target.digitsOnly && !wholeNumberToo) return nullptr;
  return target.field;
}

// A text the key would turn into no number stays as it was; keys never show a message.
void Keypad::btnNUM_Click(int index) {
  rt::TextBox* field = targetField(true);
  if (!field) return;
  if (auto next = AppendDigit(field->text(), index)) field->setText(std::move(*next));
}

void Keypad::btnDot_Click() {
  // Reads the whole target instead of using targetField, because the point key also needs
  // pointFlag. Without one, the flag goes into a local that is dropped.
  const KeyTarget target = target_();
  if (!target.field || target.digitsOnly) return;
  bool ignored = false;
  bool& flag = target.pointFlag ? *target.pointFlag : ignored;
  target.field->setText(AppendPoint(target.field->text(), flag));
}

void Keypad::btnBackSpace_Click() {
  if (rt::TextBox* field = targetField(true)) field->setText(DropLastChar(field->text()));
}

void Keypad::btnClear_Click() {
  if (rt::TextBox* field = targetField(true)) field->setText(std::string(kClearedText));
}

void Keypad::btnCut_Click() {
  if (rt::TextBox* field = targetField(false)) field->setText(CutAtPoint(field->text()));
}

void Keypad::btnSymbol_Click() {
  rt::TextBox* field = targetField(false);
  if (!field) return;
  if (auto next = ToggleSign(field->text())) field->setText(std::move(*next));
}

}  // namespace zeko
