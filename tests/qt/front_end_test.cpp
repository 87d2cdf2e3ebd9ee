// The real program on real Qt widgets (offscreen): what the operator sees, and that the
// operator's clicks and keys reach the runtime in the order its rules need.
#include "runtime/qt/front_end.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QGroupBox>
#include <QIcon>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QWindow>
#include <algorithm>
#include <fstream>
#include <memory>
#include <string>

#include "app/program.h"
#include "qt/desk.h"
#include "runtime/qt/app_icon.h"
#include "runtime/qt/fonts.h"
#include "runtime/qt/qt_services.h"
#include "runtime/qt/translations.h"
#include "support/by_name.h"
#include "support/session.h"

namespace zeko::qt {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace desk;

QString ToQString(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// --- what the operator sees ---

TEST(Window, StartUpShowsTheRegisterWindowWithThePresetCaptionsFromTheFile) {
  Desk d("5;15;25;8;\r\n");
  QWidget& top = d.window(d.reg);
  EXPECT_TRUE(top.isVisible());
  EXPECT_EQ(top.windowTitle(), "ゼコ機能");
  EXPECT_EQ(top.frameGeometry().topLeft(), QPoint(54, 125));  // the design position
  EXPECT_EQ(top.size(), QSize(503, 455));                     // the client area
  EXPECT_EQ(d.widget<QPushButton>(d.reg.btn割引率[1]).text(), "5");
  EXPECT_EQ(d.widget<QPushButton>(d.reg.btn割引率[2]).text(), "15");
  EXPECT_EQ(d.widget<QPushButton>(d.reg.btn割引率[3]).text(), "25");
  EXPECT_EQ(d.shown(d.reg.txt合計金額), "0");
  EXPECT_TRUE(d.widget<QLineEdit>(d.reg.txt合計金額).isReadOnly());
  EXPECT_EQ(d.shown(d.reg.txt販売金額), "0");
  EXPECT_EQ(d.shown(d.reg.txt割引率), "0");
  EXPECT_EQ(d.shown(d.reg.txt個数), "1");
  EXPECT_EQ(d.qtFocus(d.reg), &d.widget(d.reg.txt販売金額));
  // The settings screen is loaded hidden at start-up: no window for it yet.
  EXPECT_EQ(d.frontEnd.window(d.set), nullptr);
  EXPECT_THAT(d.boxes->log, IsEmpty());
}

struct PlaceRow {
  std::string name;
  rt::Control& (*control)(Desk&);
  QRect geometry;  // in the control's container
};

// A row prints as its name; GoogleTest finds this through the row's namespace.
using test::PrintTo;  // NOLINT(misc-unused-using-decls)

class Place : public ::testing::TestWithParam<PlaceRow> {};

TEST_P(Place, ControlsSitAtTheirTwipsOverFifteen) {
  Desk d;
  rt::Control& control = GetParam().control(d);
  if (&control.screen() == &d.set) d.click(d.reg.btnWari_Settei);
  QWidget& w = d.widget(control);
  EXPECT_EQ(w.geometry(), GetParam().geometry);
  QWidget* container =
      control.container ? &d.widget(*control.container) : &d.window(control.screen());
  EXPECT_EQ(w.parentWidget(), container);
}

INSTANTIATE_TEST_SUITE_P(
    Layout, Place,
    ::testing::Values(
        PlaceRow{"SalesField",
                 [](Desk& d) -> rt::Control& { return d.reg.txt販売金額; },
                 {88, 64, 137, 25}},
        PlaceRow{"TotalFieldInItsFrame",
                 [](Desk& d) -> rt::Control& { return d.reg.txt合計金額; },
                 {80, 16, 201, 25}},
        PlaceRow{"QuantityButtonInItsFrame",
                 [](Desk& d) -> rt::Control& { return d.reg.btnCount; },
                 {8, 16, 41, 41}},
        PlaceRow{"CutKeyTwoRowsTall",
                 [](Desk& d) -> rt::Control& { return d.reg.keypad.btnCut; },
                 {440, 120, 41, 89}},
        PlaceRow{
            "HintLabel", [](Desk& d) -> rt::Control& { return d.reg.Label2; }, {8, 384, 281, 57}},
        PlaceRow{"ExitButton",
                 [](Desk& d) -> rt::Control& { return d.reg.btnQuit; },
                 {416, 368, 63, 56}},
        PlaceRow{"SettingsField4",
                 [](Desk& d) -> rt::Control& { return d.set.txt固定割引率と消費税[4]; },
                 {116, 152, 60, 30}},
        PlaceRow{"SettingsCancelInItsFrame",
                 [](Desk& d) -> rt::Control& { return d.set.btnCancel; },
                 {120, 64, 89, 33}}),
    test::ByName{});

TEST(Window, ButtonsOverAFrameTakeTheClicksAtTheirPlace) {
  Desk d;
  QWidget& top = d.window(d.reg);
  for (rt::Button* button : {&d.reg.btnUpdate, &d.reg.btnCancel, &d.reg.btnSetFocus1,
                             &d.reg.btnSetFocus2, &d.reg.btn割引率[1], &d.reg.btn割引率[3]}) {
    QWidget& w = d.widget(*button);
    EXPECT_EQ(top.childAt(w.mapTo(&top, w.rect().center())), &w) << button->name();
  }
}

TEST(Window, StylesFollowTheLayout) {
  Desk d;
  auto& hint = d.widget<QLabel>(d.reg.Label2);
  EXPECT_TRUE(hint.wordWrap());
  EXPECT_TRUE(hint.autoFillBackground());
  EXPECT_EQ(hint.palette().color(QPalette::WindowText), QColor(0, 0, 255));
  EXPECT_EQ(hint.palette().color(QPalette::Window), QColor(255, 255, 192));
  EXPECT_TRUE(d.widget<QLineEdit>(d.reg.txt販売金額).alignment().testFlag(Qt::AlignRight));
  EXPECT_EQ(d.widget<QGroupBox>(d.reg.Frame4).title(), "割引（％）");
  // The access key is underlined but is no Qt shortcut: Alt+C goes to the runtime.
  auto& quit = d.widget<QPushButton>(d.reg.btnQuit);
  EXPECT_EQ(quit.text(), "終了(&C)");
  EXPECT_TRUE(quit.shortcut().isEmpty());
  EXPECT_FALSE(quit.autoDefault());
}

TEST(Fonts, PointsAreNinetySixDpiPixelsAndJapaneseGlyphsAreThere) {
  Desk d;
  EXPECT_EQ(d.widget(d.reg.txt販売金額).font().pixelSize(), 16);      // 12 pt
  EXPECT_EQ(d.widget(d.reg.keypad.btnCut).font().pixelSize(), 14);    // 10.5 pt
  EXPECT_EQ(d.widget(d.reg.keypad.btnEnter).font().pixelSize(), 13);  // 9.75 pt
  EXPECT_EQ(d.widget(d.reg.Frame3).font().pixelSize(), 12);           // the default, 9 pt

  for (rt::Control* control : d.reg.controls()) {
    QWidget& w = d.widget(*control);
    QString caption;
    if (auto* button = qobject_cast<QPushButton*>(&w)) caption = button->text();
    if (auto* label = qobject_cast<QLabel*>(&w)) caption = label->text();
    if (auto* frame = qobject_cast<QGroupBox*>(&w)) caption = frame->title();
    const QFontMetrics metrics(w.font());
    for (const char32_t c : caption.toUcs4()) {
      EXPECT_TRUE(metrics.inFontUcs4(c))
          << control->name() << ": U+" << std::hex << static_cast<unsigned>(c) << " missing in "
          << QFontInfo(w.font()).family().toStdString();
    }
  }
}

// --- what a screen reader says ---

QAccessibleInterface& Spoken(QWidget& widget) {
  QAccessibleInterface* found = QAccessible::queryAccessibleInterface(&widget);
  if (!found) throw std::runtime_error("no accessible interface");
  return *found;
}

struct NameRow {
  std::string name;
  rt::Control& (*control)(Desk&);
  QAccessible::Role role;
  QString spoken;
};

class SpokenNames : public ::testing::TestWithParam<NameRow> {};

// A field is named by the label beside it; a button, label or frame by its caption as the
// operator reads it, without the access key's "&".
TEST_P(SpokenNames, ControlsAreNamedAsTheOperatorSeesThem) {
  const NameRow& row = GetParam();
  Desk d;
  rt::Control& control = row.control(d);
  if (&control.screen() == &d.set) d.click(d.reg.btnWari_Settei);
  QAccessibleInterface& a = Spoken(d.widget(control));
  EXPECT_EQ(a.role(), row.role);
  EXPECT_EQ(a.text(QAccessible::Name), row.spoken);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, SpokenNames,
    ::testing::Values(
        NameRow{"SalesField", [](Desk& d) -> rt::Control& { return d.reg.txt販売金額; },
                QAccessible::EditableText, "販売金額"},
        NameRow{"TotalField", [](Desk& d) -> rt::Control& { return d.reg.txt合計金額; },
                QAccessible::EditableText, "合計金額"},
        NameRow{"DiscountField", [](Desk& d) -> rt::Control& { return d.reg.txt割引率; },
                QAccessible::EditableText, "割引（％）"},
        NameRow{"QuantityField", [](Desk& d) -> rt::Control& { return d.reg.txt個数; },
                QAccessible::EditableText, "個数"},
        NameRow{"ExitButtonWithoutTheAmpersand",
                [](Desk& d) -> rt::Control& { return d.reg.btnQuit; }, QAccessible::Button,
                "終了(C)"},
        NameRow{"HalfWidthCancel", [](Desk& d) -> rt::Control& { return d.reg.btnCancel; },
                QAccessible::Button, "ｷｬﾝｾﾙ"},
        NameRow{"KeypadSeven", [](Desk& d) -> rt::Control& { return d.reg.keypad.btnNUM[7]; },
                QAccessible::Button, "7"},
        NameRow{"PointKey", [](Desk& d) -> rt::Control& { return d.reg.keypad.btnDot; },
                QAccessible::Button, "・"},
        NameRow{"PresetCaptionFromTheFile",
                [](Desk& d) -> rt::Control& { return d.reg.btn割引率[3]; }, QAccessible::Button,
                "30"},
        NameRow{"TotalFrameNamedByItsLabel", [](Desk& d) -> rt::Control& { return d.reg.Frame5; },
                QAccessible::Grouping, "合計金額"},
        NameRow{"DiscountFrame", [](Desk& d) -> rt::Control& { return d.reg.Frame4; },
                QAccessible::Grouping, "割引（％）"},
        NameRow{"PercentLabel", [](Desk& d) -> rt::Control& { return d.reg.Label3; },
                QAccessible::StaticText, "％"},
        NameRow{"SettingsField1",
                [](Desk& d) -> rt::Control& { return d.set.txt固定割引率と消費税[1]; },
                QAccessible::EditableText, "固定割引率１:"},
        NameRow{"TaxField", [](Desk& d) -> rt::Control& { return d.set.txt固定割引率と消費税[4]; },
                QAccessible::EditableText, "消費税率"},
        NameRow{"EditButtonNamesItsField", [](Desk& d) -> rt::Control& { return d.set.btnEdit[2]; },
                QAccessible::Button, "編集 固定割引率２:"},
        NameRow{"ReturnButton", [](Desk& d) -> rt::Control& { return d.set.btnQuit; },
                QAccessible::Button, "戻る(C)"},
        NameRow{"SettingsFrame", [](Desk& d) -> rt::Control& { return d.set.Frame1; },
                QAccessible::Grouping, "操作ボタン"},
        NameRow{"ReducedTaxKey", [](Desk& d) -> rt::Control& { return d.reg.btnReducedTax; },
                QAccessible::Button, "軽減税率で税込"},
        NameRow{"RecordButton", [](Desk& d) -> rt::Control& { return d.reg.btnRecord; },
                QAccessible::Button, "売上記録を開く"},
        NameRow{"ReducedRateField", [](Desk& d) -> rt::Control& { return d.set.txtReducedRate; },
                QAccessible::EditableText, "軽減税率"},
        NameRow{"ReducedRateEditButton",
                [](Desk& d) -> rt::Control& { return d.set.btnEditReduced; }, QAccessible::Button,
                "編集 軽減税率"}),
    test::ByName{});

TEST(Accessibility, EveryControlOfBothScreensHasAName) {
  Desk d;
  std::vector<std::string> nameless;
  std::size_t seen = 0;
  const auto check = [&](rt::Screen& screen) {
    EXPECT_EQ(Spoken(d.window(screen)).text(QAccessible::Name), ToQString(screen.caption()));
    EXPECT_EQ(Spoken(d.window(screen)).role(), QAccessible::Window);
    for (rt::Control* control : screen.controls()) {
      ++seen;
      if (Spoken(d.widget(*control)).text(QAccessible::Name).trimmed().isEmpty()) {
        nameless.push_back(d.widget(*control).objectName().toStdString());
      }
    }
  };
  check(d.reg);
  d.click(d.reg.btnWari_Settei);
  check(d.set);
  EXPECT_THAT(nameless, IsEmpty());
  EXPECT_EQ(seen, d.reg.controls().size() + d.set.controls().size());
}

TEST(Accessibility, AButtonsNameFollowsItsCaption) {
  Desk d;
  d.reg.btn割引率[1].setCaption("15");
  d.frontEnd.render();
  EXPECT_EQ(Spoken(d.widget(d.reg.btn割引率[1])).text(QAccessible::Name), "15");
}

// The settings screen as it appears: the stored values in closed fields, 戻る disabled, the
// focus on the keypad's Enter, all as a screen reader reads them.
TEST(Accessibility, TextsStatesAndTheFocusAreThereToRead) {
  Desk d;
  d.click(d.reg.btnWari_Settei);
  QStringList values;
  for (auto& field : d.set.txt固定割引率と消費税) {
    QAccessibleInterface& a = Spoken(d.widget(*field));
    values << a.text(QAccessible::Value);
    EXPECT_TRUE(a.state().disabled) << field->index();
  }
  EXPECT_EQ(values, (QStringList{"10", "20", "30", "5"}));
  EXPECT_TRUE(Spoken(d.widget(d.set.btnQuit)).state().disabled);
  EXPECT_FALSE(Spoken(d.widget(d.set.btnCancel)).state().disabled);
  // The screen reader's "focused" is the application's focus, which needs the window active:
  // deliver the activation the window system has already queued.
  QCoreApplication::processEvents();
  ASSERT_EQ(QApplication::activeWindow(), &d.window(d.set));
  EXPECT_TRUE(Spoken(d.widget(d.set.keypad.btnEnter)).state().focused);
  d.key(Qt::Key_Tab);
  EXPECT_FALSE(Spoken(d.widget(d.set.keypad.btnEnter)).state().focused);
  EXPECT_TRUE(Spoken(d.widget(d.set.btnEdit[1])).state().focused);
}

// A screen reader reads a field by the word, the sentence or the line at its cursor, which after
// typing stands at the end of the text; each answer comes, and holds the whole amount.
TEST(Accessibility, AFieldsTextReadsWholeAtEveryOffsetAndBoundary) {
  Desk d;
  d.keypad("1150").click(d.reg.btnUpdate).keypad("1500");
  ASSERT_EQ(d.shown(d.reg.txt合計金額), "1150");
  for (const auto& [field, whole] : {std::pair{&d.reg.txt合計金額, QStringLiteral("1150")},
                                     std::pair{&d.reg.txt販売金額, QStringLiteral("1500")}}) {
    QAccessibleInterface& a = Spoken(d.widget(*field));
    QAccessibleTextInterface* t = a.textInterface();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(a.text(QAccessible::Value), whole);
    EXPECT_EQ(t->characterCount(), 4);
    EXPECT_EQ(t->text(0, -1), whole);
    EXPECT_EQ(t->text(0, 4), whole);
    const int n = t->characterCount();
    for (int offset = 0; offset <= n; ++offset) {
      int start = 0, end = 0;
      for (const auto boundary :
           {QAccessible::WordBoundary, QAccessible::SentenceBoundary, QAccessible::LineBoundary,
            QAccessible::ParagraphBoundary, QAccessible::NoBoundary}) {
        EXPECT_EQ(t->textAtOffset(offset, boundary, &start, &end), whole) << offset;
        EXPECT_EQ(std::pair(start, end), std::pair(0, 4));
        EXPECT_EQ(t->textBeforeOffset(offset, boundary, &start, &end), "");
        EXPECT_EQ(t->textAfterOffset(offset, boundary, &start, &end), "");
      }
      EXPECT_EQ(t->textAtOffset(offset, QAccessible::CharBoundary, &start, &end),
                whole.mid(offset, 1));
      EXPECT_EQ(t->textBeforeOffset(offset, QAccessible::CharBoundary, &start, &end),
                offset > 0 ? whole.mid(offset - 1, 1) : QString());
      EXPECT_EQ(t->textAfterOffset(offset, QAccessible::CharBoundary, &start, &end),
                offset + 1 < n ? whole.mid(offset + 1, 1) : QString());
    }
    // Each character has its place inside the field, left to right. (The field places its
    // text when it paints.)
    (void)d.widget(*field).grab();
    QRect previous;
    for (int offset = 0; offset < n; ++offset) {
      const QRect glyph = t->characterRect(offset);
      EXPECT_TRUE(a.rect().contains(glyph)) << offset;
      if (offset > 0) {
        EXPECT_GE(glyph.left(), previous.right()) << offset;
      }
      // The point a screen magnifier would show is where the field puts that character.
      EXPECT_EQ(t->offsetAtPoint(QPoint(glyph.left() + 1, glyph.center().y())), offset);
      previous = glyph;
    }
  }
  EXPECT_TRUE(Spoken(d.widget(d.reg.txt合計金額)).state().readOnly);
  EXPECT_TRUE(Spoken(d.widget(d.reg.txt販売金額)).state().editable);
}

// A screen reader's press action ends in the button's Click(), after Qt's press animation; the
// runtime takes it as the operator's press, with the field's check first.
TEST(Accessibility, APressActionIsTheOperatorsPress) {
  Desk d;
  auto& seven = d.widget<QPushButton>(d.reg.keypad.btnNUM[7]);
  ASSERT_TRUE(Spoken(seven).actionInterface());
  EXPECT_TRUE(Spoken(seven).actionInterface()->actionNames().contains(
      QAccessibleActionInterface::pressAction()));
  seven.click();
  seven.click();
  EXPECT_EQ(d.reg.txt販売金額.text(), "77");
  EXPECT_EQ(d.program.runtime.focused(), &d.reg.keypad.btnNUM[7]);

  d.widget<QPushButton>(d.reg.btnSetFocus1).click();
  d.type("x");
  d.widget<QPushButton>(d.reg.btnSetFocus2).click();  // the sales check warns: used up
  EXPECT_THAT(d.boxes->log, ElementsAre(test::Warning(register_text::kNotANumber)));
  EXPECT_EQ(d.program.runtime.focused(), &d.reg.btnSetFocus2);
}

// --- the operator's input reaches the runtime ---

TEST(Mouse, AClickOnAButtonTakesTheFocusFirst) {
  Desk d;
  d.click(d.reg.btnSetFocus2);
  EXPECT_EQ(d.program.runtime.focused(), &d.reg.txt割引率);
  EXPECT_EQ(d.reg.currentField(), frmZekoFunc::kDiscountField);
  EXPECT_EQ(d.qtFocus(d.reg), &d.widget(d.reg.txt割引率));
}

TEST(Mouse, AWarningOnLeavingTheFieldUsesTheClickUp) {
  Desk d;
  d.type("abc").click(d.reg.btnSetFocus2);
  // The sales field's check ran on the press, warned and reset the text; the click itself did
  // not run, so the focus went to the button the operator pressed and not on to the discount.
  EXPECT_THAT(d.boxes->log, ElementsAre(test::Warning(register_text::kNotANumber)));
  EXPECT_EQ(d.shown(d.reg.txt販売金額), "0");
  EXPECT_EQ(d.program.runtime.focused(), &d.reg.btnSetFocus2);
  EXPECT_EQ(d.reg.currentField(), frmZekoFunc::kSalesField);
}

TEST(Mouse, KeypadClicksEditTheCurrentFieldOncePerPress) {
  Desk d;
  d.keypad("12");
  EXPECT_EQ(d.shown(d.reg.txt販売金額), "12");
  // A double click is two presses, Qt's own click adds none.
  DoubleClick(d.widget(d.reg.keypad.btnNUM[5]));
  EXPECT_EQ(d.shown(d.reg.txt販売金額), "1255");
  EXPECT_EQ(d.reg.txt販売金額.text(), "1255");
}

TEST(Mouse, AClickIntoAFieldGivesItTheFocus) {
  Desk d;
  Click(d.widget(d.reg.txt個数));
  EXPECT_EQ(d.program.runtime.focused(), &d.reg.txt個数);
  EXPECT_EQ(d.reg.currentField(), frmZekoFunc::kQuantityField);
  d.type("3");
  EXPECT_EQ(d.shown(d.reg.txt個数), "13");
  // Back in the sales field, the quantity is 1 again.
  Click(d.widget(d.reg.txt販売金額));
  EXPECT_EQ(d.shown(d.reg.txt個数), "1");
  EXPECT_EQ(d.qtFocus(d.reg), &d.widget(d.reg.txt販売金額));
}

TEST(Mouse, APressOnADisabledButtonDoesNothing) {
  Desk d;
  d.click(d.reg.btnWari_Settei);
  QWidget& quit = d.widget(d.set.btnQuit);  // 戻る, disabled while edited
  ASSERT_FALSE(quit.isEnabled());
  Click(quit);
  EXPECT_TRUE(d.window(d.set).isVisible());
  EXPECT_EQ(d.frontEnd.window(d.reg), nullptr);
}

TEST(Keyboard, TypedCharactersGoInAtTheCaretAndNativeEditsAreReported) {
  Desk d;
  auto& sales = d.widget<QLineEdit>(d.reg.txt販売金額);
  d.type("899");
  EXPECT_EQ(d.reg.txt販売金額.text(), "0899");
  EXPECT_EQ(sales.text(), "0899");
  EXPECT_EQ(sales.cursorPosition(), 4);

  d.key(Qt::Key_Home).key(Qt::Key_Delete);  // Qt's own edit, reported afterwards
  EXPECT_EQ(d.reg.txt販売金額.text(), "899");
  EXPECT_EQ(d.reg.txt販売金額.selStart(), 0);

  d.key(Qt::Key_End).key(Qt::Key_Left, Qt::ShiftModifier).key(Qt::Key_Left, Qt::ShiftModifier);
  EXPECT_EQ(d.reg.txt販売金額.selStart(), 1);
  EXPECT_EQ(d.reg.txt販売金額.selLength(), 2);
  d.type("5");  // replaces the selection
  EXPECT_EQ(sales.text(), "85");
  d.key(Qt::Key_Backspace);
  EXPECT_EQ(d.reg.txt販売金額.text(), "8");
  QGuiApplication::clipboard()->setText("77");
  d.key(Qt::Key_V, Qt::ControlModifier);  // the line edit's own paste
  EXPECT_EQ(d.reg.txt販売金額.text(), "877");
  EXPECT_EQ(d.reg.txt販売金額.selStart(), 3);
  EXPECT_THAT(d.boxes->log, IsEmpty());
}

TEST(Keyboard, EnterInTheSalesFieldRunsItsCheck) {
  Desk d;
  d.type("x").key(Qt::Key_Return);
  EXPECT_THAT(d.boxes->log, ElementsAre(test::Warning(register_text::kNotANumber)));
  EXPECT_EQ(d.shown(d.reg.txt販売金額), "0");
  EXPECT_EQ(d.qtFocus(d.reg), &d.widget(d.reg.txt販売金額));
}

TEST(Keyboard, EnterAndSpaceClickTheFocusedButton) {
  Desk d;
  d.click(d.reg.keypad.btnNUM[5]).key(Qt::Key_Return).key(Qt::Key_Space);
  EXPECT_EQ(d.shown(d.reg.txt販売金額), "555");
  EXPECT_EQ(d.qtFocus(d.reg), &d.widget(d.reg.keypad.btnNUM[5]));
}

TEST(Keyboard, TabMovesTheFocusInTabOrder) {
  Desk d;
  d.key(Qt::Key_Tab);  // after the sales field (3): Cut (5), past the frame (4)
  EXPECT_EQ(d.program.runtime.focused(), &d.reg.keypad.btnCut);
  EXPECT_EQ(d.qtFocus(d.reg), &d.widget(d.reg.keypad.btnCut));
  d.key(Qt::Key_Backtab);
  EXPECT_EQ(d.program.runtime.focused(), &d.reg.txt販売金額);
  EXPECT_EQ(d.qtFocus(d.reg), &d.widget(d.reg.txt販売金額));
}

TEST(Keyboard, EscClicksTheCancelButtonWithoutMovingTheFocus) {
  Desk d;
  d.keypad("1000");
  d.click(d.reg.btn割引率[1]);  // 10 %
  ASSERT_EQ(d.shown(d.reg.txt販売金額), "900");
  ASSERT_FALSE(d.widget(d.reg.btn割引率[2]).isEnabled());
  rt::Control* focused = d.program.runtime.focused();
  d.key(Qt::Key_Escape);
  EXPECT_EQ(d.shown(d.reg.txt販売金額), "1000");
  EXPECT_TRUE(d.widget(d.reg.btn割引率[2]).isEnabled());
  EXPECT_EQ(d.program.runtime.focused(), focused);
  EXPECT_EQ(d.qtFocus(d.reg), &d.widget(*focused));
}

TEST(Keyboard, AltLetterPressesTheButtonWithThatAccessKey) {
  Desk d;
  d.click(d.reg.btnWari_Settei);
  QWidget& settings = d.window(d.set);
  EXPECT_TRUE(settings.isVisible());
  EXPECT_EQ(settings.windowTitle(), "割引率/消費税設定画面");
  EXPECT_EQ(settings.size(), QSize(503, 393));
  EXPECT_EQ(d.frontEnd.window(d.reg), nullptr);
  EXPECT_EQ(d.shown(d.set.txt固定割引率と消費税[1]), "10");
  EXPECT_EQ(d.shown(d.set.txt固定割引率と消費税[4]), "5");
  EXPECT_FALSE(d.widget(d.set.txt固定割引率と消費税[1]).isEnabled());

  d.key(Qt::Key_C, Qt::AltModifier);  // 戻る is disabled while edited: nothing
  EXPECT_TRUE(settings.isVisible());
  d.key(Qt::Key_Escape).key(Qt::Key_C, Qt::AltModifier);  // キャンセル, then 戻る
  EXPECT_EQ(d.frontEnd.window(d.set), nullptr);
  EXPECT_TRUE(d.window(d.reg).isVisible());
  EXPECT_EQ(d.qtFocus(d.reg), &d.widget(d.reg.txt販売金額));
}

// Each screen's whole Tab cycle through the real widgets, from the control that has the focus
// when the screen appears; the labels, the frames and the disabled controls are passed over.
struct TabRow {
  std::string name;
  bool settings;                 // open the settings screen first
  std::vector<QString> forward;  // the Qt focus widget after each Tab
};

class TabOrder : public ::testing::TestWithParam<TabRow> {};

TEST_P(TabOrder, TabAndShiftTabFollowTheScreensTabOrder) {
  const TabRow& row = GetParam();
  Desk d;
  if (row.settings) d.click(d.reg.btnWari_Settei);
  rt::Screen& screen = *d.program.runtime.activeScreen();
  const QString start = d.qtFocus(screen)->objectName();
  std::vector<QString> seen;
  for (std::size_t i = 0; i < row.forward.size(); ++i) {
    seen.push_back(d.key(Qt::Key_Tab).qtFocus(screen)->objectName());
  }
  EXPECT_EQ(seen, row.forward);
  ASSERT_EQ(seen.back(), start) << "the cycle must come back to where it began";

  // Backwards: the same stops in reverse order, whether the keyboard sends Backtab or Shift+Tab.
  std::vector<QString> back;
  for (std::size_t i = 0; i < row.forward.size(); ++i) {
    d.key(i % 2 ? Qt::Key_Tab : Qt::Key_Backtab, Qt::ShiftModifier);
    back.push_back(d.qtFocus(screen)->objectName());
  }
  std::vector<QString> expected(row.forward.rbegin() + 1, row.forward.rend());
  expected.push_back(start);
  EXPECT_EQ(back, expected);
  EXPECT_THAT(d.boxes->log, IsEmpty());  // the fields passed on the way hold valid texts
}

INSTANTIATE_TEST_SUITE_P(
    Screens, TabOrder,
    ::testing::Values(
        TabRow{"Register",
               false,
               {"btnCut",       "btnNUM(1)",      "btnNUM(2)", "btnNUM(0)",     "btnNUM(3)",
                "btnNUM(4)",    "btnNUM(5)",      "btnTax",    "btnReducedTax", "btnNUM(6)",
                "btnNUM(7)",    "btnNUM(8)",      "btnNUM(9)", "btnDot",        "btnBackSpace",
                "btnClear",     "btnSymbol",      "btnEnter",  "btn割引率(1)",  "btn割引率(2)",
                "btn割引率(3)", "txt割引率",      "btnUpdate", "btnCancel",     "btnSetFocus1",
                "btnSetFocus2", "btnWari_Settei", "btnCount",  "txt個数",       "txt合計金額",
                "btnCopy",      "btnCLear2",      "btnRecord", "btnQuit",       "txt販売金額"}},
        // Fields closed and 戻る disabled, as the screen appears.
        TabRow{"Settings", true, {"btnEdit(1)", "btnEdit(2)", "btnEdit(3)",   "btnEditReduced",
                                  "btnSymbol",  "btnClear",   "btnBackSpace", "btnDot",
                                  "btnNUM(9)",  "btnNUM(8)",  "btnNUM(7)",    "btnNUM(6)",
                                  "btnNUM(5)",  "btnNUM(4)",  "btnNUM(3)",    "btnNUM(0)",
                                  "btnNUM(2)",  "btnNUM(1)",  "btnCut",       "btnDefault",
                                  "btnUpdate",  "btnCancel",  "btnEdit(4)",   "btnEnter"}}),
    test::ByName{});

// The Enter key in a field goes to that field's KeyPress, never to a button.
struct EnterRow {
  std::string name;
  void (*operate)(Desk&);  // ends with the focus in the field and Enter pressed
  rt::TextBox& (*field)(Desk&);
  QString text;  // the field's text afterwards
  std::vector<rt::Box> boxes;
  rt::Control& (*focus)(Desk&);
};

class EnterInAField : public ::testing::TestWithParam<EnterRow> {};

TEST_P(EnterInAField, ReachesTheFieldsKeyPress) {
  const EnterRow& row = GetParam();
  Desk d;
  row.operate(d);
  EXPECT_EQ(d.shown(row.field(d)), row.text);
  EXPECT_EQ(d.boxes->log, row.boxes);
  EXPECT_EQ(d.qtFocus(*d.program.runtime.activeScreen()), &d.widget(row.focus(d)));
}

INSTANTIATE_TEST_SUITE_P(
    Fields, EnterInAField,
    ::testing::Values(
        EnterRow{"SalesChecksItsText",
                 [](Desk& d) { d.type("x").key(Qt::Key_Return); },
                 [](Desk& d) -> rt::TextBox& { return d.reg.txt販売金額; },
                 "0",
                 {test::Warning(register_text::kNotANumber)},
                 [](Desk& d) -> rt::Control& { return d.reg.txt販売金額; }},
        // 1000 on the keypad, then 10 typed into the discount field: Enter applies 10 %.
        EnterRow{"DiscountAppliesTheTypedRate",
                 [](Desk& d) {
                   d.keypad("1000");
                   Click(d.widget(d.reg.txt割引率));
                   d.key(Qt::Key_Backspace).type("10").key(Qt::Key_Return);
                 },
                 [](Desk& d) -> rt::TextBox& { return d.reg.txt販売金額; },
                 "900",
                 {},
                 [](Desk& d) -> rt::Control& { return d.reg.txt割引率; }},
        EnterRow{"QuantityGoesOnToTheEnterButton",
                 [](Desk& d) {
                   Click(d.widget(d.reg.txt個数));
                   d.key(Qt::Key_Return);
                 },
                 [](Desk& d) -> rt::TextBox& { return d.reg.txt個数; },
                 "1",
                 {},
                 [](Desk& d) -> rt::Control& { return d.reg.keypad.btnEnter; }},
        EnterRow{"SettingsFieldChecksItsRate",
                 [](Desk& d) {
                   d.click(d.reg.btnWari_Settei).click(d.set.btnEdit[3]);
                   d.type("abc").key(Qt::Key_Return);
                 },
                 [](Desk& d) -> rt::TextBox& { return d.set.txt固定割引率と消費税[3]; },
                 "",
                 {test::Warning(settings_text::kNotNumber)},
                 [](Desk& d) -> rt::Control& { return d.set.txt固定割引率と消費税[3]; }}),
    test::ByName{});

TEST(Keyboard, EscOnTheSettingsScreenPressesキャンセルWhereTheFocusIs) {
  Desk d;
  d.click(d.reg.btnWari_Settei)
      .click(d.set.keypad.btnNUM[5]);  // no field open: the key does nothing
  ASSERT_FALSE(d.widget(d.set.btnQuit).isEnabled());
  d.key(Qt::Key_Escape);
  EXPECT_FALSE(d.widget(d.set.btnUpdate).isEnabled());
  EXPECT_FALSE(d.widget(d.set.btnCancel).isEnabled());
  EXPECT_TRUE(d.widget(d.set.btnQuit).isEnabled());
  EXPECT_EQ(d.qtFocus(d.set), &d.widget(d.set.keypad.btnNUM[5]));
}

// The added keys on real widgets: where the layout puts them, 軽減 by the mouse and by Alt+K,
// and 1,000 at each rate rung up in one total.
TEST(ReducedTaxKey, RingsUpBothRatesInOneTotal) {
  Desk d("10;20;30;10;\r\n");
  auto& key = d.widget<QPushButton>(d.reg.btnReducedTax);
  EXPECT_EQ(key.text(), "軽減(&K)");
  EXPECT_TRUE(key.shortcut().isEmpty()) << "Alt+K goes to the runtime";
  EXPECT_EQ(key.geometry(), QRect(296, 428, 89, 25));
  EXPECT_EQ(d.widget(d.reg.btnRecord).geometry(), QRect(392, 428, 87, 25));
  d.keypad("1000").click(d.reg.btnReducedTax);
  EXPECT_EQ(d.shown(d.reg.txt販売金額), "1080");
  EXPECT_FALSE(key.isEnabled());
  EXPECT_FALSE(d.widget(d.reg.btnTax).isEnabled());
  d.click(d.reg.btnUpdate).keypad("1000").click(d.reg.btnTax).click(d.reg.btnUpdate);
  d.keypad("500").key(Qt::Key_K, Qt::AltModifier);
  EXPECT_EQ(d.shown(d.reg.txt販売金額), "540");
  d.click(d.reg.btnUpdate);
  EXPECT_EQ(d.shown(d.reg.txt合計金額), "2720");
  EXPECT_THAT(d.boxes->log, IsEmpty());
}

// 売上記録 asks the front end for the side window, which opens once the press is done, the
// register unaware of what it is.
TEST(RecordButton, OpensTheSideWindowAfterThePress) {
  Desk d;
  int opened = 0;
  bool pressDone = false;
  d.frontEnd.setSideWindow(d.reg, [&] {
    ++opened;
    pressDone = d.program.runtime.focused() == &d.reg.btnRecord;
  });
  d.click(d.reg.btnRecord);
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(pressDone);
  d.click(d.reg.btnRecord);
  EXPECT_EQ(opened, 2);
  // On the settings screen nothing asks; F2 there opens nothing either.
  d.click(d.reg.btnWari_Settei).key(Qt::Key_F2);
  EXPECT_EQ(opened, 2);
}

TEST(Keyboard, AltCOnTheRegisterScreenPresses終了) {
  Desk d;
  d.key(Qt::Key_C, Qt::AltModifier);
  EXPECT_TRUE(d.program.runtime.ended());
  EXPECT_EQ(d.endings, 1);
}

// --- input method ---

TEST(InputMethod, EveryFieldAsksForHalfWidthLatinWithoutRestrictingIt) {
  Desk d;
  std::vector<std::string> checked;
  const auto check = [&](rt::Screen& screen) {
    for (rt::Control* control : screen.controls()) {
      if (control->kind() != rt::ControlKind::TextBox) continue;
      auto& edit = d.widget<QLineEdit>(*control);
      // What the input method reads from the field.
      const auto hints = Qt::InputMethodHints(edit.inputMethodQuery(Qt::ImHints).toInt());
      EXPECT_TRUE(hints.testFlag(Qt::ImhPreferLatin)) << control->name();
      EXPECT_TRUE(hints.testFlag(Qt::ImhNoPredictiveText)) << control->name();
      EXPECT_EQ(hints & Qt::ImhExclusiveInputMask, Qt::ImhNone) << control->name();
      EXPECT_EQ(edit.validator(), nullptr) << control->name();
      EXPECT_TRUE(edit.inputMask().isEmpty()) << control->name();
      checked.push_back(control->name());
    }
  };
  check(d.reg);
  d.click(d.reg.btnWari_Settei);
  check(d.set);
  EXPECT_EQ(checked.size(), 9U);
}

// An input method that still sends full-width digits is not filtered: the text goes in as it
// came, and the field's own check speaks about it later.
TEST(InputMethod, ACommittedStringGoesIntoTheFieldAsItIs) {
  Desk d;
  QInputMethodEvent commit;
  commit.setCommitString("１２");
  QCoreApplication::sendEvent(&d.widget(d.reg.txt販売金額), &commit);
  EXPECT_EQ(d.reg.txt販売金額.text(), "0１２");
  EXPECT_EQ(d.shown(d.reg.txt販売金額), "0１２");
}

// --- screens and the end ---

// The close box and the exit button both close the last visible screen: the program ends once
// and no window stays on the screen, although the settings screen is loaded hidden.
TEST(Close, TheCloseBoxAndTheExitButtonEndTheProgram) {
  for (const bool closeBox : {true, false}) {
    Desk d;
    QPointer<QWidget> top = &d.window(d.reg);
    if (closeBox) {
      top->close();
    } else {
      d.click(d.reg.btnQuit);
    }
    EXPECT_TRUE(d.program.runtime.ended()) << closeBox;
    EXPECT_EQ(d.endings, 1) << closeBox;
    EXPECT_EQ(d.frontEnd.window(d.reg), nullptr) << closeBox;
    EXPECT_FALSE(top && top->isVisible()) << closeBox;
    const QWidgetList windows = QApplication::topLevelWidgets();
    EXPECT_TRUE(std::none_of(windows.begin(), windows.end(), [](const QWidget* w) {
      return w->isVisible();
    })) << closeBox;
  }
}

// --- services ---

TEST(Services, CopyPutsTheTotalOnTheClipboardThroughTheSelectedField) {
  Desk d;
  d.keypad("2700");
  d.click(d.reg.btnUpdate);
  ASSERT_EQ(d.shown(d.reg.txt合計金額), "2700");
  QGuiApplication::clipboard()->clear();
  d.click(d.reg.btnCopy);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "2700");
  auto& total = d.widget<QLineEdit>(d.reg.txt合計金額);
  EXPECT_EQ(d.qtFocus(d.reg), &total);
  EXPECT_EQ(total.selectedText(), "2700");
  EXPECT_THAT(d.boxes->log, ElementsAre(test::CopiedBox("2700")));
}

TEST(Services, KeysGoToTheFocusedWidgetAfterItShowsTheRuntimeSelection) {
  Desk d;
  d.type("1234");  // "01234"
  // A selection the widget has not been told about yet: the sender renders it first.
  d.reg.txt販売金額.setSelStart(1);
  d.reg.txt販売金額.setSelLength(2);
  QGuiApplication::clipboard()->clear();
  d.program.runtime.sendKeys("^C");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "12");
}

