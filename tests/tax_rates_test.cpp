// The rates in force by date, as data: whether the settings' standard and reduced rates are the
// law's on a day, and the single rates the window's hint names, both read from the one table.
#include "record/tax_rates.h"

#include <gtest/gtest.h>

#include <string>

#include "support/by_name.h"

namespace zeko::test {
namespace {

using record::DateKey;
using record::MatchSettings;
using record::SettingsMatch;

struct MatchRow {
  std::string name;
  int standard, reduced;
  std::int32_t date;
  SettingsMatch want;
};
// A row prints as its name; GoogleTest finds this through the row's namespace.
using test::PrintTo;  // NOLINT(misc-unused-using-decls)

class RatesInForce : public ::testing::TestWithParam<MatchRow> {};

TEST_P(RatesInForce, TellWhichSettingIsTheLaws) {
  const MatchRow& row = GetParam();
  EXPECT_EQ(MatchSettings(row.standard, row.reduced, row.date), row.want);
}

constexpr std::int32_t kToday = DateKey(2026, 12, 22);

INSTANTIATE_TEST_SUITE_P(
    Japan, RatesInForce,
    ::testing::Values(MatchRow{"TenAndEightToday", 10, 8, kToday, {true, true}},
                      MatchRow{"TheSeedsFiveToday", 5, 8, kToday, {false, true}},
                      MatchRow{"ReducedOffToday", 10, 10, kToday, {true, false}},
                      MatchRow{"ZeroAndOneMatchNothing", 0, 1, kToday, {false, false}},
                      MatchRow{"SwappedRates", 8, 10, kToday, {false, false}},
                      MatchRow{"FirstDayOfTwoRates", 10, 8, DateKey(2019, 10, 1), {true, true}},
                      // Before the split there was one rate, and no reduced rate to match.
                      MatchRow{"DayBeforeTheSplit", 8, 8, DateKey(2019, 9, 30), {true, false}},
                      MatchRow{"FivePercentIn2000", 5, 0, DateKey(2000, 1, 1), {true, false}},
                      MatchRow{"BeforeAnyConsumptionTax", 3, 0, DateKey(1989, 3, 31), {}},
                      // The table holds no rate that is not law yet: 2027 keeps today's.
                      MatchRow{"AprilTwentySeven", 10, 8, DateKey(2027, 4, 1), {true, true}}),
    ByName{});

// The single rates come from the table: each row gives its standard rate, then its reduced one,
// until the next row's first day.
TEST(RatesInForceTable, GivesTheRatesTheHintNames) {
  ASSERT_EQ(record::kTaxRates.size(), 5U);
  std::string all;
  for (const record::TaxRate& rate : record::kTaxRates) {
    all += std::string(rate.name) + " " + std::to_string(rate.since) + "-" +
           std::to_string(rate.until) + "; ";
  }
  EXPECT_EQ(all,
            "消費税 3% 19890401-19970401; 消費税 5% 19970401-20140401; "
            "消費税 8% 20140401-20191001; 標準税率 10% 20191001-0; 軽減税率 8% 20191001-0; ");
  static_assert(record::RatesOn(DateKey(2019, 10, 1))->reduced == 8);
  static_assert(!record::RatesOn(DateKey(1989, 3, 31)).has_value());
}

}  // namespace
}  // namespace zeko::test
