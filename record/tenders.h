// How a customer pays: the tenders the till knows, one table, and the rules of a payment keyed
// against them (split between tenders, change from cash only). Pure: amounts in, a payment or a
// refusal out; the window keys it and the writer records it.
//
// The till never talks to a card terminal: the operator takes the money on the terminal and
// keys here only how much went by which tender, so the close can count each one.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/money.h"

namespace zeko::record {

// What a tender is to the books and to the drawer.
enum class TenderClass {
  Cash,        // 現金: in the drawer; the only tender that gives change
  Receivable,  // 売掛: card, IC, QR: paid later by the terminal's company
  Voucher,     // 金券: a 商品券; what it covers beyond the total is not given back
};

// The tenders, each with the word the record keeps for it (its default name: renaming one in the
// shop's settings does not change what its old lines mean) and its access key.
enum class Tender : std::uint8_t { Cash, Credit, Ic, Qr, Voucher, Other };

struct TenderRow {
  Tender tender;
  std::string_view
      name;        // as the record writes it, and the keys show it unless the shop renames it
  char accessKey;  // the key's letter
  TenderClass kind;
  bool mayExceed;     // may be keyed beyond what is left to pay
  bool refundInCash;  // a return gives the money back in cash, not by this tender
};

inline constexpr std::array<TenderRow, 6> kTenders{{
    {Tender::Cash, "現金", 'G', TenderClass::Cash, true, false},
    {Tender::Credit, "クレジット", 'R', TenderClass::Receivable, false, false},
    {Tender::Ic, "交通系IC/電子マネー", 'I', TenderClass::Receivable, false, true},
    {Tender::Qr, "QR", 'Q', TenderClass::Receivable, false, false},
    {Tender::Voucher, "商品券", 'V', TenderClass::Voucher, true, false},
    {Tender::Other, "その他", 'O', TenderClass::Receivable, false, false},
}};

const TenderRow& RowOf(Tender tender);
// The tender of a word as the record writes it; nullopt for any other text.
std::optional<Tender> TenderOfWord(std::string_view word);

// The tenders a shop takes, in the order its keys appear, each with the name it gives it. The
// shop may rename or leave out any but cash, which a till always takes.
struct TenderName {
  Tender tender;
  std::string name;
  friend bool operator==(const TenderName&, const TenderName&) = default;
};
std::vector<TenderName> DefaultTenderNames();
// The shop's list (the record's word for each tender and the shop's name, "" for the word
// itself), as keys: words the till does not know are passed over, and cash is always there,
// first unless the shop placed it. An empty list is every tender.
std::vector<TenderName> ShopTenderNames(std::span<const std::pair<std::string, std::string>> shop);
// The name a shop gives a tender; the default name where the shop gives none.
std::string NameOf(std::span<const TenderName> names, Tender tender);

// One amount keyed against a tender.
struct Tendered {
  Tender tender;
  rt::Money amount;
  friend bool operator==(const Tendered&, const Tendered&) = default;
};

// A customer's payment so far against the total owed (whole yen: a fraction is never paid).
struct Payment {
  rt::Money owed;
  std::vector<Tendered> parts;
  friend bool operator==(const Payment&, const Payment&) = default;
};

struct PaymentFigures {
  rt::Money paid;       // every part
  rt::Money left;       // still to pay; 0 once covered
  rt::Money change;     // given back, from the cash parts only
  rt::Money forfeited;  // what vouchers covered beyond the total: not given back
  bool covered = false;
  friend bool operator==(const PaymentFigures&, const PaymentFigures&) = default;
};
PaymentFigures FiguresOf(const Payment& payment);

// Why an amount cannot be keyed against a tender; Accepted when it can.
enum class TenderRefusal { Accepted, NotPositive, ExceedsLeft, AlreadyCovered, TooLarge };
std::string_view RefusalText(TenderRefusal refusal);

// Adds `amount` by `tender` to the payment, or says why not: card, IC, QR and other tenders may
// not exceed what is left to pay; nothing is added once the total is covered.
TenderRefusal AddTender(Payment& payment, Tender tender, rt::Money amount);

// What each tender took of the total, and what was handed over by it: the amounts the record
// keeps, one per tender used, in the order first keyed. Cash takes what was handed over less the
// change, a voucher its face less what it paid beyond the total, so that what the tenders took
// is the total. A tender that took nothing (cash all given back) is left out.
struct SettledPart {
  Tender tender;
  rt::Money took, handedOver;
  friend bool operator==(const SettledPart&, const SettledPart&) = default;
};
std::vector<SettledPart> Settled(const Payment& payment);

}  // namespace zeko::record
