// The register at work: checking the fields, the amount operations, the sale and its total.
//
// Whatever the operator types must not stop the program: each text is converted with a check,
// and one that cannot be read is answered with "数値以外は入力できません" before anything moves.
#include <algorithm>
#include <string>
#include <string_view>
#include <variant>

#include "register/frm_zeko_func.h"
#include "register/messages.h"
#include "register/sale_plan.h"
#include "settings/module_zeko.h"

namespace zeko {

using namespace register_text;

// ---------------------------------------------------------------------------------------------
// Shared steps

rt::TextBox& frmZekoFunc::fieldOf(Fault fault) {
  return fault == Fault::Quantity ? txt個数 : txt販売金額;
}

void frmZekoFunc::warn(std::string_view text) {
  runtime().msgBox(text, kWarningTitle, rt::Icon::Warning, rt::Buttons::Ok);
}

// The focus stays put when the control cannot have it (a disabled field).
void frmZekoFunc::focusIfAble(rt::Control& control) {
  if (control.canTakeFocus()) runtime().setFocus(control);
}

void frmZekoFunc::askForSales() {
  warn(kEnterSales);
  focusIfAble(txt販売金額);
}

void frmZekoFunc::warnAndZero(rt::TextBox& field, std::string_view text) {
  warn(text);
  field.setText("0");
}

void frmZekoFunc::refuseNotANumber(rt::TextBox& field) {
  warnAndZero(field, kNotANumber);
  focusIfAble(field);
}

void frmZekoFunc::refuseRate(std::string_view warning) {
  warnAndZero(txt割引率, warning);
  focusIfAble(txt割引率);
}

void frmZekoFunc::save() {
  str元販売金額 = txt販売金額.text();
}

bool frmZekoFunc::anyPresetEnabled() {
  return std::any_of(btn割引率.begin(), btn割引率.end(),
                     [](const auto& preset) { return preset->enabled(); });
}

// Ready for the next item: both discounts and either tax can be used again.
void frmZekoFunc::enableOperations() {
  for (auto& preset : btn割引率) preset->setEnabled(true);
  txt割引率.setEnabled(true);
  btnTax.setEnabled(true);
  btnReducedTax.setEnabled(true);
}

void frmZekoFunc::showApplied(const Multiplied& applied) {
  memo_.add(txt販売金額.text(), applied);
  str個数 = applied.quantity;
  save();
  txt販売金額.setText(applied.sales);
}

// Once the tax is on, the saved amount stays the one from before it, so ｷｬﾝｾﾙ undoes both.
void frmZekoFunc::showApplied(const Discounted& applied) {
  memo_.add(txt販売金額.text(), applied);
  if (btnTax.enabled()) save();
  txt販売金額.setText(applied.sales);
}

void frmZekoFunc::showApplied(const Taxed& applied) {
  memo_.add(txt販売金額.text(), applied);
  txt販売金額.setText(applied.sales);
}

// ---------------------------------------------------------------------------------------------
// Field checks, on Enter and on leaving the field; typing itself is never filtered.

void frmZekoFunc::txt販売金額_KeyPress(int keyAscii) {
  if (keyAscii != rt::kKeyEnter) return;
  if (txt販売金額.text().empty()) {
    askForSales();
  } else if (!rt::IsNumericText(txt販売金額.text())) {
    refuseNotANumber(txt販売金額);
  }
}

// Leaving the field does not hold the focus back, and an empty amount only counts as no number.
void frmZekoFunc::txt販売金額_LostFocus() {
  if (!rt::IsNumericText(txt販売金額.text())) warnAndZero(txt販売金額, kNotANumber);
}

// Texts the program writes must not set anything off.
void frmZekoFunc::txt販売金額_Change() {}

// Even with every preset disabled, a rate that is no number is put back to "0".
void frmZekoFunc::txt割引率_LostFocus() {
  if (txt販売金額.text().empty()) {
    askForSales();
    return;
  }
  const Rate rate = ReadRate(txt割引率.text());
  if (rate.refusal) warnAndZero(txt割引率, *rate.refusal);
}

void frmZekoFunc::txt割引率_Change() {}

// Enter in the quantity moves on to the Enter key, and leaving the field checks the quantity.
void frmZekoFunc::txt個数_KeyPress(int keyAscii) {
  if (keyAscii == rt::kKeyEnter) focusIfAble(keypad.btnEnter);
}

void frmZekoFunc::txt個数_LostFocus() {
  if (!rt::IsNumericText(txt個数.text())) warnAndZero(txt個数, kNotANumber);
}

// ---------------------------------------------------------------------------------------------
// Quantity, discount and tax

void frmZekoFunc::btnEnter_Click() {
  if (str現在フィールド == kSalesField) {
    save();
  } else if (str現在フィールド == kQuantityField) {
    enterOnQuantity();
  } else if (str現在フィールド == kDiscountField) {
    enterOnDiscount();
  }
}

// With no quantity or no amount there is nothing to multiply, and the texts are kept as they
// are; a text that cannot be read is refused before anything is saved.
void frmZekoFunc::enterOnQuantity() {
  const std::string quantity = txt個数.text();
  if (quantity.empty() || txt販売金額.text().empty()) {
    str個数 = quantity;
    save();
  } else {
    const Outcome<Multiplied> product = Multiply(txt販売金額.text(), quantity);
    if (const Fault* fault = std::get_if<Fault>(&product)) {
      refuseNotANumber(fieldOf(*fault));
      return;
    }
    showApplied(std::get<Multiplied>(product));
  }
  flg個数フィールド = true;
}

// Each use takes the rate off again.
void frmZekoFunc::enterOnDiscount() {
  if (txt販売金額.text().empty()) {
    askForSales();
    return;
  }
  const Rate rate = ReadRate(txt割引率.text());
  if (rate.refusal) {
    refuseRate(*rate.refusal);
    return;
  }
  if (!discountStep(rate.value, txt割引率.text(), 0)) return;
  for (auto& preset : btn割引率) preset->setEnabled(false);
  flg割引率フィールド = true;
}

bool frmZekoFunc::discountStep(double rate, std::string_view rateText, int preset) {
  const Outcome<Discounted> discounted = Discount(txt販売金額.text(), rate, rateText, preset);
  if (std::holds_alternative<Fault>(discounted)) {
    refuseNotANumber(txt販売金額);
    return false;
  }
  showApplied(std::get<Discounted>(discounted));
  return true;
}

void frmZekoFunc::txt割引率_KeyPress(int keyAscii) {
  if (keyAscii == rt::kKeyEnter) enterOnDiscount();
}

void frmZekoFunc::btn割引率_Click(int index) {
  if (txt販売金額.text().empty()) {
    askForSales();
    return;
  }
  if (!discountStep(presetRate(index), rt::IntegerToText(presetRate(index)), index)) return;
  // The field goes first, so the focus handed on from a disabled button skips the entry fields.
  txt割引率.setEnabled(false);
  for (auto& preset : btn割引率) preset->setEnabled(false);
}

void frmZekoFunc::btnTax_Click() {
  addTax({rt::TaxKind::Standard, module_.int固定割引率と消費税[4], module_.dbl消費税率});
}

// The same operation as 税込, at the reduced rate.
void frmZekoFunc::btnReducedTax_Click() {
  addTax({rt::TaxKind::Reduced, module_.reduced.percent(), module_.reduced.fraction()});
}

// One tax an item: either key disables both, until 売上 or ｷｬﾝｾﾙ.
void frmZekoFunc::addTax(const TaxKey& key) {
  const std::string sales = txt販売金額.text();
  if (sales == "0" || sales.empty()) {
    askForSales();
    return;
  }
  const Outcome<Taxed> taxed = Tax(sales, key);
  if (std::holds_alternative<Fault>(taxed)) {
    refuseNotANumber(txt販売金額);
    return;
  }
  if (anyPresetEnabled()) save();
  showApplied(std::get<Taxed>(taxed));
  keypad.btnCut.Click();  // the Cut key: it only cuts while the sales field is the current one
  btnTax.setEnabled(false);
  btnReducedTax.setEnabled(false);
}

// ---------------------------------------------------------------------------------------------
// The sale and the running total

void frmZekoFunc::refuseSale(const SaleRefused& refused) {
  switch (refused.why) {
    case SaleRefused::Why::NoSales:
      askForSales();
      break;
    case SaleRefused::Why::NotANumber:
      refuseNotANumber(fieldOf(refused.field));
      break;
    case SaleRefused::Why::TotalFull:
      warn(kNotANumber);  // the total stays, and the sale waits in its field
      break;
  }
}

// The plan has converted every text on the way, so the steps below cannot fail. They write the
// fields in the order Enter would, so each box and focus move comes where the operator expects.
void frmZekoFunc::btnUpdate_Click() {
  const SalePlan plan = PlanSale({txt販売金額.text(), txt割引率.text(), txt個数.text(),
                                  txt合計金額.text(), flg個数フィールド, flg割引率フィールド});
  if (const auto* refused = std::get_if<SaleRefused>(&plan)) {
    refuseSale(*refused);
    return;
  }
  const SaleSteps& sale = std::get<SaleSteps>(plan);
  const std::string salesAsKeyed = txt販売金額.text();  // when nothing was applied before
  memo_.follow(salesAsKeyed);
  if (sale.quantity) showApplied(*sale.quantity);
  if (sale.rateRefusal) refuseRate(*sale.rateRefusal);
  if (sale.discount) showApplied(*sale.discount);
  module_.cur販売金額 = sale.amount;
  txt販売金額.setText("0");
  enableOperations();
  if (txt合計金額.text().empty()) txt合計金額.setText("0");
  txt合計金額.setText(rt::MoneyToText(sale.total));
  runtime().saleLog().registered(
      memo_.entry(salesAsKeyed, rt::MoneyToText(sale.amount), txt合計金額.text()));
  memo_.clear();
  txt割引率.setText("0");
  txt個数.setText("1");
  focusIfAble(txt販売金額);
  flg個数フィールド = false;
  flg割引率フィールド = false;
}

// The flags stay set: what Enter applied and ｷｬﾝｾﾙ took back, 売上 does not apply again.
void frmZekoFunc::btnCancel_Click() {
  memo_.clear();
  txt販売金額.setText(str元販売金額);
  enableOperations();
  txt個数.setText("1");
}

void frmZekoFunc::btnCopy_Click() {
  rt::Money total;
  try {
    total = rt::TextToMoney(txt合計金額.text());
  } catch (const rt::Error&) {
    runtime().msgBox(kTotalNotANumber, kTotalNotANumberTitle, rt::Icon::Warning, rt::Buttons::Ok);
    return;
  }
  const std::string text = rt::MoneyToText(total);
  runtime().clipboard().setText(text);
  txt合計金額.setSelStart(0);
  txt合計金額.setSelLength(txt合計金額.length());
  focusIfAble(txt合計金額);
  runtime().sendKeys("^C");  // the field copies its selection, the same total, once more
  runtime().doEvents();
  runtime().msgBox(Copied(text), kCopiedTitle, rt::Icon::Information, rt::Buttons::Ok);
}

void frmZekoFunc::btnCLear2_Click() {
  const rt::Answer answer =
      runtime().msgBox(kClearTotal, kClearTotalTitle, rt::Icon::Error, rt::Buttons::YesNoCancel);
  if (answer != rt::Answer::Yes) return;
  const std::string cleared = txt合計金額.text();
  txt合計金額.setText("0");
  runtime().saleLog().cleared(cleared);
}

bool frmZekoFunc::carryIn(std::string_view total, const std::function<void()>& accepted) {
  // Asking a closed screen's control would load it.
  if (!loaded() || !visible() || txt合計金額.text() != "0") return false;
  if (accepted) accepted();
  txt合計金額.setText(std::string(total));
  return true;
}

bool frmZekoFunc::takeBack(std::string_view amount,
                           const std::function<void(const std::string&)>& accepted) {
  if (!loaded() || !visible()) return false;
  std::string after;
  try {
    const rt::Money taken = rt::TextToMoney(amount);
    after = rt::MoneyToText(
        rt::MoneyAdd(rt::TextToMoney(txt合計金額.text()), rt::Money::fromRaw(-taken.raw)));
  } catch (const rt::Error&) {
    return false;
  }
  if (accepted) accepted(after);
  txt合計金額.setText(after);
  return true;
}

}  // namespace zeko
