// The reduced rate at the counter and on the settings screen: mixed sales at both rates, what the
// two tax keys leave enabled after each step, the settings' fifth row, and ZekoReduced.txt.
#include "settings/reduced_rate.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "settings/module_zeko.h"
#include "support/by_name.h"
#include "support/describe.h"
#include "support/register_helpers.h"
#include "support/session.h"

namespace zeko::test {
namespace {

using settings_text::kNotNumber;
using settings_text::kRange;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The standard rate at 10, as shops charge it today.
constexpr std::string_view kPref10 = "10;20;30;10;\r\n";

// Hears what the register tells the sales record, one line per sale.
class Heard : public rt::SaleLog {
 public:
  void registered(const rt::SaleRecordEntry& e) override {
    std::string line = e.keyed + " qty " + e.quantity + " less " + e.discountRate;
    if (e.preset != 0) line += "(" + std::to_string(e.preset) + ")";
    line += " tax " + e.taxRate + std::string(rt::TaxKindName(e.taxKind)) + " -> " + e.amount +
            " total " + e.total;
    lines.push_back(line);
  }
  std::vector<std::string> lines;
};

// A session on these settings files (no ZekoReduced.txt when nullopt), started.
struct Counter {
  explicit Counter(std::optional<std::string_view> reduced = std::nullopt,
                   std::string_view pref = kPref10)
      : heard(std::make_shared<Heard>()), s(pref, false, heard) {
    if (reduced) WriteReduced(*reduced);
    s.start();
  }
  void WriteReduced(std::string_view bytes) const {
    std::ofstream(ReducedPath(), std::ios::binary) << bytes;
  }
  std::filesystem::path ReducedPath() const { return s.folder.path() / kReducedFileName; }
  std::string Reduced() const { return ReadFileBytes(ReducedPath()).value_or("<missing>"); }

