// Whole operator sessions on the real widgets: sales on the register window, rate changes on the
// settings window, and what the register window shows after them. After each step the active
// window is read back from its widgets (texts, enabled states, the Qt focus), together with the
// boxes shown and, where it matters, the settings file's bytes.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <string>
#include <vector>

#include "qt/desk.h"
#include "support/session.h"

namespace zeko::qt {
namespace {

using namespace desk;

using Step = test::ScriptStep;
using settings_text::kBlank;

// ---------------------------------------------------------------------------------------------
// The register window

TEST(RegisterSession, TypedSaleWithPresetAndTaxIsTotalledAndCopied) {
  // In the state strings below, angle brackets mark an enabled widget and square brackets a
  // disabled one. "tax on" and "tax off" tell whether the tax button can be pressed.
  Desk d;
  // 1000 less 10 % is 900, and 5 % on that is 45, which makes 945. The preset locks all presets
  // and the discount field, and the tax locks its own button, so neither can be applied twice to
  // one sale. 売上 moves 945 into the total, puts the fields back to 0, 0 and 1 and enables
  // everything again.
  Play(d, {
              {"as it starts", [] {},
               "sales <0> rate <0> qty <1> total 0 | presets <10> <20> <30> tax on | focus "
               "txt販売金額"},
              // The caret is behind the "0": typing appends, and "01000" reads 1000.
              {"1000 typed", [&] { d.type("1000"); },
               "sales <01000> rate <0> qty <1> total 0 | presets <10> <20> <30> tax on | focus "
               "txt販売金額"},
              {"Enter in the sales field: a number, nothing to say", [&] { d.key(Qt::Key_Return); },
               "sales <01000> rate <0> qty <1> total 0 | presets <10> <20> <30> tax on | focus "
               "txt販売金額"},
              // The pressed preset is disabled under the focus, which passes on over the disabled
              // discount field.
              {"preset 10 %", [&] { d.click(d.reg.btn割引率[1]); },
               "sales <900> rate [0] qty <1> total 0 | presets [10] [20] [30] tax on | focus "
               "btnUpdate"},
              {"税込 5 %", [&] { d.click(d.reg.btnTax); },
               "sales <945> rate [0] qty <1> total 0 | presets [10] [20] [30] tax off | focus "
               "btnNUM(6)"},
              {"売上", [&] { d.click(d.reg.btnUpdate); },
               "sales <0> rate <0> qty <1> total 945 | presets <10> <20> <30> tax on | focus "
               "txt販売金額"},
          });

  // Emptied first, so that the 945 read back below can only come from this press and not from
  // something copied earlier.
  QGuiApplication::clipboard()->clear();
  // The steps go on with the same desk, so the 945 registered above is still in the total. Copying
  // leaves the amounts and the presets as they were; only the focus moves, and one box is
  // expected.
  Play(d, {
              {"合計金額コピー",
               [&] { d.click(d.reg.btnCopy); },
               "sales <0> rate <0> qty <1> total 945 | presets <10> <20> <30> tax on | focus "
               "txt合計金額",
               {test::CopiedBox("945")}},
          });
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "945");
  // The state string shows the focus but not a selection, so the selection of the whole total is
  // checked on the widget itself.
  EXPECT_EQ(d.widget<QLineEdit>(d.reg.txt合計金額).selectedText(), "945");
}

// Esc takes back the preset and the tax together; the quantity comes from the keypad and goes
// on with the Enter key and Space.
TEST(RegisterSession, EscThenQuantityFromTheKeypadAndTheKeyboard) {
  Desk d;
  // The keypad replaces the 0, so the field reads 200, where typing would give 0200. 200 less 20 %
  // is 160, and 5 % on that gives 168; Esc goes back to 200 in one step, not to 160. Later 200
  // times 3 is 600, and 売上 registers that 600, not 1800. The sale of 50 then brings the total to
  // 650.
  Play(d,
       {
           {"200 on the keypad", [&] { d.keypad("200"); },
            "sales <200> rate <0> qty <1> total 0 | presets <10> <20> <30> tax on | focus "
            "btnNUM(0)"},
           {"preset 20 %, then 税込", [&] { d.click(d.reg.btn割引率[2]).click(d.reg.btnTax); },
            "sales <168> rate [0] qty <1> total 0 | presets [10] [20] [30] tax off | focus "
            "btnNUM(6)"},
           {"Esc: ｷｬﾝｾﾙ where the focus is", [&] { d.key(Qt::Key_Escape); },
            "sales <200> rate <0> qty <1> total 0 | presets <10> <20> <30> tax on | focus "
            "btnNUM(6)"},
           {"* opens the quantity at 0", [&] { d.click(d.reg.btnCount); },
            "sales <200> rate <0> qty <0> total 0 | presets <10> <20> <30> tax on | focus "
            "txt個数"},
           {"3 on the keypad goes to the quantity", [&] { d.keypad("3"); },
            "sales <200> rate <0> qty <3> total 0 | presets <10> <20> <30> tax on | focus "
            "btnNUM(3)"},
           {"back into the quantity field, Enter",
            [&] {
              // The keypad left the focus on its 3 button, so the quantity field has to be clicked
              // before Enter can be sent to it.
              desk::Click(d.widget(d.reg.txt個数));
              // Enter in the field only moves the focus to the Enter button. The sales amount is
              // still 200 after it; the multiplication comes with Space in the next step.
              d.key(Qt::Key_Return);
            },
            "sales <200> rate <0> qty <3> total 0 | presets <10> <20> <30> tax on | focus "
            "btnEnter"},
           {"Space presses Enter", [&] { d.key(Qt::Key_Space); },
            "sales <600> rate <0> qty <3> total 0 | presets <10> <20> <30> tax on | focus "
            "btnEnter"},
           {"売上 does not multiply again", [&] { d.click(d.reg.btnUpdate); },
            "sales <0> rate <0> qty <1> total 600 | presets <10> <20> <30> tax on | focus "
            "txt販売金額"},
           {"a second sale of 50 adds to the total", [&] { d.type("50").click(d.reg.btnUpdate); },
            "sales <0> rate <0> qty <1> total 650 | presets <10> <20> <30> tax on | focus "
            "txt販売金額"},
       });
}

// The tax cuts the fraction only while the sales field is the current field; after the typed
// discount the discount field is, so the fraction goes into the total.
TEST(RegisterSession, TypedDiscountWithTheEnterKeyThenTax) {
  Desk d;
  // 1000 less 5 % is 950, and 5 % on that is 47.5, so the exact result is 997.5; with the fraction
  // cut it would be 997. The text "05" counts as 5. Unlike a preset, the typed discount leaves its
  // field enabled and locks only the presets. The refused letter costs nothing: the total stays at
  // 997.5 and the sales field is back at 0.
  Play(d, {
              {"1000 typed, 任意割引率, 5 typed",
               [&] { d.type("1000").click(d.reg.btnSetFocus2).type("5"); },
               "sales <01000> rate <05> qty <1> total 0 | presets <10> <20> <30> tax on | focus "
               "txt割引率"},
              {"Enter in the discount field applies it", [&] { d.key(Qt::Key_Return); },
               "sales <950> rate <05> qty <1> total 0 | presets [10] [20] [30] tax on | focus "
               "txt割引率"},
              {"税込", [&] { d.click(d.reg.btnTax); },
               "sales <997.5> rate <05> qty <1> total 0 | presets [10] [20] [30] tax off | focus "
               "btnNUM(6)"},
              {"売上 does not discount again", [&] { d.click(d.reg.btnUpdate); },
               "sales <0> rate <0> qty <1> total 997.5 | presets <10> <20> <30> tax on | focus "
               "txt販売金額"},
              {"a letter typed, then 売上: refused, nothing registered",
               [&] { d.type("x").click(d.reg.btnUpdate); },
               "sales <0> rate <0> qty <1> total 997.5 | presets <10> <20> <30> tax on | focus "
               "btnUpdate",
               {test::Warning(register_text::kNotANumber)}},
          });
}

// ---------------------------------------------------------------------------------------------
// The settings window

TEST(SettingsSession, TaxFromTheKeypadSavedThenDefaults) {
  Desk d;
  // The four values are the three presets and the tax rate, in the order of the file's line. デフォルト
  // writes the file at once: the bytes already end in 5 before キャンセル is pressed, so キャンセル reads
  // back the defaults and not the 8 saved before them. An empty list of boxes means that the step
  // must show none.
  Play(d, {
              {"the settings window",
               [&] { d.click(d.reg.btnWari_Settei); },
               "[10] [20] [30] [5] sel 0 edited | focus btnEnter",
               {},
               "10;20;30;5;\r\n"},
              {"編集 4 opens it at 0", [&] { d.click(d.set.btnEdit[4]); },
               "[10] [20] [30] <0> sel 4 edited | focus txt固定割引率と消費税(4)"},
              {"8 on the keypad", [&] { d.keypad("8"); },
               "[10] [20] [30] <8> sel 4 edited | focus btnNUM(8)"},
              {"Enter closes the field", [&] { d.click(d.set.keypad.btnEnter); },
               "[10] [20] [30] [8] sel 4 edited | focus btnEnter"},
              {"変更確定",
               [&] { d.click(d.set.btnUpdate); },
               "[10] [20] [30] [8] sel 5 settled | focus btnEdit(4)",
               {},
               "10;20;30;8;\r\n"},
              {"デフォルト",
               [&] { d.click(d.set.btnDefault); },
               "[10] [20] [30] [5] sel 5 edited | focus btnDefault",
               {},
               "10;20;30;5;\r\n"},
              {"キャンセル",
               [&] { d.click(d.set.btnCancel); },
               "[10] [20] [30] [5] sel 5 settled | focus btnEdit(4)",
               {},
               "10;20;30;5;\r\n"},
              {"戻る", [&] { d.click(d.set.btnQuit); },
               "sales <0> rate <0> qty <1> total 0 | presets <10> <20> <30> tax on | focus "
               "txt販売金額"},
          });
  // The state string describes the active window only and would read the same with the settings
  // window still open behind it, so its absence is checked separately.
  EXPECT_EQ(d.frontEnd.window(d.set), nullptr);
}

// One 変更確定 saves three edits left in different states: field 1 closed with the keypad's Enter,
// field 3 checked with the Enter key but still open, and field 4 open and unchecked. Field 2 is
// never touched and must keep its 20.
TEST(SettingsSession, SavedRatesReachTheRegisterWindow) {
  Desk d;
  Play(d, {
              {"編集 1, 15 on the keypad",
               [&] {
                 // 編集 has to come before the digits, because it selects the field that the keypad
                 // writes to.
                 d.click(d.reg.btnWari_Settei).click(d.set.btnEdit[1]);
                 // The first digit replaces the 0 that 編集 put there, so the field reads 15 and not
                 // 015.
                 d.keypad("15");
               },
               "<15> [20] [30] [5] sel 1 edited | focus btnNUM(5)"},
              {"Enter", [&] { d.click(d.set.keypad.btnEnter); },
               "[15] [20] [30] [5] sel 1 edited | focus btnEnter"},
              // The Enter key checks the field and leaves it open.
              {"編集 3, 35 typed over the 0, the Enter key",
               [&] {
                 // Backspace removes the 0 first, so the field holds exactly 35 when the Enter key
                 // checks it.
                 d.click(d.set.btnEdit[3]).key(Qt::Key_Backspace).type("35");
                 d.key(Qt::Key_Return);
               },
               "[15] [20] <35> [5] sel 3 edited | focus txt固定割引率と消費税(3)"},
              {"編集 4, 8 on the keypad",
               [&] {
                 // Field 3 is still open here. Opening field 4 neither closes it nor changes its
                 // 35.
                 d.click(d.set.btnEdit[4]);
                 // With two fields open, the digit goes to the one selected last: field 4 becomes
                 // 8 and field 3 stays 35.
                 d.keypad("8");
               },
               "[15] [20] <35> <8> sel 4 edited | focus btnNUM(8)"},
              {"変更確定 closes both",
               [&] { d.click(d.set.btnUpdate); },
               "[15] [20] [35] [8] sel 5 settled | focus btnEdit(4)",
               {},
               "15;20;35;8;\r\n"},
              {"戻る", [&] { d.click(d.set.btnQuit); },
               "sales <0> rate <0> qty <1> total 0 | presets <15> <20> <35> tax on | focus "
               "txt販売金額"},
              // 1000 less 15 % is 850, and 8 % on that is 918.
              {"a sale with the new preset and tax",
               [&] {
                 d.keypad("1000");
                 // The result tells the rates apart: the old pair would give 945, the new preset
                 // with the old 5 % at most 892.5, and the old preset with the new 8 % 972. Only
                 // both new rates together give 918.
                 d.click(d.reg.btn割引率[1]).click(d.reg.btnTax).click(d.reg.btnUpdate);
               },
               "sales <0> rate <0> qty <1> total 918 | presets <15> <20> <35> tax on | focus "
               "txt販売金額"},
          });
}

// A field emptied from the keyboard while it holds the focus fails its focus-loss check on the
// first キャンセル, which the warning uses up; the second one cancels.
TEST(SettingsSession, CancelTwiceAfterAFieldEmptiedFromTheKeyboard) {
  Desk d;
  // Opened before the steps, so that the note on the window can be read while the window is up.
  d.click(d.reg.btnWari_Settei);
  EXPECT_EQ(d.widget<QLabel>(d.set.Label1).text().toStdString(), test::kCancelTwiceNote);
  // The warning puts a 0 into the empty field and returns the focus to it, with the field still
  // open. That 0 passes the check on the second press, so キャンセル can run and bring back the 20. The
  // file's bytes are compared after both presses, since neither may write to it.
  Play(d, {
              {"編集 2, Backspace", [&] { d.click(d.set.btnEdit[2]).key(Qt::Key_Backspace); },
               "[10] <> [30] [5] sel 2 edited | focus txt固定割引率と消費税(2)"},
              {"キャンセル: the blank warning, the press used up",
               [&] { d.click(d.set.btnCancel); },
               "[10] <0> [30] [5] sel 2 edited | focus txt固定割引率と消費税(2)",
               {test::Warning(kBlank)},
               "10;20;30;5;\r\n"},
              {"キャンセル again: the file's rates, closed",
               [&] { d.click(d.set.btnCancel); },
               "[10] [20] [30] [5] sel 2 settled | focus btnEdit(4)",
               {},
               "10;20;30;5;\r\n"},
              {"戻る", [&] { d.click(d.set.btnQuit); },
               "sales <0> rate <0> qty <1> total 0 | presets <10> <20> <30> tax on | focus "
               "txt販売金額"},
          });
}

// The register window is closed while the settings window is up; the total and the sales amount
// it kept come back with it.
TEST(SettingsSession, TheTripKeepsTheTotalAndTheSalesAmount) {
  Desk d;
  // The typed text 0300 comes back as 300: the trip keeps the amount, not the characters. The
  // settings window opens as "edited" even with nothing changed, so キャンセル settles it before 戻る is
  // pressed.
  Play(d, {
              {"a sale of 1500, then 300 typed",
               [&] { d.type("1500").click(d.reg.btnUpdate).type("300"); },
               "sales <0300> rate <0> qty <1> total 1500 | presets <10> <20> <30> tax on | focus "
               "txt販売金額"},
              {"設定: the register window closes", [&] { d.click(d.reg.btnWari_Settei); },
               "[10] [20] [30] [5] sel 0 edited | focus btnEnter"},
              {"キャンセル", [&] { d.click(d.set.btnCancel); },
               "[10] [20] [30] [5] sel 0 settled | focus btnEdit(4)"},
              {"戻る", [&] { d.click(d.set.btnQuit); },
               "sales <300> rate <0> qty <1> total 1500 | presets <10> <20> <30> tax on | focus "
               "txt販売金額"},
          });
  EXPECT_EQ(d.frontEnd.window(d.set), nullptr);
  // The register window was closed during the trip, so its title is read again from the window
  // that is open now.
  EXPECT_EQ(d.window(d.reg).windowTitle(), "ゼコ機能");
}

}  // namespace
}  // namespace zeko::qt
