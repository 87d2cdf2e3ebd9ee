/*
 * Works out a payment made in several parts: which means of payment the shop offers and under what
 * names, whether a further part is accepted, and what remains, goes back or is forfeited. The
 * kTenders rows decide how each means behaves. AddTender asks FiguresOf before it appends a part,
 * and Settled uses the same figures to find what was kept. The figures are recomputed from the
 * parts on each call, so they cannot drift from them.
 */
#include "record/tenders.h"

#include <algorithm>

namespace zeko::record {

namespace {

rt::Money Sum(rt::Money a, rt::Money b) {
  return rt::Money{a.raw + b.raw};
}

// Amounts a till is keyed with stay far below Money's limit (a trillion yen), so sums of a
// customer's parts never overflow.
constexpr std::int64_t kMaxPart = 1'000'000'000'000 * rt::Money::kScale;

}  // namespace

// The enum value is the index, so kTenders must list its rows in the order of Tender.
const TenderRow& RowOf(Tender tender) {
  return kTenders[static_cast<std::size_t>(tender)];
}

std::optional<Tender> TenderOfWord(std::string_view word) {
  for (const TenderRow& row : kTenders) {
    if (row.name == word) return row.tender;
  }
  return std::nullopt;
}

std::vector<TenderName> DefaultTenderNames() {
  std::vector<TenderName> names;
  names.reserve(kTenders.size());
  for (const TenderRow& row : kTenders) names.push_back({row.tender, std::string(row.name)});
  return names;
}

std::vector<TenderName> ShopTenderNames(std::span<const std::pair<std::string, std::string>> shop) {
  std::vector<TenderName> names;
  for (const auto& [word, name] : shop) {
    const std::optional<Tender> tender = TenderOfWord(word);
    // The first entry for a tender wins; unknown words and repeats are dropped, and the rest keep
    // the shop's order.
    if (!tender || std::any_of(names.begin(), names.end(),
                               [&](const TenderName& n) { return n.tender == *tender; })) {
      continue;
    }
    // An entry without a name is shown by its word.
    names.push_back({*tender, name.empty() ? word : name});
  }
  // Tested before cash is added, or a list with no usable entry would end up offering cash alone.
  if (names.empty()) return DefaultTenderNames();
  if (std::none_of(names.begin(), names.end(),
                   [](const TenderName& n) { return n.tender == Tender::Cash; })) {
    names.insert(names.begin(), {Tender::Cash, std::string(RowOf(Tender::Cash).name)});
  }
  return names;
}

std::string NameOf(std::span<const TenderName> names, Tender tender) {
  for (const TenderName& name : names) {
    if (name.tender == tender && !name.name.empty()) return name.name;
  }
  return std::string(RowOf(tender).name);
}

PaymentFigures FiguresOf(const Payment& payment) {
  PaymentFigures f;
  rt::Money cash;
  for (const Tendered& part : payment.parts) {
    f.paid = Sum(f.paid, part.amount);
    if (RowOf(part.tender).kind == TenderClass::Cash) cash = Sum(cash, part.amount);
  }
  const std::int64_t over = f.paid.raw - payment.owed.raw;
  // An exact payment is covered too, and so is an amount owed of zero before a part is added.
  f.covered = over >= 0;
  f.left = rt::Money{f.covered ? 0 : -over};
  if (over > 0) {
    // Cash is given back only up to what was paid in cash; the rest of the excess was a voucher's.
    f.change = rt::Money{std::min(over, cash.raw)};
    f.forfeited = rt::Money{over - f.change.raw};
  }
  return f;
}

std::string_view RefusalText(TenderRefusal refusal) {
  switch (refusal) {
    case TenderRefusal::Accepted:
      return "";
    case TenderRefusal::NotPositive:
      return "金額を入力してください。";
    case TenderRefusal::ExceedsLeft:
      return "この支払方法では残りの金額までしか受け取れません。";
    case TenderRefusal::AlreadyCovered:
      return "お支払いはもう足りています。";
    case TenderRefusal::TooLarge:
      return "金額が大きすぎます。";
  }
  return "";
}

TenderRefusal AddTender(Payment& payment, Tender tender, rt::Money amount) {
  // On a refusal the payment is left unchanged. The size limit is checked before the amount is
  // used further, which keeps the sums in FiguresOf small.
  if (amount.raw <= 0) return TenderRefusal::NotPositive;
  if (amount.raw > kMaxPart) return TenderRefusal::TooLarge;
  const PaymentFigures f = FiguresOf(payment);
  if (f.covered) return TenderRefusal::AlreadyCovered;
  // Without mayExceed a part can at most fill what is left, so it never causes change or forfeit.
  if (!RowOf(tender).mayExceed && amount.raw > f.left.raw) return TenderRefusal::ExceedsLeft;
  payment.parts.push_back({tender, amount});
  return TenderRefusal::Accepted;
}

std::vector<SettledPart> Settled(const Payment& payment) {
  std::vector<SettledPart> settled;
  for (const Tendered& part : payment.parts) {
    auto same = std::find_if(settled.begin(), settled.end(),
                             [&](const SettledPart& t) { return t.tender == part.tender; });
    if (same == settled.end()) {
      settled.push_back({part.tender, part.amount, part.amount});
    } else {
      same->took = Sum(same->took, part.amount);
      // Holds the full sum handed over; the deductions below touch only `took`.
      same->handedOver = same->took;
    }
  }
  const PaymentFigures f = FiguresOf(payment);
  // In the case of 200 cash and a 1,500 voucher against 1,000, cash keeps 0 and the voucher 1,000,
  // which is the amount owed.
  for (SettledPart& t : settled) {
    const TenderClass kind = RowOf(t.tender).kind;
    if (kind == TenderClass::Cash) t.took = rt::Money{t.took.raw - f.change.raw};
    if (kind == TenderClass::Voucher) t.took = rt::Money{t.took.raw - f.forfeited.raw};
  }
  // Cash that was given back in full paid for nothing, so it is left out of the result.
  std::erase_if(settled, [](const SettledPart& t) { return t.took.raw == 0; });
  return settled;
}

}  // namespace zeko::record
