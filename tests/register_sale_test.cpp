// 売上, ｷｬﾝｾﾙ, 合計金額コピー and クリア: what a sale registers, what it refuses whole, and
// what the total's buttons do.
#include <gtest/gtest.h>

#include <string>

#include "support/by_name.h"
#include "support/register_helpers.h"

namespace zeko::test {
namespace {

// A row prints as its name; GoogleTest finds this through the row's namespace.
using test::PrintTo;  // NOLINT(misc-unused-using-decls)

// A sale typed into the sales field and registered.
Session& Sell(Session& s, std::string_view sales) {
  Fill(s, s.reg.txt販売金額, sales);
  return s.press(s.reg.btnUpdate);
}

// A registered sale leaves a fresh screen with the total grown.
RegisterState Registered(const char* total, const char* saved) {
  return {.total = total, .saved = saved};
}

class Sale : public ::testing::TestWithParam<Script> {};

TEST_P(Sale, RegistersOrRefusesWhole) {
  RunScript(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Register, Sale,
    ::testing::Values(
        // 1000 x 3 = 3000, less 10 %: the quantity goes first, then the discount.
        Script{"AppliesQuantityThenDiscount",
               [](Session& s) {
                 Fill(s, s.reg.txt販売金額, "1000");
                 s.press(s.reg.btnCount).keypad("3");
                 Fill(s, s.reg.txt割引率, "10");
                 s.press(s.reg.btnUpdate);
               },
               Registered("2700", "3000"),
               {}},
        Script{"DoesNotMultiplyAgain",
               [](Session& s) {
                 Fill(s, s.reg.txt販売金額, "300");
                 s.press(s.reg.btnCount)
                     .keypad("3")
                     .press(s.reg.keypad.btnEnter)
                     .press(s.reg.btnUpdate);
               },
               Registered("900", "900"),
               {}},
        Script{"DoesNotDiscountAgain",
               [](Session& s) {
                 Fill(s, s.reg.txt販売金額, "1000");
                 Fill(s, s.reg.txt割引率, "15").key(rt::kKeyEnter);
                 s.press(s.reg.btnUpdate);
               },
               Registered("850", "850"),
               {}},
        // The zero discount still runs and cuts the fraction.
        Script{"ZeroDiscountCutsTheFraction",
               [](Session& s) { Sell(s, "12.5"); },
               Registered("12", "12.5"),
               {}},
        Script{"ZeroQuantityAppliesNone",
               [](Session& s) {
                 Fill(s, s.reg.txt販売金額, "1000");
                 s.press(s.reg.btnCount).press(s.reg.btnUpdate);
               },
               Registered("1000", "1000"),
               {}},
        Script{"AfterAPresetEnablesEverythingAgain",
               [](Session& s) {
                 Fill(s, s.reg.txt販売金額, "1000");
                 s.press(s.reg.btn割引率[2]).press(s.reg.btnUpdate);
               },
               Registered("800", "800"),
               {}},
        // A discount applied by Enter keeps its flag, so the fraction the tax left stays too.
        Script{"KeepsAFractionWhenTheDiscountWasApplied",
               [](Session& s) {
                 Fill(s, s.reg.txt販売金額, "850");
                 Fill(s, s.reg.txt割引率, "0").key(rt::kKeyEnter);
                 s.press(s.reg.btnTax).press(s.reg.btnUpdate);
               },
               Registered("892.5", "892.5"),
               {}},
        Script{"TotalGrows",
               [](Session& s) { Sell(Sell(s, "1500"), "250"); },
               Registered("1750", "250"),
               {}},
        Script{"EmptySalesIsRefused",
               [](Session& s) { s.press(s.reg.keypad.btnBackSpace).press(s.reg.btnUpdate); },
               {.sales = ""},
               {Warning(kEnterSales)}},
        // BACK emptied the quantity with the focus on the key, so no check saw it.
        Script{"EmptiedQuantityIsRefused",
               [](Session& s) {
                 Fill(s, s.reg.txt販売金額, "1000");
                 s.press(s.reg.btnCount).press(s.reg.keypad.btnBackSpace).press(s.reg.btnUpdate);
               },
               {.sales = "1000", .quantity = "0", .current = kQuantity, .focus = "txt個数"},
               {Warning(kNotANumber)}},
        Script{"KeyedSalesMinusPointIsRefused",
               [](Session& s) {
                 s.keypad("5")
                     .press(s.reg.keypad.btnSymbol)
                     .press(s.reg.keypad.btnBackSpace)
                     .keypad(".");
                 s.press(s.reg.btnUpdate);
               },
               {},
               {Warning(kNotANumber)}},
        // Nothing of the sale is applied: the preset's amount and disabled states stay.
        Script{"AmountBeyondMoneyIsRefused",
               [](Session& s) {
                 Fill(s, s.reg.txt販売金額, "100000000000000000000");
                 s.press(s.reg.btn割引率[1]).press(s.reg.btnUpdate);
               },
               {.saved = "100000000000000000000", .presets = "000", .discountOn = false},
               {Warning(kNotANumber)}},
        Script{"TotalThatWouldOverflowIsKept",
               [](Session& s) { Sell(Sell(s, "900000000000000"), "100000000000000"); },
               {.sales = "100000000000000",
                .total = "900000000000000",
                .saved = "900000000000000",
                .focus = "btnUpdate"},
               {Warning(kNotANumber)}},
        // The focus cannot go to the disabled field: the warning, and the sale goes on.
        Script{"RefusedRateInTheDisabledFieldLetsTheSaleGoOn",
               [](Session& s) {
                 Fill(s, s.reg.txt販売金額, "1000");
                 s.focus(s.reg.txt割引率).press(s.reg.btn割引率[1]).keypad("150");
                 s.press(s.reg.btnUpdate);
               },
               Registered("900", "900"),
               {Warning(kRateRange)}},
        // Keyed with the focus on the keys, the rate meets its first check in the sale; read
        // whole it would register -4.
        Script{"RateJustAboveHundredIsNotApplied",
               [](Session& s) {
                 Fill(s, s.reg.txt販売金額, "1000");
                 s.focus(s.reg.txt割引率).keypad("100.4").press(s.reg.btnUpdate);
               },
               Registered("1000", "1000"),
               {Warning(kRateRange)}}),
    ByName{});

TEST(Sale, KeepsTheRegisteredAmountInTheModule) {
  Session s;
  Fill(s, s.reg.txt販売金額, "1000");
  s.press(s.reg.btnCount).keypad("3");
  Fill(s, s.reg.txt割引率, "10");
  s.press(s.reg.btnUpdate);
  EXPECT_EQ(s.program.module.cur販売金額, rt::TextToMoney("2700"));
}

// The overflow lost nothing: with the total cleared the same sale goes through.
TEST(Sale, ARefusedTotalCanBeClearedAndTheSaleRegistered) {
  Session s;
  Sell(Sell(s, "900000000000000"), "100000000000000");
  s.boxes->answers.push_back(rt::Answer::Yes);
  s.press(s.reg.btnCLear2).press(s.reg.btnUpdate);
  EXPECT_EQ(Snapshot(s), Registered("100000000000000", "100000000000000"));
}

// ---------------------------------------------------------------------------------------------
// ｷｬﾝｾﾙ

class Cancel : public ::testing::TestWithParam<Script> {};

TEST_P(Cancel, PutsTheSavedAmountBack) {
  RunScript(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Register, Cancel,
    ::testing::Values(
        Script{"AfterAPreset",
               [](Session& s) {
                 Fill(s, s.reg.txt販売金額, "1000");
                 s.press(s.reg.btn割引率[2]).press(s.reg.btnCancel);
               },
               {.sales = "1000", .saved = "1000", .focus = "btnCancel"},
               {}},
        Script{"AfterPresetAndTax",
               [](Session& s) {
                 Fill(s, s.reg.txt販売金額, "1000");
                 s.press(s.reg.btn割引率[1]).press(s.reg.btnTax).press(s.reg.btnCancel);
               },
               {.sales = "1000", .saved = "1000", .focus = "btnCancel"},
               {}},
        Script{"BeforeAnythingWasSaved",
               [](Session& s) { s.press(s.reg.btnCancel); },
               {.sales = "", .focus = "btnCancel"},
               {}},
        // The quantity goes back to "1" and the discount text stays, flags and all.
        Script{"KeepsTheFlagsAndTheRate",
               [](Session& s) {
                 Fill(s, s.reg.txt販売金額, "1000");
                 Fill(s, s.reg.txt割引率, "10").key(rt::kKeyEnter);
                 s.press(s.reg.btnCount)
                     .keypad("3")
                     .press(s.reg.keypad.btnEnter)
                     .press(s.reg.btnCancel);
               },
               {.sales = "900",
                .discount = "10",
                .saved = "900",
                .current = kQuantity,
                .focus = "btnCancel",
                .quantityFlag = true,
                .discountFlag = true},
               {}},
        // What Enter applied and was cancelled is not applied again.
        Script{"ThenASaleDoesNotMultiplyAgain",
               [](Session& s) {
                 Fill(s, s.reg.txt販売金額, "300");
                 s.press(s.reg.btnCount).keypad("3").press(s.reg.keypad.btnEnter);
                 s.press(s.reg.btnCancel).press(s.reg.btnUpdate);
               },
               Registered("300", "300"),
               {}},
        // A registration does not clear the saved amount.
        Script{"RightAfterASaleBringsBackAnEarlierAmount",
               [](Session& s) { Sell(s, "12.5").press(s.reg.btnCancel); },
               {.sales = "12.5", .total = "12", .saved = "12.5", .focus = "btnCancel"},
               {}},
        Script{"ByEscKeepsTheFocus",
               [](Session& s) {
                 Fill(s, s.reg.txt販売金額, "1000");
                 s.press(s.reg.btn割引率[3]).focus(s.reg.txt個数).key(rt::kKeyEsc);
               },
               {.sales = "1000", .saved = "1000", .current = kQuantity, .focus = "txt個数"},
               {}}),
    ByName{});

// ---------------------------------------------------------------------------------------------
// 合計金額コピー and クリア

TEST(Copy, PutsTheTotalOnTheClipboardAndSelectsIt) {
  Session s;
  Sell(s, "2700");
  s.clipboard->setText("before");
  s.press(s.reg.btnCopy);
  EXPECT_EQ(s.clipboard->text(), "2700");
  EXPECT_EQ(s.boxes->log, std::vector{CopiedBox("2700")});
  EXPECT_EQ(Snapshot(s), (RegisterState{.total = "2700", .saved = "2700", .focus = "txt合計金額"}));
  EXPECT_EQ(s.reg.txt合計金額.selStart(), 0);
  EXPECT_EQ(s.reg.txt合計金額.selLength(), 4);
}

TEST(Copy, AFractionOfTheTotalIsCopiedAsShown) {
  Session s;
  Fill(s, s.reg.txt販売金額, "850");
  Fill(s, s.reg.txt割引率, "0").key(rt::kKeyEnter);
  s.press(s.reg.btnTax).press(s.reg.btnUpdate).press(s.reg.btnCopy);
  EXPECT_EQ(s.clipboard->text(), "892.5");
  EXPECT_EQ(s.reg.txt合計金額.selectedText(), "892.5");
}

struct ClearRow {
  const char* name;
  rt::Answer answer;
  const char* total;
};

class Clear : public ::testing::TestWithParam<ClearRow> {};

TEST_P(Clear, AsksFirst) {
  Session s;
  Sell(s, "1500");
  s.boxes->answers.push_back(GetParam().answer);
  s.press(s.reg.btnCLear2);
  EXPECT_EQ(s.boxes->log, std::vector{ClearQuestion()});
  EXPECT_EQ(Snapshot(s),
            (RegisterState{.total = GetParam().total, .saved = "1500", .focus = "btnCLear2"}));
}

INSTANTIATE_TEST_SUITE_P(Register, Clear,
                         ::testing::Values(ClearRow{"Yes", rt::Answer::Yes, "0"},
                                           ClearRow{"No", rt::Answer::No, "1500"},
                                           ClearRow{"Cancel", rt::Answer::Cancel, "1500"}),
                         ByName{});

}  // namespace
}  // namespace zeko::test
