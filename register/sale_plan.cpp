/*
 * Works out what a sale's texts come to without touching the screen: each function takes texts and
 * rates and returns either the new amount or the field at fault. TimesQuantity, LessDiscount and
 * WithTax do the arithmetic; Multiply, Discount and Tax wrap their results with what the sales
 * record needs to note. PlanSale chains quantity, discount and total in that order, each step
 * working on the text the one before it left. Because it returns a refusal before the caller has
 * changed anything, the register can carry out an accepted plan as a whole.
 */
#include "register/sale_plan.h"

#include "keypad/keypad_rules.h"
#include "register/messages.h"
#include "runtime/error.h"

namespace zeko {

namespace {

using namespace register_text;

// nullopt where the conversion raised: no number (13) or out of the type's range (6).
template <class Convert>
auto Converted(Convert convert) -> std::optional<decltype(convert())> {
  try {
    return convert();
  } catch (const rt::Error&) {
    return std::nullopt;
  }
}

SaleRefused NotANumber(Fault field) {
  return {SaleRefused::Why::NotANumber, field};
}

}  // namespace

// The sales text is read first, so when both texts are bad the sales field gets the blame. A
// product too large for Money is also put down to the sales field.
Amount TimesQuantity(std::string_view sales, std::string_view quantity) {
  const auto amount = Converted([&] { return rt::TextToMoney(sales); });
  if (!amount) return {{}, Fault::Sales};
  const auto count = Converted([&] { return rt::TextToLong(quantity); });
  if (!count) return {{}, Fault::Quantity};
  const auto product = Converted([&] { return rt::MoneyMul(*amount, rt::LongToMoney(*count)); });
  if (!product) return {{}, Fault::Sales};
  return {rt::MoneyToText(*product)};
}

// The fraction is cut, not rounded: "985" at 10 gives 886.5 and so "886".
Amount LessDiscount(std::string_view sales, double rate) {
  const double factor = 1.0 - rate / 100.0;
  const auto text = Converted([&] { return rt::DoubleToText(rt::TextToDouble(sales) * factor); });
  if (!text) return {{}, Fault::Sales};
  return {CutAtPoint(*text)};
}

// Here the fraction goes before the tax, not after: "105.8" at 0.1 is taxed as 105 and gives
// 115.5. The result can therefore carry a fraction again.
Amount WithTax(std::string_view sales, double taxRate) {
  const auto text = Converted([&] {
    const double whole = rt::MoneyToDouble(rt::TextToMoney(CutAtPoint(sales)));
    return rt::MoneyToText(rt::DoubleToMoney(whole * (taxRate + 1.0)));
  });
  if (!text) return {{}, Fault::Sales};
  return {*text};
}

Outcome<Multiplied> Multiply(std::string_view sales, std::string_view quantity) {
  Amount product = TimesQuantity(sales, quantity);
  if (product.fault != Fault::None) return product.fault;
  // TimesQuantity has read the quantity already.
  return Multiplied{std::string(quantity), rt::TextToLong(quantity), std::move(product.text)};
}

Outcome<Discounted> Discount(std::string_view sales, double rate, std::string_view rateText,
                             int preset) {
  Amount discounted = LessDiscount(sales, rate);
  if (discounted.fault != Fault::None) return discounted.fault;
  return Discounted{rate, std::move(discounted.text), std::string(rateText), preset};
}

Outcome<Taxed> Tax(std::string_view sales, const TaxKey& key) {
  Amount taxed = WithTax(sales, key.fraction);
  if (taxed.fault != Fault::None) return taxed.fault;
  return Taxed{key.kind, rt::IntegerToText(key.percent), std::move(taxed.text)};
}

Rate ReadRate(std::string_view text) {
  if (!rt::IsNumericText(text)) return {0, kNotANumber};
  const auto v = Converted([&] { return rt::TextToDouble(text); });
  // Both ends are allowed: 0 takes nothing off and 100 takes off everything.
  if (!v || *v < 0.0 || *v > 100.0) return {0, kRateRange};  // beyond a Double is beyond 100
  return {*v, std::nullopt};
}

// With sales "500", quantity "3", discount "10", total "1000" and neither flag set, the amount
// goes 500, 1500, 1350 and the total becomes 2350.
SalePlan PlanSale(const SaleInput& in) {
  if (in.sales.empty()) return SaleRefused{SaleRefused::Why::NoSales};
  // The quantity is read even when Enter has applied it already.
  const auto q = Converted([&] { return rt::TextToDouble(in.quantity); });
  if (!q) return NotANumber(Fault::Quantity);

  SaleSteps sale;
  std::string amount(in.sales);
  // "0", as the quantity button leaves it, multiplies by nothing.
  if (*q != 0.0 && !in.quantityApplied) {
    Outcome<Multiplied> product = Multiply(amount, in.quantity);
    if (const Fault* fault = std::get_if<Fault>(&product)) return NotANumber(*fault);
    sale.quantity = std::get<Multiplied>(std::move(product));
    amount = sale.quantity->sales;
  }
  // Left at "0" by every reset, the rate usually takes nothing off but still cuts the fraction.
  if (!in.discount.empty() && !in.discountApplied) {
    const Rate rate = ReadRate(in.discount);
    if (rate.refusal) {
      sale.rateRefusal = rate.refusal;  // warned about; the amount goes in undiscounted
    } else {
      Outcome<Discounted> discounted = Discount(amount, rate.value, in.discount, 0);
      if (std::holds_alternative<Fault>(discounted)) return NotANumber(Fault::Sales);
      sale.discount = std::get<Discounted>(std::move(discounted));
      amount = sale.discount->sales;
    }
  }
  const auto registered = Converted([&] { return rt::TextToMoney(amount); });
  if (!registered) return NotANumber(Fault::Sales);
  // An empty total counts as 0. A total that cannot be read and a sum that overflows both end as
  // TotalFull.
  const auto total = Converted([&] {
    return rt::MoneyAdd(rt::TextToMoney(in.total.empty() ? "0" : in.total), *registered);
  });
  if (!total) return SaleRefused{SaleRefused::Why::TotalFull};
  sale.amount = *registered;
  sale.total = *total;
  return sale;
}

}  // namespace zeko
