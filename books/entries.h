// Journal entries from the closes' takings: one entry per 精算 or per day, each a list of
// postings against the cash account, so that every row balances on its own and the entry does
// too. Sales go by tax class at the rate in force on the day of the sale (from a dated table of
// rates, record/tax_rates.h by default); cashless takings are owed on 売掛金 per kind; 入金 and
// 出金 are cash in and out; 過不足 is 雑収入 or 雑損失. Whole yen only. Pure.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "books/takings.h"
#include "record/tax_rates.h"

namespace zeko::books {

enum class Grouping { PerClose, PerDay };

// What a posting books against cash.
enum class Account { Sales, Receivable, PaidIn, PaidOut, Surplus, Shortage };

enum class TaxClassKind { Standard, Reduced, None, Outside };
struct TaxClass {
  TaxClassKind kind = TaxClassKind::Outside;
  int percent = 0;  // Standard and Reduced: the rate in force that day
  friend bool operator==(const TaxClass&, const TaxClass&) = default;
};

struct Posting {
  Account account = Account::Sales;
  bool debit = false;    // the side of `account`; cash stands on the other side
  std::int64_t yen = 0;  // more than 0
  std::int64_t tax = 0;  // the tax the amount holds, floor(yen × r / (100 + r)), once per class
  TaxClass taxClass;
  std::string kind;  // Receivable: the cashless kind
  std::string what;  // for the 摘要: "売上 10%", "クレジットカード", "入金 釣銭補充", ...
  friend bool operator==(const Posting&, const Posting&) = default;
};

struct Entry {
  std::int64_t number = 0;  // 1, 2, ... in the file
  std::string date;         // "2026-12-01"
  std::string unit;         // "精算No.12" or "日計"
  std::vector<Posting> postings;
  friend bool operator==(const Entry&, const Entry&) = default;
};

struct Period {
  std::string from, to;  // "YYYY-MM-DD", both included
  Grouping grouping = Grouping::PerDay;
};

struct Entries {
  std::vector<Entry> entries;
  std::vector<std::string> notes;  // what the owner should know, in Japanese
  std::string refusal;             // why nothing may be written; "" when the entries stand
};

// The entries of the period. Per 精算: each close whose day (its last line's) lies in the
// period. Per day: each day of the period, with the cashless takings and 過不足 of a close on
// the close's day. A close whose recounted takings differ from what it wrote, an amount with a
// fraction of a yen or one past what a journal holds, is refused.
Entries BuildEntries(std::span<const CloseTakings> closes, const Period& period,
                     std::span<const record::RatesInForce> rates = record::kRatesInForce);

// "2026-12-01": a real calendar date.
bool IsDate(std::string_view text);

}  // namespace zeko::books
