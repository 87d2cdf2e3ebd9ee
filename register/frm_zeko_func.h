// frmZekoFunc, "ゼコ機能": the working screen, shown at start. It builds up one item's price at
// a time and adds it to the total kept at the top.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "keypad/keypad.h"
#include "register/sale_memo.h"
#include "register/sale_plan.h"
#include "runtime/forms.h"
#include "runtime/numeric.h"

namespace zeko {

class Module_Zeko;

class frmZekoFunc : public rt::Screen {
 public:
  frmZekoFunc(rt::Runtime& runtime, Module_Zeko& module);

  // What str現在フィールド holds: the entry field the keypad and Enter work on.
  static constexpr std::string_view kSalesField = "販売金額フィールド";
  static constexpr std::string_view kDiscountField = "割引率フィールド";
  static constexpr std::string_view kQuantityField = "個数フィールド";

  // Controls, in the order the screen lists them.
  rt::Frame Frame5{*this, "Frame5", ""};
  rt::Label Label4{*this, "Label4", "合計金額"};
  rt::TextBox txt合計金額{*this, "txt合計金額"};
  rt::Button btnCLear2{*this, "btnCLear2", "クリア"};
  rt::Button btnCopy{*this, "btnCopy", "合計金額コピー"};
  rt::Label Label1{*this, "Label1", "販売金額"};
  rt::TextBox txt販売金額{*this, "txt販売金額"};
  rt::Button btnTax{*this, "btnTax", "税込"};
  rt::Button btnWari_Settei{*this, "btnWari_Settei", "割引率/消費税 設定"};
  rt::Frame Frame4{*this, "Frame4", "割引（％）"};
  rt::TextBox txt割引率{*this, "txt割引率"};
  rt::Label Label3{*this, "Label3", "％"};
  rt::ControlArray<rt::Button, 1, 3> btn割引率{[this](int i) {
    return std::make_unique<rt::Button>(*this, "btn割引率", rt::LongToText(i), i);
  }};
  rt::Frame Frame1{*this, "Frame1", "操作ボタン"};
  rt::Button btnUpdate{*this, "btnUpdate", "売上"};
  rt::Button btnCancel{*this, "btnCancel", "ｷｬﾝｾﾙ"};
  rt::Frame Frame2{*this, "Frame2", "編集フィールド移動ボタン"};
  rt::Button btnSetFocus1{*this, "btnSetFocus1", "販売金額"};
  rt::Button btnSetFocus2{*this, "btnSetFocus2", "任意割引率"};
  rt::Label Label2{
      *this, "Label2",
      "Enterボタンは、”割引（％）フレーム” の 任意割引率 の決定 や ”個数”の設定に使います"};
  Keypad keypad{*this, [this] { return keypadTarget(); }};
  rt::Frame Frame3{*this, "Frame3", "個数"};
  rt::Button btnCount{*this, "btnCount", "*"};
  rt::TextBox txt個数{*this, "txt個数"};
  rt::Button btnQuit{*this, "btnQuit", "終了(&C)"};
  // Beyond the screen's first layout: the tax key for the reduced rate, and the way to the sales
  // record's window.
  rt::Button btnReducedTax{*this, "btnReducedTax", "軽減(&K)"};
  rt::Button btnRecord{*this, "btnRecord", "売上記録"};

  // Variables: a closed screen keeps them for its next load.
  rt::Money tmp_合計金額;
  bool flg個数フィールド = false;    // Enter has multiplied the amount by the quantity
  bool flg割引率フィールド = false;  // Enter has taken the typed discount off the amount

  // A total carried over from a run that did not end (the record's window asks, through the
  // runtime): it goes in only while the shown total is "0", after `accepted` has run. True when
  // it went in.
  bool carryIn(std::string_view total, const std::function<void()>& accepted);
  // Sales voided in the record's window (取消), asked through the runtime: the total drops by
  // `amount`. `accepted` runs with the total it becomes before the screen shows it. True when it
  // went in; false while the screen is not shown or the total is no number.
  bool takeBack(std::string_view amount, const std::function<void(const std::string&)>& accepted);

  // For the front end and the tests.
  const std::string& currentField() const { return str現在フィールド; }
  const std::string& savedSalesText() const { return str元販売金額; }
  std::int16_t presetRate(int k) const { return int設定値.at(static_cast<std::size_t>(k)); }

 private:
  void placeControls();
  void wireEvents();

  // Load, activate and unload; the focus buttons, the quantity button and the way out.
  void Form_Load();
  void Form_Activate();
  void Form_Unload();
  void loadStep();
  void txt販売金額_GotFocus();
  void txt割引率_GotFocus();
  void txt個数_GotFocus();
  void btnSetFocus1_Click();
  void btnSetFocus2_Click();
  void btnCount_Click();
  void btnWari_Settei_Click();
  void btnQuit_Click();

  // Checks of the entry fields.
  void txt販売金額_KeyPress(int keyAscii);
  void txt販売金額_LostFocus();
  void txt販売金額_Change();
  void txt割引率_LostFocus();
  void txt割引率_Change();
  void txt個数_KeyPress(int keyAscii);
  void txt個数_LostFocus();

  // Quantity, discount and tax.
  void btnEnter_Click();
  void txt割引率_KeyPress(int keyAscii);
  void btn割引率_Click(int index);
  void btnTax_Click();
  void btnReducedTax_Click();
  void btnRecord_Click();

  // The sale and the running total.
  void btnUpdate_Click();
  void btnCancel_Click();
  void btnCopy_Click();
  void btnCLear2_Click();

  // Steps the handlers share.
  KeyTarget keypadTarget();
  rt::TextBox& fieldOf(Fault fault);
  void warn(std::string_view text);
  void focusIfAble(rt::Control& control);
  void askForSales();
  void warnAndZero(rt::TextBox& field, std::string_view text);
  void refuseNotANumber(rt::TextBox& field);
  void refuseRate(std::string_view warning);
  void refuseSale(const SaleRefused& refused);
  void save();
  bool anyPresetEnabled();
  void enterOnQuantity();
  void enterOnDiscount();
  bool discountStep(double rate, std::string_view rateText, int preset);
  void addTax(const TaxKey& key);
  // Each outcome goes on screen through one of these, which also notes it for the record.
  void showApplied(const Multiplied& applied);
  void showApplied(const Discounted& applied);
  void showApplied(const Taxed& applied);
  void enableOperations();

  Module_Zeko& module_;

  std::array<std::int16_t, 10> int設定値{};  // from the file: [1]..[3] label the presets
  std::string str元販売金額;                 // the sales text ｷｬﾝｾﾙ puts back
  std::string str個数;                       // the quantity Enter last multiplied by
  bool flg販売金額小数点 = false, flg割引率小数点 = false;
  std::string str現在フィールド;
  SaleMemo memo_;  // what was applied to the item, for the sales record
};

}  // namespace zeko
