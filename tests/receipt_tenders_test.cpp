// A receipt of a customer who paid by several tenders: each tender and the change, a voucher's
// excess that is not given back, and the revenue stamp a receipt of money needs from ¥50,000
// (a card payment is none, and says so).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "record/escpos.h"
#include "record/receipt.h"
#include "runtime/platform/printer.h"
#include "support/by_name.h"

namespace zeko::test {
namespace {

using test::PrintTo;  // NOLINT(misc-unused-using-decls)

using record::Receipt;
using record::ReceiptTender;
using record::Tender;

rt::Money Yen(std::int64_t yen) {
  return rt::Money{yen * rt::Money::kScale};
}

Receipt Paid(std::int64_t itemYen, std::vector<ReceiptTender> tenders) {
  Receipt r;
  r.shop = {"さくら商店", "T1234567890123", {}, ""};
  r.time = {2026, 12, 26, 12, 16, 0, 540};
  r.number = 20261226000003;
  r.items = {{"商品", Yen(itemYen), "10", false}};
  r.tenders = std::move(tenders);
  return r;
}

struct TenderReceiptRow {
  std::string name;
  Receipt receipt;
  std::string text;  // ReceiptText at 32 columns, from the total on
};

class TenderReceipts : public ::testing::TestWithParam<TenderReceiptRow> {};

TEST_P(TenderReceipts, ShowEachTenderTheChangeAndTheStamp) {
  const std::string text = record::ReceiptText(GetParam().receipt, record::kColumns58mm);
  const std::size_t total = text.find("合計");
  ASSERT_NE(total, std::string::npos) << text;
  EXPECT_EQ(text.substr(total), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Tenders, TenderReceipts,
    ::testing::Values(
        TenderReceiptRow{
            "voucher_and_cash_with_change",
            Paid(2700, {{Tender::Voucher, "商品券", Yen(2000)}, {Tender::Cash, "現金", Yen(1000)}}),
            "合計                       2,700\n"
            "商品券                     2,000\n"
            "現金                       1,000\n"
            "お釣り                       300\n"},
        TenderReceiptRow{"voucher_over_the_total",
                         Paid(800, {{Tender::Voucher, "商品券", Yen(1000)}}),
                         "合計                         800\n"
                         "商品券                     1,000\n"
                         "お釣り                         0\n"
                         "商品券のおつりは出ません\n"},
        TenderReceiptRow{"card_of_55000_says_so_and_needs_no_stamp",
                         Paid(55000, {{Tender::Credit, "クレジット", Yen(55000)}}),
                         "合計                      55,000\n"
                         "クレジット                55,000\n"
                         "お釣り                         0\n"
                         "クレジットカード利用\n"},
        TenderReceiptRow{"cash_of_55000_needs_a_stamp",
                         Paid(55000, {{Tender::Cash, "現金", Yen(60000)}}),
                         "合計                      55,000\n"
                         "現金                      60,000\n"
                         "お釣り                     5,000\n"
                         "この領収書には収入印紙が必要です\n"
                         "          ［収入印紙］\n"},
        // 54,999 with its 4,999 of tax is 50,000 received: the stamp's threshold itself.
        TenderReceiptRow{"cash_at_the_threshold_without_tax",
                         Paid(54999, {{Tender::Cash, "現金", Yen(54999)}}),
                         "合計                      54,999\n"
                         "現金                      54,999\n"
                         "お釣り                         0\n"
                         "この領収書には収入印紙が必要です\n"
                         "          ［収入印紙］\n"},
        TenderReceiptRow{"cash_below_the_threshold_without_tax",
                         Paid(54998, {{Tender::Cash, "現金", Yen(54998)}}),
                         "合計                      54,998\n"
                         "現金                      54,998\n"
                         "お釣り                         0\n"},
        // Card and cash: only the cash is money received, and it is below the threshold.
        TenderReceiptRow{"card_and_cash",
                         Paid(60000, {{Tender::Credit, "クレジット", Yen(20000)},
                                      {Tender::Cash, "現金", Yen(40000)}}),
                         "合計                      60,000\n"
                         "クレジット                20,000\n"
                         "現金                      40,000\n"
                         "お釣り                         0\n"
                         "クレジットカード利用\n"}),
    test::ByName{});

// A receipt without keyed tenders was paid in cash, as before tenders were kept: from ¥50,000
// before tax it needs its stamp too.
TEST(TenderReceipts, ACashReceiptWithoutTendersNeedsItsStampToo) {
  Receipt r = Paid(55000, {});
  r.tendered = Yen(55000);
  EXPECT_TRUE(record::FiguresOf(r).needsStamp);
  r.items[0].amount = Yen(54998);
  EXPECT_FALSE(record::FiguresOf(r).needsStamp);
}

// The printer gets the stamp's line as text in Kanji mode: the place is marked on the roll.
TEST(TenderReceipts, ThePrinterMarksThePlaceOfTheStamp) {
  const std::vector<record::ReceiptLine> lines =
      record::LayOut(Paid(55000, {{Tender::Cash, "現金", Yen(55000)}}), record::kColumns80mm);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().style, record::ReceiptLine::Style::Stamp);
  const auto sjis = platform::ToShiftJis("［収入印紙］");
  ASSERT_TRUE(sjis);
  const std::string bytes = record::EscPosBytes(lines, platform::ToShiftJis, false);
  EXPECT_NE(bytes.find(*sjis), std::string::npos);
}

}  // namespace
}  // namespace zeko::test
