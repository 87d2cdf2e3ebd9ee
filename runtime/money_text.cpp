/*
 * Groups the digits of an amount's text in threes for display, and reads typed whole numbers back.
 * AmountText and SumText all end in WithThousands, which works on the decimal text and leaves any
 * fraction as MoneyToText spelled it. TypedWhole and YenMoney answer nullopt where a value does
 * not fit.
 */
#include "runtime/money_text.h"

#include <limits>

namespace zeko::rt {

namespace {

std::string GroupDigits(std::string_view digits) {
  std::string out;
  out.reserve(digits.size() + digits.size() / 3);
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // The comma depends on the digits still to come: "1234567" gets one at i = 1 (6 left) and i =
    // 4 (3 left).
    if (i != 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

}  // namespace

std::string WithThousands(std::string_view amount) {
  if (!IsNumericText(amount)) return std::string(amount);
  std::string out;
  if (amount.front() == '-') {
    out += '-';
    amount.remove_prefix(1);
  }
  const std::size_t point = amount.find('.');
  std::string_view whole = amount.substr(0, point);
  // A field typed over its "0" keeps that zero ("01200"); as an amount it reads 1,200.
  while (whole.size() > 1 && whole.front() == '0') whole.remove_prefix(1);
  out += GroupDigits(whole);
  if (point != std::string_view::npos) out += amount.substr(point);
  return out;
}

std::string AmountText(Money amount) {
  return WithThousands(MoneyToText(amount));
}

std::string AmountText(std::int64_t whole) {
  return WithThousands(std::to_string(whole));
}

std::string SumText(const MoneySum& sum) {
  return sum.overflow ? std::string(kOverflowWord) : AmountText(sum.value);
}

std::optional<std::int64_t> TypedWhole(std::string_view text, std::size_t maxDigits,
                                       std::string_view skipped) {
  std::int64_t value = 0;
  std::size_t digits = 0;
  for (const char c : text) {
    if (skipped.find(c) != std::string_view::npos) continue;
    // Leading zeros count towards the limit. Eighteen digits stay below 10^18, so the
    // multiplication below cannot overflow.
    if (c < '0' || c > '9' || ++digits > maxDigits || digits > 18) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

std::optional<Money> YenMoney(std::int64_t yen) {
  constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max() / Money::kScale;
  if (yen > kMost || yen < -kMost) return std::nullopt;
  return Money::fromRaw(yen * Money::kScale);
}

}  // namespace zeko::rt
