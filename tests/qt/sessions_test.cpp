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
#include "support/script_step.h"
#include "support/session.h"

namespace zeko::qt {
namespace {

using namespace desk;

constexpr const char* kNotNumber = "数値以外は入力できません";
constexpr const char* kBlank = "固定割引率を入力して下さい";

// An enabled control's text in <>, a disabled one's in [].
QString marked(QWidget& w, const QString& text) {
  return w.isEnabled() ? "<" + text + ">" : "[" + text + "]";
}

QString field(Desk& d, const rt::TextBox& box) {
  return marked(d.widget(box), d.shown(box));
}

QString caption(Desk& d, const rt::Button& button) {
  return marked(d.widget(button), d.widget<QPushButton>(button).text());
}

// Register: "sales <945> rate [0] qty <1> total 0 | presets [10] [20] [30] tax off | focus btnTax".
// Settings: "[10] <25> [30] [5] edited | focus btnNUM(5)", where "edited" is 変更確定 and
// キャンセル enabled with 戻る disabled, "settled" the reverse.
QString Describe(Desk& d) {
  rt::Screen& screen = *d.program.runtime.activeScreen();
  QString out;
  if (&screen == &d.reg) {
    frmZekoFunc& r = d.reg;
    out = "sales " + field(d, r.txt販売金額) + " rate " + field(d, r.txt割引率) + " qty " +
          field(d, r.txt個数) + " total " + d.shown(r.txt合計金額) + " | presets " +
          caption(d, r.btn割引率[1]) + " " + caption(d, r.btn割引率[2]) + " " +
          caption(d, r.btn割引率[3]) + " tax " + (d.widget(r.btnTax).isEnabled() ? "on" : "off");
  } else {
    frmWari_Settei& s = d.set;
    for (auto& f : s.txt固定割引率と消費税) out += field(d, *f) + " ";
    const bool update = d.widget(s.btnUpdate).isEnabled();
    const bool cancel = d.widget(s.btnCancel).isEnabled();
    const bool quit = d.widget(s.btnQuit).isEnabled();
    if (update && cancel && !quit) {
      out += "edited";
    } else if (!update && !cancel && quit) {
      out += "settled";
    } else {
      out += QString("buttons %1%2%3").arg(update).arg(cancel).arg(quit);
    }
  }
  const QWidget* focus = d.qtFocus(screen);
  return out + " | focus " + (focus ? focus->objectName() : "none");
}

std::string fileBytes(Desk& d) {
  return test::ReadFileBytes(d.folder.path() / "ZekoPref.txt").value_or("<missing>");
}

using Step = test::ScriptStep;

void Play(Desk& d, const std::vector<Step>& script) {
  std::size_t seen = d.boxes->log.size();
  for (const Step& step : script) {
    step.act();
    ASSERT_FALSE(d.program.runtime.ended()) << step.doing;
    EXPECT_EQ(Describe(d), QString::fromUtf8(step.state)) << step.doing;
    const std::vector<rt::Box> shown(d.boxes->log.begin() + static_cast<std::ptrdiff_t>(seen),
                                     d.boxes->log.end());
    seen = d.boxes->log.size();
    EXPECT_EQ(shown, step.boxes) << step.doing;
    if (step.file) {
      EXPECT_EQ(fileBytes(d), step.file) << step.doing;
    }
  }
}

// Clicks the register's or the settings' keypad, whichever window is active.
void Keypad(Desk& d, std::string_view digits) {
  const bool settings = d.program.runtime.activeScreen() == &d.set;
  for (const char c : digits)
    d.click(settings ? d.set.keypad.btnNUM[c - '0'] : d.reg.keypad.btnNUM[c - '0']);
}

// ---------------------------------------------------------------------------------------------
// The register window

TEST(RegisterSession, TypedSaleWithPresetAndTaxIsTotalledAndCopied) {
  Desk d;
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

  QGuiApplication::clipboard()->clear();
  Play(d, {
              {"合計金額コピー",
               [&] { d.click(d.reg.btnCopy); },
               "sales <0> rate <0> qty <1> total 945 | presets <10> <20> <30> tax on | focus "
               "txt合計金額",
               {rt::Box{"合計金額 ：945円 をクリップボードにコピーしました。", "合計金額取得",
                        rt::Icon::Information, rt::Buttons::Ok}}},
          });
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "945");
  EXPECT_EQ(d.widget<QLineEdit>(d.reg.txt合計金額).selectedText(), "945");
}

// Esc takes back the preset and the tax together; the quantity comes from the keypad and goes
// on with the Enter key and Space.
TEST(RegisterSession, EscThenQuantityFromTheKeypadAndTheKeyboard) {
  Desk d;
  Play(d,
       {
           {"200 on the keypad", [&] { Keypad(d, "200"); },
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
           {"3 on the keypad goes to the quantity", [&] { Keypad(d, "3"); },
            "sales <200> rate <0> qty <3> total 0 | presets <10> <20> <30> tax on | focus "
            "btnNUM(3)"},
           {"back into the quantity field, Enter",
            [&] {
              desk::click(d.widget(d.reg.txt個数));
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
               {test::Warning(kNotNumber)}},
          });
}

// ---------------------------------------------------------------------------------------------
// The settings window

TEST(SettingsSession, TaxFromTheKeypadSavedThenDefaults) {
  Desk d;
  Play(d, {
              {"the settings window",
               [&] { d.click(d.reg.btnWari_Settei); },
               "[10] [20] [30] [5] edited | focus btnEnter",
               {},
               "10;20;30;5;\r\n"},
              {"編集 4 opens it at 0", [&] { d.click(d.set.btnEdit[4]); },
               "[10] [20] [30] <0> edited | focus txt固定割引率と消費税(4)"},
              {"8 on the keypad", [&] { Keypad(d, "8"); },
               "[10] [20] [30] <8> edited | focus btnNUM(8)"},
              {"Enter closes the field", [&] { d.click(d.set.keypad.btnEnter); },
               "[10] [20] [30] [8] edited | focus btnEnter"},
              {"変更確定",
               [&] { d.click(d.set.btnUpdate); },
               "[10] [20] [30] [8] settled | focus btnEdit(4)",
               {},
               "10;20;30;8;\r\n"},
              {"デフォルト",
               [&] { d.click(d.set.btnDefault); },
               "[10] [20] [30] [5] edited | focus btnDefault",
               {},
               "10;20;30;5;\r\n"},
              {"キャンセル",
               [&] { d.click(d.set.btnCancel); },
               "[10] [20] [30] [5] settled | focus btnEdit(4)",
               {},
               "10;20;30;5;\r\n"},
              {"戻る", [&] { d.click(d.set.btnQuit); },
               "sales <0> rate <0> qty <1> total 0 | presets <10> <20> <30> tax on | focus "
               "txt販売金額"},
          });
  EXPECT_EQ(d.frontEnd.window(d.set), nullptr);
}

TEST(SettingsSession, SavedRatesReachTheRegisterWindow) {
  Desk d;
  Play(d, {
              {"編集 1, 15 on the keypad",
               [&] {
                 d.click(d.reg.btnWari_Settei).click(d.set.btnEdit[1]);
                 Keypad(d, "15");
               },
               "<15> [20] [30] [5] edited | focus btnNUM(5)"},
              {"Enter", [&] { d.click(d.set.keypad.btnEnter); },
               "[15] [20] [30] [5] edited | focus btnEnter"},
              // The Enter key checks the field and leaves it open.
              {"編集 3, 35 typed over the 0, the Enter key",
               [&] {
                 d.click(d.set.btnEdit[3]).key(Qt::Key_Backspace).type("35");
                 d.key(Qt::Key_Return);
               },
               "[15] [20] <35> [5] edited | focus txt固定割引率と消費税(3)"},
              {"編集 4, 8 on the keypad",
               [&] {
                 d.click(d.set.btnEdit[4]);
                 Keypad(d, "8");
               },
               "[15] [20] <35> <8> edited | focus btnNUM(8)"},
              {"変更確定 closes both",
               [&] { d.click(d.set.btnUpdate); },
               "[15] [20] [35] [8] settled | focus btnEdit(4)",
               {},
               "15;20;35;8;\r\n"},
              {"戻る", [&] { d.click(d.set.btnQuit); },
               "sales <0> rate <0> qty <1> total 0 | presets <15> <20> <35> tax on | focus "
               "txt販売金額"},
              // 1000 less 15 % is 850, and 8 % on that is 918.
              {"a sale with the new preset and tax",
               [&] {
                 Keypad(d, "1000");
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
  d.click(d.reg.btnWari_Settei);
  EXPECT_EQ(d.widget<QLabel>(d.set.Label1).text(),
            "いずれかのフィールドが空白行の場合で、キャンセルしたい場合は、"
            "キャンセルボタンを２回以上押して下さい");
  Play(d, {
              {"編集 2, Backspace", [&] { d.click(d.set.btnEdit[2]).key(Qt::Key_Backspace); },
               "[10] <> [30] [5] edited | focus txt固定割引率と消費税(2)"},
              {"キャンセル: the blank warning, the press used up",
               [&] { d.click(d.set.btnCancel); },
               "[10] <0> [30] [5] edited | focus txt固定割引率と消費税(2)",
               {test::Warning(kBlank)},
               "10;20;30;5;\r\n"},
              {"キャンセル again: the file's rates, closed",
               [&] { d.click(d.set.btnCancel); },
               "[10] [20] [30] [5] settled | focus btnEdit(4)",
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
  Play(d, {
              {"a sale of 1500, then 300 typed",
               [&] { d.type("1500").click(d.reg.btnUpdate).type("300"); },
               "sales <0300> rate <0> qty <1> total 1500 | presets <10> <20> <30> tax on | focus "
               "txt販売金額"},
              {"設定: the register window closes", [&] { d.click(d.reg.btnWari_Settei); },
               "[10] [20] [30] [5] edited | focus btnEnter"},
              {"キャンセル", [&] { d.click(d.set.btnCancel); },
               "[10] [20] [30] [5] settled | focus btnEdit(4)"},
              {"戻る", [&] { d.click(d.set.btnQuit); },
               "sales <300> rate <0> qty <1> total 1500 | presets <10> <20> <30> tax on | focus "
               "txt販売金額"},
          });
  EXPECT_EQ(d.frontEnd.window(d.set), nullptr);
  EXPECT_EQ(d.window(d.reg).windowTitle(), "ゼコ機能");
}

}  // namespace
}  // namespace zeko::qt
