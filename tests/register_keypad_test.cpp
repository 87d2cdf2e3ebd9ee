// The register keypad through the runtime: which field each key edits, and what it writes.
#include <gtest/gtest.h>

#include "support/by_name.h"
#include "support/register_helpers.h"

namespace zeko::test {
namespace {

// Sales "12.5", discount "10" and quantity "3", then the focus into `current` (the sales field
// resets the quantity to "1" as it takes the focus).
void Prepare(Session& s, rt::TextBox& current) {
  Fill(s, s.reg.txt販売金額, "12.5");
  Fill(s, s.reg.txt割引率, "10");
  Fill(s, s.reg.txt個数, "3");
  s.focus(current);
}

class KeyBinding : public ::testing::TestWithParam<Script> {};

TEST_P(KeyBinding, EditsTheCurrentFieldOnly) {
  RunScript(GetParam());
}

// A key on the sales field.
Script OnSales(const char* name, rt::Button& (*key)(frmZekoFunc&), const char* focus,
               const char* sales) {
  return {name,
          [key](Session& s) {
            Prepare(s, s.reg.txt販売金額);
            s.press(key(s.reg));
          },
          {.sales = sales, .discount = "10", .quantity = "1", .current = kSales, .focus = focus},
          {}};
}

Script OnDiscount(const char* name, rt::Button& (*key)(frmZekoFunc&), const char* focus,
                  const char* discount) {
  return {name,
          [key](Session& s) {
            Prepare(s, s.reg.txt割引率);
            s.press(key(s.reg));
          },
          {.sales = "12.5",
           .discount = discount,
           .quantity = "3",
           .current = kDiscount,
           .focus = focus},
          {}};
}

Script OnQuantity(const char* name, rt::Button& (*key)(frmZekoFunc&), const char* focus,
                  const char* quantity) {
  return {name,
          [key](Session& s) {
            Prepare(s, s.reg.txt個数);
            s.press(key(s.reg));
          },
          {.sales = "12.5",
           .discount = "10",
           .quantity = quantity,
           .current = kQuantity,
           .focus = focus},
          {}};
}

rt::Button& Five(frmZekoFunc& r) {
  return r.keypad.btnNUM[5];
}
rt::Button& Dot(frmZekoFunc& r) {
  return r.keypad.btnDot;
}
rt::Button& Back(frmZekoFunc& r) {
  return r.keypad.btnBackSpace;
}
rt::Button& Clear(frmZekoFunc& r) {
  return r.keypad.btnClear;
}
rt::Button& Cut(frmZekoFunc& r) {
  return r.keypad.btnCut;
}
rt::Button& Sign(frmZekoFunc& r) {
  return r.keypad.btnSymbol;
}

INSTANTIATE_TEST_SUITE_P(
    Register, KeyBinding,
    ::testing::Values(OnSales("SalesDigit", Five, "btnNUM(5)", "12.55"),
                      OnSales("SalesPointHeldAlready", Dot, "btnDot", "12.5"),
                      OnSales("SalesBack", Back, "btnBackSpace", "12."),
                      OnSales("SalesClear", Clear, "btnClear", "0"),
                      OnSales("SalesCut", Cut, "btnCut", "12"),
                      OnSales("SalesSign", Sign, "btnSymbol", "-12.5"),
                      OnDiscount("DiscountDigit", Five, "btnNUM(5)", "105"),
                      OnDiscount("DiscountPoint", Dot, "btnDot", "10."),
                      OnDiscount("DiscountBack", Back, "btnBackSpace", "1"),
                      OnDiscount("DiscountClear", Clear, "btnClear", "0"),
                      OnDiscount("DiscountCutWritesItBack", Cut, "btnCut", "10"),
                      OnDiscount("DiscountSign", Sign, "btnSymbol", "-10"),
                      OnQuantity("QuantityDigit", Five, "btnNUM(5)", "35"),
                      OnQuantity("QuantityBackToEmpty", Back, "btnBackSpace", ""),
                      OnQuantity("QuantityClear", Clear, "btnClear", "0"),
                      OnQuantity("QuantityPointDoesNothing", Dot, "btnDot", "3"),
                      OnQuantity("QuantityCutDoesNothing", Cut, "btnCut", "3"),
                      OnQuantity("QuantitySignDoesNothing", Sign, "btnSymbol", "3")),
    ByName{});

// The sales field after each key of one run on the keypad, which no check sees until the field
// has the focus again: the keys build texts that are no number, and leave alone what they cannot
// convert.
TEST(Keypad, BuildsTextsThatAreNoNumberWithoutAWord) {
  Session s;
  struct Step {
    rt::Button& key;
    const char* sales;
  };
  frmZekoFunc& r = s.reg;
  const Step steps[] = {
      {r.keypad.btnNUM[0], "0"},    {r.keypad.btnNUM[5], "5"},     {r.keypad.btnSymbol, "-5"},
      {r.keypad.btnBackSpace, "-"}, {r.keypad.btnDot, "-."},       {r.keypad.btnSymbol, "."},
      {r.keypad.btnSymbol, "."},  // "-." is no number
      {r.keypad.btnNUM[5], "0.5"},  {r.keypad.btnCut, "0"},        {r.keypad.btnBackSpace, ""},
      {r.keypad.btnDot, ""},        {r.keypad.btnNUM[0], "0"},     {r.keypad.btnNUM[0], "0"},
      {r.keypad.btnNUM[7], "7"},    {r.keypad.btnDot, "7."},       {r.keypad.btnNUM[0], "7.0"},
      {r.keypad.btnNUM[0], "7.00"}, {r.keypad.btnNUM[1], "7.001"}, {r.keypad.btnDot, "7.001"},
  };
  for (const Step& step : steps) {
    s.press(step.key);
    EXPECT_EQ(r.txt販売金額.text(), step.sales) << "after " << rt::ControlName(step.key);
  }
  EXPECT_EQ(Snapshot(s), (RegisterState{.sales = "7.001", .focus = "btnDot"}));
  EXPECT_TRUE(s.boxes->log.empty());
}

// Enter and Space press the focused key again; the runtime sends them to the button.
TEST(Keypad, EnterAndSpaceRepeatTheFocusedKey) {
  Session s;
  s.keypad("5").key(rt::kKeyEnter).key(rt::kKeySpace);
  EXPECT_EQ(Snapshot(s), (RegisterState{.sales = "555", .focus = "btnNUM(5)"}));
}

// A preset disables the discount field; while it is the current field the keys still edit it.
TEST(Keypad, EditsTheDisabledDiscountFieldAfterAPreset) {
  Session s;
  Fill(s, s.reg.txt販売金額, "1000");
  s.focus(s.reg.txt割引率).press(s.reg.btn割引率[1]).keypad("5");
  EXPECT_EQ(Snapshot(s), (RegisterState{.sales = "900",
                                        .discount = "5",
                                        .saved = "1000",
                                        .current = kDiscount,
                                        .focus = "btnNUM(5)",
                                        .presets = "000",
                                        .discountOn = false}));
  EXPECT_TRUE(s.boxes->log.empty());
}

// The first key after typing runs the field's check; a refused text uses that press up.
TEST(Keypad, AWarningOnLeavingTheFieldUsesTheKeyUp) {
  Session s;
  Fill(s, s.reg.txt割引率, "abc");
  s.press(s.reg.keypad.btnNUM[5]);
  EXPECT_EQ(Snapshot(s), (RegisterState{.current = kDiscount, .focus = "btnNUM(5)"}));
  EXPECT_EQ(s.boxes->log, std::vector{Warning(kNotANumber)});
  s.press(s.reg.keypad.btnNUM[5]);
  EXPECT_EQ(s.reg.txt割引率.text(), "5");
}

}  // namespace
}  // namespace zeko::test
