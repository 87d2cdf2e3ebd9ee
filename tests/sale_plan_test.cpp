// PlanSale on its own: what 売上 would apply and register for given texts and flags, or why it
// refuses. The screen-level sale tests show the same outcomes on the fields; this table also pins
// what the plan reports about the steps 売上 takes itself (the count, the rate), which no field
// shows.
#include "register/sale_plan.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "register/messages.h"
#include "support/by_name.h"

namespace zeko::test {
namespace {

// A row prints as its name; GoogleTest finds this through the row's namespace.
using test::PrintTo;  // NOLINT(misc-unused-using-decls)

// One line for the whole plan, so a row compares everything at once.
std::string Describe(const SalePlan& plan) {
  if (const auto* refused = std::get_if<SaleRefused>(&plan)) {
    switch (refused->why) {
      case SaleRefused::Why::NoSales:
        return "refused: no sales";
      case SaleRefused::Why::TotalFull:
        return "refused: total full";
      case SaleRefused::Why::NotANumber:
        return refused->field == Fault::Quantity ? "refused: quantity" : "refused: sales";
    }
  }
  const SaleSteps& sale = std::get<SaleSteps>(plan);
  std::string out;
  if (sale.quantity) {
    out += "x" + rt::LongToText(sale.quantity->count) + " (\"" + sale.quantity->quantity +
           "\") -> " + sale.quantity->sales + "; ";
  }
  if (sale.rateRefusal) out += "rate refused: " + std::string(*sale.rateRefusal) + "; ";
  if (sale.discount) {
    out += "less " + rt::DoubleToText(sale.discount->rate) + "% -> " + sale.discount->sales + "; ";
  }
  return out + "amount " + rt::MoneyToText(sale.amount) + ", total " + rt::MoneyToText(sale.total);
}

struct PlanRow {
  const char* name;
  SaleInput in;
  const char* want;
};

class Plan : public ::testing::TestWithParam<PlanRow> {};

TEST_P(Plan, WorksTheSaleOutOnce) {
  EXPECT_EQ(Describe(PlanSale(GetParam().in)), GetParam().want);
}

constexpr bool kApplied = true;

INSTANTIATE_TEST_SUITE_P(
    Sale, Plan,
    ::testing::Values(
        PlanRow{"QuantityThenDiscount",
                {"1000", "10", "3", "0"},
                "x3 (\"3\") -> 3000; less 10% -> 2700; amount 2700, total 2700"},
        PlanRow{"TheDefaultQuantityOneStillMultiplies",
                {"12.5", "0", "1", "100"},
                "x1 (\"1\") -> 12.5; less 0% -> 12; amount 12, total 112"},
        PlanRow{"QuantityReadAsItsNearestWholeNumber",
                {"1000", "", "2.6", "0"},
                "x3 (\"2.6\") -> 3000; amount 3000, total 3000"},
        PlanRow{"ZeroQuantityMultipliesNothing",
                {"1000", "0", "0", "0"},
                "less 0% -> 1000; amount 1000, total 1000"},
        PlanRow{"AppliedByEnterNotAgain",
                {"850", "15", "3", "50", kApplied, kApplied},
                "amount 850, total 900"},
        PlanRow{"EmptyDiscountKeepsTheFraction",
                {"12.5", "", "1", "0", kApplied},
                "amount 12.5, total 12.5"},
        PlanRow{"RateAboveHundredIsRefusedAndTheSaleGoesOn",
                {"1000", "100.4", "1", "0"},
                "x1 (\"1\") -> 1000; rate refused: 割引率は 0%～100%にして下さい; amount 1000, "
                "total 1000"},
        PlanRow{"RateThatIsNoNumberIsRefusedAndTheSaleGoesOn",
                {"1000", "a", "1", "0", kApplied},
                "rate refused: 数値以外は入力できません; amount 1000, total 1000"},
        PlanRow{"EmptyTotalCountsAsZero",
                {"250", "0", "1", ""},
                "x1 (\"1\") -> 250; less 0% -> 250; amount 250, total 250"},
        PlanRow{"EmptySales", {"", "0", "1", "0"}, "refused: no sales"},
        PlanRow{
            "EmptyQuantityEvenWhenApplied", {"1000", "0", "", "0", kApplied}, "refused: quantity"},
        PlanRow{"QuantityBeyondALong", {"1000", "0", "99999999999", "0"}, "refused: quantity"},
        PlanRow{"SalesThatIsNoNumber", {"-.", "0", "1", "0"}, "refused: sales"},
        PlanRow{"SalesNoNumberWithNothingLeftToApply",
                {"12a", "0", "1", "0", kApplied, kApplied},
                "refused: sales"},
        PlanRow{"ProductBeyondMoney", {"900000000000000", "0", "100", "0"}, "refused: sales"},
        PlanRow{"TotalThatWouldOverflow",
                {"100000000000000", "0", "1", "900000000000000"},
                "refused: total full"}),
    ByName{});

}  // namespace
}  // namespace zeko::test
