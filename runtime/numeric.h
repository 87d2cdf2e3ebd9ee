// Numeric text conversions and the Money type.
//
// Every value the operator sees lives as the text of a field; arithmetic converts the text to a
// number, computes, and writes text back. The conversions here are the only ones the screens use.
//
// Text grammar accepted as a number (IsNumericText): an optional leading "-", then decimal digits
// with at most one ".", and at least one digit ("12", "-5", "12.", ".5", "-.5"). No spaces, no "+",
// no exponent, no grouping, ASCII digits only.
//
// Ties: every rounding to a whole number or to four places rounds half to even (banker's rounding,
// the convention for currency), so that repeated rounding does not drift: TextToLong("2.5") is 2,
// TextToLong("3.5") is 4, and DoubleToMoney and MoneyMul round their results the same
// way.
//
// Failures raise zeko::rt::Error: 13 (type mismatch) for a text that is not a number, 6 (overflow)
// for a result outside its type's range.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zeko::rt {

// A signed 64-bit count of ten-thousandths: four decimal places, exact.
struct Money {
  std::int64_t raw = 0;
  static constexpr std::int64_t kScale = 10000;
  static constexpr Money fromRaw(std::int64_t r) { return Money{r}; }
  friend constexpr bool operator==(Money, Money) = default;
};

bool IsNumericText(std::string_view text);

double TextToDouble(std::string_view text);
// 15 significant digits, plain notation (never an exponent): "90", "899.1", "-0.5", "0".
// Non-finite values raise 6.
std::string DoubleToText(double value);

Money TextToMoney(std::string_view text);
std::string MoneyToText(Money value);  // "1250", "-3", "12.5"
Money DoubleToMoney(double value);
double MoneyToDouble(Money value);
Money LongToMoney(std::int32_t value);
Money IntegerToMoney(std::int16_t value);

std::int32_t TextToLong(std::string_view text);     // nearest whole number
std::int16_t TextToInteger(std::string_view text);  // nearest whole number
std::string IntegerToText(std::int16_t value);
std::string LongToText(std::int32_t value);

Money MoneyAdd(Money a, Money b);  // exact
Money MoneyMul(Money a, Money b);  // rounded to four places

}  // namespace zeko::rt
