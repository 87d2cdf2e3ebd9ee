// The register screen's state as the tests compare it, whole (the one snapshot of that screen),
// and the few operator steps they share.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "support/messages.h"
#include "support/session.h"

namespace zeko::test {

using register_text::kEnterSales;
using register_text::kNotANumber;
using register_text::kRateRange;

inline constexpr const char* kSales = "販売金額フィールド";
inline constexpr const char* kDiscount = "割引率フィールド";
inline constexpr const char* kQuantity = "個数フィールド";

// Expected states name only the members that differ from a fresh screen.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

// Every member defaults to the screen right after start-up, so a test names what differs and
// still compares everything.
struct RegisterState {
  std::string sales = "0", discount = "0", quantity = "1", total = "0";
  std::string saved;  // str元販売金額
  std::string current = "販売金額フィールド";
  std::string focus = "txt販売金額";
  std::string presets = "111";        // btn割引率(1) to (3) enabled
  std::string captions = "10 20 30";  // and their captions
  bool discountOn = true, taxOn = true;
  bool quantityFlag = false, discountFlag = false;
  bool operator==(const RegisterState&) const = default;
};

inline void PrintTo(const RegisterState& s, std::ostream* os) {
  *os << "{sales \"" << s.sales << "\", discount \"" << s.discount << "\", quantity \""
      << s.quantity << "\", total \"" << s.total << "\", saved \"" << s.saved << "\", current \""
      << s.current << "\", focus " << s.focus << ", presets " << s.presets << " \"" << s.captions
      << "\", discountOn " << s.discountOn << ", taxOn " << s.taxOn << ", flags " << s.quantityFlag
      << "/" << s.discountFlag << "}";
}

inline RegisterState Snapshot(Bench& s) {
  frmZekoFunc& r = s.reg;
  RegisterState out;
  out.sales = r.txt販売金額.text();
  out.discount = r.txt割引率.text();
  out.quantity = r.txt個数.text();
  out.total = r.txt合計金額.text();
  out.saved = r.savedSalesText();
  out.current = r.currentField();
  const rt::Control* focused = s.runtime.focused();
  out.focus = focused ? rt::ControlName(*focused) : "";
  out.presets.clear();
  out.captions.clear();
  for (int k = 1; k <= 3; ++k) {
    out.presets += r.btn割引率[k].enabled() ? '1' : '0';
    out.captions += (k > 1 ? " " : "") + r.btn割引率[k].caption();
  }
  out.discountOn = r.txt割引率.enabled();
  out.taxOn = r.btnTax.enabled();
  out.quantityFlag = r.flg個数フィールド;
  out.discountFlag = r.flg割引率フィールド;
  return out;
}

// The operator clicks into the field, selects all of it and types the text over it.
inline Session& Fill(Session& s, rt::TextBox& field, std::string_view text) {
  s.focus(field);
  s.runtime.select(field, 0, field.length());
  s.key(rt::kKeyBack);
  return s.type(text);
}

// A row of an operator session: the script, then the screen and the boxes it must leave.
struct Script {
  const char* name;
  std::function<void(Session&)> run;
  RegisterState want;
  std::vector<rt::Box> boxes;
};

inline void PrintTo(const Script& row, std::ostream* os) {
  *os << row.name;
}

// Runs a row on a fresh session with the default settings and compares the outcome whole.
inline void RunScript(const Script& row) {
  Session s;
  row.run(s);
  EXPECT_FALSE(s.runtime.ended());
  EXPECT_EQ(Snapshot(s), row.want);
  EXPECT_EQ(s.boxes->log, row.boxes);
}

}  // namespace zeko::test
