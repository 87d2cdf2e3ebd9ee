// frmWari_Settei, the settings screen "割引率/消費税設定画面": shows and edits the three fixed
// discount rates and the consumption tax rate kept in the settings file.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "runtime/forms.h"
#include "runtime/numeric.h"

namespace zeko {

class Module_Zeko;
class frmZekoFunc;

class frmWari_Settei : public rt::Screen {
 public:
  frmWari_Settei(rt::Runtime& runtime, Module_Zeko& module);
  void attach(frmZekoFunc& zekoFunc) { zekoFunc_ = &zekoFunc; }

  rt::ControlArray<rt::Label, 1, 4> lblFieldLabel{[this](int i) {
    static constexpr std::array<const char*, 5> kCaptions{
        "", "固定割引率１:", "固定割引率２:", "固定割引率３:", "消費税率"};
    return std::make_unique<rt::Label>(*this, "lblFieldLabel",
                                       kCaptions[static_cast<std::size_t>(i)], i);
  }};
  // 1 to 3: the fixed discount rates; 4: the consumption tax rate. Their texts are the only copy
  // of the values being edited.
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
  rt::Button btnBackSpace{*this, "btnBackSpace", "BACK"};
  rt::Button btnClear{*this, "btnClear", "C"};
  rt::Button btnCut{*this, "btnCut", "Cut"};
  rt::ControlArray<rt::Button, 0, 9> btnNUM{[this](int i) {
    return std::make_unique<rt::Button>(*this, "btnNUM", rt::LongToText(i), i);
  }};
  rt::Button btnSymbol{*this, "btnSymbol", "+/-"};
  rt::Button btnEnter{*this, "btnEnter", "Enter"};
  rt::Button btnDot{*this, "btnDot", "・"};

  // Read-only view of the selection, for the front end and the tests.
  std::int16_t selectedField() const { return int選択フィールド; }

 private:
  // Load, button states, cancel and return.
  void Form_Load();
  void txt固定割引率と消費税_Change(int index);
  void btnCancel_Click();
  void btnQuit_Click();
  void SetEdited();
  void SetSettled();

  // Field selection and validation.
  void btnEdit_Click(int index);
  void txt固定割引率と消費税_GotFocus(int index);
  void txt固定割引率と消費税_KeyPress(int index, int keyAscii);
  void txt固定割引率と消費税_LostFocus(int index);
  void btnEnter_Click();

  // Keypad.
  void btnNUM_Click(int index);
  void btnDot_Click();
  void btnBackSpace_Click();
  void btnClear_Click();
  void btnCut_Click();
  void btnSymbol_Click();

  // Saving and defaults.
  void btnUpdate_Click();
  void btnDefault_Click();

  // The five places that run the rate check; they differ in the blank warning and the reset.
  enum class CheckSite { Edit, EnterKey, LeaveField, EnterButton, Update };
  bool RateCheck(int index, CheckSite site);
  rt::TextBox* OpenSelectedField();  // the selected field while it is open, else nullptr
  bool LoaderCanReadFields();
  bool WritePrefLine();

  Module_Zeko& module_;
  frmZekoFunc* zekoFunc_ = nullptr;

  // 0: none (every load); 1 to 4: that field; 5: none, left behind by a save.
  std::int16_t int選択フィールド = 0;
  std::array<bool, 5> flg小数点{};  // point flag of fields 1 to 4
};

}  // namespace zeko
