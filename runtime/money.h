// Sums of amounts and the tax a tax-inclusive amount holds: the arithmetic the record's figures,
// the till's closes and receipts share, beside the Money type it works on.
#pragma once

#include <optional>
#include <string_view>

#include "runtime/numeric.h"

namespace zeko::rt {

// A sum of amounts that reports overflow instead of wrapping; once overflowed it stays so, and
// its value is 0.
struct MoneySum {
  Money value;
  bool overflow = false;
  void add(Money amount);
  friend bool operator==(const MoneySum&, const MoneySum&) = default;
};

// The amount a text of the record or a screen stands for; nullopt for a text that is no number or
// does not fit Money. Whole yen, as the register writes them, are read without the general
// conversion.
std::optional<Money> MoneyOf(std::string_view text);

// The tax a tax-inclusive sum holds at a rate in percent: floor(sum × r / (100 + r)) in whole
// yen, exact for every Money (r may have up to four decimals). 0 for a rate of 0 or less.
Money TaxIncluded(Money sum, Money ratePercent);

}  // namespace zeko::rt
