// Journal exports: a scripted month of closes exported for each accounting program and compared
// byte for byte with golden files, the credits per tax class against the closes' own figures,
// each entry's balance and each file's round trip read back from its bytes, the refusals (a name
// code page 932 cannot hold, a period not closed, a record changed after its close, a fraction
// of a yen), a new reduced rate starting mid-month, and the names file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "books/export.h"
#include "runtime/platform/printer.h"
#include "settings/books_names.h"
#include "support/books_month.h"
#include "support/by_name.h"
#include "support/temp_folder.h"

namespace zeko::test {
namespace {

// A row prints as its name; GoogleTest finds this through the row's namespace.
using test::PrintTo;  // NOLINT(misc-unused-using-decls)

using books_month::Date;
using books_month::Records;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

std::vector<std::string> SplitCsv(const std::string& line) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
      fields.back() += '"';
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

// The rows of a file's text, each split into its fields; the header row left out.
std::vector<std::vector<std::string>> Rows(const std::string& text, bool header) {
  std::vector<std::vector<std::string>> rows;
  std::size_t begin = 0;
  for (std::size_t end; (end = text.find("\r\n", begin)) != std::string::npos; begin = end + 2) {
    if (header) {
      header = false;
      continue;
    }
    rows.push_back(SplitCsv(text.substr(begin, end - begin)));
  }
  EXPECT_EQ(begin, text.size()) << "every row ends in CR LF";
  return rows;
}

std::int64_t Number(const std::string& text) {
  return text.empty() ? 0 : std::stoll(text);
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The closes' own figures for the month, read from closes.csv by its header: the sums of the
// 10 % column, the 8 % column and the sales without a rate.
struct CloseFigures {
  std::int64_t standard = 0, reduced = 0, none = 0;
  std::map<std::int64_t, std::vector<std::int64_t>> byClose;  // number: the three sums
};
CloseFigures ClosesOf(const std::filesystem::path& records) {
  std::string text = ReadFile(records / "closes.csv").substr(3);
  const std::vector<std::vector<std::string>> all = Rows(text, false);
  std::map<std::string, std::size_t> at;
  for (std::size_t i = 0; i < all.front().size(); ++i) at[all.front()[i]] = i;
  CloseFigures f;
  for (std::size_t n = 1; n < all.size(); ++n) {
    const auto& row = all[n];
    std::int64_t standard = 0, reduced = 0;
    for (const char* slot : {"税率1", "税率2"}) {
      const std::string rate = row[at[slot]];
      const std::int64_t sum = Number(row[at[std::string(slot) + "対象額"]]);
      if (rate == "10") standard += sum;
      if (rate == "8") reduced += sum;
      EXPECT_TRUE(rate.empty() || rate == "10" || rate == "8") << rate;
    }
    const std::int64_t none = Number(row[at["税込なし売上"]]);
    f.standard += standard;
    f.reduced += reduced;
    f.none += none;
    f.byClose[Number(row[0])] = {standard, reduced, none};
  }
  return f;
}

class BooksMonth : public ::testing::Test {
 protected:
  void SetUp() override { books_month::December(records); }
  books::ExportResult Export(BooksProgram program, books::Grouping grouping,
                             std::span<const record::RatesInForce> rates = record::kRatesInForce) {
    return books::ExportFromRecords(records.folder(), {program, {Date(1), Date(31), grouping}},
                                    DefaultBooksNames(program), rates);
  }
  TempFolder temp;
  Records records{temp.path() / "records"};
};

struct GoldenCase {
  std::string name;
  BooksProgram program;
  books::Grouping grouping;
};

class BooksGolden : public BooksMonth, public ::testing::WithParamInterface<GoldenCase> {};

// The file for the month is the golden file, byte for byte. ZEKO_UPDATE_GOLDEN=1 writes the
// golden files anew from this build, to be read through before they are committed.
TEST_P(BooksGolden, MatchesTheGoldenFileByteForByte) {
  const GoldenCase& c = GetParam();
  const books::ExportResult result = Export(c.program, c.grouping);
  ASSERT_EQ(result.refusal, "");
  EXPECT_THAT(result.notes, IsEmpty());
  const std::filesystem::path golden = std::filesystem::path(ZEKO_BOOKS_GOLDEN) / (c.name + ".csv");
  if (std::getenv("ZEKO_UPDATE_GOLDEN") != nullptr) {
    std::ofstream(golden, std::ios::binary | std::ios::trunc) << result.bytes;
  }
  const std::string expected = ReadFile(golden);
  if (expected.empty() && !std::filesystem::exists(golden)) {
    GTEST_SKIP() << "golden files are not reachable from here: " << golden.string();
  }
  EXPECT_TRUE(result.bytes == expected) << "differs from " << golden.string();
}

// Each file reads back through its code page as exactly the text it was made from.
TEST_P(BooksGolden, RoundTripsThroughItsCodePage) {
  const GoldenCase& c = GetParam();
  const books::ExportResult result = Export(c.program, c.grouping);
  ASSERT_EQ(result.refusal, "");
  const std::string text = books::FileText(c.program, result.rows);
  EXPECT_EQ(platform::ShiftJisToUtf8(result.bytes), text);
  EXPECT_EQ(platform::ToShiftJis(text), result.bytes);
  EXPECT_NE(result.bytes, text) << "the file is code page 932, not UTF-8";
}

// The credits to sales per tax class, read back from the file, are the closes' own figures to
// the yen; and every entry balances.
TEST_P(BooksGolden, SalesPerTaxClassAreTheClosesFigures) {
  const GoldenCase& c = GetParam();
  const books::ExportResult result = Export(c.program, c.grouping);
  ASSERT_EQ(result.refusal, "");
  const CloseFigures closes = ClosesOf(records.folder());
  const auto rows = Rows(platform::ShiftJisToUtf8(result.bytes), c.program != BooksProgram::Yayoi);
  const BooksNames names = DefaultBooksNames(c.program);
  std::map<std::string, std::int64_t> credits;        // by tax class
  std::map<std::string, std::int64_t> debit, credit;  // by entry
  for (const auto& row : rows) {
    switch (c.program) {
      case BooksProgram::Yayoi:
        ASSERT_EQ(row.size(), 25u);
        if (row[10] == names.sales) credits[row[13]] += Number(row[14]);
        if (row[4] == names.sales) credits[row[7]] -= Number(row[8]);
        break;
      case BooksProgram::MoneyForward:
        ASSERT_EQ(row.size(), 27u);
        debit[row[0] + row[1]] += Number(row[8]);
        credit[row[0] + row[1]] += Number(row[16]);
        if (row[10] == names.sales) credits[row[14]] += Number(row[16]);
        if (row[2] == names.sales) credits[row[6]] -= Number(row[8]);
        break;
      case BooksProgram::Freee:
        ASSERT_EQ(row.size(), 21u);
        EXPECT_EQ(row[8], row[20]) << "settled at once, in full";
        if (row[6] == names.sales) credits[row[7]] += (row[0] == "収入" ? 1 : -1) * Number(row[8]);
        break;
    }
  }
  EXPECT_EQ(credits[c.program == BooksProgram::Yayoi          ? "課税売上込10%"
                    : c.program == BooksProgram::MoneyForward ? "課税売上 10%"
                                                              : "課税売上10%"],
            closes.standard);
  EXPECT_EQ(credits[c.program == BooksProgram::Yayoi          ? "課税売上込軽減8%"
                    : c.program == BooksProgram::MoneyForward ? "課税売上 (軽)8%"
                                                              : "課税売上8%（軽）"],
            closes.reduced);
  EXPECT_EQ(credits["対象外"], closes.none);
  EXPECT_GT(closes.standard, 0);
  EXPECT_GT(closes.reduced, 0);
  EXPECT_GT(closes.none, 0);
  EXPECT_EQ(debit, credit);
  // 弥生: one entry from its first row (2110) to its last (2101), or a row of its own (2000),
  // debits equal to credits.
  if (c.program == BooksProgram::Yayoi) {
    std::int64_t d = 0, k = 0;
    bool open = false;
    for (const auto& row : rows) {
      const std::string& flag = row[0];
      EXPECT_EQ(open, flag == "2100" || flag == "2101") << flag;
      if (flag == "2000" || flag == "2110") d = k = 0;
      d += Number(row[8]);
      k += Number(row[14]);
      open = flag == "2110" || flag == "2100";
      if (!open) {
        EXPECT_EQ(d, k);
      }
    }
    EXPECT_FALSE(open);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, BooksGolden,
    ::testing::Values(
        GoldenCase{"yayoi_per_day", BooksProgram::Yayoi, books::Grouping::PerDay},
        GoldenCase{"yayoi_per_close", BooksProgram::Yayoi, books::Grouping::PerClose},
        GoldenCase{"mf_per_day", BooksProgram::MoneyForward, books::Grouping::PerDay},
        GoldenCase{"mf_per_close", BooksProgram::MoneyForward, books::Grouping::PerClose},
        GoldenCase{"freee_per_day", BooksProgram::Freee, books::Grouping::PerDay},
        GoldenCase{"freee_per_close", BooksProgram::Freee, books::Grouping::PerClose}),
    ByName{});

// The month's records folder is committed beside the golden files for the night job's test
// (tests/export_command.sh), which must then write the same golden files: it is the one this
// script makes, file for file.
TEST_F(BooksMonth, TheCommittedMonthIsTheScriptedOne) {
  const std::filesystem::path committed = std::filesystem::path(ZEKO_BOOKS_GOLDEN) / "records";
  if (std::getenv("ZEKO_UPDATE_GOLDEN") != nullptr) {
    std::filesystem::remove_all(committed);
    std::filesystem::copy(records.folder(), committed);
  }
  if (!std::filesystem::exists(committed)) {
    GTEST_SKIP() << "golden files are not reachable from here: " << committed.string();
  }
  EXPECT_EQ(Names(committed), Names(records.folder()));
  for (const std::string& name : Names(records.folder())) {
    EXPECT_TRUE(ReadFile(committed / name) == ReadFile(records.folder() / name)) << name;
  }
}

// Per 精算, each entry's sales per class are that close's own columns.
TEST_F(BooksMonth, EachCloseEntryHoldsThatClosesFigures) {
  const books::ExportResult result = Export(BooksProgram::Yayoi, books::Grouping::PerClose);
  ASSERT_EQ(result.refusal, "");
  const CloseFigures closes = ClosesOf(records.folder());
  ASSERT_EQ(result.entries.size(), closes.byClose.size());
  for (const books::Entry& e : result.entries) {
    std::vector<std::int64_t> sums(3);
    for (const books::Posting& p : e.postings) {
      if (p.account != books::Account::Sales) continue;
      const std::size_t slot = p.taxClass.kind == books::TaxClassKind::Standard  ? 0
                               : p.taxClass.kind == books::TaxClassKind::Reduced ? 1
                                                                                 : 2;
      sums[slot] += p.debit ? -p.yen : p.yen;
    }
    const std::int64_t number = std::stoll(e.unit.substr(std::string("精算No.").size()));
    EXPECT_EQ(sums, closes.byClose.at(number)) << e.unit;
  }
}

// A reduced rate of 1 % from the 15th moves the reduced sales from that day on to the new
// class, at the new tax, and nothing else.
TEST_F(BooksMonth, ANewReducedRateMidMonthMovesOnlyTheSalesFromThatDay) {
  std::vector<record::RatesInForce> rates(record::kRatesInForce.begin(),
                                          record::kRatesInForce.end());
  rates.push_back({record::DateKey(2026, 12, 15), 10, 1});
  const books::ExportResult before = Export(BooksProgram::Yayoi, books::Grouping::PerDay);
  const books::ExportResult after = Export(BooksProgram::Yayoi, books::Grouping::PerDay, rates);
  ASSERT_EQ(before.refusal, "");
  ASSERT_EQ(after.refusal, "");
  ASSERT_EQ(before.entries.size(), after.entries.size());
  int moved = 0;
  for (std::size_t i = 0; i < before.entries.size(); ++i) {
    const books::Entry& b = before.entries[i];
    const books::Entry& a = after.entries[i];
    if (b.date < Date(15)) {
      EXPECT_EQ(a, b) << b.date;
      continue;
    }
    ASSERT_EQ(a.postings.size(), b.postings.size()) << b.date;
    for (std::size_t k = 0; k < b.postings.size(); ++k) {
      books::Posting expected = b.postings[k];
      if (expected.taxClass.kind == books::TaxClassKind::Reduced) {
        expected.taxClass.percent = 1;
        expected.tax = expected.yen * 1 / 101;
        expected.what = "売上 軽減1%";
        ++moved;
      }
      EXPECT_EQ(a.postings[k], expected) << b.date;
    }
  }
  EXPECT_GT(moved, 5);
  // The file names the class of each day's rate; the owner is told that the record said 8 %.
  int newClass = 0;
  for (const auto& row : Rows(platform::ShiftJisToUtf8(after.bytes), false)) {
    if (row[13] == "課税売上込軽減1%") {
      EXPECT_GE(row[3], "2026/12/15");
      EXPECT_EQ(Number(row[15]), Number(row[14]) / 101);
      ++newClass;
    }
    if (row[13] == "課税売上込軽減8%") {
      EXPECT_LT(row[3], "2026/12/15");
    }
  }
  EXPECT_EQ(newClass, moved);
  ASSERT_FALSE(after.notes.empty());
  EXPECT_THAT(after.notes.front(), HasSubstr("2026-12-15: 軽減 8% で記録された売上"));
}

struct NameCase {
  std::string name, text, bad;
};
class BooksUnwritableName : public BooksMonth, public ::testing::WithParamInterface<NameCase> {};

// A name code page 932 has no character for, or would give back as another one (the wave dash
// comes back as a full-width tilde), is refused with its name; nothing is written.
TEST_P(BooksUnwritableName, IsRefusedWithItsName) {
  for (const BooksProgram program : kBooksPrograms) {
    BooksNames names = DefaultBooksNames(program);
    names.sales = GetParam().text;
    const books::ExportResult result = books::ExportFromRecords(
        records.folder(), {program, {Date(1), Date(31), books::Grouping::PerDay}}, names);
    EXPECT_EQ(result.bytes, "");
    EXPECT_THAT(result.refusal,
                HasSubstr("「" + GetParam().text + "」の「" + GetParam().bad + "」"));
    EXPECT_THAT(result.refusal, HasSubstr("Shift-JIS（CP932）"));
  }
}
INSTANTIATE_TEST_SUITE_P(
    Names, BooksUnwritableName,
    ::testing::Values(NameCase{"NotInTheCodePage", "売上高\xF0\xA0\xAE\xB7", "\xF0\xA0\xAE\xB7"},
                      NameCase{"WaveDashComesBackAsTilde", "売上\xE3\x80\x9C高", "\xE3\x80\x9C"},
                      NameCase{"MinusComesBackFullWidth", "売上高\xE2\x88\x92", "\xE2\x88\x92"}),
    ByName{});

// A period with takings no close has taken is refused, and says which day; so is a record
// changed after its close.
TEST_F(BooksMonth, RefusesWhatIsNotClosedOrNoLongerWhatWasClosed) {
  records.sale(Date(31), "22:00", "550");
  books::ExportResult open = Export(BooksProgram::Freee, books::Grouping::PerDay);
  EXPECT_EQ(open.bytes, "");
  EXPECT_THAT(open.refusal, HasSubstr("まだ精算が済んでいません"));
  EXPECT_THAT(open.refusal, HasSubstr("2026-12-31"));
  // The days before it are closed and go out.
  const books::ExportResult closed = books::ExportFromRecords(
      records.folder(), {BooksProgram::Freee, {Date(1), Date(30), books::Grouping::PerDay}},
      DefaultBooksNames(BooksProgram::Freee));
  EXPECT_EQ(closed.refusal, "");

  // A sale put into the 3rd's file after its close, with a number of its own in between.
  std::string day3 = ReadFile(records.folder() / "2026-12-03.csv");
  const std::size_t second = day3.find("\r\n2026-12-03T", day3.find("2026-12-03T")) + 2;
  record::Line extra;
  extra.kind = record::Kind::Sale;
  extra.time = "2026-12-03T09:11:00+09:00";
  extra.number = 1;
  extra.instance = "r0000abcd";
  extra.keyed = extra.amount = "990";
  extra.total = "0";
  day3.insert(second, record::FormatLine(extra));
  std::ofstream(records.folder() / "2026-12-03.csv", std::ios::binary | std::ios::trunc) << day3;
  const books::ExportResult changed = books::ExportFromRecords(
      records.folder(), {BooksProgram::Yayoi, {Date(1), Date(30), books::Grouping::PerClose}},
      DefaultBooksNames(BooksProgram::Yayoi));
  EXPECT_THAT(changed.refusal, HasSubstr("精算 No.3 の売上金額"));
  EXPECT_EQ(changed.bytes, "");
}

// A closes file saved back by a spreadsheet writes its dates with slashes: they still read. A
// date that is no date leaves the later periods without their start, and is refused.
TEST_F(BooksMonth, ClosesSavedBackByASpreadsheetStillReadOrAreRefused) {
  const std::filesystem::path file = records.folder() / "closes.csv";
  const std::string closes = ReadFile(file);
  const books::ExportResult before = Export(BooksProgram::Yayoi, books::Grouping::PerDay);
  auto rewrite = [&](const std::string& date) {
    std::string changed = closes;
    for (std::size_t at; (at = changed.find(",2026-12-03,")) != std::string::npos;) {
      changed.replace(at + 1, 10, date);
    }
    std::ofstream(file, std::ios::binary | std::ios::trunc) << changed;
  };
  rewrite("2026/12/3");
  const books::ExportResult slashed = Export(BooksProgram::Yayoi, books::Grouping::PerDay);
  EXPECT_EQ(slashed.refusal, "");
  EXPECT_TRUE(slashed.bytes == before.bytes);
  rewrite("12月3日");
  EXPECT_THAT(Export(BooksProgram::Yayoi, books::Grouping::PerDay).refusal,
              HasSubstr("精算 No.3 の終了日付・終了番号「12月3日"));
}

TEST(BooksRefusals, NoCloseAFractionOfAYenOrAnEmptyPeriod) {
  TempFolder temp;
  Records r(temp.path() / "records");
  const auto names = DefaultBooksNames(BooksProgram::Yayoi);
  auto run = [&](std::string from, std::string to) {
    return books::ExportFromRecords(
        r.folder(),
        {BooksProgram::Yayoi, {std::move(from), std::move(to), books::Grouping::PerDay}}, names);
  };
  r.sale(Date(1), "10:00", "1000", "10", "標準");
  EXPECT_THAT(run(Date(1), Date(1)).refusal, HasSubstr("まだ一度も精算されていません"));
  r.sale(Date(1), "10:05", "12.5");
  r.close(Date(1) + "T21:00:00+09:00", {}, 0);
  EXPECT_THAT(run(Date(1), Date(1)).refusal,
              HasSubstr("2026-12-01（日計）の売上 税率なしは 12.5 円で、1 円未満の端数"));
  EXPECT_THAT(run(Date(2), Date(5)).refusal, HasSubstr("書き出す仕訳がありません"));
  EXPECT_THAT(run("2026-12-32", Date(5)).refusal, HasSubstr("期間が正しくありません"));
  EXPECT_THAT(run(Date(5), Date(1)).refusal, HasSubstr("期間が正しくありません"));
}

// One day whole, to read as a journal: sales by class against cash, the cashless takings owed
// on 売掛金 per kind, 入金 and 出金 with their reasons, 過不足.
TEST(BooksEntries, OneDayAsItsRows) {
  TempFolder temp;
  Records r(temp.path() / "records");
  r.paid(Date(7), "09:00", true, "5000", "釣銭補充");
  r.sale(Date(7), "10:00", "1100", "10", "標準");
  r.sale(Date(7), "10:05", "1080", "8", "軽減");
  r.sale(Date(7), "10:10", "300");
  r.paid(Date(7), "12:00", false, "700", "切手");
  r.close(Date(7) + "T21:00:00+09:00", {Records::Yen(1100), {}, Records::Yen(1080)}, -20);
  BooksNames names = DefaultBooksNames(BooksProgram::Yayoi);
  names.receivableSubs = {{"QRコード決済", "PayPay"}};
  const books::ExportResult result = books::ExportFromRecords(
      r.folder(), {BooksProgram::Yayoi, {Date(7), Date(7), books::Grouping::PerClose}}, names);
  ASSERT_EQ(result.refusal, "");
  EXPECT_EQ(platform::ShiftJisToUtf8(result.bytes),
            "2110,,,2026/12/07,現金,,,対象外,1100,,売上高,,,課税売上込10%,1100,100,"
            "売上 10% 精算No.1,,,0,,,0,0,no\r\n"
            "2100,,,2026/12/07,現金,,,対象外,1080,,売上高,,,課税売上込軽減8%,1080,80,"
            "売上 軽減8% 精算No.1,,,0,,,0,0,no\r\n"
            "2100,,,2026/12/07,現金,,,対象外,300,,売上高,,,対象外,300,,"
            "売上 税率なし 精算No.1,,,0,,,0,0,no\r\n"
            "2100,,,2026/12/07,売掛金,クレジットカード,,対象外,1100,,現金,,,対象外,1100,,"
            "クレジットカード 精算No.1,,,0,,,0,0,no\r\n"
            "2100,,,2026/12/07,売掛金,PayPay,,対象外,1080,,現金,,,対象外,1080,,"
            "QRコード決済 精算No.1,,,0,,,0,0,no\r\n"
            "2100,,,2026/12/07,現金,,,対象外,5000,,仮受金,,,対象外,5000,,"
            "入金 釣銭補充 精算No.1,,,0,,,0,0,no\r\n"
            "2100,,,2026/12/07,仮払金,,,対象外,700,,現金,,,対象外,700,,"
            "出金 切手 精算No.1,,,0,,,0,0,no\r\n"
            "2101,,,2026/12/07,雑損失,,,対象外,20,,現金,,,対象外,20,,"
            "現金不足 精算No.1,,,0,,,0,0,no\r\n");
}

// The names file: what it sets replaces the program's default, the rest stays; what it cannot
// take is reported by line; what it writes reads back as the same names.
TEST(BooksNamesFile, ParsesOverridesAndReadsBackWhatItWrites) {
  const BooksNamesParse parse = ParseBooksNames(
      "\xEF\xBB\xBF# shop\r\n"
      "yayoi.sales=売上\r\n"
      "yayoi.receivable.クレジットカード=カード\r\n"
      "mf.tax.reduced=課売 (軽){税率}%\n"
      "yayoi.colour=blue\r\n"
      "sage.cash=現金\r\n"
      "freee.cash=\r\n"
      "nonsense\r\n");
  BooksNameSet expected = DefaultBooksNameSet();
  expected[0].sales = "売上";
  expected[0].receivableSubs = {{"クレジットカード", "カード"}};
  expected[1].taxReduced = "課売 (軽){税率}%";
  EXPECT_EQ(parse.names, expected);
  EXPECT_EQ(parse.problems, (std::vector<std::string>{
                                "5 行目: 名前 colour は知りません",
                                "6 行目: 会計ソフト sage は知りません（yayoi, mf, freee）",
                                "7 行目: cash が空です",
                                "8 行目: 「会計ソフト.名前=値」の形ではありません",
                            }));
  EXPECT_EQ(parse.names[0].receivableSub("クレジットカード"), "カード");
  EXPECT_EQ(parse.names[0].receivableSub("電子マネー"), "電子マネー");
  const BooksNamesParse again = ParseBooksNames(FormatBooksNames(parse.names));
  EXPECT_EQ(again.names, parse.names);
  EXPECT_THAT(again.problems, IsEmpty());
  EXPECT_LE(FormatBooksNames(parse.names).size(), kBooksFileBytes);
}

TEST(BooksNamesFile, LoadsWithoutWritingAndSavesWhole) {
  TempFolder temp;
  const std::filesystem::path file = temp / "ZekoBooks.txt";
  const BooksNamesLoad missing = LoadBooksNames(file);
  EXPECT_FALSE(missing.found);
  EXPECT_EQ(missing.problem, "");
  EXPECT_EQ(missing.names, DefaultBooksNameSet());
  EXPECT_THAT(Names(temp.path()), IsEmpty()) << "a load writes nothing, not even a lock file";

  BooksNameSet names = DefaultBooksNameSet();
  names[2].cash = "レジ現金";
  EXPECT_EQ(SaveBooksNames(file, names), "");
  const BooksNamesLoad loaded = LoadBooksNames(file);
  EXPECT_TRUE(loaded.found);
  EXPECT_EQ(loaded.names, names);
  EXPECT_EQ(ReadFile(file), FormatBooksNames(names));

  std::filesystem::remove(file);
  std::filesystem::create_directory(file);
  EXPECT_THAT(LoadBooksNames(file).problem, HasSubstr("ZekoBooks.txt を読めません"));
}

}  // namespace
}  // namespace zeko::test
