// Which record lines make a customer's receipt, its reprint, and the receipt's number.
#include "record/customer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/by_name.h"
#include "support/record_lines.h"

namespace zeko::record {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The run whose customer is asked for. Lines belong to it unless a row names another instance, so
// a line of another run must say so.
constexpr const char* kSelf = "self0001";

// Each line gets the same number, and a sale placed after a receipt still has the earlier time.
// The order in the vector is therefore what tells which line came first.
Line L(Kind kind, std::string total, std::string instance = kSelf) {
  Line l;
  l.kind = kind;
  l.time = "2026-12-22T10:15:00+09:00";
  l.number = 1;
  l.instance = std::move(instance);
  l.total = std::move(total);
  // What a クリア cleared or an 引継 carried over; the rows only look at the total after it.
  if (kind == Kind::Clear || kind == Kind::CarryOver) l.priorTotal = l.total;
  return test::lines::Read(std::move(l));
}
Line Sale(std::string amount, std::string rate = "", std::string kind = "",
          std::string instance = kSelf) {
  // The line's own total stays 0, since the receipt is checked against the sum of the sales'
  // amounts.
  Line l = L(Kind::Sale, "0", std::move(instance));
  // Copied before the next line moves the text away; the other order would leave keyed without it.
  l.keyed = amount;
  l.amount = std::move(amount);
  l.taxRate = std::move(rate);
  l.taxKind = std::move(kind);
  return test::lines::Read(std::move(l));
}
// On a receipt line the amount holds the receipt's total and keyed holds what was tendered, empty
// when nothing was. The time is five minutes after the sales', so a test can tell which line a
// receipt's time came from.
Line Given(std::string number, std::string total, bool reprint = false, std::string tendered = "") {
  Line l = L(Kind::Receipt, "0");
  l.time = "2026-12-22T10:20:00+09:00";
  l.receiptNumber = std::move(number);
  l.amount = std::move(total);
  l.keyed = std::move(tendered);
  l.reprint = reprint;
  return test::lines::Read(std::move(l));
}

// "※1,000  軽減8% 1080" for each item; or the refusal.
std::vector<std::string> Shown(const ReceiptPlan& plan) {
  // A refusal is the one element returned, with a nine-character prefix that the row test cuts off
  // again.
  if (!plan.receipt) return {"refused: " + plan.refusal};
  std::vector<std::string> shown;
  for (const ReceiptItem& item : plan.receipt->items) {
    // The words already carry the price as worded for the tape, with its comma; the plain number
    // after it is the item's amount, so "300 300" is one sale of 300.
    shown.push_back((item.reduced ? "※" : "") + item.words + " " + rt::MoneyToText(item.amount));
  }
  if (plan.receipt->tendered)
    shown.push_back("tendered " + rt::MoneyToText(*plan.receipt->tendered));
  return shown;
}

struct CustomerRow {
  const char* name;
  std::vector<Line> day;
  std::string registerTotal, tendered;
  std::vector<std::string> shown;  // a refusal is matched by its start
};
// A row prints as its name; GoogleTest finds this through the row's namespace.
using test::PrintTo;  // NOLINT(misc-unused-using-decls)

class Customer : public ::testing::TestWithParam<CustomerRow> {};

TEST_P(Customer, TakesTheSalesSinceTheLastClearOrReceipt) {
  const CustomerRow& row = GetParam();
  // The plan is made twice, from the lines in memory and from the day's file, and both must agree.
  const ReceiptPlan plan =
      CurrentReceipt(row.day, kSelf, row.registerTotal, row.tendered, {}, 20261222000001);
  // From the day's file, reading only the customer's lines, the same receipt.
  const ReceiptPlan fromFile = CurrentReceipt(DayRead(test::lines::DayFile(row.day)), kSelf,
                                              row.registerTotal, row.tendered, {}, 20261222000001);
  EXPECT_EQ(Shown(fromFile), Shown(plan));
  // Compared on its own because Shown leaves the plan's total out.
  EXPECT_EQ(fromFile.total, plan.total);
  const std::vector<std::string> shown = Shown(plan);
  if (row.shown.size() == 1 && row.shown[0].starts_with("refused")) {
    // Stops here if the count is wrong, as shown[0] is read next.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_THAT(shown[0], HasSubstr(row.shown[0].substr(9)));
  } else {
    EXPECT_EQ(shown, row.shown);
  }
}

// In the first row the 500 before the clear drops out, and 1080 + 1100 = 2180 meets the register's
// total. A clear by other001 ends nothing for this run. In AReprintEndsNoCustomer the first
// receipt ends the 1000, so only the 300 after it counts against 1300; the reprint at the end
// neither ends that customer nor makes it already given.
INSTANTIATE_TEST_SUITE_P(
    Record, Customer,
    ::testing::Values(
        CustomerRow{"TwoRatesSinceTheClear",
                    {L(Kind::Start, "0"), Sale("500"), L(Kind::Clear, "0"),
                     Sale("1080", "8", "軽減"), Sale("1100", "10", "標準")},
                    "2180",
                    "3,000",
                    {"※1,080  軽減8% 1080", "1,100  税込10% 1100", "tendered 3000"}},
        CustomerRow{"OtherRunsSalesAreNotThisCustomers",
                    {Sale("700", "", "", "other001"), Sale("300"), L(Kind::Clear, "0", "other001")},
                    "300",
                    "",
                    {"300 300"}},
        CustomerRow{"AReprintEndsNoCustomer",
                    {Sale("1000"), Given("20261222-0001", "1000"), Sale("300"),
                     Given("20261222-0001", "1000", true)},
                    "1300",
                    "",
                    {"refused: 記録の売上 300 円が合計金額 1,300 円と合わない"}},
        CustomerRow{"ACarriedTotalIsNoSaleOfThisCustomer",
                    {L(Kind::CarryOver, "700"), Sale("300")},
                    "1000",
                    "",
                    {"refused: 記録の売上 300 円が合計金額 1,000 円と合わない"}},
        CustomerRow{"ASaleNotYetInTheRecord", {Sale("300")}, "800", "", {"refused: 合わない"}},
        CustomerRow{"AlreadyGiven",
                    {Sale("300"), Given("20261222-0001", "300")},
                    "300",
                    "",
                    {"refused: この客の領収書は発行済みです"}},
        CustomerRow{"NoSales", {L(Kind::Start, "0")}, "0", "", {"refused: 領収書にする売上"}},
        CustomerRow{"ATenderShortOfTheTotal",
                    {Sale("1000")},
                    "1000",
                    "500",
                    {"refused: お預かりが合計金額に足りません"}}),
    test::ByName{});

TEST(Reprint, TheCustomerOfASaleOrOfAReceiptAsRecorded) {
  // The receipt in row 2 covers 400 + 1080 = 1480. The 250 in row 3 belongs to the next customer,
  // who has only a reprint after it.
  const std::vector<Line> day{Sale("400"), Sale("1080", "8", "軽減"),
                              Given("20261222-0007", "1480", false, "2000"), Sale("250"),
                              Given("20261222-0007", "1480", true)};
  // A sale, the receipt itself and its reprint all lead to the same receipt, even with another
  // customer's sale between.
  for (const std::size_t row : {0u, 2u, 4u}) {
    const ReceiptPlan plan = ReprintReceipt(day, row);
    ASSERT_TRUE(plan.receipt) << row << plan.refusal;
    EXPECT_TRUE(plan.receipt->reprint);
    EXPECT_EQ(ReceiptNumberText(plan.receipt->number), "20261222-0007");
    // The receipt's time, not the sale's 10:15 nor the time of reprinting; 540 is the +09:00
    // offset in minutes.
    EXPECT_EQ(plan.receipt->time, (LocalTime{2026, 12, 22, 10, 20, 0, 540}));
    EXPECT_THAT(Shown(plan), ElementsAre("400 400", "※1,080  軽減8% 1080", "tendered 2000"));
  }
  // The reprint in row 4 does not count as a receipt for this sale.
  EXPECT_THAT(ReprintReceipt(day, 3).refusal, HasSubstr("まだ発行されていません"));
  // A receipt whose sales the record no longer adds up to is not reprinted wrong.
  const std::vector<Line> changed{Sale("400"), Given("20261222-0001", "500")};
  EXPECT_THAT(ReprintReceipt(changed, 1).refusal, HasSubstr("合わない"));
}

TEST(ReceiptItems, WordedAsTheTapeWithQuantityDiscountAndRate) {
  // The amounts follow the tape: 1,000 × 2 = 2,000, less 10% is 1,800, and with 8% tax 1,944.
  Line sale = L(Kind::Sale, "1944");
  sale.keyed = "1000";
  sale.quantity = "2";
  sale.discountRate = "10";
  sale.discountSource = DiscountSource::Preset;
  sale.preset = 1;
  sale.taxRate = "8";
  sale.amount = "1944";
  sale = test::lines::Read(sale);
  EXPECT_EQ(ItemFromLine(sale, true),
            (ReceiptItem{"1,000 × 2  −10%(固定1)  税込8%", rt::TextToMoney("1944"), "8", true}));
  // The amount stays 1944 without the rate, because the item takes the recorded amount and does
  // not work it out again.
  sale.taxRate.clear();
  // Read again after the change, as after every change to a line's fields here.
  sale = test::lines::Read(sale);
  // No rate applied: nothing to mark, whatever the caller thought.
  EXPECT_EQ(ItemFromLine(sale, true),
            (ReceiptItem{"1,000 × 2  −10%(固定1)", rt::TextToMoney("1944"), "", false}));
}

TEST(ReceiptNumbers, GoOnFromTheDaysHighestAndThisRunsLast) {
  const DayRead day(test::lines::DayFile(std::vector<Line>{Given("20261222-0003", "1"),
                                                           Given("20261221-0009", "1"), Sale("1"),
                                                           Given("20261222-0001", "1", true)}));
  // The highest of that date is 3, so 4 comes next; the 9 of the day before does not count. Zero
  // means this run has given no number yet.
  EXPECT_EQ(ReceiptNumberText(NextReceiptNumber(day, 20261222, 0)), "20261222-0004");
  // One still on its way to the printer is taken, though the record has not got it yet.
  EXPECT_EQ(ReceiptNumberText(NextReceiptNumber(day, 20261222, ReceiptNumber(20261222, 5))),
            "20261222-0006");
  // A last number from another date is ignored, so a new date starts at 1.
  EXPECT_EQ(ReceiptNumberText(NextReceiptNumber(day, 20261223, ReceiptNumber(20261222, 5))),
            "20261223-0001");
  // Four digits is the least width, not a limit.
  EXPECT_EQ(ReceiptNumberText(ReceiptNumber(20261222, 12345)), "20261222-12345");
  // Each accepted text must come back unchanged, including a bare number without a date.
  for (const char* text : {"20261222-0001", "20261222-12345", "17"}) {
    const auto n = ParseReceiptNumber(text);
    ASSERT_TRUE(n) << text;
    EXPECT_EQ(ReceiptNumberText(*n), text);
  }
  // Refused are a serial of zero or under four digits, a date of seven digits, and zeros beyond
  // the padding to four, so one number has one spelling.
  for (const char* text : {"", "20261222-001", "20261222-0000", "2026122-0001", "20261222-00001",
                           "0017", "x", "20261222000001"}) {
    EXPECT_EQ(ParseReceiptNumber(text), std::nullopt) << text;
  }
}

}  // namespace
}  // namespace zeko::record