  std::shared_ptr<Heard> heard;
  Session s;
};

// --- mixed sales: each key adds its own rate, item by item, in one total ---

struct SaleRow {
  const char* name;
  std::optional<std::string_view> reducedFile;
  std::function<void(Session&)> run;
  std::vector<std::string> heard;  // the record's entries, as Heard spells them
  std::string total;               // 合計金額 as the screen shows it
};
// A row prints as its name; GoogleTest finds this through the row's namespace.
using test::PrintTo;  // NOLINT(misc-unused-using-decls)

class MixedSales : public ::testing::TestWithParam<SaleRow> {};

TEST_P(MixedSales, EachItemTakesTheRateOfItsKey) {
  const SaleRow& row = GetParam();
  Counter c(row.reducedFile);
  row.run(c.s);
  EXPECT_EQ(c.heard->lines, row.heard);
  EXPECT_EQ(c.s.reg.txt合計金額.text(), row.total);
  EXPECT_THAT(c.s.takeBoxes(), IsEmpty());
  EXPECT_EQ(c.s.file(), kPref10) << "ZekoPref.txt keeps its bytes";
}

frmZekoFunc& R(Session& s) {
  return s.reg;
}

INSTANTIATE_TEST_SUITE_P(
    Register, MixedSales,
    ::testing::Values(
        // 1,000 at 8 % and 1,000 at 10 %, one total, without leaving the register.
        SaleRow{"OneAtEachRateMakes2180",
                std::nullopt,
                [](Session& s) {
                  s.keypad("1000").press(R(s).btnReducedTax).press(R(s).btnUpdate);
                  s.keypad("1000").press(R(s).btnTax).press(R(s).btnUpdate);
                },
                {"1000 qty 1 less  tax 8軽減 -> 1080 total 1080",
                 "1000 qty 1 less  tax 10標準 -> 1100 total 2180"},
                "2180"},
        // 300 x 3 by Enter, then 8 %: 972; 売上 does not multiply again.
        SaleRow{"QuantityByEnterThenReduced",
                std::nullopt,
                [](Session& s) {
                  s.keypad("300").press(R(s).btnCount).keypad("3").press(R(s).keypad.btnEnter);
                  s.press(R(s).btnReducedTax).press(R(s).btnUpdate);
                },
                {"300 qty 3 less  tax 8軽減 -> 972 total 972"},
                "972"},
        // The tax goes on first and 売上 multiplies the taxed amount: 324 x 3.
        SaleRow{"ReducedThenQuantityBySale",
                std::nullopt,
                [](Session& s) {
                  s.keypad("300").press(R(s).btnReducedTax);
                  s.press(R(s).btnCount).keypad("3").press(R(s).btnUpdate);
                },
                {"300 qty 3 less  tax 8軽減 -> 972 total 972"},
                "972"},
        SaleRow{"PresetThenReducedAndTypedThenStandard",
                std::nullopt,
                [](Session& s) {
                  s.keypad("1000").press(R(s).btn割引率[1]).press(R(s).btnReducedTax);
                  s.press(R(s).btnUpdate);
                  s.keypad("1000");
                  Fill(s, R(s).txt割引率, "15").key(rt::kKeyEnter);
                  s.press(R(s).btnTax).press(R(s).btnUpdate);
                },
                {"1000 qty 1 less 10(1) tax 8軽減 -> 972 total 972",
                 "1000 qty 1 less 15 tax 10標準 -> 935 total 1907"},
                "1907"},
        SaleRow{"ReducedThenPreset",
                std::nullopt,
                [](Session& s) {
                  s.keypad("1000").press(R(s).btnReducedTax).press(R(s).btn割引率[2]);
                  s.press(R(s).btnUpdate);
                },
                {"1000 qty 1 less 20(2) tax 8軽減 -> 864 total 864"},
                "864"},
        // 899 x 1.08 = 970.92: the Cut key drops the fraction while the sales field is current.
        SaleRow{"FractionCutInTheSalesField",
                std::nullopt,
                [](Session& s) { s.keypad("899").press(R(s).btnReducedTax).press(R(s).btnUpdate); },
                {"899 qty 1 less  tax 8軽減 -> 970 total 970"},
                "970"},
        SaleRow{"MinusAmount",
                std::nullopt,
                [](Session& s) {
                  s.keypad("500").press(R(s).keypad.btnSymbol).press(R(s).btnReducedTax);
                  s.press(R(s).btnUpdate);
                },
                {"-500 qty 1 less  tax 8軽減 -> -540 total -540"},
                "-540"},
        // Rates of 0 and 1 are rates: 0 adds nothing, yet the record says it was applied.
        SaleRow{
            "ReducedRateZero",
            "0;\r\n",
            [](Session& s) { s.keypad("1000").press(R(s).btnReducedTax).press(R(s).btnUpdate); },
            {"1000 qty 1 less  tax 0軽減 -> 1000 total 1000"},
            "1000"},
        SaleRow{"ReducedRateOne",
                "1;\r\n",
                [](Session& s) {
                  s.keypad("1000").press(R(s).btnReducedTax).press(R(s).btnUpdate);
                  s.keypad("1000").press(R(s).btnTax).press(R(s).btnUpdate);
                },
                {"1000 qty 1 less  tax 1軽減 -> 1010 total 1010",
                 "1000 qty 1 less  tax 10標準 -> 1100 total 2110"},
                "2110"},
        // ｷｬﾝｾﾙ takes the reduced tax back: the next press of 税込 is what registers.
        SaleRow{"CancelThenStandard",
                std::nullopt,
                [](Session& s) {
                  s.keypad("1000").press(R(s).btnReducedTax).press(R(s).btnCancel);
                  s.press(R(s).btnTax).press(R(s).btnUpdate);
                },
                {"1000 qty 1 less  tax 10標準 -> 1100 total 1100"},
                "1100"},
        SaleRow{"PlainSaleSaysNoTax",
                std::nullopt,
                [](Session& s) { s.keypad("1000").press(R(s).btnUpdate); },
                {"1000 qty 1 less  tax  -> 1000 total 1000"},
                "1000"}),
    ByName{});

// --- the keys' states after each step of a sequence ---

// "sales <972> saved 1000 | 税込 off 軽減 off presets 000 rate off | focus btnNUM(6)"
std::string Keys(Session& s) {
  frmZekoFunc& r = s.reg;
  std::string presets;
  for (int k = 1; k <= 3; ++k) presets += r.btn割引率[k].enabled() ? '1' : '0';
  const auto on = [](const rt::Control& c) { return c.enabled() ? "on" : "off"; };
  const rt::Control* focus = s.runtime.focused();
  return "sales <" + r.txt販売金額.text() + "> saved " + r.savedSalesText() + " total " +
         r.txt合計金額.text() + " | 税込 " + on(r.btnTax) + " 軽減 " + on(r.btnReducedTax) +
         " presets " + presets + " rate " + on(r.txt割引率) + " | focus " +
         (focus ? rt::ControlName(*focus) : "none");
}

struct KeyStep {
  const char* doing;
  std::function<void(Session&)> act;
  std::string state;
  std::vector<rt::Box> boxes = {};
};

void PlayKeys(Session& s, const std::vector<KeyStep>& steps) {
  for (const KeyStep& step : steps) {
    step.act(s);
    EXPECT_EQ(Keys(s), step.state) << step.doing;
    EXPECT_EQ(s.takeBoxes(), step.boxes) << step.doing;
  }
}

struct SequenceRow {
  const char* name;
  std::vector<KeyStep> steps;
};
class TaxKeys : public ::testing::TestWithParam<SequenceRow> {};

TEST_P(TaxKeys, OneTaxAnItemUntil売上Orｷｬﾝｾﾙ) {
  Counter c;
  PlayKeys(c.s, GetParam().steps);
  EXPECT_EQ(c.s.file(), kPref10);
}

KeyStep Key1000() {
  return {"1000 on the keypad", [](Session& s) { s.keypad("1000"); },
          "sales <1000> saved  total 0 | 税込 on 軽減 on presets 111 rate on | focus btnNUM(0)"};
}

INSTANTIATE_TEST_SUITE_P(
    Register, TaxKeys,
    ::testing::Values(
        // The focus leaves a disabled key for the next one in tab order, past the other key.
        SequenceRow{"ReducedDisablesBothThenSaleEnablesThem",
                    {Key1000(),
                     {"軽減", [](Session& s) { s.press(s.reg.btnReducedTax); },
                      "sales <1080> saved 1000 total 0 | 税込 off 軽減 off presets 111 rate on | "
                      "focus btnNUM(6)"},
                     {"税込, disabled: no press", [](Session& s) { s.press(s.reg.btnTax); },
                      "sales <1080> saved 1000 total 0 | 税込 off 軽減 off presets 111 rate on | "
                      "focus btnNUM(6)"},
                     {"売上", [](Session& s) { s.press(s.reg.btnUpdate); },
                      "sales <0> saved 1080 total 1080 | 税込 on 軽減 on presets 111 rate on | "
                      "focus txt販売金額"}}},
        SequenceRow{"StandardDisablesBothThenCancelEnablesThem",
                    {Key1000(),
                     {"税込", [](Session& s) { s.press(s.reg.btnTax); },
                      "sales <1100> saved 1000 total 0 | 税込 off 軽減 off presets 111 rate on | "
                      "focus btnNUM(6)"},
                     {"ｷｬﾝｾﾙ", [](Session& s) { s.press(s.reg.btnCancel); },
                      "sales <1000> saved 1000 total 0 | 税込 on 軽減 on presets 111 rate on | "
                      "focus btnCancel"},
                     {"軽減 after all", [](Session& s) { s.press(s.reg.btnReducedTax); },
                      "sales <1080> saved 1000 total 0 | 税込 off 軽減 off presets 111 rate on | "
                      "focus btnNUM(6)"}}},
        SequenceRow{"PresetThenReducedKeepsTheAmountBeforeBoth",
                    {Key1000(),
                     {"preset 10", [](Session& s) { s.press(s.reg.btn割引率[1]); },
                      "sales <900> saved 1000 total 0 | 税込 on 軽減 on presets 000 rate off | "
                      "focus btnUpdate"},
                     {"軽減", [](Session& s) { s.press(s.reg.btnReducedTax); },
                      "sales <972> saved 1000 total 0 | 税込 off 軽減 off presets 000 rate off | "
                      "focus btnNUM(6)"},
                     {"Esc presses ｷｬﾝｾﾙ", [](Session& s) { s.key(rt::kKeyEsc); },
                      "sales <1000> saved 1000 total 0 | 税込 on 軽減 on presets 111 rate on | "
                      "focus btnNUM(6)"}}},
        SequenceRow{
            "ReducedThenTypedDiscount",
            {Key1000(),
             {"軽減", [](Session& s) { s.press(s.reg.btnReducedTax); },
              "sales <1080> saved 1000 total 0 | 税込 off 軽減 off presets 111 rate on | "
              "focus btnNUM(6)"},
             {"10 % typed, Enter",
              [](Session& s) { Fill(s, s.reg.txt割引率, "10").key(rt::kKeyEnter); },
              "sales <972> saved 1000 total 0 | 税込 off 軽減 off presets 000 rate on | "
              "focus txt割引率"},
             {"売上 does not take it off again", [](Session& s) { s.press(s.reg.btnUpdate); },
              "sales <0> saved 972 total 972 | 税込 on 軽減 on presets 111 rate on | "
              "focus txt販売金額"}}},
        // Refused as 税込 refuses: a box, the focus to the sales field, nothing disabled.
        SequenceRow{
            "RefusedWithoutAnAmount",
            {{"軽減 on 0",
              [](Session& s) { s.press(s.reg.btnReducedTax); },
              "sales <0> saved  total 0 | 税込 on 軽減 on presets 111 rate on | focus "
              "txt販売金額",
              {Warning(kEnterSales)}},
             {"軽減 on nothing, BACK having emptied the field",
              [](Session& s) { s.press(s.reg.keypad.btnBackSpace).press(s.reg.btnReducedTax); },
              "sales <> saved  total 0 | 税込 on 軽減 on presets 111 rate on | focus "
              "txt販売金額",
              {Warning(kEnterSales)}}}},
        // Alt+K is the key's access key; a trip to the settings brings fresh, enabled keys.
        SequenceRow{"AccessKeyAndTheSettingsTrip",
                    {Key1000(),
                     {"Alt+K", [](Session& s) { s.runtime.accessKey('k'); },
                      "sales <1080> saved 1000 total 0 | 税込 off 軽減 off presets 111 rate on | "
                      "focus btnNUM(6)"},
                     {"to the settings and back",
                      [](Session& s) {
                        s.press(s.reg.btnWari_Settei).press(s.set.btnCancel).press(s.set.btnQuit);
                      },
                      "sales <1080> saved 1000 total 0 | 税込 on 軽減 on presets 111 rate on | "
                      "focus txt販売金額"}}}),
    ByName{});

// --- the settings screen's fifth row ---

// The seed's four rows as the shared describer reads them, then the fifth: "<0>" open, "[8]"
// closed.
std::string Settings(Counter& c) {
  const rt::TextBox& f = c.s.set.txtReducedRate;
  return Describe(c.s) + " | 軽減 " + (f.enabled() ? "<" : "[") + f.text() +
         (f.enabled() ? ">" : "]");
}

struct RowStep {
  const char* doing;
  std::function<void()> act;
  std::string state;
  std::vector<rt::Box> boxes = {};
  const char* reducedFile = nullptr;      // the bytes, "<missing>", or nullptr: not checked
  const char* prefFile = kPref10.data();  // ZekoPref.txt keeps its bytes unless told
};

void PlayRow(Counter& c, const std::vector<RowStep>& steps) {
  for (const RowStep& step : steps) {
    step.act();
    EXPECT_EQ(Settings(c), step.state) << step.doing;
    EXPECT_EQ(c.s.takeBoxes(), step.boxes) << step.doing;
    if (step.reducedFile) {
      EXPECT_EQ(c.Reduced(), step.reducedFile) << step.doing;
    }
    EXPECT_EQ(c.s.file(), step.prefFile) << step.doing << ": ZekoPref.txt";
  }
}

TEST(ReducedRow, EditsChecksAndSavesLikeTheOtherRows) {
  Counter c;
  frmWari_Settei& w = c.s.set;
  PlayRow(c, {
                 {"the screen appears with the default, no file",
                  [&] { c.s.press(c.s.reg.btnWari_Settei); },
                  "[10] [20] [30] [10] sel 0 edited | focus btnEnter | 軽減 [8]",
                  {},
                  "<missing>"},
                 {"編集 opens it at 0", [&] { c.s.press(w.btnEditReduced); },
                  "[10] [20] [30] [10] sel 6 edited | focus txtReducedRate | 軽減 <0>"},
                 {"1 on the keypad, 変更確定",
                  [&] { c.s.keypad("1").press(w.btnUpdate); },
                  "[10] [20] [30] [10] sel 5 settled | focus btnEdit(4) | 軽減 [1]",
                  {},
                  "1;\r\n"},
                 {"編集, 0 and Enter close it; 変更確定 saves 0",
                  [&] { c.s.press(w.btnEditReduced).press(w.keypad.btnEnter).press(w.btnUpdate); },
                  "[10] [20] [30] [10] sel 5 settled | focus btnEdit(4) | 軽減 [0]",
                  {},
                  "0;\r\n"},
                 {"編集, 101, Enter: the range warning",
                  [&] { c.s.press(w.btnEditReduced).keypad("101").press(w.keypad.btnEnter); },
                  "[10] [20] [30] [10] sel 6 edited | focus txtReducedRate | 軽減 <0>",
                  {Warning(kRange)}},
                 {"abc typed, the Enter key: emptied",
                  [&] { c.s.type("abc").key(rt::kKeyEnter); },
                  "[10] [20] [30] [10] sel 6 edited | focus txtReducedRate | 軽減 <>",
                  {Warning(kNotNumber)}},
                 {"変更確定 on the empty row: the blank warning, the text 0, nothing written",
                  [&] {
                    c.s.press(w.keypad.btnNUM[5]);  // the focus leaves the field first: its check
                    c.s.press(w.keypad.btnBackSpace).press(w.btnUpdate);
                  },
                  "[10] [20] [30] [10] sel 6 edited | focus txtReducedRate | 軽減 <0>",
                  {Warning(settings_text::kBlank), Warning(settings_text::kBlankUpdate)},
                  "0;\r\n"},
                 {"キャンセル shows the file again", [&] { c.s.press(w.btnCancel); },
                  "[10] [20] [30] [10] sel 6 settled | focus btnEdit(4) | 軽減 [0]"},
                 {"デフォルト puts back 8 (and the four defaults)",
                  [&] { c.s.press(w.btnDefault); },
                  "[10] [20] [30] [5] sel 6 edited | focus btnDefault | 軽減 [8]",
                  {},
                  "8;\r\n",
                  kDefaultFile.data()},
             });
}

TEST(ReducedRow, TheRegisterUsesTheSavedRateAfter戻る) {
  Counter c;
  frmWari_Settei& w = c.s.set;
  c.s.press(c.s.reg.btnWari_Settei).press(w.btnEditReduced).keypad("5").press(w.btnUpdate);
  c.s.press(w.btnQuit).keypad("1000").press(c.s.reg.btnReducedTax);
  EXPECT_EQ(c.s.reg.txt販売金額.text(), "1050");
  EXPECT_EQ(c.Reduced(), "5;\r\n");
  EXPECT_THAT(c.s.takeBoxes(), IsEmpty());
}

// A save that leaves the rate as it is writes nothing: a folder without the file keeps none, and
// the four rows save as they always did.
TEST(ReducedRow, SavingTheRateInForceWritesNoFile) {
  Counter c(std::nullopt, kDefaultFile);
  frmWari_Settei& w = c.s.set;
  c.s.press(c.s.reg.btnWari_Settei).press(w.btnEditReduced).keypad("8").press(w.btnUpdate);
  c.s.press(w.btnEdit[2]).keypad("25").press(w.btnUpdate);
  EXPECT_EQ(c.Reduced(), "<missing>");
  EXPECT_EQ(c.s.file(), "10;25;30;5;\r\n");
  EXPECT_THAT(c.s.takeBoxes(), IsEmpty());
}

// The keypad can leave an open row that is not selected with a rate the loader would refuse; it
// never reaches the file.
TEST(ReducedRow, ARateOutOfRangeNeverReachesTheFile) {
  Counter c;
  frmWari_Settei& w = c.s.set;
  c.s.press(c.s.reg.btnWari_Settei).press(w.btnEditReduced).keypad("150");
  c.s.press(w.btnEdit[1]).keypad("15").press(w.btnUpdate);
  EXPECT_THAT(c.s.takeBoxes(), ElementsAre(Warning(kRange)));
  EXPECT_EQ(w.txtReducedRate.text(), "0");
  EXPECT_EQ(c.Reduced(), "<missing>");
  EXPECT_EQ(c.s.file(), kPref10) << "nothing is written";
  c.s.press(w.btnUpdate);
  EXPECT_THAT(c.s.takeBoxes(), IsEmpty());
  EXPECT_EQ(c.Reduced(), "0;\r\n");
  EXPECT_EQ(c.s.file(), "15;20;30;10;\r\n");
}

// The point key of the fifth row keeps its own flag.
TEST(ReducedRow, KeypadEditsTheRowWithAPointOfItsOwn) {
  Counter c;
  frmWari_Settei& w = c.s.set;
  c.s.press(c.s.reg.btnWari_Settei).press(w.btnEdit[1]).keypad("1.");
  c.s.press(w.btnEditReduced).keypad("6.5X~~<");
  EXPECT_EQ(w.txtReducedRate.text(), "");
  EXPECT_EQ(w.txt固定割引率と消費税[1].text(), "1.");
  c.s.keypad("7.5");
  EXPECT_EQ(w.txtReducedRate.text(), "7.5");
}

// --- ZekoReduced.txt as the loader reads it ---

struct FileRow {
  const char* name;
  std::string bytes;
  std::int16_t rate;           // in force after the start
  std::vector<rt::Box> boxes;  // at the start
};
class ReducedFile : public ::testing::TestWithParam<FileRow> {};

// Read at every load, said at most once while it stays unreadable, never written by a load.
TEST_P(ReducedFile, LoadsOrFallsBackToTheDefaultOnce) {
  const FileRow& row = GetParam();
  Counter c(row.bytes);
  EXPECT_EQ(c.s.takeBoxes(), row.boxes);
  EXPECT_EQ(c.s.program.module.reduced.percent(), row.rate);
  c.s.press(c.s.reg.btnWari_Settei).press(c.s.set.btnCancel).press(c.s.set.btnQuit);
  EXPECT_THAT(c.s.takeBoxes(), IsEmpty()) << "said once";
  EXPECT_EQ(c.Reduced(), row.bytes) << "a load never writes";
  EXPECT_FALSE(c.s.runtime.ended());
}

const rt::Box kNotARateBox = ReducedUnreadableBox(kReducedNotARate);

INSTANTIATE_TEST_SUITE_P(
    Settings, ReducedFile,
    ::testing::Values(FileRow{"Default", "8;\r\n", 8, {}}, FileRow{"Zero", "0;\r\n", 0, {}},
                      FileRow{"One", "1;\r\n", 1, {}}, FileRow{"Hundred", "100;\r\n", 100, {}},
                      FileRow{"LastLineCounts", "5;\r\n10;\r\n", 10, {}},
                      FileRow{"FractionRounds", "7.5;\r\n", 8, {}},
                      FileRow{"Empty", "", 8, {kNotARateBox}},
                      FileRow{"NoSemicolon", "8\r\n", 8, {kNotARateBox}},
                      FileRow{"TwoValues", "8;10;\r\n", 8, {kNotARateBox}},
                      FileRow{"AboveHundred", "101;\r\n", 8, {kNotARateBox}},
                      FileRow{"Negative", "-1;\r\n", 8, {kNotARateBox}},
                      FileRow{"BeyondAnInteger", "99999;\r\n", 8, {kNotARateBox}},
                      FileRow{"Letters", "abc;\r\n", 8, {kNotARateBox}},
                      FileRow{"TooLarge",
                              std::string(rt::kMaxFileBytes + 1, '8'),
                              8,
                              {ReducedUnreadableBox(ReducedTooLarge())}}),
    ByName{});

// A first start with no file at all says only what the seed says: one box, for ZekoPref.txt.
TEST(ReducedFirstStart, OneBoxAndNoReducedFile) {
  Session s(std::nullopt);
  EXPECT_THAT(s.takeBoxes(),
              ElementsAre(ErrorBox(pref_text::kCreatingDefault, pref_text::kCreatingDefaultTitle)));
  EXPECT_EQ(s.program.module.reduced.percent(), kDefaultReducedRate);
  EXPECT_FALSE(std::filesystem::exists(s.folder.path() / kReducedFileName));
  EXPECT_FALSE(std::filesystem::exists(s.folder.path() / "ZekoReduced.txt.lock"));
}

// Unreadable, the file is never written over: a new rate is refused with nothing saved, while
// the other rows still save when the fifth keeps the rate in force.
TEST(ReducedUnreadable, IsNeverWrittenOver) {
  Counter c("abc;\r\n");
  frmWari_Settei& w = c.s.set;
  EXPECT_THAT(c.s.takeBoxes(), ElementsAre(kNotARateBox));
  c.s.press(c.s.reg.btnWari_Settei).press(w.btnEditReduced).keypad("10").press(w.btnUpdate);
  EXPECT_THAT(c.s.takeBoxes(), ElementsAre(ReducedNotSavedBox()));
  EXPECT_TRUE(w.btnUpdate.enabled()) << "the edit stays, unsaved";
  EXPECT_EQ(c.s.set.selectedField(), frmWari_Settei::kReducedField);
  EXPECT_EQ(c.s.file(), kPref10);
  c.s.press(w.btnDefault);  // the defaults leave it alone too
  EXPECT_THAT(c.s.takeBoxes(), IsEmpty());
  c.s.press(w.btnEdit[1]).keypad("15").press(w.btnUpdate);
  EXPECT_THAT(c.s.takeBoxes(), IsEmpty());
  EXPECT_EQ(c.s.file(), "15;20;30;5;\r\n");
  EXPECT_EQ(c.Reduced(), "abc;\r\n");
  // Mended by hand, it takes a new rate again.
  std::filesystem::remove(c.ReducedPath());
  c.s.press(w.btnEditReduced).keypad("10").press(w.btnUpdate);
  EXPECT_THAT(c.s.takeBoxes(), IsEmpty());
  EXPECT_EQ(c.Reduced(), "10;\r\n");
}

}  // namespace
}  // namespace zeko::test
