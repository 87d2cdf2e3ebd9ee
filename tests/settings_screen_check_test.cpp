// The rate check of the settings screen, at each of the five places that run it: what passes,
// which warning a failure shows and what the field holds afterwards.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "support/by_name.h"
#include "support/session.h"

namespace zeko::test {
namespace {

using ::testing::IsEmpty;

enum class Site { Edit, EnterKey, LeaveField, EnterButton, Update };

struct CheckCase {
  const char* name;
  const char* text;
  Site site;
  bool passes;
  std::optional<std::string_view> warning;  // nullopt: no box
  const char* after;                        // field 1's text afterwards
};

// A row prints as its name; GoogleTest finds this through the row's namespace.
using test::PrintTo;  // NOLINT(misc-unused-using-decls)

using settings_text::kBlank;
using settings_text::kBlankEnter;
using settings_text::kBlankUpdate;
using settings_text::kNotNumber;
using settings_text::kRange;

class RateCheck : public ::testing::TestWithParam<CheckCase> {};

// Field 1 is given the text directly, so every text meets every place; the editing scripts
// reach the places the operator's way. Passing is what each place does on a pass: 編集 opens
// the field, leaving it lets the focus go, the Enter button closes it, 変更確定 writes.
TEST_P(RateCheck, PassesOrWarnsAndResets) {
  const CheckCase& c = GetParam();
  Session s;
  s.press(s.reg.btnWari_Settei);
  frmWari_Settei& w = s.set;
  rt::TextBox& field = w.txt固定割引率と消費税[1];
  if (c.site != Site::Edit) {
    s.press(w.btnEdit[1]);
    ASSERT_TRUE(field.enabled());
  }
  if (c.site == Site::EnterButton || c.site == Site::Update) {
    s.press(w.keypad.btnNUM[0]);  // the focus leaves the field, which holds "0"
  }
  field.setText(c.text);
  ASSERT_THAT(s.takeBoxes(), IsEmpty());

  bool passed = false;
  switch (c.site) {
    case Site::Edit:
      s.press(w.btnEdit[1]);
      passed = field.enabled();
      break;
    case Site::EnterKey:
      s.key(rt::kKeyEnter);
      passed = s.boxes->log.empty() && field.text() == c.text;
      break;
    case Site::LeaveField:
      s.key(rt::kKeyTab);
      passed = s.runtime.focused() == &w.keypad.btnEnter;
      break;
    case Site::EnterButton:
      s.press(w.keypad.btnEnter);
      passed = !field.enabled();
      break;
    case Site::Update:
      s.press(w.btnUpdate);
      passed = s.file() == std::string(c.text) + ";20;30;5;\r\n";
      break;
  }

  EXPECT_EQ(passed, c.passes);
  std::vector<rt::Box> expected;
  if (c.warning) expected.push_back(Warning(*c.warning));
  EXPECT_EQ(s.takeBoxes(), expected);
  EXPECT_EQ(field.text(), c.after);
  if (!c.passes) {
    // The focus goes back into the field only when it is open.
    EXPECT_EQ(s.runtime.focused() == &field, field.enabled());
    EXPECT_EQ(s.file(), kDefaultFile) << "a failed check writes nothing";
  }
  EXPECT_EQ(w.selectedField(), c.site == Site::Update && c.passes ? 5 : 1);
  EXPECT_FALSE(s.runtime.ended()) << "a failed check never ends the program";
}

INSTANTIATE_TEST_SUITE_P(
    SettingsScreen, RateCheck,
    ::testing::Values(
        // 編集 checks the closed field as it stands and always starts the entry from "0".
        CheckCase{"EditBlank", "", Site::Edit, false, kBlank, "0"},
        CheckCase{"EditNotNumber", "abc", Site::Edit, false, kNotNumber, "0"},
        CheckCase{"EditStoredAbove100", "150", Site::Edit, false, kRange, "0"},
        CheckCase{"EditStoredValue", "20", Site::Edit, true, std::nullopt, "0"},
        // The Enter key leaves a blank text blank and empties any other failure.
        CheckCase{"EnterKeyBlankStaysBlank", "", Site::EnterKey, false, kBlank, ""},
        CheckCase{"EnterKeyNotNumber", "abc", Site::EnterKey, false, kNotNumber, ""},
        CheckCase{"EnterKeyAbove100", "101", Site::EnterKey, false, kRange, ""},
        CheckCase{"EnterKeyInRange", "50", Site::EnterKey, true, std::nullopt, "50"},
        CheckCase{"EnterKeyZero", "0", Site::EnterKey, true, std::nullopt, "0"},
        CheckCase{"EnterKeyHundred", "100", Site::EnterKey, true, std::nullopt, "100"},
        CheckCase{"EnterKeyRoundsDownTo100", "100.4", Site::EnterKey, true, std::nullopt, "100.4"},
        CheckCase{"EnterKeyRoundsUpTo101", "100.6", Site::EnterKey, false, kRange, ""},
        CheckCase{"EnterKeyRoundsToZero", "-0.4", Site::EnterKey, true, std::nullopt, "-0.4"},
        CheckCase{"EnterKeyMinusOne", "-1", Site::EnterKey, false, kRange, ""},
        CheckCase{"EnterKeyTrailingPoint", "12.", Site::EnterKey, true, std::nullopt, "12."},
        CheckCase{"EnterKeyBeyondLong", "99999999999", Site::EnterKey, false, kRange, ""},
        CheckCase{"EnterKeyBelowLong", "-99999999999", Site::EnterKey, false, kRange, ""},
        CheckCase{"EnterKeySpaceIsNotBlank", " ", Site::EnterKey, false, kNotNumber, ""},
        CheckCase{"EnterKeyLoneMinus", "-", Site::EnterKey, false, kNotNumber, ""},
        CheckCase{"EnterKeyLonePoint", ".", Site::EnterKey, false, kNotNumber, ""},
        CheckCase{"EnterKeyExponent", "1e2", Site::EnterKey, false, kNotNumber, ""},
        // Leaving the field resets every failure to "0" and keeps the focus in it.
        CheckCase{"LeaveBlank", "", Site::LeaveField, false, kBlank, "0"},
        CheckCase{"LeaveNotNumber", "abc", Site::LeaveField, false, kNotNumber, "0"},
        CheckCase{"LeaveNegative", "-5", Site::LeaveField, false, kRange, "0"},
        CheckCase{"LeaveFraction", "12.5", Site::LeaveField, true, std::nullopt, "12.5"},
        // The Enter button has its own blank warning and leaves a blank text blank.
        CheckCase{"EnterButtonBlank", "", Site::EnterButton, false, kBlankEnter, ""},
        CheckCase{"EnterButtonNotNumber", "-.", Site::EnterButton, false, kNotNumber, "0"},
        CheckCase{"EnterButtonAbove100", "101", Site::EnterButton, false, kRange, "0"},
        CheckCase{"EnterButtonRoundsTo100", "100.4", Site::EnterButton, true, std::nullopt,
                  "100.4"},
        // 変更確定 has its own blank warning too, and writes a passing text as it stands.
        CheckCase{"UpdateBlank", "", Site::Update, false, kBlankUpdate, "0"},
        CheckCase{"UpdateNotNumber", ".", Site::Update, false, kNotNumber, "0"},
        CheckCase{"UpdateRoundsTo101", "100.6", Site::Update, false, kRange, "0"},
        CheckCase{"UpdateFraction", "12.5", Site::Update, true, std::nullopt, "12.5"}),
    ByName{});

}  // namespace
}  // namespace zeko::test
