// What the books are told: the closes as records/closes.csv holds them, and the takings of each
// close read again from the day files it covered, day by day, so that an entry can take the rate
// in force on the day of each sale. Pure: the files are read by books/export.h.
//
// The kinds of line that move the takings are rows of data (kTakingKinds): a void or a return
// is one more row with its sign, and the figures, the entries and every format follow.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "record/close.h"
#include "record/day_file.h"
#include "record/line.h"
#include "runtime/money.h"

namespace zeko::books {

// A close as the books need it: one whole row of closes.csv.
struct CloseSummary {
  std::int64_t number = 0;
  std::string time;      // when it was taken
  std::string from, to;  // 日時 of its first and last line; "" for a close without lines
  std::optional<record::CloseMark> through;
  rt::MoneySum sales;  // 売上金額 as the close wrote it (overflowed: written empty)
  // The close's columns by rate: "10", "8", or "8+5" for rates taken together.
  std::string rate1, rate2;
  rt::MoneySum rate1Sum, rate2Sum, withoutTax;
  rt::MoneySum paidIn, paidOut;
  std::vector<rt::MoneySum> cashless;  // beside record::kCashlessKinds
  rt::MoneySum difference;             // 過不足
  std::string unreadable;  // what of the row could not be read (the period's end); "" when all
  // The day the close's entry stands on: its last line's day, or the day it was taken.
  std::string day() const;
  friend bool operator==(const CloseSummary&, const CloseSummary&) = default;
};

// The whole rows of a closes file's bytes, by number, each number once; columns are found by
// their header, so a later file with more columns still reads.
std::vector<CloseSummary> ParseCloses(std::string_view bytes);

// How a line moves the takings.
enum class Role { Sale, PaidIn, PaidOut };
struct TakingKind {
  record::Kind kind;
  Role role;
  int sign;  // +1, or -1 for a kind that takes back (a void, a return)
};
inline constexpr std::array kTakingKinds{
    TakingKind{record::Kind::Sale, Role::Sale, +1},
    TakingKind{record::Kind::PaidIn, Role::PaidIn, +1},
    TakingKind{record::Kind::PaidOut, Role::PaidOut, +1},
    TakingKind{record::Kind::Void, Role::Sale, -1},
    TakingKind{record::Kind::Return, Role::Sale, -1},
};
const TakingKind* TakingKindOf(record::Kind kind);

// Which key the tax came from. Older lines did not say (Unsaid): their rate tells.
enum class TaxKey { Standard, Reduced, Unsaid, None };

// The sales of one tax key and recorded rate on one day.
struct SalesSum {
  TaxKey key = TaxKey::None;
  std::string rate;  // the percentage as recorded ("10"); "" without tax
  rt::MoneySum amount;
  friend bool operator==(const SalesSum&, const SalesSum&) = default;
};

struct Movement {
  Role role = Role::PaidIn;  // PaidIn or PaidOut
  std::string time;
  rt::MoneySum amount;
  std::string reason;
  friend bool operator==(const Movement&, const Movement&) = default;
};

// What one close took on one day.
struct DayTakings {
  std::string date;
  std::vector<SalesSum> sales;  // in the order the keys and rates first came
  std::vector<Movement> movements;
  friend bool operator==(const DayTakings&, const DayTakings&) = default;
};

struct CloseTakings {
  CloseSummary close;
  std::vector<DayTakings> days;  // oldest first, only days with takings
  friend bool operator==(const CloseTakings&, const CloseTakings&) = default;
};

struct DaySource {
  std::string date;
  const record::DayRead* day = nullptr;
};

// Each close with the takings of the lines it covered: those after the previous close's last
// line up to its own, as the close counted them. `days` oldest first.
std::vector<CloseTakings> CountTakings(std::span<const CloseSummary> closes,
                                       std::span<const DaySource> days);

// The days from `from` to `to` ("YYYY-MM-DD", both included) that hold takings no close has
// taken yet: lines after the last close's last line.
std::vector<std::string> UnclosedDays(std::span<const CloseSummary> closes,
                                      std::span<const DaySource> days, std::string_view from,
                                      std::string_view to);

}  // namespace zeko::books
