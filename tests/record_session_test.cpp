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
#include "record/writer.h"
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

using test::PrintTo;  // a row prints as its name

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

}  // namespace
}  // namespace zeko::test
