// The entry fields' checks on the Enter key and on losing the focus, and the event order around
// them: a warning uses the press up, Esc runs no check, Enter in the discount field is no loss of
// focus.
#include <gtest/gtest.h>

#include "support/by_name.h"
#include "support/register_helpers.h"

namespace zeko::test {
namespace {

// A row prints as its name; GoogleTest finds this through the row's namespace.
using test::PrintTo;  // NOLINT(misc-unused-using-decls)

// BACK on the keypad empties the sales field without a check, as the focus stays on the key.
void EmptySales(Session& s) {
  s.press(s.reg.keypad.btnBackSpace);
}

class FieldCheck : public ::testing::TestWithParam<Script> {};

TEST_P(FieldCheck, WarnsAndResets) {
  RunScript(GetParam());
}

// A rate typed into the discount field, which then loses the focus to the quantity field.
Script RateLeaving(const char* name, const std::string& typed, const char* left,
                   std::vector<rt::Box> boxes) {
  return {name,
          [typed](Session& s) {
            Fill(s, s.reg.txt割引率, typed);
            s.focus(s.reg.txt個数);
          },
          {.discount = left, .current = kQuantity, .focus = "txt個数"},
          std::move(boxes)};
}

INSTANTIATE_TEST_SUITE_P(
    Register, FieldCheck,
    ::testing::Values(
        Script{"SalesEmptyEnterKeepsEmpty",
               [](Session& s) { Fill(s, s.reg.txt販売金額, "").key(rt::kKeyEnter); },
               {.sales = ""},
               {Warning(kEnterSales)}},
        Script{"SalesEmptyLeavingBecomesZero",
               [](Session& s) { Fill(s, s.reg.txt販売金額, "").focus(s.reg.txt個数); },
               {.current = kQuantity, .focus = "txt個数"},
               {Warning(kNotANumber)}},
        Script{"SalesLettersEnterKeepsTheFocus",
               [](Session& s) { Fill(s, s.reg.txt販売金額, "12a").key(rt::kKeyEnter); },
               {},
               {Warning(kNotANumber)}},
        Script{"SalesNegativeEnterDoesNothing",
               [](Session& s) { Fill(s, s.reg.txt販売金額, "-5").key(rt::kKeyEnter); },
               {.sales = "-5"},
               {}},
        Script{"SalesFractionEnterDoesNothing",
               [](Session& s) { Fill(s, s.reg.txt販売金額, "12.5").key(rt::kKeyEnter); },
               {.sales = "12.5"},
               {}},
        Script{"SalesLettersLeavingBecomeZero",
               [](Session& s) { Fill(s, s.reg.txt販売金額, "x1").focus(s.reg.txt割引率); },
               {.current = kDiscount, .focus = "txt割引率"},
               {Warning(kNotANumber)}},
        // The sales field takes the focus back, resetting the quantity; the rate stays as typed.
        Script{"DiscountLeavingWithoutSalesSendsTheFocusBack",
               [](Session& s) {
                 EmptySales(s);
                 Fill(s, s.reg.txt割引率, "abc");
                 s.focus(s.reg.txt個数);
               },
               {.sales = "", .discount = "abc"},
               {Warning(kEnterSales)}},
        RateLeaving("RateAboveHundred", "150", "0", {Warning(kRateRange)}),
        RateLeaving("RateHundredPasses", "100", "100", {}),
        RateLeaving("RateZeroPasses", "0", "0", {}),
        RateLeaving("RateFractionPasses", "12.5", "12.5", {}),
        RateLeaving("RateNegative", "-1", "0", {Warning(kRateRange)}),
        RateLeaving("RateJustAboveHundred", "100.4", "0", {Warning(kRateRange)}),
        RateLeaving("RateJustBelowZero", "-0.4", "0", {Warning(kRateRange)}),
        RateLeaving("RateBeyondLong", "12345678901", "0", {Warning(kRateRange)}),
        RateLeaving("RateBeyondDouble", "1" + std::string(400, '0'), "0",
                    {Warning(kRateRange)}),
        RateLeaving("RateLetters", "abc", "0", {Warning(kNotANumber)}),
        RateLeaving("RateEmpty", "", "0", {Warning(kNotANumber)}),
        RateLeaving("RateLonePoint", ".", "0", {Warning(kNotANumber)}),
        // After a typed discount every preset is disabled; the rate is refused all the same.
        Script{"RateLettersWhilePresetsDisabled",
               [](Session& s) {
                 Fill(s, s.reg.txt販売金額, "1000");
                 Fill(s, s.reg.txt割引率, "10").key(rt::kKeyEnter);
                 Fill(s, s.reg.txt割引率, "abc");
                 s.focus(s.reg.txt個数);
               },
               {.sales = "900",
                .saved = "1000",
                .current = kQuantity,
                .focus = "txt個数",
                .presets = "000",
                .discountFlag = true},
               {Warning(kNotANumber)}},
        Script{"QuantityEmptyLeavingBecomesZero",
               [](Session& s) { Fill(s, s.reg.txt個数, "").focus(s.reg.txt割引率); },
               {.quantity = "0", .current = kDiscount, .focus = "txt割引率"},
               {Warning(kNotANumber)}},
        Script{"QuantityLettersLeavingBecomeZero",
               [](Session& s) { Fill(s, s.reg.txt個数, "x").focus(s.reg.txt割引率); },
               {.quantity = "0", .current = kDiscount, .focus = "txt割引率"},
               {Warning(kNotANumber)}},
        Script{"QuantityEnterGoesToTheEnterButtonOnly",
               [](Session& s) {
                 Fill(s, s.reg.txt販売金額, "300");
                 Fill(s, s.reg.txt個数, "3").key(rt::kKeyEnter);
               },
               {.sales = "300", .quantity = "3", .current = kQuantity, .focus = "btnEnter"},
               {}},
        Script{"QuantityLettersEnterAreCheckedOnTheWay",
               [](Session& s) { Fill(s, s.reg.txt個数, "x").key(rt::kKeyEnter); },
               {.quantity = "0", .current = kQuantity, .focus = "btnEnter"},
               {Warning(kNotANumber)}},
        // Typed into the field, the Enter key reaches KeyPress as character 13 too.
        Script{"QuantityEnterTypedAsACharacter",
               [](Session& s) { Fill(s, s.reg.txt個数, "4\r5"); },
               {.quantity = "4", .current = kQuantity, .focus = "btnEnter"},
               {}},
        // Esc presses ｷｬﾝｾﾙ without taking the focus, so the letters meet no check.
        Script{"EscCancelsWithoutACheck",
               [](Session& s) {
                 Fill(s, s.reg.txt販売金額, "1000");
                 s.press(s.reg.btnTax);
                 Fill(s, s.reg.txt販売金額, "x").key(rt::kKeyEsc);
               },
               {.sales = "1000", .saved = "1000"},
               {}},
        // Enter in the discount field is a key, not a loss of focus: the discount refuses the
        // empty amount, and the focus it sends to the sales field then runs the field's check.
        Script{"DiscountEnterWithoutSalesWarnsAgainOnTheWayOut",
               [](Session& s) {
                 EmptySales(s);
                 Fill(s, s.reg.txt割引率, "10").key(rt::kKeyEnter);
               },
               {.sales = "", .discount = "10"},
               {Warning(kEnterSales), Warning(kEnterSales)}}),
    ByName{});

// The check runs before the button's Click; a warning uses the press up, and the next press
// finds the text as the check left it. (A check that passes lets the press through at once:
// TypedDiscount's EnterButtonAppliesIt.)
TEST(EventOrder, AWarningOnLeavingUsesThePressUp) {
  Session s;
  Fill(s, s.reg.txt販売金額, "1000");
  Fill(s, s.reg.txt割引率, "150");
  s.press(s.reg.btnUpdate);
  EXPECT_EQ(Snapshot(s),
            (RegisterState{.sales = "1000", .current = kDiscount, .focus = "btnUpdate"}));
  EXPECT_EQ(s.boxes->log, std::vector{Warning(kRateRange)});
  s.press(s.reg.btnUpdate);
  EXPECT_EQ(Snapshot(s), (RegisterState{.total = "1000", .saved = "1000"}));
  EXPECT_EQ(s.boxes->log.size(), 1u);
}

}  // namespace
}  // namespace zeko::test
