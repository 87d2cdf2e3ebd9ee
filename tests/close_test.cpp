// Closing the till: scripted days through the record's writer and the closes file, the expected
// cash and 過不足, periods over midnight and two closes on a day, the file's bytes, and the
// 入金/出金 lines.
#include "record/close.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "record/close_file.h"
#include "record/line.h"
#include "record/writer.h"
#include "runtime/numeric.h"
#include "support/by_name.h"
#include "support/temp_folder.h"

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace zeko::record {
namespace {

namespace fs = std::filesystem;

rt::Money Yen(std::int64_t yen) {
  return rt::Money::fromRaw(yen * rt::Money::kScale);
}

// A day at the counter: a writer on a clock the script sets, and closes taken as the window
// takes them.
struct Counter {
  test::TempFolder folder;
  LocalTime now{2026, 12, 22, 9, 0, 0, 540};
  Writer writer{folder.path(), [this] { return now; }, "r0000abcd"};
  std::int64_t total = 0;

  Counter& at(int day, int hour, int minute) {
    now.day = day;
    now.hour = hour;
    now.minute = minute;
    return *this;
  }
  Counter& sale(std::int64_t yen, const char* rate = "10") {
    total += yen;
    writer.registered(rt::SaleRecordEntry{.keyed = std::to_string(yen),
                                          .quantity = "",
                                          .discountRate = "",
                                          .preset = 0,
                                          .taxRate = rate,
                                          .amount = std::to_string(yen),
                                          .total = std::to_string(total)});
    return *this;
  }
  Counter& clear() {
    writer.cleared(std::to_string(total));
    total = 0;
    return *this;
  }
  // The entry, the close written with it, and the period it covered.
  Close close(const CloseEntry& entry) {
    const OpenPeriod open = ReadOpenPeriod(folder.path());
    Close c{.number = open.nextNumber(),
            .time = TimeText(now),
            .instance = writer.instance(),
            .period = open.figures,
            .entry = entry,
            .figures = WorkOut(open.figures, entry)};
    EXPECT_EQ(WriteClose(folder.path(), c).state, CloseWritten::State::Written);
    return c;
  }
};

// 64,850 yen: 6 × 10,000, 4 × 1,000, 1 × 500, 3 × 100, 5 × 10.
constexpr CashCount kCount64850{6, 0, 0, 4, 1, 3, 0, 5, 0, 0};

CloseEntry Entry(std::int64_t floatYen, CashCount count, std::int64_t card = 0,
                 std::int64_t qr = 0) {
  CloseEntry e;
  e.openingFloat = Yen(floatYen);
  e.nextFloat = Yen(floatYen);
  e.cashless = {Yen(card), Yen(0), Yen(qr)};
  e.count = count;
  return e;
}

struct Outcome {
  std::int64_t number;
  std::size_t sales;
  std::string salesSum, expected, difference;
  friend bool operator==(const Outcome&, const Outcome&) = default;
};
void PrintTo(const Outcome& o, std::ostream* os) {
  *os << "{No." << o.number << " " << o.sales << " sales " << o.salesSum << " expected "
      << o.expected << " diff " << o.difference << "}";
}
Outcome Of(const Close& c) {
  return {c.number, c.period.sales, rt::MoneyToText(c.period.salesSum.value),
          rt::MoneyToText(c.figures.expected.value), rt::MoneyToText(c.figures.difference.value)};
}

struct DayCase {
  const char* name;
  std::function<std::vector<Close>(Counter&)> day;
  std::vector<Outcome> closes;
};
// A row prints as its name; GoogleTest finds this through the row's namespace.
using test::PrintTo;  // NOLINT(misc-unused-using-decls)

class ScriptedDay : public ::testing::TestWithParam<DayCase> {};

TEST_P(ScriptedDay, GivesTheExpectedCashAndDifference) {
  Counter counter;
  std::vector<Outcome> got;
  for (const Close& c : GetParam().day(counter)) got.push_back(Of(c));
  EXPECT_EQ(got, GetParam().closes);
}

// Sales of 48,350 at both rates, 12,000 of them by card and QR, and 出金 1,500.
void AcceptanceDay(Counter& c) {
  c.writer.started();
  c.at(22, 10, 0).sale(20000).sale(8350, "8");
  c.at(22, 12, 0).clear().sale(11000).sale(9000, "8");
  c.writer.paidOut("1500", "切手代");
}

INSTANTIATE_TEST_SUITE_P(
    Close, ScriptedDay,
    ::testing::Values(
        DayCase{"CountedAsExpected",
                [](Counter& c) {
                  AcceptanceDay(c);
                  return std::vector{c.at(22, 20, 0).close(Entry(30000, kCount64850, 9000, 3000))};
                },
                {{1, 4, "48350", "64850", "0"}}},
        DayCase{"OneThousandNoteShort",
                [](Counter& c) {
                  AcceptanceDay(c);
                  CashCount count = kCount64850;
                  --count[3];
                  return std::vector{c.at(22, 20, 0).close(Entry(30000, count, 9000, 3000))};
                },
                {{1, 4, "48350", "64850", "-1000"}}},
        DayCase{"SecondCloseRightAfterTheFirstHasNoSales",
                [](Counter& c) {
                  AcceptanceDay(c);
                  const Close first = c.at(22, 20, 0).close(Entry(30000, kCount64850, 9000, 3000));
                  // The drawer holds the float alone now.
                  return std::vector{first, c.close(Entry(30000, {3, 0, 0, 0, 0, 0, 0, 0, 0, 0}))};
                },
                {{1, 4, "48350", "64850", "0"}, {2, 0, "0", "30000", "0"}}},
        DayCase{"TwoClosesOnOneDayEachTakeTheirOwnSales",
                [](Counter& c) {
                  c.writer.started();
                  c.at(22, 10, 0).sale(1000).sale(2000, "8");
                  c.writer.paidIn("5000", "両替");
                  const Close noon =
                      c.at(22, 12, 0).close(Entry(10000, {1, 1, 0, 3, 0, 0, 0, 0, 0, 0}));
                  c.at(22, 15, 0).sale(500, "");
                  c.writer.paidOut("200", "-雑費");  // a reason that looks like a formula
                  return std::vector{
                      noon, c.at(22, 18, 0).close(Entry(10000, {1, 0, 0, 0, 0, 3, 0, 0, 0, 0}))};
                },
                {{1, 2, "3000", "18000", "0"}, {2, 1, "500", "10300", "0"}}},
        DayCase{"PeriodOverMidnight",
                [](Counter& c) {
                  c.writer.started();
                  c.at(22, 9, 0).sale(700);
                  const Close morning = c.close(Entry(0, {0, 0, 0, 0, 1, 2, 0, 0, 0, 0}));
                  c.at(22, 23, 50).sale(1000);
                  c.at(23, 0, 10).sale(2000, "8").clear().sale(300, "");
                  return std::vector{
                      morning, c.at(23, 1, 0).close(Entry(5000, {0, 1, 0, 3, 0, 3, 0, 0, 0, 0}))};
                },
                {{1, 1, "700", "700", "0"}, {2, 3, "3300", "8300", "0"}}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(CloseFigures, RatesAreTaxedOncePerRateAndPaidLinesListed) {
  Counter c;
  AcceptanceDay(c);
  const PeriodFigures p = ReadOpenPeriod(c.folder.path()).figures;
  ASSERT_EQ(p.byRate.size(), 2u);
  EXPECT_EQ(p.byRate[0].rate, "10");
  EXPECT_EQ(rt::MoneyToText(p.byRate[0].amounts.value), "31000");
  EXPECT_EQ(rt::MoneyToText(p.byRate[0].tax), "2818");  // floor(31000 × 10 / 110)
  EXPECT_EQ(rt::MoneyToText(p.byRate[1].amounts.value), "17350");
  EXPECT_EQ(rt::MoneyToText(p.byRate[1].tax), "1285");  // floor(17350 × 8 / 108)
  EXPECT_EQ(p.clears, 1u);
  EXPECT_EQ(rt::MoneyToText(p.cleared.value), "28350");
  EXPECT_EQ(p.paidOut,
            (std::vector<CashMovement>{{"2026-12-22T12:00:00+09:00", Yen(1500), "切手代"}}));
  EXPECT_EQ(p.through, (CloseMark{"2026-12-22", 7}));
}

// The closes file as a spreadsheet gets it, for a known day.
TEST(CloseFile, BytesForAKnownDay) {
  Counter c;
  AcceptanceDay(c);
  c.at(22, 20, 0).close(Entry(30000, kCount64850, 9000, 3000));
  std::ifstream in(c.folder.path() / "closes.csv", std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  EXPECT_EQ(bytes.str(),
            "\xEF\xBB\xBF"
            "精算番号,日時,起動ID,期間開始,期間終了,終了日付,終了番号,売上件数,売上金額,"
            "税率1,税率1対象額,税率1消費税,税率2,税率2対象額,税率2消費税,税込なし売上,"
            "クリア件数,クリア金額,引継件数,引継金額,入金件数,入金額,出金件数,出金額,"
            "クレジットカード,電子マネー,QRコード決済,キャッシュレス計,現金売上,釣銭準備金,"
            "予定現金,現金有高,過不足,10000円,5000円,2000円,1000円,500円,100円,50円,10円,5円,"
            "1円,次回釣銭準備金,読めない行,確認番号,取消件数,取消金額,取消税率1対象額,"
            "取消税率2対象額,返品件数,返品金額,返品税率1対象額,返品税率2対象額,純売上金額,"
            "純売上税率1対象額,純売上税率1消費税,純売上税率2対象額,純売上税率2消費税,確認番号2\r\n"
            "1,2026-12-22T20:00:00+09:00,r0000abcd,2026-12-22T09:00:00+09:00,"
            "2026-12-22T12:00:00+09:00,2026-12-22,7,4,48350,10,31000,2818,8,17350,1285,0,"
            "1,28350,0,0,0,0,1,1500,9000,0,3000,12000,36350,30000,64850,64850,0,"
            "6,0,0,4,1,3,0,5,0,0,30000,0,1,"
            "0,0,0,0,0,0,0,0,48350,31000,2818,17350,1285,1\r\n");
}

// What a kill can leave at the end of the file, and how the next close reads it.
TEST(CloseFile, ALastRowWithoutItsLineEndIsNoClose) {
  Counter c;
  c.writer.started();
  c.sale(1000);
  const Close first = c.close(Entry(0, {0, 0, 0, 1, 0, 0, 0, 0, 0, 0}));
  const std::string whole = FormatCloseRow(Close{first.number + 1, first.time, first.instance,
                                                 first.period, first.entry, first.figures});
  const fs::path file = c.folder.path() / "closes.csv";
  // Cut inside the repeated number, and cut just before the line end.
  for (const std::string& cut :
       {whole.substr(0, whole.size() - 3), whole.substr(0, whole.size() - 2)}) {
    test::TempFolder f;
    fs::copy_file(file, f.path() / "closes.csv");
    std::ofstream(f.path() / "closes.csv", std::ios::binary | std::ios::app) << cut;
    EXPECT_EQ(ReadOpenPeriod(f.path()).nextNumber(), 2);
  }
  // A row cut inside its last field is no close even once a line end follows it.
  EXPECT_FALSE(ParseCloseRow(whole.substr(0, whole.size() - 3)));
  EXPECT_TRUE(ParseCloseRow(whole.substr(0, whole.size() - 2)));
}

TEST(CloseFile, AStaleCloseIsRefusedAndARetryOfTheSameRowWritesItOnce) {
  Counter c;
  c.writer.started();
  c.sale(1000);
  const OpenPeriod open = ReadOpenPeriod(c.folder.path());
  Close a{
      .number = 1, .time = "2026-12-22T10:00:00+09:00", .instance = "ra", .period = open.figures};
  Close b = a;
  b.instance = "rb";
  EXPECT_EQ(WriteClose(c.folder.path(), a).state, CloseWritten::State::Written);
  EXPECT_EQ(WriteClose(c.folder.path(), a).state, CloseWritten::State::Written);  // a retry
  EXPECT_EQ(WriteClose(c.folder.path(), b).state, CloseWritten::State::Stale);
  EXPECT_EQ(ReadOpenPeriod(c.folder.path()).nextNumber(), 2);
  std::ifstream in(c.folder.path() / "closes.csv", std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  EXPECT_EQ(bytes.str().find("rb"), std::string::npos);
  EXPECT_EQ(bytes.str().find(",ra,"), bytes.str().rfind(",ra,"));
}

// An earlier close saved back by a spreadsheet, its 終了日付 rewritten: a date in either form
// still delimits the period; anything else is told of, and the period starts after the close
// before it rather than after no day at all.
struct SavedBackCase {
  const char* name;
  const char* date;     // 終了日付 as the spreadsheet left it
  std::size_t sales;    // in the open period afterwards
  std::size_t notices;  // of the period
};

class CloseSavedBack : public ::testing::TestWithParam<SavedBackCase> {};

TEST_P(CloseSavedBack, StillDelimitsThePeriodOrSaysWhy) {
  const SavedBackCase& row = GetParam();
  Counter c;
  c.writer.started();
  c.at(23, 10, 0).sale(1000);
  c.close(Entry(0, {0, 0, 0, 1, 0, 0, 0, 0, 0, 0}));
  c.at(24, 10, 0).sale(500);
  c.close(Entry(0, {0, 0, 0, 0, 1, 0, 0, 0, 0, 0}));
  c.at(25, 10, 0).sale(200);
  const fs::path file = c.folder.path() / "closes.csv";
  std::stringstream bytes;
  bytes << std::ifstream(file, std::ios::binary).rdbuf();
  std::string text = bytes.str();
  const std::size_t at = text.rfind(",2026-12-24,");
  ASSERT_NE(at, std::string::npos);
  text.replace(at + 1, 10, row.date);
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;

  const OpenPeriod open = ReadOpenPeriod(c.folder.path(), "2026-12-25T12:00:00+09:00");
  EXPECT_EQ(open.nextNumber(), 3);
  EXPECT_EQ(open.figures.sales, row.sales);
  EXPECT_EQ(open.figures.notices.size(), row.notices);
  for (const std::string& notice : open.figures.notices) {
    EXPECT_THAT(notice, ::testing::HasSubstr("No. 2")) << notice;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Close, CloseSavedBack,
    ::testing::Values(SavedBackCase{"Iso", "2026-12-24", 1, 0},
                      SavedBackCase{"Slashes", "2026/12/24", 1, 0},
                      // Read from after close 1: the 500 of close 2 comes again, and it says so.
                      SavedBackCase{"DayFirst", "24.12.2026", 2, 1},
                      SavedBackCase{"NoMonth", "2026/13/24", 2, 1}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(CloseFile, ReadsDatesInTheFormsARowMayHold) {
  EXPECT_EQ(ReadDate("2026-12-22"), "2026-12-22");
  EXPECT_EQ(ReadDate("2026/12/22"), "2026-12-22");
  EXPECT_EQ(ReadDate("2026/1/5"), "2026-01-05");
  for (const char* junk : {"", "2026-1-5", "2026/12/22/1", "26/12/22", "2026/00/10", "2026/12/32",
                           "2026-12-22x", "２０２６/12/22"}) {
    EXPECT_EQ(ReadDate(junk), std::nullopt) << junk;
  }
}

// The clock against the last close: behind it, or the close taken with the clock ahead. Lines of
// the days before the close's day fall into no period; the period says so.
struct ClockCase {
  const char* name;
  int closeDay;        // the day of the close (and of the sale before it)
  const char* now;     // the clock at the next 点検
  const char* notice;  // a word the notice holds; "" for none
};

class CloseClock : public ::testing::TestWithParam<ClockCase> {};

TEST_P(CloseClock, SaysWhenTheLastCloseLiesAhead) {
  const ClockCase& row = GetParam();
  Counter c;
  c.writer.started();
  c.at(row.closeDay, 10, 0).sale(1000);
  c.at(row.closeDay, 20, 0).close(Entry(0, {0, 0, 0, 1, 0, 0, 0, 0, 0, 0}));
  const OpenPeriod open = ReadOpenPeriod(c.folder.path(), row.now);
  if (std::string_view(row.notice).empty()) {
    EXPECT_THAT(open.figures.notices, ::testing::IsEmpty());
  } else {
    ASSERT_EQ(open.figures.notices.size(), 1u);
    EXPECT_THAT(open.figures.notices[0], ::testing::HasSubstr(row.notice));
    // And the report shows it.
    const std::vector<ReportLine> report = ReportLines(Close{.period = open.figures});
    EXPECT_EQ(report.back(), (ReportLine{"注意", open.figures.notices[0]}));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Close, CloseClock,
    ::testing::Values(ClockCase{"ClockRight", 22, "2026-12-22T21:00:00+09:00", ""},
                      ClockCase{"NextDay", 22, "2026-12-23T09:00:00+09:00", ""},
                      ClockCase{"SetBackAnHour", 22, "2026-12-22T19:00:00+09:00", "時計が戻されて"},
                      ClockCase{"SetBackADay", 22, "2026-12-21T21:00:00+09:00", "より後"},
                      // The same instant written in another offset is no set-back.
                      ClockCase{"OtherOffsetSameInstant", 22, "2026-12-22T11:00:00+00:00", ""},
                      ClockCase{"ClosedWithTheClockADayAhead", 23, "2026-12-22T12:00:00+09:00",
                                "2026-12-23 より前の日"}),
    [](const auto& row) { return std::string(row.param.name); });

// A 入金 or 出金 of 0 or less (a hand-edited file: the window takes none) is no line to count:
// it would move the cash expected without a word. It is a line that cannot be read.
TEST(CloseFigures, PaidLinesOfNoPositiveAmountAreUnreadable) {
  Counter c;
  c.writer.started();
  c.sale(1000);
  c.writer.paidIn("-5000", "両替");
  c.writer.paidIn("0", "両替");
  c.writer.paidOut("-300", "切手代");
  c.writer.paidIn("2000", "両替");
  const OpenPeriod open = ReadOpenPeriod(c.folder.path());
  EXPECT_EQ(open.figures.paidIn,
            (std::vector<CashMovement>{{"2026-12-22T09:00:00+09:00", Yen(2000), "両替"}}));
  EXPECT_THAT(open.figures.paidOut, ::testing::IsEmpty());
  EXPECT_EQ(open.figures.damaged, 3u);
  EXPECT_EQ(WorkOut(open.figures, Entry(0, {})).expected.value, Yen(3000));
}

TEST(CloseFile, AFolderThatCannotBeMadeIsReportedNotDone) {
  test::TempFolder f;
  std::ofstream(f.path() / "records") << "a file where the folder should be";
  const CloseWritten w = WriteClose(f.path() / "records", Close{.number = 1});
  EXPECT_EQ(w.state, CloseWritten::State::Failed);
  EXPECT_FALSE(w.reason.empty());
}

// The paid lines are record lines like a sale: written, read back, and checked by CheckLine.
TEST(PaidLines, RoundTripThroughTheRecord) {
  const Line in{.kind = Kind::PaidIn,
                .time = "2026-12-22T10:00:00+09:00",
                .number = 3,
                .instance = "r1",
                .amount = "5000",
                .total = "1200",
                .reason = "両替, 朝"};
  const std::string text = FormatLine(in);
  EXPECT_EQ(text, "2026-12-22T10:00:00+09:00,3,r1,入金,,,,,,,1200,\"両替, 朝\",,5000\r\n");
  EXPECT_EQ(ParseLine(text.substr(0, text.size() - 2)), in);
  Line out = in;
  out.kind = Kind::PaidOut;
  const std::string outText = FormatLine(out);
  EXPECT_EQ(ParseLine(outText.substr(0, outText.size() - 2)), out);
}

// The report, whole, for a close with both rates, movements and a short count.
TEST(CloseReport, TextForAClose) {
  Counter c;
  AcceptanceDay(c);
  CashCount count = kCount64850;
  --count[3];
  Close close = c.at(22, 20, 0).close(Entry(30000, count, 9000, 3000));
  EXPECT_EQ(ReportText(close),
            "精算\tNo. 1\r\n"
            "日時\t2026年12月22日(火) 20:00\r\n"
            "期間\t2026年12月22日(火) 09:00 ～ 12:00\r\n"
            "売上件数\t4 件\r\n"
            "売上金額\t48,350\r\n"
            "　税込10%対象\t31,000\r\n"
            "　（内消費税）\t2,818\r\n"
            "　税込8%対象\t17,350\r\n"
            "　（内消費税）\t1,285\r\n"
            "　税率指定なし\t0\r\n"
            "取消\t0 件 0\r\n"
            "返品\t0 件 0\r\n"
            "クリア\t1 件 28,350\r\n"
            "引継\t0 件 0\r\n"
            "入金\t0 件 0\r\n"
            "出金\t1 件 1,500\r\n"
            "　切手代\t1,500\r\n"
            "クレジットカード\t9,000\r\n"
            "電子マネー\t0\r\n"
            "QRコード決済\t3,000\r\n"
            "キャッシュレス計\t12,000\r\n"
            "現金売上\t36,350\r\n"
            "釣銭準備金\t30,000\r\n"
            "理論在高\t64,850\r\n"
            "　10,000円 × 6\t60,000\r\n"
            "　1,000円 × 3\t3,000\r\n"
            "　500円 × 1\t500\r\n"
            "　100円 × 3\t300\r\n"
            "　10円 × 5\t50\r\n"
            "現金有高\t63,850\r\n"
            "過不足\t-1,000\r\n"
            "次回釣銭準備金\t30,000\r\n");
}

// A customer paid by tenders, as the window records it: a 支払 line per tender, then the
// receipt's own line.
void Pay(Counter& c, std::string_view number, std::vector<Writer::Paid> parts) {
  c.writer.tendersPaid(number, parts);
  c.writer.receiptPrinted(number, std::to_string(c.total), false);
  c.clear();
}

// Five customers paid by cash, card, QR, a voucher over the total and a voucher with cash: each
// tender's count and amount, and the cash expected without a hand entry.
TEST(CloseTenders, EachTenderIsCountedAndTheCashExpectedFollows) {
  Counter c;
  using enum Tender;
  c.at(22, 10, 0).sale(1000);
  Pay(c, "20261222-0001", {{Cash, "1000", "1500"}});
  c.sale(3000);
  Pay(c, "20261222-0002", {{Credit, "3000", "3000"}});
  c.sale(2000);
  Pay(c, "20261222-0003", {{Qr, "2000", "2000"}});
  c.sale(800);
  Pay(c, "20261222-0004", {{Voucher, "800", "1000"}});
  c.sale(2700);
  Pay(c, "20261222-0005", {{Voucher, "2000", "2000"}, {Cash, "700", "1000"}});
  const OpenPeriod open = ReadOpenPeriod(c.folder.path());
  const PeriodFigures& p = open.figures;
  auto sum = [](std::int64_t yen) {
    rt::MoneySum s;
    s.add(Yen(yen));
    return s;
  };
  EXPECT_EQ(p.tenders, (std::vector<TenderFigures>{{Cash, 2, sum(1700)},
                                                   {Credit, 1, sum(3000)},
                                                   {Qr, 1, sum(2000)},
                                                   {Voucher, 2, sum(2800)}}));
  EXPECT_EQ(p.tendered, sum(9500));
  const CloseFigures f = WorkOut(p, CloseEntry{.openingFloat = Yen(10000)});
  EXPECT_EQ(f.cashless, sum(7800));
  EXPECT_EQ(f.cashSales, sum(1700));
  EXPECT_EQ(f.expected, sum(11700));
  // The report lists them, and leaves out the hand entries nobody made.
  const std::string report = ReportText(Close{.period = p, .entry = {}, .figures = f});
  EXPECT_THAT(report, ::testing::HasSubstr("支払 現金\t2 件 1,700\r\n"
                                           "支払 クレジット\t1 件 3,000\r\n"
                                           "支払 QR\t1 件 2,000\r\n"
                                           "支払 商品券\t2 件 2,800\r\n"
                                           "キャッシュレス計\t7,800\r\n"));
  EXPECT_THAT(report, ::testing::Not(::testing::HasSubstr("クレジットカード\t")));
}

// A 支払 line in the day's file: its own columns after the common ones, read back as written,
// while every other kind keeps the columns it had.
TEST(CloseTenders, ATenderLineHasColumnsOfItsOwn) {
  Counter c;
  c.at(22, 10, 0).sale(2700);
  Pay(c, "20261222-0001", {{Tender::Voucher, "2000", "2000"}, {Tender::Cash, "700", "1000"}});
  std::ifstream in(c.folder.path() / "2026-12-22.csv", std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  auto line = [](int n, const std::string& rest) {
    return "2026-12-22T10:00:00+09:00," + std::to_string(n) + ",r0000abcd," + rest + "\r\n";
  };
  EXPECT_EQ(bytes.str(), std::string(kByteOrderMark) + std::string(HeaderRow()) +
                             line(1, "売上,2700,,,,10,2700,2700,,,") +
                             line(2, "支払,2000,,,,,,2700,,,,商品券,2000,20261222-0001") +
                             line(3, "支払,1000,,,,,,2700,,,,現金,700,20261222-0001") +
                             line(4, "領収書,,,,,,,2700,20261222-0001,,2700") +
                             line(5, "クリア,,,,,,,0,,,2700"));
  // A 支払 line cut before its receipt's number is no line to count.
  EXPECT_FALSE(ParseLine("2026-12-22T10:00:00+09:00,3,r,支払,2000,,,,,,2700,,,,商品券,2000,"));
  EXPECT_FALSE(
      ParseLine("2026-12-22T10:00:00+09:00,3,r,支払,2000,,,,,,2700,,,,カード,2000,"
                "20261222-0001"));
  const std::optional<Line> read =
      ParseLine("2026-12-22T10:00:00+09:00,4,r,支払,1000,,,,,,2700,,,,現金,700,20261222-0001");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->values.tender, Tender::Cash);
  EXPECT_EQ(read->values.amount, Yen(700));
  EXPECT_EQ(read->values.tendered, Yen(1000));
  EXPECT_EQ(read->receiptNumber, "20261222-0001");
}

// The report's times as a shop writes them, with the day of the week; a period within one day
// names its date once.
TEST(CloseReport, TimesReadAsAShopWritesThem) {
  struct Row {
    const char* name;
    std::string time, from, to;
    std::string shownTime, shownPeriod;
  };
  const Row rows[] = {
      {"one day", "2026-12-26T12:16:09+09:00", "2026-12-26T09:00:00+09:00",
       "2026-12-26T12:00:00+09:00", "2026年12月26日(土) 12:16",
       "2026年12月26日(土) 09:00 ～ 12:00"},
      {"over midnight and the year", "2027-01-01T00:30:00+09:00", "2026-12-31T22:00:00+09:00",
       "2027-01-01T00:10:00+09:00", "2027年1月1日(金) 00:30",
       "2026年12月31日(木) 22:00 ～ 2027年1月1日(金) 00:10"},
      {"a leap day", "2028-02-29T08:05:00+09:00", "", "", "2028年2月29日(火) 08:05", "記録なし"},
      {"no date of that form, kept", "2026/12/26 12:16", "", "", "2026/12/26 12:16", "記録なし"},
      {"no such day, kept", "2026-02-30T10:00:00+09:00", "", "", "2026-02-30T10:00:00+09:00",
       "記録なし"},
  };
  for (const Row& row : rows) {
    Close close;
    close.time = row.time;
    close.period.from = row.from;
    close.period.to = row.to;
    const std::vector<ReportLine> lines = ReportLines(close);
    EXPECT_EQ(lines[1], (ReportLine{"日時", row.shownTime})) << row.name;
    EXPECT_EQ(lines[2], (ReportLine{"期間", row.shownPeriod})) << row.name;
  }
}

}  // namespace
}  // namespace zeko::record
