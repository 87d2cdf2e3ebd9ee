// Field selection and the rate check, the keypad, saving and defaults of the settings screen.
#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "settings/module_zeko.h"
#include "settings_screen/frm_wari_settei.h"
#include "settings_screen/messages.h"

namespace zeko {

using namespace settings_text;

namespace {

enum class Fault { None, Blank, NotNumber, OutOfRange };

// Rates run from 0 to 100, tested on the nearest whole number so that "100.4" passes.
Fault RateFault(const std::string& text) {
  if (text.empty()) return Fault::Blank;
  if (!rt::IsNumericText(text)) return Fault::NotNumber;
  try {
    const std::int32_t v = rt::TextToLong(text);
    return v < 0 || v > 100 ? Fault::OutOfRange : Fault::None;
  } catch (const rt::Error&) {
    return Fault::OutOfRange;  // beyond a Long is beyond 100 too
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Field selection and the rate check

bool frmWari_Settei::RateCheck(int index, CheckSite site) {
  struct Rule {
    std::string_view blankWarning;
    bool blankStays;  // a blank text is left blank rather than reset
    std::string_view reset;
  };
  // In CheckSite order.
  static constexpr std::array<Rule, 5> kRules{{
      {kBlank, false, "0"},        // 編集
      {kBlank, true, ""},          // Enter key in the field
      {kBlank, false, "0"},        // leaving the field
      {kBlankEnter, true, "0"},    // Enter button
      {kBlankUpdate, false, "0"},  // 変更確定
  }};
  const Rule& rule = kRules[static_cast<std::size_t>(site)];
  rt::TextBox& field = txt固定割引率と消費税[index];
  const Fault fault = RateFault(field.text());
  if (fault == Fault::None) return true;

  const std::string_view warning = fault == Fault::Blank       ? rule.blankWarning
                                   : fault == Fault::NotNumber ? kNotNumber
                                                               : kRange;
  runtime().msgBox(warning, kWarningTitle, rt::Icon::Warning);
  if (fault != Fault::Blank || !rule.blankStays) field.setText(std::string(rule.reset));
  // A closed field keeps the reset text and stays closed: it cannot take the focus.
  if (field.canTakeFocus()) runtime().setFocus(field);
  return false;
}

void frmWari_Settei::btnEdit_Click(int index) {
  // The selection moves first, whether or not the check passes.
  int選択フィールド = static_cast<std::int16_t>(index);
  if (!RateCheck(index, CheckSite::Edit)) return;
  rt::TextBox& field = txt固定割引率と消費税[index];
  field.setEnabled(true);
  runtime().setFocus(field);
  // A new entry always starts from "0"; the old value stays in the file until a save.
  field.setText(rt::IntegerToText(0));
}

void frmWari_Settei::txt固定割引率と消費税_GotFocus(int index) {
  int選択フィールド = static_cast<std::int16_t>(index);
}

void frmWari_Settei::txt固定割引率と消費税_KeyPress(int index, int keyAscii) {
  if (keyAscii == rt::kKeyEnter) RateCheck(index, CheckSite::EnterKey);
}

void frmWari_Settei::txt固定割引率と消費税_LostFocus(int index) {
  RateCheck(index, CheckSite::LeaveField);
}

void frmWari_Settei::btnEnter_Click() {
  rt::TextBox* field = OpenSelectedField();
  if (!field) return;
  if (RateCheck(int選択フィールド, CheckSite::EnterButton)) field->setEnabled(false);
}

rt::TextBox* frmWari_Settei::OpenSelectedField() {
  if (int選択フィールド < 1 || int選択フィールド > 4) return nullptr;
  rt::TextBox& field = txt固定割引率と消費税[int選択フィールド];
  return field.enabled() ? &field : nullptr;
}

bool* frmWari_Settei::SelectedPointFlag() {
  if (int選択フィールド < 1 || int選択フィールド > 4) return nullptr;
  return &flg小数点[static_cast<std::size_t>(int選択フィールド)];
}

// ---------------------------------------------------------------------------------------------
// Saving and defaults

void frmWari_Settei::btnUpdate_Click() {
  if (int選択フィールド < 1 || int選択フィールド > 4) return;
  if (!RateCheck(int選択フィールド, CheckSite::Update)) return;
  if (!LoaderCanReadFields()) return;
  const std::int16_t selected = int選択フィールド;
  // The selection is the counter, so a save leaves it at 5: no field selected.
  for (int選択フィールド = 1; int選択フィールド <= 4; ++int選択フィールド) {
    rt::TextBox& field = txt固定割引率と消費税[int選択フィールド];
    if (field.text().empty()) field.setText(rt::IntegerToText(0));
  }
  if (!WritePrefLine()) {
    // Nothing is lost: the edit stays on screen, selected and unsaved, for another try.
    int選択フィールド = selected;
    return;
  }
  SetSettled();
  for (int i = 1; i <= 4; ++i) txt固定割引率と消費税[i].setEnabled(false);
}

// Every later load reads each value with TextToInteger and ends the program on one it cannot
// read, so such a text never reaches the file. Empty texts pass: the save writes them as "0".
bool frmWari_Settei::LoaderCanReadFields() {
  for (int i = 1; i <= 4; ++i) {
    rt::TextBox& field = txt固定割引率と消費税[i];
    if (field.text().empty()) continue;
    try {
      static_cast<void>(rt::TextToInteger(field.text()));
      continue;
    } catch (const rt::Error& e) {
      runtime().msgBox(e.number() == rt::kTypeMismatch ? kNotNumber : kRange, kWarningTitle,
                       rt::Icon::Warning);
    }
    field.setText(rt::IntegerToText(0));
    if (field.canTakeFocus()) runtime().setFocus(field);
    return false;
  }
  return true;
}

// The write is atomic, so a failure leaves the old file whole; it is reported and the program
// goes on, as ending here would throw the operator's edit away.
bool frmWari_Settei::WritePrefLine() {
  std::string line;
  for (int i = 1; i <= 4; ++i) line += txt固定割引率と消費税[i].text() + ";";
  try {
    module_.WritePrefLine(line);
    return true;
  } catch (const rt::Error& e) {
    module_.ShowFileError(e.number());
    return false;
  }
}

void frmWari_Settei::btnDefault_Click() {
  // Every failure here ends the program, after the trap's box.
  try {
    module_.WriteDefaultFile();
    module_.Pref_Load();
  } catch (const rt::Error& e) {
    module_.Trap(e.number(), PrefTrap::DefaultButton, {});
  }
}

}  // namespace zeko
