// Keypad, field checks, quantity, discount, tax and sale registration of the register screen.
//
// No operator input may stop the program: every conversion of a field's text is checked, and a
// text an operation cannot read is refused with "数値以外は入力できません" before anything
// changes.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "register/frm_zeko_func.h"
#include "register/keypad_rules.h"
#include "settings/module_zeko.h"

namespace zeko {

namespace {

constexpr std::string_view kEnterSales = "販売金額を入力して下さい";
constexpr std::string_view kNotANumber = "数値以外は入力できません";
constexpr std::string_view kRateRange = "割引率は 0%～100%にして下さい";

// Runs a conversion of operator text; nullopt where the text is no number (13) or its value does
// not fit the type (6).
template <class Convert>
auto Converted(Convert convert) -> std::optional<decltype(convert())> {
  try {
    return convert();
  } catch (const rt::Error&) {
    return std::nullopt;
  }
}

// The field whose text an amount operation could not read.
enum class Fault { None, Sales, Quantity };

struct Amount {
  std::string text;
  Fault fault = Fault::None;
};

// The amount keeps its decimals; the quantity is read as its nearest whole number.
Amount TimesQuantity(std::string_view sales, std::string_view quantity) {
  const auto amount = Converted([&] { return rt::TextToMoney(sales); });
  if (!amount) return {{}, Fault::Sales};
  const auto count = Converted([&] { return rt::TextToLong(quantity); });
  if (!count) return {{}, Fault::Quantity};
  const auto product = Converted([&] { return rt::MoneyMul(*amount, rt::LongToMoney(*count)); });
  if (!product) return {{}, Fault::Sales};
  return {rt::MoneyToText(*product)};
}

// Computed in Double, then the fraction dropped toward zero at the point.
Amount LessDiscount(std::string_view sales, double rate) {
  const double factor = 1.0 - rate / 100.0;
  const auto text = Converted([&] { return rt::DoubleToText(rt::TextToDouble(sales) * factor); });
  if (!text) return {{}, Fault::Sales};
  return {CutAtPoint(*text)};
}

// The tax goes on whole units; the product is brought to the nearest ten-thousandth.
Amount WithTax(std::string_view sales, double taxRate) {
  const auto text = Converted([&] {
    const double whole = rt::MoneyToDouble(rt::TextToMoney(CutAtPoint(sales)));
    return rt::MoneyToText(rt::DoubleToMoney(whole * (taxRate + 1.0)));
  });
  if (!text) return {{}, Fault::Sales};
  return {*text};
}

struct Rate {
  double value = 0;
  std::optional<std::string_view> refusal;  // the warning, when the rate cannot be applied
};

// The exact value is tested everywhere, so that no rate outside 0 to 100 reaches the amount
// (rounding "100.4" to 100 first would let it through and turn 1000 into -4).
Rate ReadRate(std::string_view text) {
  if (!rt::IsNumericText(text)) return {0, kNotANumber};
  const auto v = Converted([&] { return rt::TextToDouble(text); });
  if (!v || *v < 0.0 || *v > 100.0) return {0, kRateRange};  // too large for a Double is too
  return {*v, std::nullopt};
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Shared steps

rt::TextBox* frmZekoFunc::KeypadField(bool withQuantity) {
  if (str現在フィールド == kSalesField) return &txt販売金額;
  if (str現在フィールド == kDiscountField) return &txt割引率;
  if (withQuantity && str現在フィールド == kQuantityField) return &txt個数;
  return nullptr;
}

void frmZekoFunc::Warn(std::string_view text) {
  runtime().msgBox(text, "エラー", rt::Icon::Warning, rt::Buttons::Ok);
}

// A disabled field cannot take the focus; the focus then stays where it is.
void frmZekoFunc::FocusIfAble(rt::Control& control) {
  if (control.canTakeFocus()) runtime().setFocus(control);
}

void frmZekoFunc::AskForSales() {
  Warn(kEnterSales);
  FocusIfAble(txt販売金額);
}

void frmZekoFunc::WarnAndZero(rt::TextBox& field, std::string_view text) {
  Warn(text);
  field.setText("0");
}

void frmZekoFunc::RefuseNotANumber(rt::TextBox& field) {
  WarnAndZero(field, kNotANumber);
  FocusIfAble(field);
}

void frmZekoFunc::Save() {
  str元販売金額 = txt販売金額.text();
}

bool frmZekoFunc::AnyPresetEnabled() {
  return std::any_of(btn割引率.begin(), btn割引率.end(),
                     [](const auto& preset) { return preset->enabled(); });
}

// Both discounts and the tax, enabled again for the next item.
void frmZekoFunc::EnableOperations() {
  for (auto& preset : btn割引率) preset->setEnabled(true);
  txt割引率.setEnabled(true);
  btnTax.setEnabled(true);
}

// ---------------------------------------------------------------------------------------------
// Keypad: each key edits the current field only; a text it cannot convert stays as it was.

void frmZekoFunc::btnNUM_Click(int index) {
  rt::TextBox* field = KeypadField(true);
  if (!field) return;
  if (auto next = AppendDigit(field->text(), index)) field->setText(std::move(*next));
}

void frmZekoFunc::btnDot_Click() {
  rt::TextBox* field = KeypadField(false);
  if (!field) return;
  bool& flag = field == &txt販売金額 ? flg販売金額小数点 : flg割引率小数点;
  field->setText(AppendPoint(field->text(), flag));
}

void frmZekoFunc::btnBackSpace_Click() {
  if (rt::TextBox* field = KeypadField(true)) field->setText(DropLastChar(field->text()));
}

void frmZekoFunc::btnClear_Click() {
  if (rt::TextBox* field = KeypadField(true)) field->setText(std::string(kClearedText));
}

void frmZekoFunc::btnCut_Click() {
  if (rt::TextBox* field = KeypadField(false)) field->setText(CutAtPoint(field->text()));
}

void frmZekoFunc::btnSymbol_Click() {
  rt::TextBox* field = KeypadField(false);
  if (!field) return;
  if (auto next = ToggleSign(field->text())) field->setText(std::move(*next));
}

// ---------------------------------------------------------------------------------------------
// Field checks: on the Enter key and on losing the focus; typing itself is never filtered.

void frmZekoFunc::txt販売金額_KeyPress(int keyAscii) {
  if (keyAscii != rt::kKeyEnter) return;
  if (txt販売金額.text().empty()) {
    AskForSales();
  } else if (!rt::IsNumericText(txt販売金額.text())) {
    RefuseNotANumber(txt販売金額);
  }
}

// The focus goes where the operator sent it; an empty amount is only "not a number" here.
void frmZekoFunc::txt販売金額_LostFocus() {
  if (!rt::IsNumericText(txt販売金額.text())) WarnAndZero(txt販売金額, kNotANumber);
}

// Texts set from code must cause nothing.
void frmZekoFunc::txt販売金額_Change() {}

// A rate that is no number becomes "0" also while every preset is disabled.
void frmZekoFunc::txt割引率_LostFocus() {
  if (txt販売金額.text().empty()) {
    AskForSales();
    return;
  }
  const Rate rate = ReadRate(txt割引率.text());
  if (rate.refusal) WarnAndZero(txt割引率, *rate.refusal);
}

void frmZekoFunc::txt割引率_Change() {}

// Enter only takes the operator to the Enter button; the quantity is checked on the way.
void frmZekoFunc::txt個数_KeyPress(int keyAscii) {
  if (keyAscii == rt::kKeyEnter) FocusIfAble(btnEnter);
}

void frmZekoFunc::txt個数_LostFocus() {
  if (!rt::IsNumericText(txt個数.text())) WarnAndZero(txt個数, kNotANumber);
}

// ---------------------------------------------------------------------------------------------
// Quantity, discount and tax

void frmZekoFunc::btnEnter_Click() {
  if (str現在フィールド == kSalesField) {
    Save();
  } else if (str現在フィールド == kQuantityField) {
    EnterOnQuantity();
  } else if (str現在フィールド == kDiscountField) {
    ApplyTypedDiscount();
  }
}

// An empty quantity or amount only skips the multiplication; a text that cannot be read is
// refused before the quantity or the amount is saved.
void frmZekoFunc::EnterOnQuantity() {
  const std::string quantity = txt個数.text();
  const std::string sales = txt販売金額.text();
  Amount product{sales};
  if (!quantity.empty() && !sales.empty()) {
    product = TimesQuantity(sales, quantity);
    if (product.fault != Fault::None) {
      RefuseNotANumber(product.fault == Fault::Quantity ? txt個数 : txt販売金額);
      return;
    }
  }
  str個数 = quantity;
  Save();
  txt販売金額.setText(product.text);
  flg個数フィールド = true;
}

// Applying again is allowed: each use multiplies the amount again.
void frmZekoFunc::ApplyTypedDiscount() {
  if (txt販売金額.text().empty()) {
    AskForSales();
    return;
  }
  const Rate rate = ReadRate(txt割引率.text());
  if (rate.refusal) {
    WarnAndZero(txt割引率, *rate.refusal);
    FocusIfAble(txt割引率);
    return;
  }
  if (!DiscountStep(rate.value)) return;
  for (auto& preset : btn割引率) preset->setEnabled(false);
  flg割引率フィールド = true;
}

// Saves the amount only while the tax is not yet added, so that cancel goes back before both.
bool frmZekoFunc::DiscountStep(double rate) {
  const Amount discounted = LessDiscount(txt販売金額.text(), rate);
  if (discounted.fault != Fault::None) {
    RefuseNotANumber(txt販売金額);
    return false;
  }
  if (btnTax.enabled()) Save();
  txt販売金額.setText(discounted.text);
  return true;
}

void frmZekoFunc::txt割引率_KeyPress(int keyAscii) {
  if (keyAscii == rt::kKeyEnter) ApplyTypedDiscount();
}

void frmZekoFunc::btn割引率_Click(int index) {
  if (txt販売金額.text().empty()) {
    AskForSales();
    return;
  }
  if (!DiscountStep(presetRate(index))) return;
  // The field first: the focus, passed on from the disabled button, then crosses no entry field.
  txt割引率.setEnabled(false);
  for (auto& preset : btn割引率) preset->setEnabled(false);
}

void frmZekoFunc::btnTax_Click() {
  const std::string sales = txt販売金額.text();
  if (sales == "0" || sales.empty()) {
    AskForSales();
    return;
  }
  const Amount taxed = WithTax(sales, module_.dbl消費税率);
  if (taxed.fault != Fault::None) {
    RefuseNotANumber(txt販売金額);
    return;
  }
  if (AnyPresetEnabled()) Save();
  txt販売金額.setText(taxed.text);
  btnCut_Click();  // cuts the taxed amount only while the sales field is current
  btnTax.setEnabled(false);
}

// ---------------------------------------------------------------------------------------------
// Sale registration and running total

// Works the sale out on the texts before anything changes, so that a text it cannot read, or a
// total that would overflow, refuses the whole sale with nothing applied and nothing lost.
bool frmZekoFunc::SaleCanRegister() {
  const std::string& quantity = txt個数.text();
  const auto q = Converted([&] { return rt::TextToDouble(quantity); });
  if (!q) {
    RefuseNotANumber(txt個数);
    return false;
  }
  std::string amount = txt販売金額.text();
  if (*q != 0.0 && !flg個数フィールド) {
    const Amount product = TimesQuantity(amount, quantity);
    if (product.fault != Fault::None) {
      RefuseNotANumber(product.fault == Fault::Quantity ? txt個数 : txt販売金額);
      return false;
    }
    amount = product.text;
  }
  if (!txt割引率.text().empty() && !flg割引率フィールド) {
    // A refused rate only leaves the amount undiscounted.
    if (const Rate rate = ReadRate(txt割引率.text()); !rate.refusal) {
      const Amount discounted = LessDiscount(amount, rate.value);
      if (discounted.fault != Fault::None) {
        RefuseNotANumber(txt販売金額);
        return false;
      }
      amount = discounted.text;
    }
  }
  const auto sale = Converted([&] { return rt::TextToMoney(amount); });
  if (!sale) {
    RefuseNotANumber(txt販売金額);
    return false;
  }
  const std::string& total = txt合計金額.text();
  const auto sum =
      Converted([&] { return rt::MoneyAdd(rt::TextToMoney(total.empty() ? "0" : total), *sale); });
  if (!sum) {
    Warn(kNotANumber);  // the total stays, and the sale waits in the sales field
    return false;
  }
  return true;
}

void frmZekoFunc::btnUpdate_Click() {
  if (txt販売金額.text().empty()) {
    AskForSales();
    return;
  }
  if (!SaleCanRegister()) return;
  // From here on every conversion is one SaleCanRegister has made.
  if (rt::TextToDouble(txt個数.text()) != 0.0 && !flg個数フィールド) {
    str現在フィールド = kQuantityField;
    btnEnter_Click();
  }
  if (!txt割引率.text().empty() && !flg割引率フィールド) {
    str現在フィールド = kDiscountField;
    btnEnter_Click();
  }
  module_.cur販売金額 = rt::TextToMoney(txt販売金額.text());
  txt販売金額.setText("0");
  EnableOperations();
  if (txt合計金額.text().empty()) txt合計金額.setText("0");
  txt合計金額.setText(
      rt::MoneyToText(rt::MoneyAdd(rt::TextToMoney(txt合計金額.text()), module_.cur販売金額)));
  txt割引率.setText("0");
  txt個数.setText("1");
  FocusIfAble(txt販売金額);
  flg個数フィールド = false;
  flg割引率フィールド = false;
}

// The flags stay: what Enter applied and was then cancelled is not applied again by 売上.
void frmZekoFunc::btnCancel_Click() {
  txt販売金額.setText(str元販売金額);
  EnableOperations();
  txt個数.setText("1");
}

void frmZekoFunc::btnCopy_Click() {
  const auto total = Converted([&] { return rt::TextToMoney(txt合計金額.text()); });
  if (!total) {
    runtime().msgBox("合計金額に文字が含まれています。", "不正文字検出", rt::Icon::Warning,
                     rt::Buttons::Ok);
    return;
  }
  const std::string text = rt::MoneyToText(*total);
  runtime().clipboard().setText(text);
  txt合計金額.setSelStart(0);
  txt合計金額.setSelLength(txt合計金額.length());
  FocusIfAble(txt合計金額);
  runtime().sendKeys("^C");  // the field's own copy puts the selected total there again
  runtime().doEvents();
  runtime().msgBox("合計金額 ：" + text + "円 をクリップボードにコピーしました。", "合計金額取得",
                   rt::Icon::Information, rt::Buttons::Ok);
}

void frmZekoFunc::btnCLear2_Click() {
  const rt::Answer answer = runtime().msgBox("合計金額 をクリアしますか？", "合計金額クリア",
                                             rt::Icon::Error, rt::Buttons::YesNoCancel);
  if (answer == rt::Answer::Yes) txt合計金額.setText("0");
}

}  // namespace zeko
