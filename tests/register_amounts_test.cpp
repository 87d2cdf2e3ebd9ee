// Quantity, discount and tax: the Enter button's three branches, the Enter key in the discount
// field, the presets (10, 20, 30) and the tax button (5 %), with the saved amount, the enabled
// states and the flags each leaves.
#include <gtest/gtest.h>

#include <string>

#include "support/by_name.h"
#include "support/register_helpers.h"

namespace zeko::test {
namespace {

// ---------------------------------------------------------------------------------------------
// The typed discount

// Sales "1000", the rate typed, then the Enter key in the discount field or the Enter button.
Script ByKey(const char* name, const char* rate, RegisterState want, std::vector<rt::Box> boxes) {
  return {name,
          [rate](Session& s) {
            Fill(s, s.reg.txt販売金額, "1000");
            Fill(s, s.reg.txt割引率, rate).key(rt::kKeyEnter);
          },
          std::move(want), std::move(boxes)};
}

// What an applied rate leaves, the focus still in the discount field.
RegisterState Applied(const char* sales, const char* rate) {
  return {.sales = sales,
          .discount = rate,
          .saved = "1000",
          .current = kDiscount,
          .focus = "txt割引率",
          .presets = "000",
          .discountFlag = true};
}

// A refused rate: "0" in its place, the focus there, the amount untouched.
RegisterState Refused() {
  return {.sales = "1000", .current = kDiscount, .focus = "txt割引率"};
}

// Sales "1000", the rate built on the keypad with the focus on the keys, so that no check sees
// it, then the Enter button.
Script KeyedThenEnterButton(const char* name, const char* keys, RegisterState want,
                            std::vector<rt::Box> boxes) {
  return {name,
          [keys](Session& s) {
            Fill(s, s.reg.txt販売金額, "1000");
            s.focus(s.reg.txt割引率).keypad(keys).press(s.reg.keypad.btnEnter);
          },
          std::move(want), std::move(boxes)};
}

class TypedDiscount : public ::testing::TestWithParam<Script> {};

TEST_P(TypedDiscount, AppliesTheExactRateWithinZeroToHundred) {
  RunScript(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Register, TypedDiscount,
    ::testing::Values(
        ByKey("Fifteen", "15", Applied("850", "15"), {}),
        ByKey("Fraction", "12.5", Applied("875", "12.5"), {}),
        ByKey("Hundred", "100", Applied("0", "100"), {}),
        ByKey("ZeroStillDisablesThePresets", "0", Applied("1000", "0"), {}),
        ByKey("AboveHundred", "101", Refused(), {Warning(kRateRange)}),
        ByKey("Letters", "abc", Refused(), {Warning(kNotANumber)}),
        // Read as its nearest whole number, 100.4 would pass and turn 1000 into -4, and -0.4
        // into 1004.
        ByKey("JustAboveHundredIsRefused", "100.4", Refused(), {Warning(kRateRange)}),
        ByKey("JustBelowZeroIsRefused", "-0.4", Refused(), {Warning(kRateRange)}),
        ByKey("ElevenDigits", "12345678901", Refused(), {Warning(kRateRange)}),
        // The field's check passes on the way to the button, so the press goes through at once.
        Script{"EnterButtonAppliesIt",
               [](Session& s) {
                 Fill(s, s.reg.txt販売金額, "1000");
                 Fill(s, s.reg.txt割引率, "15");
                 s.press(s.reg.keypad.btnEnter);
               },
               {.sales = "850",
                .discount = "15",
                .saved = "1000",
                .current = kDiscount,
                .focus = "btnEnter",
                .presets = "000",
                .discountFlag = true},
               {}},
        KeyedThenEnterButton("EnterButtonRefusesJustAboveHundred", "100.4", Refused(),
                             {Warning(kRateRange)}),
        Script{"EnterButtonRefusesAKeyedLoneMinus",
               [](Session& s) {
                 Fill(s, s.reg.txt販売金額, "1000");
                 s.focus(s.reg.txt割引率).keypad("5");
                 s.press(s.reg.keypad.btnSymbol)
                     .press(s.reg.keypad.btnBackSpace)
                     .press(s.reg.keypad.btnEnter);
               },
               Refused(),
               {Warning(kNotANumber)}},
        // Each use multiplies again; the second saves the amount the first left.
        Script{"TwiceMultipliesTwice",
               [](Session& s) {
                 Fill(s, s.reg.txt販売金額, "1000");
                 Fill(s, s.reg.txt割引率, "10").key(rt::kKeyEnter).key(rt::kKeyEnter);
               },
               {.sales = "810",
                .discount = "10",
                .saved = "900",
                .current = kDiscount,
                .focus = "txt割引率",
                .presets = "000",
                .discountFlag = true},
               {}},
        // The amount the Enter key finds is no number: refused before anything is saved.
        Script{"KeyedSalesMinusIsRefused",
               [](Session& s) {
                 s.keypad("5").press(s.reg.keypad.btnSymbol).press(s.reg.keypad.btnBackSpace);
                 Fill(s, s.reg.txt割引率, "10").key(rt::kKeyEnter);
               },
               {.discount = "10"},
               {Warning(kNotANumber)}}),
    ByName{});

// ---------------------------------------------------------------------------------------------
// The presets

// The sales text typed, then preset k pressed.
Script Preset(const char* name, const std::string& sales, int k, RegisterState want,
              std::vector<rt::Box> boxes = {}) {
  return {name,
          [sales, k](Session& s) {
            Fill(s, s.reg.txt販売金額, sales);
            s.press(s.reg.btn割引率[k]);
          },
          std::move(want), std::move(boxes)};
}

// A preset disables itself and its neighbours; the focus passes on over them to 売上.
RegisterState AfterPreset(const char* sales, const char* saved) {
  return {
      .sales = sales, .saved = saved, .focus = "btnUpdate", .presets = "000", .discountOn = false};
}

class PresetDiscount : public ::testing::TestWithParam<Script> {};

TEST_P(PresetDiscount, AppliesTheFileRate) {
  RunScript(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Register, PresetDiscount,
    ::testing::Values(
        Preset("TenOn899", "899", 1, AfterPreset("809", "899")),
        Preset("TwentyOn1234", "1234", 2, AfterPreset("987", "1234")),
        Preset("ThirtyOn999", "999", 3, AfterPreset("699", "999")),
        Preset("TenOnNegative", "-899", 1, AfterPreset("-809", "-899")),
        Preset("KeepsDecimalsOnlyBeforeThePoint", "12.99", 1, AfterPreset("11", "12.99")),
        // Too large for Money but not for a Double: the discount only uses a
        // Double, and 売上 refuses it later.
        Preset("BeyondMoney", "100000000000000000000", 1,
               AfterPreset("90000000000000000000", "100000000000000000000")),
        Preset("BeyondDouble", "1" + std::string(400, '0'), 1, {.focus = "txt販売金額"},
               {Warning(kNotANumber)}),
        Script{"EmptySalesIsRefused",
               [](Session& s) { s.press(s.reg.keypad.btnBackSpace).press(s.reg.btn割引率[1]); },
               {.sales = ""},
               {Warning(kEnterSales)}},
        Script{"KeyedSalesMinusIsRefused",
               [](Session& s) {
                 s.keypad("5").press(s.reg.keypad.btnSymbol).press(s.reg.keypad.btnBackSpace);
                 s.press(s.reg.btn割引率[2]);
               },
               {},
               {Warning(kNotANumber)}},
        // The typed rate is left alone: 売上 applies it on top of the preset.
        Script{"LeavesATypedRate",
               [](Session& s) {
                 Fill(s, s.reg.txt販売金額, "1000");
                 Fill(s, s.reg.txt割引率, "5");
                 s.press(s.reg.btn割引率[1]);
               },
               {.sales = "900",
                .discount = "5",
                .saved = "1000",
                .current = kDiscount,
                .focus = "btnUpdate",
                .presets = "000",
                .discountOn = false},
               {}}),
    ByName{});

// ---------------------------------------------------------------------------------------------
// The quantity and the sales branches of the Enter button

// The sales text and the quantity typed, then the Enter button.
Script Quantity(const char* name, const char* sales, const char* quantity, RegisterState want,
                std::vector<rt::Box> boxes = {}) {
  return {name,
          [sales, quantity](Session& s) {
            Fill(s, s.reg.txt販売金額, sales);
            Fill(s, s.reg.txt個数, quantity);
            s.press(s.reg.keypad.btnEnter);
          },
          std::move(want), std::move(boxes)};
}

RegisterState Multiplied(const char* sales, const char* quantity, const char* saved) {
  return {.sales = sales,
          .quantity = quantity,
          .saved = saved,
          .current = kQuantity,
          .focus = "btnEnter",
          .quantityFlag = true};
}

class EnterButton : public ::testing::TestWithParam<Script> {};

TEST_P(EnterButton, ActsOnTheCurrentField) {
  RunScript(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Register, EnterButton,
    ::testing::Values(
        Quantity("ThreeTimes300", "300", "3", Multiplied("900", "3", "300")),
        Quantity("KeepsTheAmountsDecimals", "12.5", "2", Multiplied("25", "2", "12.5")),
        Quantity("ReadsTheQuantityWhole", "300", "2.4", Multiplied("600", "2.4", "300")),
        Quantity("ZeroQuantity", "300", "0", Multiplied("0", "0", "300")),
        // BACK on the keypad empties the quantity without a check: Enter only skips the product.
        Script{
            "EmptyQuantityOnlySkipsTheProduct",
            [](Session& s) {
              Fill(s, s.reg.txt販売金額, "300");
              s.press(s.reg.btnCount).press(s.reg.keypad.btnBackSpace).press(s.reg.keypad.btnEnter);
            },
            Multiplied("300", "", "300"),
            {}},
        Quantity("QuantityBeyondLong", "300", "3000000000",
                 {.sales = "300", .quantity = "0", .current = kQuantity, .focus = "txt個数"},
                 {Warning(kNotANumber)}),
        // The sales field takes the focus, which resets the quantity to "1".
        Quantity("SalesBeyondMoney", "1000000000000000", "2", {}, {Warning(kNotANumber)}),
        Quantity("ProductBeyondMoney", "900000000000000", "100", {}, {Warning(kNotANumber)}),
        Script{"KeyedSalesMinusIsRefused",
               [](Session& s) {
                 s.keypad("5").press(s.reg.keypad.btnSymbol).press(s.reg.keypad.btnBackSpace);
                 s.press(s.reg.btnCount).keypad("3").press(s.reg.keypad.btnEnter);
               },
               {},
               {Warning(kNotANumber)}},
        // After a preset the quantity saves the discounted amount.
        Script{"AfterAPresetSavesTheDiscountedAmount",
               [](Session& s) {
                 Fill(s, s.reg.txt販売金額, "1000");
                 s.press(s.reg.btn割引率[1]).press(s.reg.btnCount).keypad("2");
                 s.press(s.reg.keypad.btnEnter);
               },
               {.sales = "1800",
                .quantity = "2",
                .saved = "900",
                .current = kQuantity,
                .focus = "btnEnter",
                .presets = "000",
                .discountOn = false,
                .quantityFlag = true},
               {}},
        Script{"OnTheSalesFieldOnlySaves",
               [](Session& s) {
                 Fill(s, s.reg.txt販売金額, "1200");
                 s.press(s.reg.keypad.btnEnter);
               },
               {.sales = "1200", .saved = "1200", .focus = "btnEnter"},
               {}}),
    ByName{});

// ---------------------------------------------------------------------------------------------
// The tax

// The tax button disables itself; the focus passes on to the next key in tab order.
RegisterState Taxed(const char* sales, const char* saved) {
  return {.sales = sales, .saved = saved, .focus = "btnNUM(6)", .taxOn = false};
}

Script Tax(const char* name, const char* sales, RegisterState want,
           std::vector<rt::Box> boxes = {}) {
  return {name,
          [sales](Session& s) {
            Fill(s, s.reg.txt販売金額, sales);
            s.press(s.reg.btnTax);
          },
          std::move(want), std::move(boxes)};
}

// Sales "850", another field made current with a text typed into it, then the tax; `want` names
// that field's text and the current field.
Script TaxWithCurrent(const char* name, rt::TextBox frmZekoFunc::*field, const char* text,
                      RegisterState want) {
  want.sales = "892.5";
  want.saved = "850";
  want.focus = "btnNUM(6)";
  want.taxOn = false;
  return {name,
          [field, text](Session& s) {
            Fill(s, s.reg.txt販売金額, "850");
            Fill(s, s.reg.*field, text);
            s.press(s.reg.btnTax);
          },
          std::move(want),
          {}};
}

enum Order { TaxFirst, PresetFirst };

// The sales text typed, then the tax and preset 10 % in the order given.
Script TaxAndPreset(const char* name, const char* sales, Order order, const char* sold,
                    const char* focus) {
  return {name,
          [sales, order](Session& s) {
            Fill(s, s.reg.txt販売金額, sales);
            if (order == TaxFirst) {
              s.press(s.reg.btnTax).press(s.reg.btn割引率[1]);
            } else {
              s.press(s.reg.btn割引率[1]).press(s.reg.btnTax);
            }
          },
          {.sales = sold,
           .saved = sales,
           .focus = focus,
           .presets = "000",
           .discountOn = false,
           .taxOn = false},
          {}};
}

class TaxButton : public ::testing::TestWithParam<Script> {};

TEST_P(TaxButton, AddsTheTaxToWholeUnits) {
  RunScript(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Register, TaxButton,
    ::testing::Values(
        Tax("On899", "899", Taxed("943", "899")), Tax("On1000", "1000", Taxed("1050", "1000")),
        Tax("CutsBeforeTheTax", "899.9", Taxed("943", "899.9")),
        Tax("DoubleZeroIsAccepted", "00", Taxed("0", "00")),
        Tax("ZeroIsRefused", "0", {}, {Warning(kEnterSales)}),
        Tax("PointFiveCutsToNothingAndIsRefused", ".5", {}, {Warning(kNotANumber)}),
        Tax("ResultBeyondMoney", "900000000000000", {}, {Warning(kNotANumber)}),
        Script{"EmptyIsRefused",
               [](Session& s) { s.press(s.reg.keypad.btnBackSpace).press(s.reg.btnTax); },
               {.sales = ""},
               {Warning(kEnterSales)}},
        // The Cut key then works on the current field: the discount text, not the amount.
        TaxWithCurrent("WithTheDiscountFieldCurrent", &frmZekoFunc::txt割引率, "12.5",
                       {.discount = "12", .current = kDiscount}),
        TaxWithCurrent("WithTheQuantityFieldCurrent", &frmZekoFunc::txt個数, "2",
                       {.quantity = "2", .current = kQuantity}),
        // In either order the saved amount is the one before both.
        TaxAndPreset("ThenAPreset", "1000", TaxFirst, "945", "btnUpdate"),
        TaxAndPreset("AfterAPreset", "1000", PresetFirst, "945", "btnNUM(6)"),
        TaxAndPreset("AfterAPresetOnAFraction", "899", PresetFirst, "849", "btnNUM(6)")),
    ByName{});

}  // namespace
}  // namespace zeko::test