TEST(Render, ShowsTheRuntimeStateWithoutReportingItBack) {
  Desk d;
  rt::TextBox& sales = d.reg.txt販売金額;
  // A handler's writes: a new text (the caret goes to its end), then a selection inside it.
  sales.setText("4321");
  sales.setSelStart(1);
  sales.setSelLength(2);
  d.frontEnd.render();
  auto& edit = d.widget<QLineEdit>(sales);
  EXPECT_EQ(edit.text(), "4321");
  EXPECT_EQ(edit.selectedText(), "32");
  // Setting the widget's text moved its caret to the end on the way; that is not the operator's.
  EXPECT_EQ(sales.selStart(), 1);
  EXPECT_EQ(sales.selLength(), 2);
}

// What a modal box showed, read from inside its own event loop as soon as it runs.
struct ShownBox {
  QMessageBox::Icon icon{};
  QString title, text;
  QStringList buttons;  // sorted
  QStringList spoken;   // what a screen reader says for each button, sorted
};

struct BoxRow {
  std::string name;
  rt::Box box;
  QMessageBox::StandardButton click;  // NoButton: the key instead
  Qt::Key key;                        // the box's own key handling answers
  QMessageBox::Icon icon;
  QStringList buttons;
  rt::Answer answer;
};

// Shows the box through the service and answers it as the row says.
rt::Answer ShowAndAnswer(const BoxRow& row, ShownBox& shown) {
  QMetaObject::invokeMethod(
      qApp,
      [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        shown.icon = box->icon();
        shown.title = box->windowTitle();
        shown.text = box->text();
        for (QAbstractButton* b : box->buttons()) {
          shown.buttons << b->text();
          shown.spoken << QAccessible::queryAccessibleInterface(b)->text(QAccessible::Name);
        }
        shown.buttons.sort();
        shown.spoken.sort();
        if (row.click == QMessageBox::NoButton) {
          const QString text = row.key == Qt::Key_Escape   ? QString("\x1b")
                               : row.key == Qt::Key_Return ? QString("\r")
                                                           : QString(QChar(row.key).toLower());
          // To the focused button, as the keyboard sends it; the box gets what it passes on.
          QWidget* target = box->focusWidget() ? box->focusWidget() : box;
          Key(*target, row.key, Qt::NoModifier, text);
        } else {
          box->button(row.click)->click();
        }
      },
      Qt::QueuedConnection);
  return QtMessageBoxes().show(row.box);
}

