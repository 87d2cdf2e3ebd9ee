// Japan's consumption tax rates with the dates they took effect, kept here and nowhere else, so
// that a change of law is one new row of kRatesInForce. The record's window uses them to tell the
// operator when a rate in the settings is not one a shop may charge today; the program never
// changes a setting on its own.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace zeko::record {

// A calendar date as one comparable number: 2019-10-01 is 20191001.
constexpr std::int32_t DateKey(int year, int month, int day) {
  return year * 10000 + month * 100 + day;
}

// From its first day until the next row's: the standard rate, and the reduced rate for food and
// newspapers where the law has one (0: none).
struct RatesInForce {
  std::int32_t since;  // DateKey of the first day
  int standard;
  int reduced;
};

// The data, in the order the rates took effect. Only rates enacted into law belong here: a change
// that is announced but not yet law waits until it is.
inline constexpr std::array kRatesInForce{
    RatesInForce{DateKey(1989, 4, 1), 3, 0},
    RatesInForce{DateKey(1997, 4, 1), 5, 0},
    RatesInForce{DateKey(2014, 4, 1), 8, 0},
    RatesInForce{DateKey(2019, 10, 1), 10, 8},
};

// The rates in force on that date; nullopt before there was a consumption tax.
constexpr std::optional<RatesInForce> RatesOn(std::int32_t date) {
  std::optional<RatesInForce> found;
  for (const RatesInForce& row : kRatesInForce) {
    if (row.since <= date) found = row;
  }
  return found;
}

// How the settings compare with the law on a date: each is true when that setting is the rate in
// force. A reduced setting matches only where the law has a reduced rate.
struct SettingsMatch {
  bool standard = false;
  bool reduced = false;
  constexpr bool both() const { return standard && reduced; }
  friend constexpr bool operator==(SettingsMatch, SettingsMatch) = default;
};

constexpr SettingsMatch MatchSettings(int standard, int reduced, std::int32_t date) {
  const std::optional<RatesInForce> law = RatesOn(date);
  if (!law) return {};
  return {standard == law->standard, law->reduced != 0 && reduced == law->reduced};
}

// --- each rate on its own, as the window's hint names them ---

struct TaxRate {
  int percent;
  std::int32_t since;  // DateKey of the first day it applied
  std::int32_t until;  // DateKey of the first day it no longer applied; 0 while in force
  std::string_view name;
};

namespace rates_detail {

// A rate's name as text of its own ("標準税率 10%"), built from the data above.
struct Name {
  std::array<char, 32> bytes{};
  std::size_t size = 0;
  constexpr void add(std::string_view text) {
    for (const char c : text) bytes.at(size++) = c;
  }
  constexpr void add(int number) {
    if (number >= 10) add(number / 10);
    bytes.at(size++) = static_cast<char>('0' + number % 10);
  }
};

constexpr std::size_t RateCount() {
  std::size_t n = 0;
  for (const RatesInForce& row : kRatesInForce) n += row.reduced != 0 ? 2 : 1;
  return n;
}

// Each row gives its standard rate and then its reduced one, both until the next row.
template <class Each>
constexpr void ForEachRate(Each each) {
  for (std::size_t i = 0; i < kRatesInForce.size(); ++i) {
    const RatesInForce& row = kRatesInForce[i];
    const std::int32_t until = i + 1 < kRatesInForce.size() ? kRatesInForce[i + 1].since : 0;
    const bool two = row.reduced != 0;
    each(row.standard, row.since, until, two ? "標準税率 " : "消費税 ");
    if (two) each(row.reduced, row.since, until, "軽減税率 ");
  }
}

constexpr std::array<Name, RateCount()> MakeNames() {
  std::array<Name, RateCount()> names{};
  std::size_t k = 0;
  ForEachRate([&](int percent, std::int32_t, std::int32_t, std::string_view kind) {
    names.at(k).add(kind);
    names.at(k).add(percent);
    names.at(k).add("%");
    ++k;
  });
  return names;
}

inline constexpr std::array<Name, RateCount()> kNames = MakeNames();

constexpr std::array<TaxRate, RateCount()> MakeRates() {
  std::array<TaxRate, RateCount()> rates{};
  std::size_t k = 0;
  ForEachRate([&](int percent, std::int32_t since, std::int32_t until, std::string_view) {
    rates.at(k) = {percent, since, until, {kNames.at(k).bytes.data(), kNames.at(k).size}};
    ++k;
  });
  return rates;
}

}  // namespace rates_detail

// Every rate with the days it applied, in the order they took effect.
inline constexpr std::array<TaxRate, rates_detail::RateCount()> kTaxRates =
    rates_detail::MakeRates();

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
