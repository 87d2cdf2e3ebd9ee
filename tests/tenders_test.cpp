// A customer's payment keyed against tenders: split, change from cash only, vouchers that give
// no change, cashless tenders capped at what is left.
#include "record/tenders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/shop_details.h"
#include "support/by_name.h"

namespace zeko::record {
namespace {

using test::PrintTo;  // NOLINT(misc-unused-using-decls)

// Scales whole yen by Money::kScale, so the table below can hold plain yen and only this helper
// knows the unit of Money.
rt::Money Yen(std::int64_t yen) {
  return rt::Money{yen * rt::Money::kScale};
}

// One keyed entry and the answer AddTender must give for it. The answer defaults to Accepted, so a
// row writes {Cash, 2000} for a normal key and goes through Refused for the others.
struct Key {
  Tender tender;
  std::int64_t yen;
  TenderRefusal expected = TenderRefusal::Accepted;
};

// What a tender took of the total and what was handed over by it, in yen.
struct Took {
  Tender tender;
  // Cash of 2000 against 1280 takes 1280 with 2000 handed over; the difference of 720 is the
  // change. For a voucher of 1000 against 800 the difference of 200 is forfeited instead.
  std::int64_t took, handedOver;
};

// Rows are filled by position, and four amounts of the same type stand side by side, so a swapped
// pair still compiles. A new row can be checked by hand: paid equals owed minus left, plus change,
// plus forfeited, and the amounts taken in settled add up to owed minus left.
struct PaymentRow {
  std::string name;
  std::int64_t owed;
  std::vector<Key> keys;
  // What follows, in yen: paid, left, change, forfeited, covered.
  std::int64_t paid, left, change, forfeited;
  bool covered;
  std::vector<Took> settled;
};

class Payments : public ::testing::TestWithParam<PaymentRow> {};

// Replays the keys in order on one Payment, then compares the figures and the settled parts once
// at the end. Refused keys are replayed too, so the final figures also show that a refusal left
// the payment as it was: after Credit 3001 is refused and 3000 accepted, paid is 3000.
TEST_P(Payments, KeyedPartsGiveTheirFiguresAndWhatEachTenderTook) {
  const PaymentRow& row = GetParam();
  Payment payment{Yen(row.owed), {}};
  for (const Key& key : row.keys) {
    // EXPECT rather than ASSERT lets the remaining keys run after a mismatch; the message names
    // the tender and the amount that gave it.
    EXPECT_EQ(AddTender(payment, key.tender, Yen(key.yen)), key.expected)
        << RowOf(key.tender).name << " " << key.yen;
  }
  const PaymentFigures f = FiguresOf(payment);
  EXPECT_EQ(f, (PaymentFigures{Yen(row.paid), Yen(row.left), Yen(row.change), Yen(row.forfeited),
                               row.covered}));
  std::vector<SettledPart> expected;
  // The comparison is of whole vectors, so the order of the parts counts: Qr keyed before Ic must
  // settle before it.
  for (const Took& t : row.settled) expected.push_back({t.tender, Yen(t.took), Yen(t.handedOver)});
  EXPECT_EQ(Settled(payment), expected);
}

using enum Tender;
const auto Refused = [](Tender t, std::int64_t yen, TenderRefusal why) { return Key{t, yen, why}; };

// In cash_then_voucher_over, 300 and 1000 make 1300 against 1000. The excess of 300 is no more
// than the cash, so it all comes back as change, nothing is forfeited, and cash, having taken
// nothing, has no settled part. In same_tender_twice_is_one_part, three cash keys make 4000, which
// merge into one part that took 3000. Once the total is covered even cash is refused, though an
// earlier cash key may go over what is left.
INSTANTIATE_TEST_SUITE_P(
    Tenders, Payments,
    ::testing::Values(
        PaymentRow{
            "cash_with_change", 1280, {{Cash, 2000}}, 2000, 0, 720, 0, true, {{Cash, 1280, 2000}}},
        PaymentRow{"cash_exact", 1280, {{Cash, 1280}}, 1280, 0, 0, 0, true, {{Cash, 1280, 1280}}},
        PaymentRow{
            "cash_short", 1280, {{Cash, 1000}}, 1000, 280, 0, 0, false, {{Cash, 1000, 1000}}},
        PaymentRow{
            "card_whole", 55000, {{Credit, 55000}}, 55000, 0, 0, 0, true, {{Credit, 55000, 55000}}},
        PaymentRow{"card_over_what_is_left_is_refused",
                   3000,
                   {Refused(Credit, 3001, TenderRefusal::ExceedsLeft), {Credit, 3000}},
                   3000,
                   0,
                   0,
                   0,
                   true,
                   {{Credit, 3000, 3000}}},
        PaymentRow{"ic_and_qr_capped_too",
                   1000,
                   {Refused(Ic, 1500, TenderRefusal::ExceedsLeft),
                    Refused(Qr, 1001, TenderRefusal::ExceedsLeft),
                    {Qr, 400},
                    {Ic, 600}},
                   1000,
                   0,
                   0,
                   0,
                   true,
                   {{Qr, 400, 400}, {Ic, 600, 600}}},
        PaymentRow{"voucher_over_the_total_gives_no_change",
                   800,
                   {{Voucher, 1000}},
                   1000,
                   0,
                   0,
                   200,
                   true,
                   {{Voucher, 800, 1000}}},
        PaymentRow{"voucher_then_cash_change_from_cash_only",
                   2700,
                   {{Voucher, 2000}, {Cash, 1000}},
                   3000,
                   0,
                   300,
                   0,
                   true,
                   {{Voucher, 2000, 2000}, {Cash, 700, 1000}}},
        // The cash paid is less than the excess: only the cash comes back, the voucher's part
        // of the excess is kept.
        PaymentRow{"cash_then_voucher_over",
                   1000,
                   {{Cash, 300}, {Voucher, 1000}},
                   1300,
                   0,
                   300,
                   0,
                   true,
                   {{Voucher, 1000, 1000}}},
        PaymentRow{"card_then_cash",
                   5000,
                   {{Credit, 3000}, {Cash, 5000}},
                   8000,
                   0,
                   3000,
                   0,
                   true,
                   {{Credit, 3000, 3000}, {Cash, 2000, 5000}}},
        PaymentRow{"same_tender_twice_is_one_part",
                   3000,
                   {{Cash, 1000}, {Cash, 1000}, {Cash, 2000}},
                   4000,
                   0,
                   1000,
                   0,
                   true,
                   {{Cash, 3000, 4000}}},
        PaymentRow{"nothing_more_once_covered",
                   500,
                   {{Cash, 500},
                    Refused(Cash, 100, TenderRefusal::AlreadyCovered),
                    Refused(Voucher, 100, TenderRefusal::AlreadyCovered)},
                   500,
                   0,
                   0,
                   0,
                   true,
                   {{Cash, 500, 500}}},
        PaymentRow{"zero_and_huge_refused",
                   500,
                   {Refused(Cash, 0, TenderRefusal::NotPositive),
                    Refused(Cash, -5, TenderRefusal::NotPositive),
                    Refused(Cash, 1'000'000'000'001, TenderRefusal::TooLarge)},
                   0,
                   500,
                   0,
                   0,
                   false,
                   {}}),
    test::ByName{});

// Reads each row of kTenders back by its name and by its tender. Two rows sharing either one would
// fail here, since a lookup can give only one of them.
TEST(TenderTable, CodesAreDistinctAndReadBackAndNamesFollowTheShop) {
  for (const TenderRow& row : kTenders) {
    EXPECT_EQ(TenderOfWord(row.name), row.tender) << row.name;
    // Comparing addresses shows that RowOf refers into kTenders itself and finds this very row,
    // not an equal one.
    EXPECT_EQ(&RowOf(row.tender), &row);
  }
  // The English word is not a tender's name, so the lookup gives no value.
  EXPECT_EQ(TenderOfWord("cash"), std::nullopt);
  // One tender renamed, one with an empty name and the rest absent: the three cases NameOf has to
  // tell apart.
  const std::vector<TenderName> shop{{Tender::Credit, "カード"}, {Tender::Cash, ""}};
  EXPECT_EQ(NameOf(shop, Tender::Credit), "カード");
  EXPECT_EQ(NameOf(shop, Tender::Cash), "現金");  // an empty name is the default
  EXPECT_EQ(NameOf(shop, Tender::Qr), "QR");      // a tender the shop did not name
}

// The shop's list as the dialog takes it, and the keys it gives: renamed, shortened, reordered;
// words the till does not know passed over; cash always there.
TEST(TenderTable, TheShopsListGivesTheKeys) {
  // typed is the text as entered in the dialog; keys is the list expected from it, in order, each
  // tender with the name it shows.
  struct Row {
    const char* name;
    std::string typed;
    std::vector<TenderName> keys;
  };
  const std::vector<TenderName> all = DefaultTenderNames();
  // Both the Japanese and the ASCII comma separate entries, and a word after the equals sign
  // replaces the tender's name. Order follows the text, and cash goes first only when the text
  // leaves it out: "QR、現金" keeps QR ahead. In "ポイント, QR, QR=二度目" the first word is unknown and the
  // second QR is a repeat, so QR keeps its own name and cash is put before it.
  const Row rows[] = {
      {"empty is every tender", "", all},
      {"renamed and shortened",
       "現金、クレジット=カード, QR",
       {{Tender::Cash, "現金"}, {Tender::Credit, "カード"}, {Tender::Qr, "QR"}}},
      {"cash first when left out",
       "商品券=ギフト券",
       {{Tender::Cash, "現金"}, {Tender::Voucher, "ギフト券"}}},
      {"cash where the shop placed it", "QR、現金", {{Tender::Qr, "QR"}, {Tender::Cash, "現金"}}},
      {"unknown and repeated words passed over",
       "ポイント, QR, QR=二度目",
       {{Tender::Cash, "現金"}, {Tender::Qr, "QR"}}},
      {"only unknown words is every tender", "ポイント", all},
  };
  for (const Row& row : rows) {
    // A fresh ShopDetails for each row keeps one row's tenders out of the next.
    ShopDetails shop;
    shop.tenders = ParseTendersText(row.typed);
    EXPECT_EQ(ShopTenderNames(shop.tenders), row.keys) << row.name;
    // What the dialog shows again reads back the same.
    EXPECT_EQ(ParseTendersText(TendersText(shop)), shop.tenders) << row.name;
    // The list must also survive being formatted and parsed with the rest of the shop's details.
    // It is compared with the parsed list, not with row.keys, because the keys are worked out from
    // that list by ShopTenderNames.
    EXPECT_EQ(ParseShopDetails(FormatShopDetails(shop)).details.tenders, shop.tenders) << row.name;
  }
}

}  // namespace
}  // namespace zeko::record
