// The settings screen at work: opening a field, checking its rate, saving, the defaults.
#include <array>
#include <optional>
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

// 0 to 100 after rounding to a whole number, so "100.4" is accepted here.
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
// Opening a field and checking its rate

bool frmWari_Settei::rateCheck(int index, CheckSite site) {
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
  rt::TextBox& field = fieldAt(index);
  const Fault fault = RateFault(field.text());
  if (fault == Fault::None) return true;

  const std::string_view warning = fault == Fault::Blank       ? rule.blankWarning
                                   : fault == Fault::NotNumber ? kNotNumber
                                                               : kRange;
  runtime().msgBox(warning, kWarningTitle, rt::Icon::Warning);
  if (fault != Fault::Blank || !rule.blankStays) field.setText(std::string(rule.reset));
  // A field that is not open gets the reset text but no focus, which it could not take.
  if (field.canTakeFocus()) runtime().setFocus(field);
  return false;
}

void frmWari_Settei::btnEdit_Click(int index) {
  // Selected even when the check below refuses the text.
  int選択フィールド = static_cast<std::int16_t>(index);
  if (!rateCheck(index, CheckSite::Edit)) return;
  rt::TextBox& field = fieldAt(index);
  field.setEnabled(true);
  runtime().setFocus(field);
  // Editing starts over at "0"; until a save the file still holds the old value.
  field.setText(rt::IntegerToText(0));
}

void frmWari_Settei::txt固定割引率と消費税_GotFocus(int index) {
  int選択フィールド = static_cast<std::int16_t>(index);
}

void frmWari_Settei::txt固定割引率と消費税_KeyPress(int index, int keyAscii) {
  if (keyAscii == rt::kKeyEnter) rateCheck(index, CheckSite::EnterKey);
}

void frmWari_Settei::txt固定割引率と消費税_LostFocus(int index) {
  rateCheck(index, CheckSite::LeaveField);
}

void frmWari_Settei::btnEnter_Click() {
  rt::TextBox* field = openSelectedField();
  if (!field) return;
  if (rateCheck(int選択フィールド, CheckSite::EnterButton)) field->setEnabled(false);
}

rt::TextBox& frmWari_Settei::fieldAt(int index) {
  return index == kReducedField ? txtReducedRate : txt固定割引率と消費税[index];
}

rt::TextBox* frmWari_Settei::openSelectedField() {
  if (!isField(int選択フィールド)) return nullptr;
  rt::TextBox& field = fieldAt(int選択フィールド);
  return field.enabled() ? &field : nullptr;
}

bool* frmWari_Settei::selectedPointFlag() {
  if (int選択フィールド == kReducedField) return &reducedPoint_;
  if (int選択フィールド < 1 || int選択フィールド > 4) return nullptr;
  return &flg小数点[static_cast<std::size_t>(int選択フィールド)];
}

// ---------------------------------------------------------------------------------------------
// Saving and defaults

void frmWari_Settei::btnUpdate_Click() {
  if (!isField(int選択フィールド)) return;
  if (!rateCheck(int選択フィールド, CheckSite::Update)) return;
  if (!loaderCanReadFields()) return;
  const std::int16_t selected = int選択フィールド;
  // The loop runs on the selection itself, which is why a save leaves 5 behind.
  for (int選択フィールド = 1; int選択フィールド <= 4; ++int選択フィールド) {
    rt::TextBox& field = txt固定割引率と消費税[int選択フィールド];
    if (field.text().empty()) field.setText(rt::IntegerToText(0));
  }
  if (txtReducedRate.text().empty()) txtReducedRate.setText(rt::IntegerToText(0));
  // The reduced rate's file is written only to change the rate it holds, and never while it
  // holds something else than a rate: then nothing is saved, so both files stay as they were.
  const std::string reduced = txtReducedRate.text();
  const std::int16_t wanted = rt::TextToInteger(reduced);  // LoaderCanReadFields saw to it
  const std::optional<std::int16_t> onFile = module_.reduced.onFile();
  const bool reducedChanges = wanted != onFile.value_or(module_.reduced.percent());
  if (reducedChanges && !onFile) {
    runtime().msgBox(ReducedNotSavedMessage(kReducedFileName), pref_text::kSaveErrorTitle,
                     rt::Icon::Warning);
    int選択フィールド = selected;
    return;
  }
  // On a failed write the edit stays on screen, selected and unsaved, so the operator can try
  // again.
  if (!writePrefLine() || (reducedChanges && !writeReducedLine(reduced))) {
    int選択フィールド = selected;
    return;
  }
  setSettled();
  for (int i = 1; i <= 4; ++i) txt固定割引率と消費税[i].setEnabled(false);
  txtReducedRate.setEnabled(false);
}

// The loader ends the program on a value it cannot read as an Integer, so such a value must not
// be saved; the reduced rate's loader takes 0 to 100 only. An empty field is fine: it is saved
// as "0".
bool frmWari_Settei::loaderCanReadFields() {
  for (const int i : {1, 2, 3, 4, static_cast<int>(kReducedField)}) {
    rt::TextBox& field = fieldAt(i);
    if (field.text().empty()) continue;
    try {
      const std::int16_t v = rt::TextToInteger(field.text());
      if (i != kReducedField || (v >= 0 && v <= 100)) continue;
      runtime().msgBox(kRange, kWarningTitle, rt::Icon::Warning);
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

// A failed write leaves the old file as it was (it is replaced in one step); the program reports
// it and carries on, since ending here would lose the operator's edit.
bool frmWari_Settei::writePrefLine() {
  std::string line;
  for (int i = 1; i <= 4; ++i) line += txt固定割引率と消費税[i].text() + ";";
  try {
    module_.writePrefLine(line);
    return true;
  } catch (const rt::Error& e) {
    module_.showSaveError(e.number());
    return false;
  }
}

bool frmWari_Settei::writeReducedLine(std::string_view text) {
  try {
    module_.reduced.write(text);
    return true;
  } catch (const rt::Error& e) {
    runtime().msgBox(ReducedSaveFailedMessage(kReducedFileName, e.number()),
                     pref_text::kSaveErrorTitle, rt::Icon::Warning);
    return false;
  }
}

// The defaults include the reduced rate's. Its file is left alone where it holds the default
// already (or is missing, which means the default) and where it holds no rate at all.
void frmWari_Settei::resetReducedRate() {
  const std::optional<std::int16_t> onFile = module_.reduced.onFile();
  if (onFile && *onFile != kDefaultReducedRate) {
    writeReducedLine(rt::IntegerToText(kDefaultReducedRate));
  }
}

void frmWari_Settei::btnDefault_Click() {
  // Any failure of the settings file is fatal: the trap shows its box and ends the program. The
  // reduced rate's file says its own failure and the program goes on.
  try {
    module_.writeDefaultFile();
    resetReducedRate();
    module_.Pref_Load();
  } catch (const rt::Error& e) {
    module_.trap(e.number(), PrefTrap::DefaultButton, {});
  }
}

}  // namespace zeko
