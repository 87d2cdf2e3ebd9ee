// Taking sales back: a 取消 while the customer is still at the counter, a 返品 once they have
// left. Pure: the lines in, the sales to write a line for (or why not) out; the window asks,
// writes and prints.
//
// A 取消 takes a sale of this run's customer (since its last クリア or start, in today's file)
// back out of the register's total. A 返品 takes a sale of any recorded day back after the
// customer has left and pays its money back in cash; it is counted in the period it happens in.
// Nothing written is changed: each correction is a line of its own that names the sale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "record/close.h"
#include "record/day_file.h"
#include "record/line.h"
#include "record/receipt.h"
#include "runtime/money.h"

namespace zeko::record {

// The 番号 of every sale a 取消 line of `day` takes back.
std::vector<std::int64_t> VoidedNumbers(std::span<const Line> day);

// Whether the line at `at` stands in the period a close has taken: the close's mark is at or
// after it.
bool IsClosed(std::string_view date, std::int64_t number, const std::optional<CloseMark>& closed);

struct VoidPlan {
  std::vector<Line> sales;  // in tape order: one 取消 line each
  rt::Money amount;         // what the register's total drops by
  std::string refusal;      // why nothing can be voided, for the operator; "" when it can
};
// The tape's rows `rows` of today's record `day` (dated `date`) voided by run `instance`.
// closed: the mark of the last 精算. One row refused refuses them all, saying which and why.
VoidPlan PlanVoid(std::span<const Line> day, std::string_view date,
                  std::span<const std::size_t> rows, std::string_view instance,
                  const std::optional<CloseMark>& closed);
// The same on a day's file as read: only the lines the rules need are parsed.
VoidPlan PlanVoid(const DayRead& day, std::string_view date, std::span<const std::size_t> rows,
                  std::string_view instance, const std::optional<CloseMark>& closed);

// A sale returned before, as a 返品 line names it, with the slip it went on.
struct Returned {
  std::string date;
  std::int64_t number = 0;
  std::string slip;  // the return's slip number
  friend bool operator==(const Returned&, const Returned&) = default;
};
// The sales the 返品 lines of `lines` take back.
std::vector<Returned> ReturnedSales(std::span<const Line> lines);
std::vector<Returned> ReturnedSales(const DayRead& day);

// Which of a day's files holds 番号 `number`: the day's files end at `lastNumbers` (each file's
// last 番号, in order; the last file's may be left out).
std::string FileOfNumber(std::string_view date, std::int64_t number,
                         std::span<const std::int64_t> lastNumbers);

struct ReturnPlan {
  std::vector<Line> sales;           // in tape order: one 返品 line each
  std::vector<SaleReference> where;  // beside sales
  rt::Money amount;                  // the money paid back
  std::string refusal;               // why nothing can be returned; "" when it can
};
// The tape's rows `rows` of the record `day` of `date` returned. returned: every sale returned
// before (from any later day's 返品 lines, and this day's). lastNumbers: as FileOfNumber takes
// them. A sale of `instance`'s customer still at the counter (today, since its last クリア, not
// closed) is refused: it is voided, not returned. instance is "" for a day other than today.
ReturnPlan PlanReturn(std::span<const Line> day, std::string_view date,
                      std::span<const std::size_t> rows, std::span<const Returned> returned,
                      std::span<const std::int64_t> lastNumbers, std::string_view instance,
                      const std::optional<CloseMark>& closed);
ReturnPlan PlanReturn(const DayRead& day, std::string_view date, std::span<const std::size_t> rows,
                      std::span<const Returned> returned, std::span<const std::int64_t> lastNumbers,
                      std::string_view instance, const std::optional<CloseMark>& closed);

// At this amount of money returned, including tax, a registered shop gives a qualified return
// invoice (適格返還請求書); below it a plain slip.
inline constexpr std::int64_t kQualifiedReturnYen = 10'000;
bool NeedsQualifiedSlip(rt::Money amount);

// The return's slip: its items and the original sale's date and numbers, as a receipt the
// outlets give out (the shop is filled in there). The receipt numbers the customer was given for
// the returned sales are found in `day`.
Receipt ReturnSlip(const ReturnPlan& plan, std::span<const Line> day, std::string_view date,
                   const LocalTime& now, std::int64_t number);
Receipt ReturnSlip(const ReturnPlan& plan, const DayRead& day, std::string_view date,
                   const LocalTime& now, std::int64_t number);

// The sales a receipt was given for: the rows of the customer whose 領収書 line bears `number`
// in `day`, the voided ones left out. Empty when the day has no such receipt.
std::vector<std::size_t> RowsOfReceipt(std::span<const Line> day, std::int64_t number);
std::vector<std::size_t> RowsOfReceipt(const DayRead& day, std::int64_t number);

}  // namespace zeko::record
