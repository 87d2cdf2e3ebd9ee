// Voids and returns: their record lines byte for byte, the rules for what may be voided or
// returned and why not, the return's slip laid out and as ESC/POS bytes, and a day with both
// counted at the close to the yen.
#include "record/corrections.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "books/export.h"
#include "record/close_file.h"
#include "record/escpos.h"
#include "record/figures.h"
#include "record/tape.h"
#include "record/writer.h"
#include "runtime/platform/printer.h"
#include "support/by_name.h"
#include "support/temp_folder.h"

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace zeko::record {
namespace {

using test::PrintTo;  // NOLINT(misc-unused-using-decls)
using ::testing::HasSubstr;
using ::testing::Not;

// ---------------------------------------------------------------------------------------------
// The lines

TEST(CorrectionLines, BytesAndBackAgain) {
  // A void names the sale it takes back by its bare number, here #7, and carries that sale's
  // amount and rate. Its total is what the customer still owes afterwards, 2200.
  const Line voided{.kind = Kind::Void,
                    .time = "2026-12-22T10:15:00+09:00",
                    .number = 9,
                    .instance = "r0000abcd",
                    .taxRate = "10",
                    .taxKind = "標準",
                    .amount = "1100",
                    .total = "2200",
                    .reference = "7"};
  // A return may concern another day, so its reference is the name of the day's file, "#" and the
  // number in it. Its own slip number goes in the receipt number.
  const Line returned{.kind = Kind::Return,
                      .time = "2026-12-23T11:00:00+09:00",
                      .number = 3,
                      .instance = "r0000beef",
                      .taxRate = "8",
                      .taxKind = "軽減",
                      .amount = "5400",
                      .total = "0",
                      .receiptNumber = "20261223-0002",
                      .reference = "2026-12-22-2.csv#12"};
  // The bytes are spelled out because the column order is the file format. Both kinds fill the
  // same 14 columns: the fifth is empty for a void and holds the slip number for a return, and the
  // twelfth holds the reference.
  EXPECT_EQ(FormatLine(voided),
            "2026-12-22T10:15:00+09:00,9,r0000abcd,取消,,,,,10,,2200,7,標準,1100\r\n");
  EXPECT_EQ(FormatLine(returned),
            "2026-12-23T11:00:00+09:00,3,r0000beef,返品,20261223-0002,,,,8,,0,2026-12-22-2.csv#12,"
            "軽減,5400\r\n");
  for (const Line& line : {voided, returned}) {
    // FormatLine ends the line with \r\n and ParseLine takes it without, so the last two bytes
    // come off first.
    std::string text = FormatLine(line);
    text.resize(text.size() - 2);
    EXPECT_EQ(ParseLine(text), line) << text;
  }
}

// `name` becomes the test's name, so it must be unique in the table and made of characters
// GoogleTest accepts there.
struct LineCase {
  std::string name, text;
  bool reads;
};

class CorrectionLineCheck : public ::testing::TestWithParam<LineCase> {};

// CheckLine fills `f` as it goes, but the case turns on its answer alone: whether the text is a
// valid line of its kind.
TEST_P(CorrectionLineCheck, ReadsOnlyWhatItsKindMakesOfIt) {
  LineFields f;
  EXPECT_EQ(CheckLine(GetParam().text, f), GetParam().reads);
}

// Rate and tax kind may be empty, but a void needs an amount and a return needs its slip number. A
// referenced number starts at 1 and has no leading zero, so 7 reads while 0, 07 and x7 do not. A
// day's first file has no part number and the next is -2, which is why "-1.csv" is refused, as is
// a path such as ../x.csv.
INSTANTIATE_TEST_SUITE_P(
    Corrections, CorrectionLineCheck,
    ::testing::ValuesIn(std::vector<LineCase>{
        {"VoidOfANumber", "2026-12-22T10:15:00+09:00,9,r1,取消,,,,,10,,2200,7,標準,1100", true},
        {"VoidWithoutARate", "2026-12-22T10:15:00+09:00,9,r1,取消,,,,,,,2200,7,,500", true},
        {"VoidOfNoNumber", "2026-12-22T10:15:00+09:00,9,r1,取消,,,,,10,,2200,x7,標準,1100", false},
        {"VoidOfNumberZero", "2026-12-22T10:15:00+09:00,9,r1,取消,,,,,10,,2200,0,標準,1100", false},
        {"VoidWithLeadingZero", "2026-12-22T10:15:00+09:00,9,r1,取消,,,,,10,,2200,07,,1100", false},
        {"VoidWithoutAmount", "2026-12-22T10:15:00+09:00,9,r1,取消,,,,,10,,2200,7,標準,", false},
        {"ReturnOfADayFile",
         "2026-12-23T11:00:00+09:00,3,r1,返品,20261223-0002,,,,8,,0,2026-12-22.csv#12,軽減,5400",
         true},
        {"ReturnOfANextFile",
         "2026-12-23T11:00:00+09:00,3,r1,返品,20261223-0002,,,,8,,0,2026-12-22-3.csv#12,,5400",
         true},
        {"ReturnOfNoDayFile",
         "2026-12-23T11:00:00+09:00,3,r1,返品,20261223-0002,,,,8,,0,../x.csv#12,,5400", false},
        {"ReturnOfPartOne",
         "2026-12-23T11:00:00+09:00,3,r1,返品,20261223-0002,,,,8,,0,2026-12-22-1.csv#12,,5400",
         false},
        {"ReturnWithoutSlip",
         "2026-12-23T11:00:00+09:00,3,r1,返品,,,,,8,,0,2026-12-22.csv#12,,5400", false},
        {"ReturnWithoutNumber",
         "2026-12-23T11:00:00+09:00,3,r1,返品,20261223-0002,,,,8,,0,2026-12-22.csv#,,5400", false},
    }),
    test::ByName{});

// ---------------------------------------------------------------------------------------------
// What may be voided and returned

Line SaleLine(std::int64_t number, std::string instance, const std::string& amount,
              std::string rate, std::string kind = "標準") {
  // The total is simply the amount of this one sale and does not run on from the sales before it.
  // The sums expected below therefore come from the amounts.
  return Line{.kind = Kind::Sale,
              .time = "2026-12-22T10:00:00+09:00",
              .number = number,
              .instance = std::move(instance),
              .keyed = amount,
              .taxRate = std::move(rate),
              .taxKind = std::move(kind),
              .amount = amount,
              .total = amount};
}

// For lines that are not sales. What a kind needs beyond this, such as a reference or a receipt
// number, is set by the caller before the line goes through Read.
Line Other(Kind kind, std::int64_t number, std::string instance) {
  return Line{.kind = kind,
              .time = "2026-12-22T10:00:00+09:00",
              .number = number,
              .instance = std::move(instance),
              .total = "0"};
}

// A line as a reader has it: read back from its text, its amounts worked out.
Line Read(const Line& line) {
  // Going through the text also proves the fixture is a valid line: one that does not parse fails
  // at value() instead of giving the rules a line no file could hold.
  std::string text = FormatLine(line);
  text.resize(text.size() - 2);
  return ParseLine(text).value();
}

// Rows: 0 開始 r1, 1 売上 #2 5400 軽減8, 2 売上 #3 6600 標準10, 3 クリア #4, 4 売上 #5 2200,
// 5 売上 #6 500 (r2), 6 売上 #7 500, 7 取消 #8 of #7, 8 売上 #9 -100, 9 領収書 #10.
std::vector<Line> Day() {
  // Row n holds number n + 1, which helps in reading the tables below: they choose by row, while
  // messages and references speak of numbers. The クリア at row 3 parts the customer already served
  // (#2 and #3) from the one still at the counter of r1 (#5 onwards).
  std::vector<Line> day{Other(Kind::Start, 1, "r1"),       SaleLine(2, "r1", "5400", "8", "軽減"),
                        SaleLine(3, "r1", "6600", "10"),   Other(Kind::Clear, 4, "r1"),
                        SaleLine(5, "r1", "2200", "10"),   SaleLine(6, "r2", "500", ""),
                        SaleLine(7, "r1", "500", "", ""),  Other(Kind::Void, 8, "r1"),
                        SaleLine(9, "r1", "-100", "", ""), Other(Kind::Receipt, 10, "r1")};
  // What the クリア wiped: 5400 + 6600.
  day[3].priorTotal = "12000";
  day[7].reference = "7";
  day[7].amount = "500";
  day[9].receiptNumber = "20261222-0001";
  // The receipt covers what r1's customer still has: 2200 - 100 = 2100. #7 is voided and #6
  // belongs to r2, so neither counts.
  day[9].amount = "2100";
  // This comes last because the fields set above must be in the text that each line is read back
  // from.
  for (Line& line : day) line = Read(line);
  return day;
}

// The same day as its file holds it: the rules read the few lines they need from its text.
DayRead DayFile(const std::vector<Line>& day) {
  // FormatLine brings its own line end, so the lines are joined with nothing between them. Row
  // indexes must mean the same here as in the vector, since the tests put the same rows to both
  // forms.
  std::string bytes = std::string(kByteOrderMark) + std::string(HeaderRow());
  for (const Line& line : day) bytes += FormatLine(line);
  return DayRead(std::move(bytes));
}

// `rows` are indexes into Day() and `voided` holds line numbers, so choosing row 4 is expected to
// void #5.
struct VoidCase {
  std::string name;
  std::vector<std::size_t> rows;
  // The day and the last line number that the latest close took in; nullopt when there has been no
  // close.
  std::optional<CloseMark> closed;
  std::vector<std::int64_t> voided;  // the numbers voided when allowed
  std::string amount, refusal;
};

class VoidRules : public ::testing::TestWithParam<VoidCase> {};

// Each case is planned twice, from the parsed lines and from the file's text, and the two must
// agree. The cashier's own run is r1 throughout.
TEST_P(VoidRules, OnlyTheCustomerAtTheCounterOnceAndBeforeTheClose) {
  const VoidCase& c = GetParam();
  const VoidPlan plan = PlanVoid(Day(), "2026-12-22", c.rows, "r1", c.closed);
  // Numbers are easier to read in a failure than whole lines. For a refused plan the list must be
  // empty, so no caller can write part of it.
  std::vector<std::int64_t> numbers;
  for (const Line& l : plan.sales) numbers.push_back(l.number);
  EXPECT_EQ(numbers, c.voided);
  EXPECT_EQ(rt::MoneyToText(plan.amount), c.amount);
  EXPECT_EQ(plan.refusal, c.refusal);
  const VoidPlan fromFile = PlanVoid(DayFile(Day()), "2026-12-22", c.rows, "r1", c.closed);
  EXPECT_EQ(fromFile.sales, plan.sales);
  EXPECT_EQ(fromFile.refusal, plan.refusal);
}

// Rows may come in any order and twice: {8, 4, 4} gives #5 and #9 once each, 2200 - 100 = 2100.
// One bad row refuses the whole choice. A close mark is compared by day first and by number within
// the day: #5 is closed by a mark of the same day at 5, #9 by a mark of the next day although its
// number is 1, and a mark of the day before at 80 closes nothing here.
INSTANTIATE_TEST_SUITE_P(
    Corrections, VoidRules,
    ::testing::ValuesIn(std::vector<VoidCase>{
        {"OneSale", {4}, std::nullopt, {5}, "2200", ""},
        {"TwoSalesInAnyOrder", {8, 4, 4}, std::nullopt, {5, 9}, "2100", ""},
        {"AnEarlierClose", {4}, CloseMark{"2026-12-21", 80}, {5}, "2200", ""},
        {"NothingChosen", {}, std::nullopt, {}, "0", "取り消す売上の行を選んでください。"},
        {"NoSale",
         {9},
         std::nullopt,
         {},
         "0",
         "取り消せるのは売上の行だけです（No.10 は領収書）。"},
        {"AnotherRun",
         {5},
         std::nullopt,
         {},
         "0",
         "No.6 は別の起動（r2）の売上です。取り消せるのはこのレジの売上だけです。"},
        {"Twice", {6}, std::nullopt, {}, "0", "No.7 はもう取り消してあります。"},
        {"OneBadRowRefusesAll", {4, 6}, std::nullopt, {}, "0", "No.7 はもう取り消してあります。"},
        {"AfterTheClose",
         {4},
         CloseMark{"2026-12-22", 5},
         {},
         "0",
         "No.5 は精算済みのため取り消せません。返品にしてください。"},
        {"AfterACloseOfALaterDay",
         {8},
         CloseMark{"2026-12-23", 1},
         {},
         "0",
         "No.9 は精算済みのため取り消せません。返品にしてください。"},
        {"ThePreviousCustomer",
         {1},
         std::nullopt,
         {},
         "0",
         "No.2 はクリアより前のお客様の売上のため取り消せません。返品にしてください。"},
    }),
    test::ByName{});

// As in VoidCase, `rows` are indexes into Day(). `before` lists the returns already made, each
// with the sale's day and number and the slip it was returned on.
struct ReturnCase {
  std::string name;
  std::vector<std::size_t> rows;
  // The run whose customer may still be at the counter. With "" that check has nothing to match,
  // so row 4 is returnable as a sale of another day but refused for "r1".
  std::string instance;  // "" for a day other than today
  std::vector<Returned> before;
  std::vector<std::string> where;  // the references written when allowed
  std::string amount, refusal;
};

class ReturnRules : public ::testing::TestWithParam<ReturnCase> {};

TEST_P(ReturnRules, EachItemAtMostOnceAndNeverTheCustomerAtTheCounter) {
  const ReturnCase& c = GetParam();
  // Each entry is the last number of one file of the day, in order. #2 is thus still in
  // 2026-12-22.csv, and #3 and later are in 2026-12-22-2.csv.
  const std::vector<std::int64_t> lastNumbers{2};  // the day went on in its second file at #3
  const ReturnPlan plan =
      PlanReturn(Day(), "2026-12-22", c.rows, c.before, lastNumbers, c.instance, std::nullopt);
  // The references are compared as text, in the form that goes into the record, so a wrong file
  // name shows up as well as a wrong number.
  std::vector<std::string> where;
  for (const SaleReference& w : plan.where) where.push_back(ReturnReference(w));
  EXPECT_EQ(where, c.where);
  EXPECT_EQ(rt::MoneyToText(plan.amount), c.amount);
  EXPECT_EQ(plan.refusal, c.refusal);
  // The file's text must lead to the same sales, references and refusal as the parsed lines.
  const ReturnPlan fromFile = PlanReturn(DayFile(Day()), "2026-12-22", c.rows, c.before,
                                         lastNumbers, c.instance, std::nullopt);
  EXPECT_EQ(fromFile.sales, plan.sales);
  EXPECT_EQ(fromFile.where, plan.where);
  EXPECT_EQ(fromFile.refusal, plan.refusal);
}

// {2, 1} comes out in the order of the record, #2 before #3, for 5400 + 6600 = 12000. A sale of
// another run can be returned although it cannot be voided: #6 of r2 passes here. An earlier
// return blocks a sale only if both day and number match, so #3 of 2026-12-21 does not stand in
// the way of #3 of 2026-12-22. A sale of 0 yen or less is refused because there is no money to
// give back.
INSTANTIATE_TEST_SUITE_P(
    Corrections, ReturnRules,
    ::testing::ValuesIn(std::vector<ReturnCase>{
        {"BothItemsOfACustomer",
         {2, 1},
         "r1",
         {},
         {"2026-12-22.csv#2", "2026-12-22-2.csv#3"},
         "12000",
         ""},
        {"SomeOfThem", {2}, "r1", {}, {"2026-12-22-2.csv#3"}, "6600", ""},
        {"AnotherRunsSale", {5}, "r1", {}, {"2026-12-22-2.csv#6"}, "500", ""},
        {"TheCustomerAtTheCounterOnAnotherDay", {4}, "", {}, {"2026-12-22-2.csv#5"}, "2200", ""},
        {"ReturnedBefore",
         {1, 2},
         "r1",
         {{"2026-12-22", 3, "20261223-0001"}},
         {},
         "0",
         "No.3 はもう返品してあります（返品 No.20261223-0001）。"},
        {"ReturnedOnAnotherDayOfTheSameNumber",
         {2},
         "r1",
         {{"2026-12-21", 3, "20261221-0001"}},
         {"2026-12-22-2.csv#3"},
         "6600",
         ""},
        {"Voided", {6}, "", {}, {}, "0", "No.7 は取り消してあるため返品できません。"},
        {"TheCustomerAtTheCounter",
         {4},
         "r1",
         {},
         {},
         "0",
         "No.5 はまだお会計中のお客様の売上です。取消を使ってください。"},
        {"NothingTaken", {8}, "", {}, {}, "0", "No.9 は金額が 0 以下のため返品できません。"},
        {"NoSale", {3}, "", {}, {}, "0", "返品できるのは売上の行だけです（No.4 はクリア）。"},
        {"NothingChosen", {}, "", {}, {}, "0", "返品する売上の行を選んでください。"},
    }),
    test::ByName{});

// The same row and run are refused above as the customer at the counter. A mark at 10 takes in #5,
// after which a void is no longer possible and a return has to be.
TEST(ReturnRules, ASaleOfTheCounterIsReturnedOnceItsPeriodIsClosed) {
  const std::vector<std::size_t> rows{4};
  const ReturnPlan plan =
      PlanReturn(Day(), "2026-12-22", rows, {}, {}, "r1", CloseMark{"2026-12-22", 10});
  EXPECT_EQ(plan.refusal, "");
  EXPECT_EQ(rt::MoneyToText(plan.amount), "2200");
}

// The results are row indexes again. From the receipt at row 9 the search must leave out row 5 of
// the other run, the voided row 6 and whatever lies before the クリア. A receipt number the day does
// not hold gives an empty list, not a failure.
TEST(ReceiptRows, TheSalesAReceiptWasGivenForWithoutTheVoidedOnes) {
  EXPECT_EQ(RowsOfReceipt(Day(), ReceiptNumber(20261222, 1)), (std::vector<std::size_t>{4, 8}));
  EXPECT_TRUE(RowsOfReceipt(Day(), ReceiptNumber(20261222, 2)).empty());
  EXPECT_EQ(RowsOfReceipt(DayFile(Day()), ReceiptNumber(20261222, 1)),
            (std::vector<std::size_t>{4, 8}));
}

// The day in the result is that of the sale, taken from the reference: the return was made on the
// 23rd, but what counts as returned is #5 of the 22nd. The slip number is the return line's own
// receipt number.
TEST(ReturnRules, TheReturnsOfADayAreReadFromItsReturnLines) {
  std::vector<Line> day = Day();
  day.push_back(Read(Line{.kind = Kind::Return,
                          .time = "2026-12-23T09:00:00+09:00",
                          .number = 11,
                          .instance = "r1",
                          .amount = "2200",
                          .total = "0",
                          .receiptNumber = "20261222-0002",
                          .reference = "2026-12-22.csv#5"}));
  EXPECT_EQ(ReturnedSales(day), (std::vector<Returned>{{"2026-12-22", 5, "20261222-0002"}}));
  EXPECT_EQ(ReturnedSales(DayFile(day)), ReturnedSales(day));
}

// ---------------------------------------------------------------------------------------------
// The slip

const ReceiptShop kShop{
    "さくら商店", "T1234567890123", {"東京都千代田区1-2-3"}, "ありがとうございました"};

// The customer of 12,000 (#2 and #3, receipt 20261222-0001) brings both items back.
Receipt TwelveThousand() {
  // The extra receipt must go in before the クリア to belong to the customer of #2 and #3. The
  // insertion moves later rows down by one but leaves the two sales at rows 1 and 2.
  std::vector<Line> day = Day();
  day.insert(day.begin() + 3, Other(Kind::Receipt, 3, "r1"));
  day[3].number = 3;
  day[3].receiptNumber = "20261222-0001";
  day[3].amount = "12000";
  // The keyed prices are before tax: 5000 at 8% makes the 5400 of the sale and 6000 at 10% makes
  // the 6600. The slip prints the keyed price on the left and the amount on the right.
  day[1].keyed = "5000";
  day[2].keyed = "6000";
  // Read again, because the changed fields reach the worked-out amounts only through the text.
  for (Line& line : day) line = Read(line);
  const std::vector<std::size_t> rows{1, 2};
  // The run is "" because the goods come back the day after the sale, when no customer of that day
  // is at the counter.
  const ReturnPlan plan = PlanReturn(day, "2026-12-22", rows, {}, {}, "", std::nullopt);
  Receipt slip = ReturnSlip(plan, day, "2026-12-22", {2026, 12, 23, 14, 5, 0, 540},
                            ReceiptNumber(20261223, 4));
  // ReturnSlip is not given the shop, so it is filled in afterwards. The slip made from the file
  // below stays without it, which is why the two are compared by their contents and not as a
  // whole.
  slip.shop = kShop;
  // Read from the day's file, the slip finds the same receipt for the sales.
  const Receipt fromFile = ReturnSlip(plan, DayFile(day), "2026-12-22",
                                      {2026, 12, 23, 14, 5, 0, 540}, ReceiptNumber(20261223, 4));
  EXPECT_EQ(fromFile.returnOf, slip.returnOf);
  EXPECT_EQ(fromFile.items, slip.items);
  return slip;
}

// The amounts include tax, so the tax is taken out of them: 5400 × 8 / 108 = 400 and 6600 × 10 /
// 110 = 600. Lines are 32 columns wide and a full-width character takes two, so 返金額 (6), 20 spaces
// and 12,000 (6) fill one exactly.
TEST(ReturnSlip, FromTenThousandYenAQualifiedReturnInvoice) {
  EXPECT_EQ(ReceiptText(TwelveThousand(), kColumns58mm),
            "              返品\n"
            "         適格返還請求書\n"
            "           さくら商店\n"
            "      東京都千代田区1-2-3\n"
            "    登録番号 T1234567890123\n"
            "返品日 2026年12月23日 14:05\n"
            "返品番号        No.20261223-0004\n"
            "元の売上日 2026年12月22日\n"
            "元の領収書 No.20261222-0001\n"
            "元の記録 No.2, No.3\n"
            "--------------------------------\n"
            "※5,000  軽減8%            5,400\n"
            "6,000  税込10%             6,600\n"
            "※は軽減税率対象\n"
            "--------------------------------\n"
            "8%対象 5,400 (内消費税 400)\n"
            "10%対象 6,600 (内消費税 600)\n"
            "返金額                    12,000\n"
            "--------------------------------\n"
            "     ありがとうございました\n");
}

// 3000 yen is below the limit, so the slip drops the invoice title, the registration number, the
// tax per rate and the details of the original sale. The sale has no tax rate, so its item line
// shows the price alone.
TEST(ReturnSlip, BelowItAPlainSlipOfTheAmounts) {
  std::vector<Line> day = Day();
  day[4] = Read(SaleLine(5, "r1", "3000", "", ""));
  const std::vector<std::size_t> rows{4};
  const ReturnPlan plan = PlanReturn(day, "2026-12-22", rows, {}, {}, "", std::nullopt);
  Receipt slip = ReturnSlip(plan, day, "2026-12-22", {2026, 12, 23, 9, 30, 0, 540},
                            ReceiptNumber(20261223, 5));
  slip.shop = kShop;
  EXPECT_FALSE(slip.returnOf->qualified);
  EXPECT_EQ(ReceiptText(slip, kColumns58mm),
            "              返品\n"
            "           さくら商店\n"
            "返品日 2026年12月23日 09:30\n"
            "返品番号        No.20261223-0005\n"
            "--------------------------------\n"
            "3,000                      3,000\n"
            "--------------------------------\n"
            "返金額                     3,000\n"
            "--------------------------------\n"
            "     ありがとうございました\n");
  // On the printer: the same lines, ASCII as it is and the rest through the code page.
  const std::string bytes = EscPosBytes(LayOut(slip, kColumns58mm), platform::ToShiftJis, false);
  EXPECT_THAT(bytes, HasSubstr("3,000                      3,000\n"));
  // 返金額 is six bytes in Shift_JIS and six columns on paper, so the 21 spaces that align the text
  // slip also align the printed one.
  EXPECT_THAT(bytes, HasSubstr(*platform::ToShiftJis("返金額") + "                     3,000"));
  // The shop does have a registration number; the plain slip must leave it out all the same.
  EXPECT_THAT(bytes, Not(HasSubstr(*platform::ToShiftJis("登録番号"))));
}

// The limit itself belongs to the qualified slip: 10000 needs one and 9999 does not.
TEST(ReturnSlip, TheLineBetweenTheTwoIsTenThousandIncludingTax) {
  EXPECT_FALSE(NeedsQualifiedSlip(rt::TextToMoney("9999")));
  EXPECT_TRUE(NeedsQualifiedSlip(rt::TextToMoney("10000")));
}

// ---------------------------------------------------------------------------------------------
// A day with both, counted at the close

rt::SaleRecordEntry Entry(std::string keyed, std::string rate, rt::TaxKind kind, std::string amount,
                          std::string total) {
  // A plain sale, without quantity, discount or preset. `total` is what the customer owes after
  // it, so the caller has to keep the running sum.
  return rt::SaleRecordEntry{.keyed = std::move(keyed),
                             .quantity = "",
                             .discountRate = "",
                             .preset = 0,
                             .taxRate = std::move(rate),
                             .taxKind = kind,
                             .amount = std::move(amount),
                             .total = std::move(total)};
}

// Follows one day through the whole chain: lines written by the Writer, the open period read back
// from the folder, the close worked out, printed and stored, and finally the journal built from
// those records. The steps share the folder and depend on their order.
TEST(CorrectionsAtTheClose, NetSalesPerRateAndTheCashExpected) {
  test::TempFolder folder;
  LocalTime now{2026, 12, 22, 9, 0, 0, 540};
  // The Writer asks this function for the time and the lambda refers to `now`, so `now` has to
  // outlive the Writer. It stays at 9:00 on the 22nd, which puts all lines in one day's file.
  Writer w{folder.path(), [&] { return now; }, "r0000abcd"};
  w.started();                                                             // #1
  w.registered(Entry("5000", "8", rt::TaxKind::Reduced, "5400", "5400"));  // #2
  w.registered(Entry("6000", "10", rt::TaxKind::Standard, "6600", "12000"));
  w.receiptPrinted("20261222-0001", "12000", false);  // #4
  w.cleared("12000");
  w.registered(Entry("2000", "10", rt::TaxKind::Standard, "2200", "2200"));  // #6
  w.registered(Entry("500", "", rt::TaxKind::None, "500", "2700"));          // #7
  // The corrections need the sales as the record holds them, so the file is read before the first
  // one. Row n is number n + 1: day[6] is #7, the sale of 500, and day[1] and day[2] are #2 and
  // #3.
  const std::vector<Line> day = ReadDayOf(folder.path(), "2026-12-22").lines();
  // The total handed over is what remains after the void: 2700 - 500 = 2200.
  w.voided(day[6], "2200");
  w.cleared("2200");
  // Both items come back on one slip, but each gets a line of its own, #10 and #11, and the close
  // counts two returns.
  w.returned(day[1], {"2026-12-22", "2026-12-22.csv", 2}, "20261222-0002");
  w.returned(day[2], {"2026-12-22", "2026-12-22.csv", 3}, "20261222-0002");

  // Nothing has been closed in this folder yet, so the open period holds all eleven lines.
  const OpenPeriod open = ReadOpenPeriod(folder.path());
  const PeriodFigures& p = open.figures;
  Close close{.number = 1, .time = "2026-12-22T20:00:00+09:00", .instance = "r0000abcd"};
  close.period = p;
  close.entry.openingFloat = rt::TextToMoney("10000");
  close.entry.nextFloat = close.entry.openingFloat;
  // Pieces per denomination from the 10,000 yen note down to the 1 yen coin: 10000 + 2000 + 2 ×
  // 100 = 12200, just what the drawer should hold.
  close.entry.count = {1, 0, 1, 0, 0, 2, 0, 0, 0, 0};
  close.figures = WorkOut(p, close.entry);
  const std::string text = ReportText(close);
  // Sales are shown before corrections: 5400 + 6600 + 2200 + 500 = 14700, with the voided sale
  // still among the four. Then 14700 - 500 - 12000 = 2200 is the net, all of it at 10%, of which
  // 200 is tax.
  EXPECT_THAT(text, HasSubstr("売上件数\t4 件\r\n"
                              "売上金額\t14,700\r\n"
                              "　税込10%対象\t8,800\r\n"
                              "　（内消費税）\t800\r\n"
                              "　税込8%対象\t5,400\r\n"
                              "　（内消費税）\t400\r\n"
                              "　税率指定なし\t500\r\n"
                              "取消\t1 件 500\r\n"
                              "　税率指定なし\t500\r\n"
                              "返品\t2 件 12,000\r\n"
                              "　10%対象\t6,600\r\n"
                              "　8%対象\t5,400\r\n"
                              "純売上\t2,200\r\n"
                              "　税込10%対象\t2,200\r\n"
                              "　（内消費税）\t200\r\n"
                              "　税込8%対象\t0\r\n"
                              "　（内消費税）\t0\r\n"
                              "　税率指定なし\t0\r\n"));
  // Expected cash is net cash sales plus the opening float, 2200 + 10000. A close that ignored the
  // corrections would report the drawer 12500 short.
  EXPECT_THAT(text, HasSubstr("現金売上\t2,200\r\n釣銭準備金\t10,000\r\n理論在高\t12,200\r\n"));
  EXPECT_THAT(text, HasSubstr("過不足\t0\r\n"));
  const std::string row = FormatCloseRow(close);
  // The same figures as in the report, now as columns. The 2 and 14200 fit the two clears, 12000 +
  // 2200.
  EXPECT_THAT(row, HasSubstr(",4,14700,10,8800,800,8,5400,400,500,2,14200,0,0,"));
  EXPECT_THAT(row, HasSubstr(",0,0,0,0,2200,10000,12200,12200,0,"));
  // After the ten piece counts and the next float come the columns for corrections: one void of
  // 500, two returns of 12000 split into 6600 and 5400, and the net with its tax.
  EXPECT_THAT(row, HasSubstr(",1,0,1,0,0,2,0,0,0,0,10000,0,1,1,500,0,0,2,12000,6600,5400,2200,"
                             "2200,200,0,0,1\r\n"));
  // Written and read back: the row is a close whatever its length, and so is an older one.
  ASSERT_EQ(WriteClose(folder.path(), close).state, CloseWritten::State::Written);
  EXPECT_EQ(ReadOpenPeriod(folder.path()).nextNumber(), 2);
  std::string older = FormatCloseRow(close);
  // The line end goes first, or the last field would carry it.
  older.resize(older.size() - 2);
  std::vector<std::string> fields;
  std::stringstream split(older);
  // A plain split at commas will do, as no field of this row contains one. getline would drop an
  // empty field at the very end, but the last one here is 1.
  for (std::string f; std::getline(split, f, ',');) fields.push_back(f);
  // 46 columns as in an older row plus 14 for the corrections, which begin at the void count.
  ASSERT_EQ(fields.size(), 60U);
  // An older row is the newer one's first 46 columns.
  std::string olderRow;
  for (std::size_t i = 0; i < 46; ++i) olderRow += (i > 0 ? "," : "") + fields[i];
  const auto read = ParseCloseRow(olderRow);
  ASSERT_TRUE(read);
  // The close reaches to the last line written, the second return at #11.
  EXPECT_EQ(read->through, (CloseMark{"2026-12-22", 11}));
  // The journal takes what is left of the sales, per rate, and finds the close's net columns
  // agree with its own count of the lines.
  const books::ExportResult journal = books::ExportFromRecords(
      folder.path(), {BooksProgram::Yayoi, {"2026-12-01", "2026-12-31", books::Grouping::PerClose}},
      DefaultBooksNames(BooksProgram::Yayoi));
  EXPECT_EQ(journal.refusal, "");
  std::vector<std::pair<std::string, std::int64_t>> sales;
  for (const books::Entry& e : journal.entries) {
    for (const books::Posting& posting : e.postings) {
      if (posting.account == books::Account::Sales) {
        // A debit on the sales account reduces it, so it counts as negative.
        sales.emplace_back(posting.what, posting.debit ? -posting.yen : posting.yen);
      }
    }
  }
  // Exactly one posting: the 8% sales and those without a rate come to nothing after the
  // corrections and must not appear as entries of 0.
  EXPECT_THAT(sales, ::testing::UnorderedElementsAre(::testing::Pair(HasSubstr("10%"), 2200)));
  // A newer row whose first number was cut is no close either.
  std::string cut = older;
  // Empties the 46th column but keeps its comma, so the row still has 60 fields and has to be
  // refused for the missing value, not for its length. Should the text searched for ever change,
  // replace() throws on the failed find and the test cannot pass by accident.
  cut.replace(cut.find(",10000,0,1,1,"), 13, ",10000,0,,1,");
  EXPECT_FALSE(ParseCloseRow(cut));
}

// Unlike the close, the window leaves the voided sale out of count and sum: six sales of 15100
// become five of 14600. Without a rate there remain 500 of r2 and -100, which makes 400. The void
// is still listed on a line of its own.
TEST(CorrectionsInTheWindow, AVoidedSaleLeavesTheDaysFigures) {
  std::vector<Line> day = Day();
  const std::vector<FigureLine> lines = FigureLines(Figures(day));
  EXPECT_EQ(lines.front(), (FigureLine{"売上件数", "5 件"}));
  EXPECT_EQ(lines[1], (FigureLine{"売上合計", "14,600"}));
  EXPECT_THAT(lines, ::testing::Contains(FigureLine{"取消", "1 件 500"}));
  EXPECT_THAT(lines, ::testing::Contains(FigureLine{"税率指定なし", "400"}));
}

}  // namespace
}  // namespace zeko::record
