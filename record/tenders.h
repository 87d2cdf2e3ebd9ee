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
#include <vector>

#include "runtime/money.h"

namespace zeko::record {

// What a tender is to the books and to the drawer.
enum class TenderClass {
  Cash,        // 現金: in the drawer; the only tender that gives change
  Receivable,  // 売掛: card, IC, QR: paid later by the terminal's company
  Voucher,     // 金券: a 商品券; what it covers beyond the total is not given back
};

// The tenders, each with a code the record keeps (so renaming one in the shop's settings does
// not change what its old lines mean), its default name and its access key.
enum class Tender : std::uint8_t { Cash, Credit, Ic, Qr, Voucher, Other };

struct TenderRow {
  Tender tender;
  std::string_view code;  // as the record writes it
  std::string_view name;  // as the keys and papers show it, unless the shop renames it
  char accessKey;         // the key's letter
  TenderClass kind;
  bool mayExceed;     // may be keyed beyond what is left to pay
  bool refundInCash;  // a return gives the money back in cash, not by this tender
};

inline constexpr std::array<TenderRow, 6> kTenders{{
    {Tender::Cash, "cash", "現金", 'G', TenderClass::Cash, true, false},
    {Tender::Credit, "credit", "クレジット", 'R', TenderClass::Receivable, false, false},
    {Tender::Ic, "ic", "交通系IC/電子マネー", 'I', TenderClass::Receivable, false, true},
    {Tender::Qr, "qr", "QR", 'Q', TenderClass::Receivable, false, false},
    {Tender::Voucher, "voucher", "商品券", 'V', TenderClass::Voucher, true, false},
    {Tender::Other, "other", "その他", 'O', TenderClass::Receivable, false, false},
}};

const TenderRow& RowOf(Tender tender);
// The tender of a code as the record writes it; nullopt for any other text.
std::optional<Tender> TenderOfCode(std::string_view code);

// The tenders a shop takes, in the order its keys appear, each with the name it gives it. The
// shop may rename or leave out any but cash, which a till always takes.
struct TenderName {
  Tender tender;
  std::string name;
  friend bool operator==(const TenderName&, const TenderName&) = default;
};
std::vector<TenderName> DefaultTenderNames();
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

// What each tender took in, net of change: the amounts the record keeps, one per tender used,
// in the order first keyed. The cash taken is what was keyed minus the change; a voucher's
// forfeited excess stays with the voucher (the shop keeps the voucher whole).
std::vector<Tendered> Settled(const Payment& payment);

}  // namespace zeko::record
