#include "runtime/money.h"

#include <cstdint>
#include <limits>

#include "runtime/error.h"

namespace zeko::rt {

namespace {

// sum × rate needs more than 64 bits; GCC and Clang, the compilers zeko is built with, have a
// 128-bit integer.
__extension__ using Wide = __int128;

Wide FloorDiv(Wide a, Wide b) {
  Wide q = a / b;
  if ((a % b != 0) && (a < 0)) --q;
  return q;
}

}  // namespace

void MoneySum::add(Money amount) {
  if (overflow) return;
  const std::int64_t a = value.raw, b = amount.raw;
  if ((b > 0 && a > std::numeric_limits<std::int64_t>::max() - b) ||
      (b < 0 && a < std::numeric_limits<std::int64_t>::min() - b)) {
    overflow = true;
    value = {};
    return;
  }
  value.raw = a + b;
}

std::optional<Money> MoneyOf(std::string_view text) {
  const bool negative = text.starts_with('-');
  const std::string_view digits = text.substr(negative ? 1 : 0);
  if (!digits.empty() && digits.size() <= 14 &&
      digits.find_first_not_of("0123456789") == std::string_view::npos) {
    std::int64_t yen = 0;
    for (const char c : digits) yen = yen * 10 + (c - '0');
    return Money::fromRaw((negative ? -yen : yen) * Money::kScale);
  }
  try {
    return TextToMoney(text);
  } catch (const Error&) {
    return std::nullopt;
  }
}

Money TaxIncluded(Money sum, Money ratePercent) {
  if (ratePercent.raw <= 0) return {};
  // sum and rate are both in ten-thousandths: yen = sum × r / (10000 × (100 × 10000 + r)).
  const Wide r = ratePercent.raw;
  const Wide divisor = Wide{Money::kScale} * (Wide{100} * Money::kScale + r);
  const Wide yen = FloorDiv(Wide{sum.raw} * r, divisor);
  return Money::fromRaw(static_cast<std::int64_t>(yen * Money::kScale));
}

}  // namespace zeko::rt
