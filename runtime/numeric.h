// Conversions between field texts and numbers, and the Money type.
//
// The screens keep no numbers of their own: each operation reads a field's text, computes, and
// puts a text back, always through these functions, so they decide every number's spelling.
//
// IsNumericText accepts ASCII digits with at most one "." and an optional "-" in front, as long
// as one digit is there: "12", "-5", "12.", ".5", "-.5". Anything else (spaces, "+", exponents,
// thousands separators, full-width digits) is not a number.
//
// Rounding to a whole number or to four places goes to the even neighbour on a tie, so an
// amount rounded again does not creep upwards: TextToLong("2.5") is 2 and TextToLong("3.5") is
// 4; DoubleToMoney and MoneyMul break their ties the same way.
//
// A text that is not a number throws zeko::rt::Error 13; a value too large for the result's type
// throws 6.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zeko::rt {

// Amounts kept as whole ten-thousandths in 64 bits, so sums never pick up binary rounding.
struct Money {
  std::int64_t raw = 0;
  static constexpr std::int64_t kScale = 10000;
  static constexpr Money fromRaw(std::int64_t r) { return Money{r}; }
  friend constexpr bool operator==(Money, Money) = default;
};

bool IsNumericText(std::string_view text);

double TextToDouble(std::string_view text);
// Up to 15 significant digits, never an exponent: "90", "899.1", "-0.5", "0". Infinity and NaN
// throw 6.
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
