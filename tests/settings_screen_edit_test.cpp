// Editing sessions on the settings screen, played as scripts: after each step the screen is
// compared whole (field texts, open or closed, the selection, the button state, the focus),
// together with the boxes shown and, where it matters, the settings file's bytes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "settings/module_zeko.h"
#include "support/by_name.h"
#include "support/describe.h"
#include "support/register_helpers.h"
#include "support/session.h"

namespace zeko::test {
namespace {

namespace fs = std::filesystem;
using ::testing::IsEmpty;

using settings_text::kBlank;
using settings_text::kBlankEnter;
using settings_text::kBlankUpdate;
using settings_text::kNotNumber;
using settings_text::kRange;

// ---------------------------------------------------------------------------------------------
// As the screen appears; キャンセル

TEST(SettingsAppearance, NothingActsUntilAFieldIsSelected) {
  // Number 0 as the selection means that no field has been chosen yet; the keypad, Enter and 変更確定
  // must then leave texts and file as they are.
  Session s;
  frmWari_Settei& w = s.set;
  // A step holds its name, the action, the expected screen, then the expected boxes and file bytes
  // where they matter. In the screen text, [10] is a closed field and <10> an open one, sel is the
  // selected field's number, and edited or settled tells whether 変更確定 has something to save.
  Play(s, {
              {"the screen appears", [&] { s.press(s.reg.btnWari_Settei); },
               "[10] [20] [30] [5] sel 0 edited | focus btnEnter"},
              {"変更確定",
               [&] { s.press(w.btnUpdate); },
               "[10] [20] [30] [5] sel 0 edited | focus btnUpdate",
               {},
               kDefaultFile.data()},
              {"Enter and every keypad key",
               [&] {
                 s.press(w.keypad.btnEnter);
                 // The keypad string stands for buttons: < is BACK, C is Clear, X is Cut and ~ is
                 // +/-. Pressing a button moves the focus to it even when it has no effect, so the
                 // focus ends on btnSymbol, the last one pressed.
                 s.keypad("0123456789.<CX~");
               },
               "[10] [20] [30] [5] sel 0 edited | focus btnSymbol",
               {},
               kDefaultFile.data()},
          });
}

// キャンセル reads the file again, closes the field and settles the screen, but keeps 2 as the
// selection. The last step needs that: a key must be refused because the field is closed, not
// because no field is selected.
TEST(SettingsCancel, AfterAnEditShowsTheFileAgain) {
  Session s;
  frmWari_Settei& w = s.set;
  Play(s, {
              {"the screen appears", [&] { s.press(s.reg.btnWari_Settei); },
               "[10] [20] [30] [5] sel 0 edited | focus btnEnter"},
              {"編集 2 and 25 on the keypad",
               [&] {
                 s.press(w.btnEdit[2]);
                 // Opening a field sets it to "0", and the first digit on the keypad replaces that
                 // 0, so the text runs "0", "2", "25".
                 s.keypad("25");
               },
               "[10] <25> [30] [5] sel 2 edited | focus btnNUM(5)"},
              {"キャンセル",
               [&] { s.press(w.btnCancel); },
               "[10] [20] [30] [5] sel 2 settled | focus btnEdit(4)",
               {},
               kDefaultFile.data()},
              {"the keypad leaves the closed field alone", [&] { s.keypad("7"); },
               "[10] [20] [30] [5] sel 2 settled | focus btnNUM(7)"},
          });
}

// The first press moves the focus out of the blank field, whose check warns, puts "0" in and takes
// the focus back, so the click does not reach キャンセル. The second press leaves a valid "0" behind
// and gets through.
TEST(SettingsCancel, AFieldEmptiedFromTheKeyboardNeedsTwoPresses) {
  Session s;
  frmWari_Settei& w = s.set;
  Play(s, {
              {"編集 2, then Back from the keyboard",
               [&] {
                 s.press(s.reg.btnWari_Settei).press(w.btnEdit[2]);
                 s.key(rt::kKeyBack);
                 // These rates differ from those on screen, so the [10] after the first press
                 // proves that nothing was reloaded, and the [5] after the second that the file
                 // was.
                 s.writeFile("5;15;25;8;\r\n");  // so that a reload would show
               },
               "[10] <> [30] [5] sel 2 edited | focus txt固定割引率と消費税(2)"},
              {"キャンセル: the focus-loss check uses the press up",
               [&] { s.press(w.btnCancel); },
               "[10] <0> [30] [5] sel 2 edited | focus txt固定割引率と消費税(2)",
               {Warning(kBlank)}},
              {"キャンセル again", [&] { s.press(w.btnCancel); },
               "[5] [15] [25] [8] sel 2 settled | focus btnEdit(4)"},
          });
}

// The counterpart of the keyboard case: pressing BACK has already moved the focus to btnBackSpace
// while the field still held a valid "0". The field is blank afterwards but no longer has the
// focus, so キャンセル triggers no check on leaving it.
TEST(SettingsCancel, AFieldEmptiedWithTheKeypadNeedsOnePress) {
  Session s;
  frmWari_Settei& w = s.set;
  Play(s, {
              {"編集 2, then BACK",
               [&] {
                 s.press(s.reg.btnWari_Settei).press(w.btnEdit[2]);
                 s.keypad("<");
               },
               "[10] <> [30] [5] sel 2 edited | focus btnBackSpace"},
              {"キャンセル", [&] { s.press(w.btnCancel); },
               "[10] [20] [30] [5] sel 2 settled | focus btnEdit(4)"},
          });
}

// Esc clicks キャンセル without moving the focus, so the open field is closed under it.
TEST(SettingsCancel, EscWhileAnOpenFieldHoldsTheFocus) {
  Session s;
  frmWari_Settei& w = s.set;
  Play(s, {
              {"編集 2 and 7",
               [&] {
                 s.press(s.reg.btnWari_Settei).press(w.btnEdit[2]);
                 // The keyboard adds to the text as an ordinary text box does, giving "07", where
                 // the keypad would replace the 0 and give "7".
                 s.type("7");
               },
               "[10] <07> [30] [5] sel 2 edited | focus txt固定割引率と消費税(2)"},
              {"Esc", [&] { s.key(rt::kKeyEsc); },
               "[10] [20] [30] [5] sel 2 settled | focus btnEnter"},
              {"編集 4, the last field in the tab order, then Esc",
               [&] {
                 // Field 4 has no field after it in the tab order, so this shows that the focus
                 // goes on to btnEnter from the last field too, and is not left on a control that
                 // has been closed.
                 s.press(w.btnEdit[4]);
                 s.key(rt::kKeyEsc);
               },
               "[10] [20] [30] [5] sel 4 settled | focus btnEnter"},
          });
}

TEST(SettingsCancel, EscWhoseFocusLossCheckFailsDoesNotFocusTheClosedField) {
  Session s("10;150;30;5;\r\n");
  frmWari_Settei& w = s.set;
  // The first press on 編集 2 finds the stored 150, warns and resets the text to "0" without opening
  // the field; the second finds the 0 and opens it.
  s.press(s.reg.btnWari_Settei).press(w.btnEdit[2]).press(w.btnEdit[2]);
  ASSERT_EQ(Describe(s), "[10] <0> [30] [5] sel 2 edited | focus txt固定割引率と消費税(2)");
  // Drops the warning from the first 編集 press, so that the list below holds just what Esc causes.
  s.takeBoxes();

  // The reload brings back 150, which the check on leaving the field refuses.
  s.key(rt::kKeyEsc);
  // A failed check normally gives the focus back to its field. Here the reload has closed the
  // field by then, so the warning must come alone, with the focus moving on to btnEnter.
  EXPECT_EQ(s.takeBoxes(), std::vector{Warning(kRange)}) << "no error for the closed field";
  EXPECT_FALSE(s.runtime.ended());
  for (int i = 1; i <= 4; ++i) EXPECT_FALSE(w.txt固定割引率と消費税[i].enabled()) << i;
  EXPECT_EQ(s.runtime.focused(), &w.keypad.btnEnter);
  EXPECT_EQ(s.file(), "10;150;30;5;\r\n");
}

// ---------------------------------------------------------------------------------------------
// 編集, the Enter key, leaving a field and the Enter button

TEST(SettingsEdit, AStoredValueOutOfRangeNeedsASecondPress) {
  // 編集 checks the text of the closed field before opening it. With 150 it warns, writes "0" and
  // leaves the field closed, yet field 1 is already selected; the next press finds the 0, which
  // passes.
  Session s("150;20;30;5;\r\n");
  frmWari_Settei& w = s.set;
  Play(s, {
              {"the screen appears", [&] { s.press(s.reg.btnWari_Settei); },
               "[150] [20] [30] [5] sel 0 edited | focus btnEnter"},
              {"編集 1",
               [&] { s.press(w.btnEdit[1]); },
               "[0] [20] [30] [5] sel 1 edited | focus btnEdit(1)",
               {Warning(kRange)}},
              {"編集 1 again", [&] { s.press(w.btnEdit[1]); },
               "<0> [20] [30] [5] sel 1 edited | focus txt固定割引率と消費税(1)"},
          });
}

// A failed Enter key empties the field and keeps the focus in it. The second press therefore meets
// a blank text, and its warning changes from not a number to blank while the screen stays the
// same.
TEST(SettingsEdit, EnterKeyOnLettersEmptiesTheFieldThenFindsItBlank) {
  Session s;
  frmWari_Settei& w = s.set;
  Play(s, {
              {"編集 3 and abc typed over the 0",
               [&] {
                 s.press(s.reg.btnWari_Settei).press(w.btnEdit[3]);
                 // Without this Back the letters would follow the 0 and give "0abc".
                 s.key(rt::kKeyBack);
                 s.type("abc");
               },
               "[10] [20] <abc> [5] sel 3 edited | focus txt固定割引率と消費税(3)"},
              {"Enter key",
               [&] { s.key(rt::kKeyEnter); },
               "[10] [20] <> [5] sel 3 edited | focus txt固定割引率と消費税(3)",
               {Warning(kNotNumber)}},
              {"Enter key again",
               [&] { s.key(rt::kKeyEnter); },
               "[10] [20] <> [5] sel 3 edited | focus txt固定割引率と消費税(3)",
               {Warning(kBlank)}},
          });
}

// The press on 編集 4 first takes the focus out of field 3, whose check fails, refills it with "0"
// and takes the focus back, so the selection stays 3. The next press succeeds, and since opening a
// field does not close another one, fields 3 and 4 are then open together.
TEST(SettingsEdit, AnEmptyFieldHoldingTheFocusUsesUpTheNextEdit) {
  Session s;
  frmWari_Settei& w = s.set;
  Play(s, {
              {"編集 3, emptied from the keyboard",
               [&] {
                 s.press(s.reg.btnWari_Settei).press(w.btnEdit[3]);
                 s.key(rt::kKeyBack);
               },
               "[10] [20] <> [5] sel 3 edited | focus txt固定割引率と消費税(3)"},
              {"編集 4",
               [&] { s.press(w.btnEdit[4]); },
               "[10] [20] <0> [5] sel 3 edited | focus txt固定割引率と消費税(3)",
               {Warning(kBlank)}},
              {"編集 4 again: both fields are open", [&] { s.press(w.btnEdit[4]); },
               "[10] [20] <0> <0> sel 4 edited | focus txt固定割引率と消費税(4)"},
          });
}

// Follows one field through the Enter button's outcomes. Who holds the focus decides which check
// speaks: if a keypad button has it, the Enter button's own check runs and shows kBlankEnter; if
// the field has it, the check on leaving the field comes first, shows kBlank and uses up the
// click.
TEST(SettingsEdit, EnterButtonChecksAndClosesTheSelectedField) {
  Session s;
  frmWari_Settei& w = s.set;
  Play(s, {
              {"編集 1 and 100.4 on the keypad",
               [&] {
                 s.press(s.reg.btnWari_Settei).press(w.btnEdit[1]);
                 s.keypad("100.4");
               },
               "<100.4> [20] [30] [5] sel 1 edited | focus btnNUM(4)"},
              {"Enter: 100.4 rounds to 100 and passes", [&] { s.press(w.keypad.btnEnter); },
               "[100.4] [20] [30] [5] sel 1 edited | focus btnEnter"},
              {"Enter on the closed field does nothing", [&] { s.press(w.keypad.btnEnter); },
               "[100.4] [20] [30] [5] sel 1 edited | focus btnEnter"},
              {"編集 1, 101, Enter",
               [&] {
                 // The closed field still shows 100.4, which passes the check of 編集 because it
                 // rounds to 100; the entry then starts again from "0".
                 s.press(w.btnEdit[1]);
                 s.keypad("101");
                 s.press(w.keypad.btnEnter);
               },
               "<0> [20] [30] [5] sel 1 edited | focus txt固定割引率と消費税(1)",
               {Warning(kRange)}},
              {"BACK: the 0 passes the focus-loss check", [&] { s.keypad("<"); },
               "<> [20] [30] [5] sel 1 edited | focus btnBackSpace"},
              {"Enter: a blank text stays blank",
               [&] { s.press(w.keypad.btnEnter); },
               "<> [20] [30] [5] sel 1 edited | focus txt固定割引率と消費税(1)",
               {Warning(kBlankEnter)}},
              {"Enter while the field holds the focus: its own check uses the press up",
               [&] { s.press(w.keypad.btnEnter); },
               "<0> [20] [30] [5] sel 1 edited | focus txt固定割引率と消費税(1)",
               {Warning(kBlank)}},
              {"Enter again", [&] { s.press(w.keypad.btnEnter); },
               "[0] [20] [30] [5] sel 1 edited | focus btnEnter"},
          });
}

// The screen turns to edited when a text really changes, not when a field is opened or a key
// pressed. A stored 0 is needed to see this, as opening any other value replaces it with "0" and
// so counts as a change.
TEST(SettingsEdit, OpeningAFieldThatShowsZeroKeepsTheScreenSettled) {
  Session s("0;20;30;5;\r\n");
  frmWari_Settei& w = s.set;
  Play(s, {
              {"the screen appears, キャンセル",
               [&] { s.press(s.reg.btnWari_Settei).press(w.btnCancel); },
               "[0] [20] [30] [5] sel 0 settled | focus btnEdit(4)"},
              {"編集 1", [&] { s.press(w.btnEdit[1]); },
               "<0> [20] [30] [5] sel 1 settled | focus txt固定割引率と消費税(1)"},
              {"C, 0 and Cut write 0 over 0: no change", [&] { s.keypad("C0X"); },
               "<0> [20] [30] [5] sel 1 settled | focus btnCut"},
              {"3 changes the text", [&] { s.keypad("3"); },
               "<3> [20] [30] [5] sel 1 edited | focus btnNUM(3)"},
          });
}

// ---------------------------------------------------------------------------------------------
// The keypad

TEST(SettingsKeypad, EditsTheOpenSelectedField) {
  Session s;
  frmWari_Settei& w = s.set;
  s.press(s.reg.btnWari_Settei).press(w.btnEdit[2]);
  // Plays the given key and compares the field's text at once, so a failure names the key that
  // caused it.
  const auto step = [&](const char* key, const char* text) {
    s.keypad(key);
    EXPECT_EQ(w.txt固定割引率と消費税[2].text(), text) << "after " << key;
  };
  // The first digit replaces the "0" that opening the field put there; the following keys work on
  // the text so far.
  step("1", "1");
  step("5", "15");
  step(".", "15.");
  step("5", "15.5");
  // Cut drops the fraction with its point, 15.5 to 15, and BACK further down takes off the last
  // character, 15 to 1.
  step("X", "15");
  step("~", "-15");
  step("~", "15");
  step("<", "1");
  // Clear goes back to "0" and not to a blank text, so a cleared field still passes the checks.
  step("C", "0");
  EXPECT_EQ(Describe(s), "[10] <0> [30] [5] sel 2 edited | focus btnClear");
  EXPECT_THAT(s.boxes->log, IsEmpty());
}

// The keypad can build texts that no check would accept. They must stay editable without a box,
// since the texts are judged when the field is left, entered or saved.
TEST(SettingsKeypad, TextsThatAreNoNumberStayAsTheyAre) {
  Session s;
  frmWari_Settei& w = s.set;
  s.press(s.reg.btnWari_Settei).press(w.btnEdit[1]);
  const auto step = [&](const char* keys, const char* text) {
    s.keypad(keys);
    EXPECT_EQ(w.txt固定割引率と消費税[1].text(), text) << "after " << keys;
  };
  // Runs "5", "-5", "-": BACK removes the digit and leaves the sign alone in the field.
  step("5~<", "-");
  step(".", "-.");
  // Taking a leading minus off works on the text itself, so "-." becomes "." although neither is a
  // number.
  step("~", ".");
  step("~", ".");  // "-." is no number: +/- leaves the field alone
  // A digit after a lone point also supplies the missing zero: "." and 5 give "0.5".
  step("5", "0.5");
  EXPECT_THAT(s.boxes->log, IsEmpty()) << "a key never shows a message";
  EXPECT_FALSE(s.runtime.ended());
}

// The keys act on the selected field, so the tax field needs the same treatment as the discount
// fields. After 8.5, Cut gives 8 and +/- gives -8.
TEST(SettingsKeypad, AppliesToTheTaxFieldAndLeavesItAloneOnceClosed) {
  Session s;
  frmWari_Settei& w = s.set;
  Play(s, {
              {"編集 4, then 8.5, Cut, +/-",
               [&] {
                 s.press(s.reg.btnWari_Settei).press(w.btnEdit[4]);
                 s.keypad("8.5X~");
               },
               "[10] [20] [30] <-8> sel 4 edited | focus btnSymbol"},
              {"+/-, then Enter",
               [&] {
                 // The sign has to be turned back before Enter, as -8 is below 0 and its check
                 // would keep the field open.
                 s.keypad("~");
                 s.press(w.keypad.btnEnter);
               },
               "[10] [20] [30] [8] sel 4 edited | focus btnEnter"},
              {"every key on the closed selected field", [&] { s.keypad("0123456789.<CX~"); },
               "[10] [20] [30] [8] sel 4 edited | focus btnSymbol"},
          });
}

// ---------------------------------------------------------------------------------------------
// 変更確定

TEST(SettingsSave, WritesTheFourTextsAndSettles) {
  // A successful save closes the open field and sets the selection to 5, one past the last field,
  // which makes the keypad and Enter find no field to work on. The focus goes to btnEdit(4).
  Session s;
  frmWari_Settei& w = s.set;
  Play(s, {
              {"編集 4 and 8",
               [&] {
                 s.press(s.reg.btnWari_Settei).press(w.btnEdit[4]);
                 s.keypad("8");
               },
               "[10] [20] [30] <8> sel 4 edited | focus btnNUM(8)"},
              {"変更確定",
               [&] { s.press(w.btnUpdate); },
               "[10] [20] [30] [8] sel 5 settled | focus btnEdit(4)",
               {},
               "10;20;30;8;\r\n"},
              {"the keypad, Enter and 変更確定 now do nothing",
               [&] {
                 s.keypad("5");
                 // The focus ends on btnEnter although 変更確定 is pressed last: on a settled screen
                 // that press has no effect, not even on the focus.
                 s.press(w.keypad.btnEnter).press(w.btnUpdate);
               },
               "[10] [20] [30] [8] sel 5 settled | focus btnEnter",
               {},
               "10;20;30;8;\r\n"},
              {"編集 selects again", [&] { s.press(w.btnEdit[1]); },
               "<0> [20] [30] [8] sel 1 edited | focus txt固定割引率と消費税(1)"},
          });
}

// A blank text is refused in the selected field alone. Field 1 is blank but field 2 is selected,
// so the save puts "0" into field 1, on screen as well as in the file.
TEST(SettingsSave, FillsEmptyFieldsWithZero) {
  Session s;
  frmWari_Settei& w = s.set;
  Play(s, {
              {"field 1 emptied with BACK, field 2 keyed to 25",
               [&] {
                 s.press(s.reg.btnWari_Settei).press(w.btnEdit[1]);
                 s.keypad("<");
                 // No warning appears here although field 1 is blank: the focus is on BACK, so
                 // field 1 is not being left.
                 s.press(w.btnEdit[2]);
                 s.keypad("25");
               },
               "<> <25> [30] [5] sel 2 edited | focus btnNUM(5)"},
              {"変更確定",
               [&] { s.press(w.btnUpdate); },
               "[0] [25] [30] [5] sel 5 settled | focus btnEdit(4)",
               {},
               "0;25;30;5;\r\n"},
          });
}

// Both refusals write nothing, set the field to "0" and put the focus in it, but they come from
// different checks. In the first step the focus is on BACK, so the check of 変更確定 itself runs; in
// the second the field holds the focus and its check on being left stops the click.
TEST(SettingsSave, TheSelectedFieldMustNotBeBlank) {
  Session s;
  frmWari_Settei& w = s.set;
  Play(s, {
              {"編集 2 emptied with BACK",
               [&] {
                 s.press(s.reg.btnWari_Settei).press(w.btnEdit[2]);
                 s.keypad("<");
               },
               "[10] <> [30] [5] sel 2 edited | focus btnBackSpace"},
              {"変更確定",
               [&] { s.press(w.btnUpdate); },
               "[10] <0> [30] [5] sel 2 edited | focus txt固定割引率と消費税(2)",
               {Warning(kBlankUpdate)},
               kDefaultFile.data()},
              {"abc typed with the focus in the field, 変更確定",
               [&] {
                 // The refusal before left the focus in the field with a "0", so the keyboard
                 // reaches it directly, and this Back clears the 0 before the letters.
                 s.key(rt::kKeyBack);
                 s.type("abc");
                 s.press(w.btnUpdate);
               },
               "[10] <0> [30] [5] sel 2 edited | focus txt固定割引率と消費税(2)",
               {Warning(kNotNumber)},
               kDefaultFile.data()},
          });
}

// Follows saved rates out of the settings screen: to the file, the preset captions, the shared
// array and a tax calculation. Field 1 is still open when field 4 is selected, and one save stores
// both.
TEST(SettingsSave, SavedRatesReachTheRegisterScreen) {
  Session s;
  frmWari_Settei& w = s.set;
  s.press(s.reg.btnWari_Settei).press(w.btnEdit[1]);
  s.keypad("15");
  s.press(w.btnEdit[4]);
  s.keypad("8");
  s.press(w.btnUpdate).press(w.btnQuit);
  EXPECT_EQ(s.file(), "15;20;30;8;\r\n");
  EXPECT_TRUE(s.reg.visible());
  EXPECT_EQ(Snapshot(s).captions, "15 20 30");
  // The extra parentheses keep the commas of the array type and its values from splitting the
  // macro's arguments.
  EXPECT_EQ(s.program.module.int固定割引率と消費税,
            (std::array<std::int16_t, 5>{0, 15, 20, 30, 8}));
  EXPECT_DOUBLE_EQ(s.program.module.dbl消費税率, 0.08);
  // 100 with 8 percent tax gives 108; the old rate of 5 percent would have given 105.
  s.type("100").press(s.reg.btnTax);
  EXPECT_EQ(s.reg.txt販売金額.text(), "108") << "the tax button uses the saved rate";
  EXPECT_THAT(s.boxes->log, IsEmpty());
}

// The file keeps the text "12.5", but the rates are whole numbers, so reading it gives 12. The
// screen shows 12.5 until the register screen loads the file again, and 12 when the settings
// screen is next opened.
TEST(SettingsSave, AFractionIsWrittenAsItStandsAndReadBackWhole) {
  Session s;
  frmWari_Settei& w = s.set;
  s.press(s.reg.btnWari_Settei).press(w.btnEdit[1]);
  s.keypad("12.5");
  s.press(w.btnUpdate);
  EXPECT_EQ(s.file(), "12.5;20;30;5;\r\n");
  EXPECT_EQ(w.txt固定割引率と消費税[1].text(), "12.5") << "the save does not reload";
  s.press(w.btnQuit);
  EXPECT_EQ(Snapshot(s).captions, "12 20 30");
  s.press(s.reg.btnWari_Settei);
  EXPECT_EQ(Describe(s), "[12] [20] [30] [5] sel 0 edited | focus btnEnter");
  EXPECT_THAT(s.boxes->log, IsEmpty());
}

// An open field that is not selected is not checked, but its text still has to be one the
// loader can read: the next start would end on it.
struct OtherFieldCase {
  // Each row leaves a keyed text in field 1, then moves the selection to field 2, so that 変更確定
  // checks field 2 in full and field 1 for being readable.
  const char* name;
  const char* keys;  // keyed into field 1 before field 2 is selected and set to 25
  std::optional<std::string_view> warning;  // nullopt: saved
  const char* file;                         // the file afterwards
};

// A row prints as its name; GoogleTest finds this through the row's namespace.
using test::PrintTo;  // NOLINT(misc-unused-using-decls)

class SettingsOtherField : public ::testing::TestWithParam<OtherFieldCase> {};

TEST_P(SettingsOtherField, IsSavedOnlyWhenTheLoaderCanReadIt) {
  const OtherFieldCase& c = GetParam();
  Session s;
  frmWari_Settei& w = s.set;
  s.press(s.reg.btnWari_Settei).press(w.btnEdit[1]);
  s.keypad(c.keys);
  // Kept because the row gives the keys, not the text they lead to: "32768~" ends as "-32768".
  const std::string keyed = w.txt固定割引率と消費税[1].text();
  s.press(w.btnEdit[2]);
  s.keypad("25");
  s.press(w.btnUpdate);
  EXPECT_EQ(s.file(), c.file);
  if (!c.warning) {
    EXPECT_EQ(Describe(s), "[" + keyed + "] [25] [30] [5] sel 5 settled | focus btnEdit(4)");
    EXPECT_THAT(s.takeBoxes(), IsEmpty());
    return;
  }
  // A refusal moves the selection from field 2 to the field at fault, resets that to "0" and gives
  // it the focus. Field 2 stays open and keeps its 25, so no other entry is lost.
  EXPECT_EQ(Describe(s), "<0> <25> [30] [5] sel 1 edited | focus txt固定割引率と消費税(1)");
  EXPECT_EQ(s.takeBoxes(), std::vector{Warning(*c.warning)});
  // Field 1 now holds "0" and is the selected field, so both its check on losing the focus and the
  // check of the save pass.
  s.press(w.btnUpdate);
  EXPECT_EQ(s.file(), "0;25;30;5;\r\n") << "the next press saves";
  EXPECT_THAT(s.takeBoxes(), IsEmpty());
}

// The bounds are those of a 16-bit integer, taken after rounding: 32767 is saved and 32767.6 is
// refused, as it rounds to 32768; on the negative side -32768 is saved and -32769 refused. 150 and
// -5 are saved too, because the range of 0 to 100 applies to the selected field. LonePoint runs
// "5", "-5", "-", "-.", ".".
INSTANTIATE_TEST_SUITE_P(
    SettingsSave, SettingsOtherField,
    ::testing::Values(OtherFieldCase{"LoneMinus", "5~<", kNotNumber, "10;20;30;5;\r\n"},
                      OtherFieldCase{"LonePoint", "5~<.~", kNotNumber, "10;20;30;5;\r\n"},
                      OtherFieldCase{"MinusPoint", "5~<.", kNotNumber, "10;20;30;5;\r\n"},
                      OtherFieldCase{"AboveInteger", "32768", kRange, "10;20;30;5;\r\n"},
                      OtherFieldCase{"FarAboveInteger", "99999", kRange, "10;20;30;5;\r\n"},
                      OtherFieldCase{"BelowInteger", "32769~", kRange, "10;20;30;5;\r\n"},
                      OtherFieldCase{"RoundsAboveInteger", "32767.6", kRange, "10;20;30;5;\r\n"},
                      OtherFieldCase{"LargestInteger", "32767", std::nullopt, "32767;25;30;5;\r\n"},
                      OtherFieldCase{"SmallestInteger", "32768~", std::nullopt,
                                     "-32768;25;30;5;\r\n"},
                      OtherFieldCase{"Above100", "150", std::nullopt, "150;25;30;5;\r\n"},
                      OtherFieldCase{"Negative", "5~", std::nullopt, "-5;25;30;5;\r\n"},
                      OtherFieldCase{"Fraction", "12.5", std::nullopt, "12.5;25;30;5;\r\n"}),
    ByName{});

// A save that cannot write is reported as a failed save, with no word of the program ending; the
// program goes on with the edit on screen, still selected and unsaved, and the save works once
// the file can be written again.
struct SaveFailureCase {
  const char* name;
  // breakIt makes the next save fail and mendIt undoes that. Both are given the session because
  // the paths lie in its own folder.
  std::function<void(const Session&)> breakIt, mendIt;
  rt::Box box;
  // A null pointer skips the comparison, for the row where a folder stands at the file's path and
  // there are no bytes to read.
  const char* fileWhileBroken;
};

class SettingsSaveFailure : public ::testing::TestWithParam<SaveFailureCase> {};

// The blank field 1 shows how far a failed save gets: it is already filled with "0", but both
// fields stay open, 2 stays selected and the focus stays on 変更確定. Repeating the press is then
// enough once the file can be written.
TEST_P(SettingsSaveFailure, KeepsTheEditForAnotherTry) {
  const SaveFailureCase& c = GetParam();
  Session s;
  frmWari_Settei& w = s.set;
  Play(s, {
              {"field 1 emptied, field 2 keyed to 25, the file broken",
               [&] {
                 s.press(s.reg.btnWari_Settei).press(w.btnEdit[1]);
                 s.keypad("<");
                 s.press(w.btnEdit[2]);
                 s.keypad("25");
                 // The file is broken after the fields are keyed, so opening the screen still
                 // works and the save is the first to meet the fault.
                 c.breakIt(s);
               },
               "<> <25> [30] [5] sel 2 edited | focus btnNUM(5)"},
              {"変更確定",
               [&] { s.press(w.btnUpdate); },
               "<0> <25> [30] [5] sel 2 edited | focus btnUpdate",
               {c.box},
               c.fileWhileBroken},
              {"the file mended, 変更確定 again",
               [&] {
                 c.mendIt(s);
                 s.press(w.btnUpdate);
               },
               "[0] [25] [30] [5] sel 5 settled | focus btnEdit(4)",
               {},
               "0;25;30;5;\r\n"},
          });
}

// Mending does not bring the old file back in the first two rows; the save has to create it anew,
// in an empty folder or at the freed path. A missing folder is reported with number 76, a folder
// in the way of the file or of its lock with 75.
INSTANTIATE_TEST_SUITE_P(
    SettingsSave, SettingsSaveFailure,
    ::testing::Values(
        SaveFailureCase{"AppFolderRemoved",
                        [](const Session& s) { fs::remove_all(s.folder.path()); },
                        [](const Session& s) { fs::create_directory(s.folder.path()); },
                        SaveFailedBox(76), "<missing>"},
        SaveFailureCase{"TargetIsAFolder",
                        [](const Session& s) {
                          // The file must go first, since a folder cannot be created under a name
                          // that a file already has.
                          fs::remove(s.prefPath());
                          fs::create_directory(s.prefPath());
                        },
                        [](const Session& s) { fs::remove(s.prefPath()); }, SaveFailedBox(75),
                        nullptr},
        // A save waits on the lock file beside the settings file; a folder in its place makes
        // the save fail before anything is written, with the old file still there.
        SaveFailureCase{"LockFileBlocked",
                        [](const Session& s) {
                          fs::remove(s.prefPath().string() + ".lock");  // made by the loads before
                          fs::create_directory(s.prefPath().string() + ".lock");
                        },
                        [](const Session& s) { fs::remove(s.prefPath().string() + ".lock"); },
                        SaveFailedBox(75), kDefaultFile.data()}),
    ByName{});

// ---------------------------------------------------------------------------------------------
// デフォルト

TEST(SettingsDefault, LoadsTheDefaultsIntoOpenAndClosedFieldsAlike) {
  // Starting from rates other than the defaults makes it visible that デフォルト replaces the texts and
  // the file. Unlike キャンセル it closes nothing: field 2 stays open and selected, with its 7 replaced
  // by 20.
  Session s("5;15;25;8;\r\n");
  frmWari_Settei& w = s.set;
  Play(s, {
              {"編集 2 and 7",
               [&] {
                 s.press(s.reg.btnWari_Settei).press(w.btnEdit[2]);
                 s.keypad("7");
               },
               "[5] <7> [25] [8] sel 2 edited | focus btnNUM(7)"},
              {"デフォルト: field 2 stays open",
               [&] { s.press(w.btnDefault); },
               "[10] <20> [30] [5] sel 2 edited | focus btnDefault",
               {},
               kDefaultFile.data()},
          });
  // The shared values follow at once, without another save or a return to the register screen.
  EXPECT_EQ(s.program.module.int固定割引率と消費税,
            (std::array<std::int16_t, 5>{0, 10, 20, 30, 5}));
  EXPECT_DOUBLE_EQ(s.program.module.dbl消費税率, 0.05);
}

// デフォルト writes the file itself, yet the screen turns to edited because its texts change from 5,
// 15, 25, 8 to 10, 20, 30, 5. Repeated on a settled screen that already shows the defaults, it
// writes equal texts, and the screen stays settled.
TEST(SettingsDefault, EditsTheSettledScreenOnlyWhenATextChanges) {
  Session s("5;15;25;8;\r\n");
  frmWari_Settei& w = s.set;
  Play(s, {
              {"the screen appears, キャンセル",
               [&] { s.press(s.reg.btnWari_Settei).press(w.btnCancel); },
               "[5] [15] [25] [8] sel 0 settled | focus btnEdit(4)"},
              {"デフォルト",
               [&] { s.press(w.btnDefault); },
               "[10] [20] [30] [5] sel 0 edited | focus btnDefault",
               {},
               kDefaultFile.data()},
              {"キャンセル, デフォルト again: no text changes",
               [&] { s.press(w.btnCancel).press(w.btnDefault); },
               "[10] [20] [30] [5] sel 0 settled | focus btnDefault",
               {},
               kDefaultFile.data()},
          });
}

// There is no step for mending as in the save failures, because the program does not go on after
// these.
struct DefaultFailureCase {
  const char* name;
  std::function<void(const Session&)> breakIt;
  rt::Box box;
};

class SettingsDefaultFailure : public ::testing::TestWithParam<DefaultFailureCase> {};

// A failure in デフォルト ends the program, where a failed 変更確定 lets the operator try again.
TEST_P(SettingsDefaultFailure, EndsTheProgram) {
  const DefaultFailureCase& c = GetParam();
  Session s;
  s.press(s.reg.btnWari_Settei);
  // Breaking the file before the screen opens would make that step fail instead of the button
  // under test.
  c.breakIt(s);
  s.press(s.set.btnDefault);
  EXPECT_EQ(s.takeBoxes(), std::vector{c.box});
  EXPECT_TRUE(s.runtime.ended());
}

// The same two faults at start-up end with the same boxes: the path box for a missing folder,
// number 75 for a folder in place of the file.
INSTANTIATE_TEST_SUITE_P(SettingsDefault, SettingsDefaultFailure,
                         ::testing::Values(DefaultFailureCase{"AppFolderRemoved",
                                                              [](const Session& s) {
                                                                fs::remove_all(s.folder.path());
                                                              },
                                                              BadPathBox()},
                                           DefaultFailureCase{"TargetIsAFolder",
                                                              [](const Session& s) {
                                                                fs::remove(s.prefPath());
                                                                fs::create_directory(s.prefPath());
                                                              },
                                                              TrapBox(75)}),
                         ByName{});

}  // namespace
}  // namespace zeko::test
