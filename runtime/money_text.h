// Money as the till writes it for people (windows, reports, receipts), and whole numbers as an
// operator types them: one home, so an amount reads the same on every screen and every paper.
// The two seed screens show their own texts and do not use these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/money.h"
#include "runtime/numeric.h"

namespace zeko::rt {

// "1234567.5" -> "1,234,567.5", "-1000" -> "-1,000", "01200" -> "1,200"; a text that is no number
// stays as it is.
std::string WithThousands(std::string_view amount);

// An amount with separators: "1,234.5".
std::string AmountText(Money amount);
// A count or whole yen with separators: "12,345".
std::string AmountText(std::int64_t whole);

// What stands in place of a sum too large to keep.
inline constexpr std::string_view kOverflowWord = "桁あふれ";
// A sum with separators, or kOverflowWord when it overflowed.
std::string SumText(const MoneySum& sum);

// A whole number as typed into a till's field: ASCII digits, with any of `skipped` (the
// thousands separator, by default) anywhere among them; nullopt for any other character or more
// than maxDigits digits (at most 18). Empty (or only separators) is 0.
std::optional<std::int64_t> TypedWhole(std::string_view text, std::size_t maxDigits,
                                       std::string_view skipped = ",");

// Whole yen as Money; nullopt beyond what Money holds.
std::optional<Money> YenMoney(std::int64_t yen);

}  // namespace zeko::rt
