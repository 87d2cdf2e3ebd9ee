// frmWari_Settei, "割引率/消費税設定画面": where the operator changes the preset discounts and
// the tax rate, and saves them to the settings file.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "keypad/keypad.h"
#include "runtime/forms.h"

namespace zeko {

class Module_Zeko;

class frmWari_Settei : public rt::Screen {
 public:
  frmWari_Settei(rt::Runtime& runtime, Module_Zeko& module);

  rt::ControlArray<rt::Label, 1, 4> lblFieldLabel{[this](int i) {
    static constexpr std::array<const char*, 5> kCaptions{
        "", "固定割引率１:", "固定割引率２:", "固定割引率３:", "消費税率"};
    return std::make_unique<rt::Label>(*this, "lblFieldLabel",
                                       kCaptions[static_cast<std::size_t>(i)], i);
  }};
  // [1]..[3] the preset discounts, [4] the tax. An edit lives only here until it is saved.
  rt::ControlArray<rt::TextBox, 1, 4> txt固定割引率と消費税{
      [this](int i) { return std::make_unique<rt::TextBox>(*this, "txt固定割引率と消費税", i); }};
  rt::ControlArray<rt::Button, 1, 4> btnEdit{
      [this](int i) { return std::make_unique<rt::Button>(*this, "btnEdit", "編集", i); }};
  rt::Frame Frame1{*this, "Frame1", "操作ボタン"};
  rt::Button btnUpdate{*this, "btnUpdate", "変更確定"};
  rt::Button btnDefault{*this, "btnDefault", "デフォルト"};
  rt::Button btnCancel{*this, "btnCancel", "キャンセル"};
  rt::Label Label1{*this, "Label1",
                   "いずれかのフィールドが空白行の場合で、キャンセルしたい場合は、"
                   "キャンセルボタンを２回以上押して下さい"};
  rt::Button btnQuit{*this, "btnQuit", "戻る(&C)"};
  // The keys edit the selected field, and only while 編集 has it open.
  Keypad keypad{*this, [this] { return KeyTarget{openSelectedField(), selectedPointFlag()}; }};
  // A fifth row beyond the screen's first layout: the reduced tax rate, kept in its own file.
  // It works as the four rows do; selected, int選択フィールド holds kReducedField.
  rt::Label lblReducedRate{*this, "lblReducedRate", "軽減税率"};
  rt::TextBox txtReducedRate{*this, "txtReducedRate"};
  rt::Button btnEditReduced{*this, "btnEditReduced", "編集"};
  static constexpr std::int16_t kReducedField = 6;  // 5 already means "none, after a save"

  std::int16_t selectedField() const { return int選択フィールド; }  // for the front end and tests

 private:
  void placeControls();
  void wireEvents();

  // Load, the edited and settled states, cancel and return.
  void Form_Load();
  void showLoaded(const std::array<std::int16_t, 5>& values);
  void txt固定割引率と消費税_Change(int index);
  void btnCancel_Click();
  void btnQuit_Click();
  void setEdited();
  void setSettled();

  // Selecting a field and checking its rate.
  void btnEdit_Click(int index);
  void txt固定割引率と消費税_GotFocus(int index);
  void txt固定割引率と消費税_KeyPress(int index, int keyAscii);
  void txt固定割引率と消費税_LostFocus(int index);
  void btnEnter_Click();

  // Saving and the defaults.
  void btnUpdate_Click();
  void btnDefault_Click();

  // Where the rate check runs; they differ in the blank warning and in what a refusal leaves.
  enum class CheckSite { Edit, EnterKey, LeaveField, EnterButton, Update };
  bool rateCheck(int index, CheckSite site);
  static bool isField(int index) { return (index >= 1 && index <= 4) || index == kReducedField; }
  rt::TextBox& fieldAt(int index);   // 1..4 the array's fields, kReducedField the fifth row
  rt::TextBox* openSelectedField();  // nullptr unless a field is selected and open
  bool* selectedPointFlag();
  bool loaderCanReadFields();
  bool writePrefLine();
  bool writeReducedLine(std::string_view text);
  void resetReducedRate();

  Module_Zeko& module_;

  // 0: nothing selected yet (each load); 1..4: that field; 5: nothing, as a save leaves it.
  std::int16_t int選択フィールド = 0;
  std::array<bool, 5> flg小数点{};  // per field, set by the point key
  bool reducedPoint_ = false;       // the same, for the fifth row
};

}  // namespace zeko
