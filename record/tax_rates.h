// Japan's consumption tax rates with the dates they took effect, kept here and nowhere else, so
// that a change of law is one edit. The record's window uses them to tell the operator when the
// rate in the settings file is not one a shop may charge today.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace zeko::record {

// A calendar date as one comparable number: 2019-10-01 is 20191001.
constexpr std::int32_t DateKey(int year, int month, int day) {
  return year * 10000 + month * 100 + day;
}

struct TaxRate {
  int percent;
  std::int32_t since;  // DateKey of the first day it applied
  std::int32_t until;  // DateKey of the first day it no longer applied; 0 while in force
  std::string_view name;
};

// In the order they took effect. Since 2019-10-01 two rates stand side by side: the standard
// rate and the reduced rate for food and newspapers.
inline constexpr std::array<TaxRate, 5> kTaxRates{{
    {3, DateKey(1989, 4, 1), DateKey(1997, 4, 1), "消費税 3%"},
    {5, DateKey(1997, 4, 1), DateKey(2014, 4, 1), "消費税 5%"},
    {8, DateKey(2014, 4, 1), DateKey(2019, 10, 1), "消費税 8%"},
    {10, DateKey(2019, 10, 1), 0, "標準税率 10%"},
    {8, DateKey(2019, 10, 1), 0, "軽減税率 8%"},
}};

// The rate in force on that date with this percentage, if there is one.
constexpr std::optional<TaxRate> RateOn(int percent, std::int32_t date) {
  for (const TaxRate& rate : kTaxRates) {
    if (rate.percent == percent && rate.since <= date && (rate.until == 0 || date < rate.until)) {
      return rate;
    }
  }
  return std::nullopt;
}

constexpr bool IsCurrentRate(int percent, std::int32_t date) {
  return RateOn(percent, date).has_value();
}

}  // namespace zeko::record
