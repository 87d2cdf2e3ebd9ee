// The sales record written by the running program: an operator's session on the register, and
// the day's file compared whole afterwards.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "record/clock.h"
#include "record/day_file.h"
#include "record/figures.h"
#include "record/line.h"
#include "record/tape.h"
#include "record/writer.h"
#include "runtime/money_text.h"
#include "support/by_name.h"
#include "support/recorded.h"
#include "support/register_helpers.h"

namespace zeko::test {
namespace {

constexpr const char* kAt = "2026-12-22T10:15:00+09:00";

// The day's file: the header and the given lines after the start line, each with the fixed
// time, its number and the instance.
std::string DayFile(const std::vector<std::string>& lines) {
  std::string out = std::string(record::kByteOrderMark) + std::string(record::HeaderRow());
  int number = 0;
  auto add = [&](const std::string& rest) {
    out += std::string(kAt) + "," + std::to_string(++number) + ",0a1b2c3d," + rest + "\r\n";
  };
  add("開始,,,,,,,0,,,");
  for (const std::string& line : lines) add(line);
  return out;
}

struct SessionRow {
  const char* name;
  std::function<void(Session&)> run;
  std::vector<std::string> lines;  // after the start line: 種別 and on, without the line end
};

// A row prints as its name; GoogleTest finds this through the row's namespace.
using test::PrintTo;  // NOLINT(misc-unused-using-decls)

class RecordSession : public ::testing::TestWithParam<SessionRow> {};

TEST_P(RecordSession, WritesWhatTheRegisterDid) {
  Recorded r;
  GetParam().run(r.s);
  EXPECT_EQ(r.file(), DayFile(GetParam().lines));
  EXPECT_EQ(r.writer().failure(), record::Writer::Failure{});
}

INSTANTIATE_TEST_SUITE_P(
    Record, RecordSession,
    ::testing::Values(
        SessionRow{"NothingButTheStart", [](Session&) {}, {}},
        SessionRow{"PlainSale",
                   [](Session& s) { s.keypad("1250").press(s.reg.btnUpdate); },
                   {"売上,1250,1,,,,1250,1250,,,"}},
        SessionRow{"QuantityByEnter",
                   [](Session& s) {
                     s.keypad("1000").press(s.reg.btnCount).keypad("3");
                     s.press(s.reg.keypad.btnEnter).press(s.reg.btnUpdate);
                   },
                   {"売上,1000,3,,,,3000,3000,,,"}},
        SessionRow{"QuantityBySale",
                   [](Session& s) {
                     s.keypad("1000").press(s.reg.btnCount).keypad("3").press(s.reg.btnUpdate);
                   },
                   {"売上,1000,3,,,,3000,3000,,,"}},
        SessionRow{
            "PresetDiscount",
            [](Session& s) { s.keypad("899").press(s.reg.btn割引率[1]).press(s.reg.btnUpdate); },
            {"売上,899,1,10,固定1,,809,809,,,"}},
        SessionRow{"TypedDiscountByEnterKey",
                   [](Session& s) {
                     s.keypad("1000");
                     Fill(s, s.reg.txt割引率, "15").key(rt::kKeyEnter);
                     s.press(s.reg.btnUpdate);
                   },
                   {"売上,1000,1,15,任意,,850,850,,,"}},
        SessionRow{"TypedDiscountBySale",
                   [](Session& s) {
                     s.keypad("1000");
                     Fill(s, s.reg.txt割引率, "12.5");
                     s.press(s.reg.btnUpdate);
                   },
                   {"売上,1000,1,12.5,任意,,875,875,,,"}},
        SessionRow{"Tax",
                   [](Session& s) { s.keypad("1000").press(s.reg.btnTax).press(s.reg.btnUpdate); },
                   {"売上,1000,1,,,5,1050,1050,,標準,"}},
        SessionRow{
            "QuantityPresetAndTax",
            [](Session& s) {
              s.keypad("1000").press(s.reg.btnCount).keypad("2").press(s.reg.keypad.btnEnter);
              s.press(s.reg.btn割引率[2]).press(s.reg.btnTax).press(s.reg.btnUpdate);
            },
            {"売上,1000,2,20,固定2,5,1680,1680,,標準,"}},
        SessionRow{"CancelTakesTheDiscountBack",
                   [](Session& s) {
                     s.keypad("1000").press(s.reg.btn割引率[1]).press(s.reg.btnCancel);
                     s.press(s.reg.btnUpdate);
                   },
                   {"売上,1000,1,,,,1000,1000,,,"}},
        // 売上 takes the discount field's 0 % off, which drops the fraction: the record keeps
        // the amount as keyed beside the amount registered.
        // ｷｬﾝｾﾙ put the amount back, and 売上 does not multiply again: no quantity applied.
        SessionRow{"CancelTakesTheQuantityBack",
                   [](Session& s) {
                     s.keypad("1000").press(s.reg.btnCount).keypad("3");
                     s.press(s.reg.keypad.btnEnter).press(s.reg.btnCancel).press(s.reg.btnUpdate);
                   },
                   {"売上,1000,,,,,1000,1000,,,"}},
        SessionRow{"TypedDiscountTwice",
                   [](Session& s) {
                     s.keypad("1000");
                     Fill(s, s.reg.txt割引率, "10").key(rt::kKeyEnter).key(rt::kKeyEnter);
                     s.press(s.reg.btnUpdate);
                   },
                   {"売上,1000,1,10+10,任意,,810,810,,,"}},
        SessionRow{"MinusAndTheFractionDropped",
                   [](Session& s) {
                     s.keypad("12.5").press(s.reg.keypad.btnSymbol).press(s.reg.btnUpdate);
                     s.keypad("3").press(s.reg.btnUpdate);
                   },
                   {"売上,-12.5,1,,,,-12,-12,,,", "売上,3,1,,,,3,-9,,,"}},
        SessionRow{"RefusedSaleWritesNothing",
                   [](Session& s) {
                     Fill(s, s.reg.txt販売金額, "");
                     s.press(s.reg.btnUpdate);
                   },
                   {}},
        SessionRow{"ClearAnsweredYes",
                   [](Session& s) {
                     s.keypad("500").press(s.reg.btnUpdate);
                     s.boxes->answers.push_back(rt::Answer::Yes);
                     s.press(s.reg.btnCLear2);
                   },
                   {"売上,500,1,,,,500,500,,,", "クリア,,,,,,,0,,,500"}},
        SessionRow{"ClearAnsweredNo",
                   [](Session& s) {
                     s.keypad("500").press(s.reg.btnUpdate);
                     s.boxes->answers.push_back(rt::Answer::No);
                     s.press(s.reg.btnCLear2);
                     s.boxes->answers.push_back(rt::Answer::Cancel);
                     s.press(s.reg.btnCLear2);
                   },
                   {"売上,500,1,,,,500,500,,,"}},
        SessionRow{"QuitEndsWithTheTotal",
                   [](Session& s) { s.keypad("700").press(s.reg.btnUpdate).press(s.reg.btnQuit); },
                   {"売上,700,1,,,,700,700,,,", "終了,,,,,,,700,,,"}},
        SessionRow{
            "SettingsTripIsNoEnd",
            [](Session& s) { s.keypad("700").press(s.reg.btnUpdate).press(s.reg.btnWari_Settei); },
            {"売上,700,1,,,,700,700,,,"}}),
    ByName{});

// --- both rates: what the day's figures make of a session's mixed sales ---

struct MixedRow {
  const char* name;
  std::function<void(Session&)> run;
  std::string total;                        // 合計金額 as the screen shows it
  std::vector<record::FigureLine> perRate;  // the figures' lines between 売上合計 and 税率指定なし
  std::string withoutTax;
};

class MixedFigures : public ::testing::TestWithParam<MixedRow> {};

// Standard 10 in ZekoPref.txt, reduced 8 by default: each rate is summed with the tax it
// includes, rounded down once for the rate, never per item.
TEST_P(MixedFigures, SumEachRateWithItsTax) {
  const MixedRow& row = GetParam();
  Recorded r(std::nullopt, "0a1b2c3d", "10;20;30;10;\r\n");
  row.run(r.s);
  EXPECT_EQ(r.s.reg.txt合計金額.text(), row.total);
  const record::DayRead day(r.file());
  const std::vector<record::FigureLine> lines = record::FigureLines(record::Figures(day));
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[1], (record::FigureLine{"売上合計", rt::WithThousands(row.total)}));
  EXPECT_EQ(std::vector(lines.begin() + 2, lines.end() - 1), row.perRate);
  EXPECT_EQ(lines.back(), (record::FigureLine{"税率指定なし", row.withoutTax}));
}

void Item(Session& s, std::string_view amount, rt::Button& key) {
  s.keypad(amount).press(key).press(s.reg.btnUpdate);
}

INSTANTIATE_TEST_SUITE_P(
    Record, MixedFigures,
    ::testing::Values(
        MixedRow{"OneThousandAtEachRate",
                 [](Session& s) {
                   Item(s, "1000", s.reg.btnReducedTax);
                   Item(s, "1000", s.reg.btnTax);
                 },
                 "2180",
                 {{"軽減 8% 対象", "1,080（うち消費税 80）"},
                  {"標準 10% 対象", "1,100（うち消費税 100）"}},
                 "0"},
        // 3 × 98 at 8 % is 317 (317.52 cut) and 10 is 10 (10.8 cut), twice: 337, whose tax is
        // 24 (24.96 down); item by item it would be 23 + 0 + 0.
        MixedRow{
            "QuantitiesTaxedOncePerRate",
            [](Session& s) {
              s.keypad("98").press(s.reg.btnCount).keypad("3").press(s.reg.keypad.btnEnter);
              s.press(s.reg.btnReducedTax).press(s.reg.btnUpdate);
              Item(s, "10", s.reg.btnReducedTax);
              Item(s, "10", s.reg.btnReducedTax);
              s.keypad("150").press(s.reg.btnCount).keypad("2").press(s.reg.keypad.btnEnter);
              s.press(s.reg.btnTax).press(s.reg.btnUpdate);
            },
            "667",
            {{"軽減 8% 対象", "337（うち消費税 24）"}, {"標準 10% 対象", "330（うち消費税 30）"}},
            "0"},
        // Discounts first, then the tax: 1,000 −10 % at 8 % is 972; 1,000 −15 % at 10 % is 935;
        // an untaxed 500 stays apart.
        MixedRow{
            "DiscountsAndAnUntaxedItem",
            [](Session& s) {
              s.keypad("1000").press(s.reg.btn割引率[1]).press(s.reg.btnReducedTax);
              s.press(s.reg.btnUpdate);
              s.keypad("1000");
              Fill(s, s.reg.txt割引率, "15").key(rt::kKeyEnter);
              s.press(s.reg.btnTax).press(s.reg.btnUpdate);
              s.keypad("500").press(s.reg.btnUpdate);
            },
            "2407",
            {{"軽減 8% 対象", "972（うち消費税 72）"}, {"標準 10% 対象", "935（うち消費税 85）"}},
            "500"},
        // ｷｬﾝｾﾙ takes the reduced rate back: the item goes in at the standard one.
        MixedRow{"CancelThenTheOtherKey",
                 [](Session& s) {
                   s.keypad("200").press(s.reg.btnReducedTax).press(s.reg.btnCancel);
                   s.press(s.reg.btnTax).press(s.reg.btnUpdate);
                 },
                 "220",
                 {{"標準 10% 対象", "220（うち消費税 20）"}},
                 "0"}),
    [](const auto& row) { return row.param.name; });

}  // namespace
}  // namespace zeko::test