class MessageBoxes : public ::testing::TestWithParam<BoxRow> {};

TEST_P(MessageBoxes, ShowTheBoxModallyAndReturnTheAnswer) {
  const BoxRow& row = GetParam();
  ShownBox shown;
  EXPECT_EQ(ShowAndAnswer(row, shown), row.answer);
  EXPECT_EQ(shown.icon, row.icon);
  EXPECT_EQ(shown.title, ToQString(row.box.title));
  EXPECT_EQ(shown.text, ToQString(row.box.text));
  QStringList expected = row.buttons;
  expected.sort();
  EXPECT_EQ(shown.buttons, expected);
}

const rt::Box kClear = test::ClearQuestion();
const rt::Box kCopied = test::CopiedBox("2700");
const QStringList kYesNoCancel{"はい(&Y)", "いいえ(&N)", "キャンセル"};
constexpr auto kNoKey = Qt::Key_unknown;

INSTANTIATE_TEST_SUITE_P(
    Qt, MessageBoxes,
    ::testing::Values(BoxRow{"WarningOk",
                             test::Warning(register_text::kNotANumber),
                             QMessageBox::Ok,
                             kNoKey,
                             QMessageBox::Warning,
                             {"OK"},
                             rt::Answer::Ok},
                      BoxRow{"InformationEscIsOk",
                             kCopied,
                             QMessageBox::NoButton,
                             Qt::Key_Escape,
                             QMessageBox::Information,
                             {"OK"},
                             rt::Answer::Ok},
                      BoxRow{"InformationEnterIsOk",
                             kCopied,
                             QMessageBox::NoButton,
                             Qt::Key_Return,
                             QMessageBox::Information,
                             {"OK"},
                             rt::Answer::Ok},
                      BoxRow{"QuestionYes", kClear, QMessageBox::Yes, kNoKey, QMessageBox::Critical,
                             kYesNoCancel, rt::Answer::Yes},
                      BoxRow{"QuestionNo", kClear, QMessageBox::No, kNoKey, QMessageBox::Critical,
                             kYesNoCancel, rt::Answer::No},
                      BoxRow{"QuestionCancel", kClear, QMessageBox::Cancel, kNoKey,
                             QMessageBox::Critical, kYesNoCancel, rt::Answer::Cancel},
                      BoxRow{"QuestionEscIsCancel", kClear, QMessageBox::NoButton, Qt::Key_Escape,
                             QMessageBox::Critical, kYesNoCancel, rt::Answer::Cancel},
                      BoxRow{"QuestionYIsYes", kClear, QMessageBox::NoButton, Qt::Key_Y,
                             QMessageBox::Critical, kYesNoCancel, rt::Answer::Yes},
                      BoxRow{"QuestionNIsNo", kClear, QMessageBox::NoButton, Qt::Key_N,
                             QMessageBox::Critical, kYesNoCancel, rt::Answer::No},
                      BoxRow{"QuestionEnterIsYes", kClear, QMessageBox::NoButton, Qt::Key_Return,
                             QMessageBox::Critical, kYesNoCancel, rt::Answer::Yes}),
    test::ByName{});

