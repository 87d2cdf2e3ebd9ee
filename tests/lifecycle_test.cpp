// Start-up, the focus and quantity buttons, and the trips between the two screens.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/describe.h"
#include "support/register_helpers.h"

namespace zeko::test {
namespace {

using ::testing::IsEmpty;

TEST(StartUp, ShowsTheRegisterScreenReadyForTheFirstItem) {
  Session s;
  // Compared with a default-built RegisterState, so the defaults of that type are the expected
  // start state, and changing one changes what this test demands.
  EXPECT_EQ(Snapshot(s), RegisterState{});
  EXPECT_TRUE(s.reg.visible());
  EXPECT_EQ(s.reg.caption(), "ゼコ機能");
  EXPECT_TRUE(s.reg.txt合計金額.readOnly());
  // The settings screen was loaded hidden by the loader, in the edited state.
  EXPECT_TRUE(s.set.loaded());
  EXPECT_FALSE(s.set.visible());
  EXPECT_EQ(Describe(s, s.set), "[10] [20] [30] [5] sel 0 edited | focus none");
  EXPECT_THAT(s.boxes->log, IsEmpty());
}

TEST(FocusButtons, QuantityButtonFocusesTheQuantityWithZero) {
  Session s;
  s.press(s.reg.btnCount);
  EXPECT_EQ(s.runtime.focused(), &s.reg.txt個数);
  EXPECT_EQ(s.reg.currentField(), "個数フィールド");
  EXPECT_EQ(s.reg.txt個数.text(), "0");
}

TEST(FocusButtons, TheSalesFieldResetsTheQuantityWhenItTakesTheFocus) {
  Session s;
  // The 3 is keyed behind the 0 that the quantity button put there, so the field reads "03":
  // typing strips no leading zero.
  s.press(s.reg.btnCount).type("3");
  EXPECT_EQ(s.reg.txt個数.text(), "03");
  // The focus moves here without a button, so the reset from "03" to "1" comes from the sales
  // field taking the focus.
  s.focus(s.reg.txt販売金額);
  EXPECT_EQ(s.reg.txt個数.text(), "1");
  s.press(s.reg.btnSetFocus2);
  EXPECT_EQ(s.reg.currentField(), "割引率フィールド");
  s.press(s.reg.btnSetFocus1);
  EXPECT_EQ(s.reg.currentField(), "販売金額フィールド");
  EXPECT_EQ(s.runtime.focused(), &s.reg.txt販売金額);
}

TEST(FocusButtons, DiscountButtonDoesNothingWhileTheFieldIsDisabled) {
  Session s;
  s.reg.txt割引率.setEnabled(false);  // as a preset discount leaves it
  s.press(s.reg.btnSetFocus2);
  // Pressing a button focuses it. The focus still being on the button shows that it was not passed
  // on, and the current field keeps its start-up value.
  EXPECT_EQ(s.runtime.focused(), &s.reg.btnSetFocus2);
  EXPECT_EQ(s.reg.currentField(), "販売金額フィールド");
  EXPECT_THAT(s.boxes->log, IsEmpty());
  EXPECT_FALSE(s.runtime.ended());
}

TEST(Exit, EndsTheProgramRightAfterStartUp) {
  Session s;
  s.press(s.reg.btnQuit);
  EXPECT_TRUE(s.runtime.ended());
  EXPECT_TRUE(s.set.loaded()) << "the hidden settings screen does not keep the program alive";
}

TEST(Exit, ClosingWithASalesTextThatIsNoNumberKeepsZero) {
  Session s;
  // Starts at 5 so that the zero checked below proves closing wrote the amount, rather than left
  // it alone.
  s.program.module.cur販売金額 = rt::TextToMoney("5");
  s.type("abc");
  s.runtime.close(s.reg);
  EXPECT_TRUE(s.runtime.ended());
  EXPECT_EQ(s.program.module.cur販売金額, rt::Money{});
  EXPECT_THAT(s.boxes->log, IsEmpty());
}

TEST(ScreenTrip, SettingsScreenAppearsWithTheStoredValuesInTheEditedState) {
  Session s;
  s.press(s.reg.btnWari_Settei);
  EXPECT_TRUE(s.set.visible());
  EXPECT_FALSE(s.reg.loaded()) << "the register screen is closed when left";
  EXPECT_EQ(s.runtime.activeScreen(), &s.set);
  EXPECT_EQ(s.set.caption(), "割引率/消費税設定画面");
  EXPECT_EQ(Describe(s), "[10] [20] [30] [5] sel 0 edited | focus btnEnter");
  s.press(s.set.btnQuit);
  EXPECT_TRUE(s.set.visible()) << "戻る is disabled until the screen is settled";
}

TEST(ScreenTrip, CancelThenReturnKeepsTheTotalAndTheSalesAmount) {
  Session s;
  s.reg.txt合計金額.setText("1500");  // as a sale leaves it
  s.type("300");
  EXPECT_EQ(s.reg.txt販売金額.text(), "0300");
  // The order matters: the first press closes the register screen, Cancel settles the settings
  // screen, and only then does 戻る respond.
  s.press(s.reg.btnWari_Settei).press(s.set.btnCancel);
  EXPECT_EQ(Describe(s), "[10] [20] [30] [5] sel 0 settled | focus btnEdit(4)");
  s.press(s.set.btnQuit);
  EXPECT_FALSE(s.set.loaded());
  // The sales text was keyed as "0300" and comes back as "300", while the total returns just as it
  // was set.
  EXPECT_EQ(Snapshot(s), (RegisterState{.sales = "300", .total = "1500"}));
  EXPECT_THAT(s.boxes->log, IsEmpty());
}

TEST(ScreenTrip, TheReturnReadsTheFileAgain) {
  Session s;
  s.press(s.reg.btnWari_Settei);
  // Written while the settings screen already shows the old values, so the new ones can appear
  // only if Cancel reads the file again.
  s.writeFile("5;15;25;8;\r\n");
  s.press(s.set.btnCancel);
  EXPECT_EQ(Describe(s), "[5] [15] [25] [8] sel 0 settled | focus btnEdit(4)");
  s.press(s.set.btnQuit);
  EXPECT_EQ(Snapshot(s).captions, "5 15 25");
  // The file holds a percentage and the module a fraction: 8 becomes 0.08.
  EXPECT_DOUBLE_EQ(s.program.module.dbl消費税率, 0.08);
  // The next visit loads the settings screen afresh.
  s.press(s.reg.btnWari_Settei);
  EXPECT_EQ(Describe(s), "[5] [15] [25] [8] sel 0 edited | focus btnEnter");
}

TEST(ScreenTrip, ClosingTheSettingsWindowEndsTheProgram) {
  Session s;
  s.press(s.reg.btnWari_Settei);
  // The register screen was closed on the way here, so closing this window ends the program, where
  // 戻る would go back.
  s.runtime.close(s.set);
  EXPECT_TRUE(s.runtime.ended());
}

}  // namespace
}  // namespace zeko::test