// The installed translator, set by main().
QTranslator* japanese = nullptr;

TEST(Translations, QtsOwnTextsAreJapanese) {
  if (!japanese) GTEST_SKIP() << "qtbase_ja.qm not found (Debian: qt6-translations-l10n)";
  // The standard buttons, and the line edit's own context menu.
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), "はい(&Y)");
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&No"), "いいえ(&N)");
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "キャンセル");
  EXPECT_EQ(QCoreApplication::translate("QLineEdit", "&Paste"), "貼り付け(&P)");
  // A screen reader says the buttons without the "&".
  ShownBox shown;
  ShowAndAnswer({"", kClear, QMessageBox::Yes, kNoKey, {}, {}, {}}, shown);
  EXPECT_EQ(shown.spoken, (QStringList{"いいえ(N)", "はい(Y)", "キャンセル"}));
}

// A system without the translation still shows the question in Japanese, and Y and N answer it.
TEST(Translations, WithoutQtsTranslationTheBoxesKeepTheirJapaneseButtons) {
  // Where the translation is missing the test sees the system as it stands.
  if (japanese) QCoreApplication::removeTranslator(japanese);
  struct Reinstall {
    ~Reinstall() {
      if (japanese) QCoreApplication::installTranslator(japanese);
    }
  } reinstall;
  ASSERT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), "&Yes");
  for (const auto& [key, answer] :
       {std::pair{Qt::Key_Y, rt::Answer::Yes}, std::pair{Qt::Key_N, rt::Answer::No},
        std::pair{Qt::Key_Escape, rt::Answer::Cancel}}) {
    ShownBox shown;
    EXPECT_EQ(ShowAndAnswer({"", kClear, QMessageBox::NoButton, key, {}, {}, {}}, shown), answer);
    QStringList expected = kYesNoCancel;
    expected.sort();
    EXPECT_EQ(shown.buttons, expected);
  }
  ShownBox shown;
  ShowAndAnswer({"", kCopied, QMessageBox::Ok, kNoKey, {}, {}, {}}, shown);
  EXPECT_EQ(shown.buttons, QStringList{"OK"});
}

// The windows' icon is the menu entry's drawing, built into the program.
TEST(AppIcon, IsTheMenuEntrysDrawing) {
  const QIcon icon = AppIcon();
  ASSERT_FALSE(icon.isNull()) << "Qt cannot draw SVG here (Debian: libqt6svg6)";
  const QImage drawn = icon.pixmap(64).toImage();
  ASSERT_EQ(drawn.size(), QSize(64, 64));
  // Something is drawn: not every pixel is the same.
  bool varied = false;
  for (int y = 0; y < drawn.height() && !varied; ++y) {
    for (int x = 0; x < drawn.width() && !varied; ++x)
      varied = drawn.pixel(x, y) != drawn.pixel(0, 0);
  }
  EXPECT_TRUE(varied);
}

}  // namespace
}  // namespace zeko::qt

int main(int argc, char** argv) {
  // Test discovery runs this binary without CTest's environment.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // As main() does: the standard dialogs read Japanese whatever the locale.
  zeko::qt::japanese = zeko::qt::InstallJapaneseTranslations(app);
  ::testing::InitGoogleMock(&argc, argv);
  return RUN_ALL_TESTS();
}
