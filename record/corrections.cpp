/*
 * Decides whether chosen sale rows of one day can be taken back by a void or by a return, and
 * builds the return slip from an accepted plan. Lines in memory and a day file go through the same
 * rules: each overload wraps its day with Of and calls one shared function. A plan is all or
 * nothing, so the first row that breaks a rule empties it and leaves only the reason. With the
 * same run and close mark, a sale the void rules take as the current customer's is refused as a
 * return. Nothing is written here; the caller gets plans, slips and row numbers.
 */
#include "record/corrections.h"

#include <algorithm>
#include <functional>

#include "record/customer.h"
#include "record/tape.h"

namespace zeko::record {

namespace {

bool Has(std::span<const std::int64_t> numbers, std::int64_t n) {
  return std::find(numbers.begin(), numbers.end(), n) != numbers.end();
}

std::string No(const Line& line) {
  return "No." + std::to_string(line.number);
}

std::string KindWords(const Line& line) {
  const std::string_view text = KindText(line.kind);
  return text.empty() ? std::string("読めない行") : std::string(text);
}

// What the rules read of a day: its lines at hand, or a day's file whose lines are parsed only
// where their text names a kind a rule looks for, so that a long day costs its few such lines.
struct Lines {
  // Rows are counted from 0 and are not line numbers; `at` hands out a copy, which stays good
  // after the next call.
  std::size_t size = 0;
  std::function<Line(std::size_t)> at;
  std::function<std::string_view(std::size_t)> text;  // none: every line is at hand
};

// The lambda copies the span but not the lines, so the day must outlive the Lines made from it.
Lines Of(std::span<const Line> day) {
  return {day.size(), [day](std::size_t i) { return day[i]; }, {}};
}

// Holds the day by reference, so the result is used only while the caller's DayRead lives.
Lines Of(const DayRead& day) {
  return {day.size(), [&day](std::size_t i) { return day.line(i); },
          [&day](std::size_t i) { return day.text(i); }};
}

// Whether line i may be of `kind`: a text that does not name it is not.
bool MayBe(const Lines& d, std::size_t i, Kind kind) {
  if (!d.text) return true;
  // The commas on both sides make the name match a whole field, not a part of a longer word. A hit
  // is only a maybe, since the same text can stand elsewhere in the row, so callers still check
  // the parsed kind.
  const std::string field = "," + std::string(KindText(kind)) + ",";
  return d.text(i).find(field) != std::string_view::npos;
}

// Gives the numbers of the sales that voids from row `from` on refer to. A void whose reference
// cannot be parsed is passed over and so cancels nothing.
std::vector<std::int64_t> Voided(const Lines& d, std::size_t from = 0) {
  std::vector<std::int64_t> out;
  for (std::size_t i = from; i < d.size; ++i) {
    if (!MayBe(d, i, Kind::Void)) continue;
    const Line line = d.at(i);
    if (line.kind != Kind::Void) continue;
    if (const auto n = ParseVoidReference(line.reference)) out.push_back(*n);
  }
  return out;
}

// Where the customer `instance` is serving now begins: after its last クリア or start.
std::size_t CustomerStart(const Lines& d, std::string_view instance) {
  // Goes from the end, so the first match is the latest one. A クリア at row 7 gives 8; with no match
  // the result is 0 and the whole day counts as the current customer's.
  for (std::size_t i = d.size; i-- > 0;) {
    if (!MayBe(d, i, Kind::Clear) && !MayBe(d, i, Kind::Start)) continue;
    const Line line = d.at(i);
    if (line.instance == instance && (line.kind == Kind::Clear || line.kind == Kind::Start)) {
      return i + 1;
    }
  }
  return 0;
}

// Puts the rows in day order and drops repeats, so a row chosen twice is summed once: {5, 3, 5}
// becomes {3, 5}.
std::vector<std::size_t> Sorted(std::span<const std::size_t> rows) {
  std::vector<std::size_t> sorted(rows.begin(), rows.end());
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  return sorted;
}

VoidPlan PlanVoidIn(const Lines& day, std::string_view date, std::span<const std::size_t> rows,
                    std::string_view instance, const std::optional<CloseMark>& closed) {
  VoidPlan plan;
  // Drops the sales and amount gathered so far, so that a refused plan never carries part of a
  // selection.
  auto refuse = [&plan](std::string why) {
    plan.sales.clear();
    plan.amount = {};
    plan.refusal = std::move(why);
    return plan;
  };
  if (rows.empty()) return refuse("取り消す売上の行を選んでください。");
  const std::vector<std::int64_t> voided = Voided(day);
  const std::size_t customer = CustomerStart(day, instance);
  rt::MoneySum sum;
  for (const std::size_t row : Sorted(rows)) {
    // Must come before at(), which is given the row as it is.
    if (row >= day.size) return refuse("取り消す売上の行を選んでください。");
    const Line line = day.at(row);
    if (line.kind != Kind::Sale) {
      return refuse("取り消せるのは売上の行だけです（" + No(line) + " は" + KindWords(line) +
                    "）。");
    }
    if (line.instance != instance) {
      return refuse(No(line) + " は別の起動（" + line.instance +
                    "）の売上です。取り消せるのはこのレジの売上だけです。");
    }
    if (Has(voided, line.number)) return refuse(No(line) + " はもう取り消してあります。");
    // Tested before the クリア rule, so a sale that breaks both is refused as 精算済み.
    if (IsClosed(date, line.number, closed)) {
      return refuse(No(line) + " は精算済みのため取り消せません。返品にしてください。");
    }
    if (row < customer) {
      return refuse(No(line) +
                    " はクリアより前のお客様の売上のため取り消せません。返品にしてください。");
    }
    const auto amount = rt::MoneyOf(line.amount);
    if (!amount) return refuse(No(line) + " の金額が読めないため取り消せません。");
    sum.add(*amount);
    plan.sales.push_back(line);
  }
  // An overflow in any add shows here, before the sum's value is used.
  if (sum.overflow) return refuse("取り消す金額が大きすぎます。");
  plan.amount = sum.value;
  return plan;
}

// Collects which sales have been returned, by the day and number each return refers to, with the
// number of its slip. The sale may lie on another day than the return, so the date is kept with
// it.
std::vector<Returned> ReturnedIn(const Lines& lines) {
  std::vector<Returned> out;
  for (std::size_t i = 0; i < lines.size; ++i) {
    if (!MayBe(lines, i, Kind::Return)) continue;
    const Line line = lines.at(i);
    if (line.kind != Kind::Return) continue;
    if (const auto where = ParseReturnReference(line.reference)) {
      out.push_back(Returned{where->date, where->number, line.receiptNumber});
    }
  }
  return out;
}

ReturnPlan PlanReturnIn(const Lines& day, std::string_view date, std::span<const std::size_t> rows,
                        std::span<const Returned> returned,
                        std::span<const std::int64_t> lastNumbers, std::string_view instance,
                        const std::optional<CloseMark>& closed) {
  ReturnPlan plan;
  auto refuse = [&plan](std::string why) {
    plan.sales.clear();
    plan.where.clear();
    plan.amount = {};
    plan.refusal = std::move(why);
    return plan;
  };
  if (rows.empty()) return refuse("返品する売上の行を選んでください。");
  const std::vector<std::int64_t> voided = Voided(day);
  // Without an instance no run counts as serving a customer, and the まだお会計中 rule below is skipped.
  const std::size_t customer = instance.empty() ? day.size : CustomerStart(day, instance);
  rt::MoneySum sum;
  for (const std::size_t row : Sorted(rows)) {
    if (row >= day.size) return refuse("返品する売上の行を選んでください。");
    const Line line = day.at(row);
    if (line.kind != Kind::Sale) {
      return refuse("返品できるのは売上の行だけです（" + No(line) + " は" + KindWords(line) +
                    "）。");
    }
    if (Has(voided, line.number)) {
      return refuse(No(line) + " は取り消してあるため返品できません。");
    }
    // Both date and number must match, because `returned` can hold a sale of another day with the
    // same number.
    const auto before = std::find_if(returned.begin(), returned.end(), [&](const Returned& r) {
      return r.date == date && r.number == line.number;
    });
    if (before != returned.end()) {
      return refuse(No(line) + " はもう返品してあります（返品 No." + before->slip + "）。");
    }
    // The counterpart of the void rules: this run's sale, after its last クリア or start and not yet
    // closed, is sent to 取消. With a close through No.40 of the same day, No.40 may be returned
    // while No.41 of the current customer may not.
    if (!instance.empty() && line.instance == instance && row >= customer &&
        !IsClosed(date, line.number, closed)) {
      return refuse(No(line) + " はまだお会計中のお客様の売上です。取消を使ってください。");
    }
    const auto amount = rt::MoneyOf(line.amount);
    if (!amount) return refuse(No(line) + " の金額が読めないため返品できません。");
    // Only returns have this rule; a void takes a sale of zero or less.
    if (amount->raw <= 0) return refuse(No(line) + " は金額が 0 以下のため返品できません。");
    sum.add(*amount);
    plan.sales.push_back(line);
    const std::string file = FileOfNumber(date, line.number, lastNumbers);
    plan.where.push_back(SaleReference{std::string(date), file, line.number});
  }
  if (sum.overflow) return refuse("返品する金額が大きすぎます。");
  plan.amount = sum.value;
  return plan;
}

Receipt ReturnSlipOf(const ReturnPlan& plan, const Lines& day, std::string_view date,
                     const LocalTime& now, std::int64_t number) {
  Receipt slip;
  slip.title = std::string(kReturnTitle);
  slip.time = now;
  slip.number = number;
  ReturnOf of;
  of.saleDate = std::string(date);
  // Judged on the total of the whole slip, not sale by sale.
  of.qualified = NeedsQualifiedSlip(plan.amount);
  for (const Line& sale : plan.sales) {
    slip.items.push_back(ItemFromLine(sale, IsReducedSale(sale)));
    of.saleNumbers.push_back(sale.number);
    // The receipt the customer was given for it: its run's next 領収書 before that run's next
    // クリア or start.
    for (std::size_t i = 0; i < day.size; ++i) {
      // クリア and start lines must get past this filter too, since they end the search.
      if (!MayBe(day, i, Kind::Receipt) && !MayBe(day, i, Kind::Clear) &&
          !MayBe(day, i, Kind::Start)) {
        continue;
      }
      const Line later = day.at(i);
      if (later.number <= sale.number || later.instance != sale.instance) continue;
      // The customer was finished before any 領収書 was issued, so this sale adds no receipt number.
      if (later.kind == Kind::Clear || later.kind == Kind::Start) break;
      if (later.kind != Kind::Receipt || later.reprint) continue;
      const auto n = ParseReceiptNumber(later.receiptNumber);
      // Sales on one receipt name it once: No.12 and No.13, both followed by receipt 5, give {5}.
      if (n && !Has(of.saleReceipts, *n)) of.saleReceipts.push_back(*n);
      // Ends at the first receipt even if its number was unreadable; a later one would belong to
      // other sales.
      break;
    }
  }
  slip.returnOf = std::move(of);
  return slip;
}

// Finds the sales a receipt covers, in day order and without the voided ones. Empty when no
// original receipt has the number, and also when all its sales were voided.
std::vector<std::size_t> RowsOfReceiptIn(const Lines& day, std::int64_t number) {
  std::optional<std::size_t> at;
  for (std::size_t i = 0; i < day.size && !at; ++i) {
    if (!MayBe(day, i, Kind::Receipt)) continue;
    const Line line = day.at(i);
    // Reprints are skipped, as they stand later in the day and would give the wrong range of
    // sales. An unreadable receipt number compares unequal to any number.
    if (line.kind == Kind::Receipt && !line.reprint &&
        ParseReceiptNumber(line.receiptNumber) == number) {
      at = i;
    }
  }
  if (!at) return {};
  const std::string instance = day.at(*at).instance;
  // Back from the receipt to the line that ended the customer before: the sales between.
  std::vector<std::size_t> rows;
  for (std::size_t i = *at; i-- > 0;) {
    const Line line = day.at(i);
    // Lines of several runs may be mixed in one day; those of others neither count nor end the
    // search.
    if (line.instance != instance) continue;
    if (line.kind == Kind::Clear || line.kind == Kind::Start ||
        (line.kind == Kind::Receipt && !line.reprint)) {
      break;
    }
    if (line.kind == Kind::Sale) rows.push_back(i);
  }
  // The rows were gathered last first. Turning them round also makes front() the earliest sale,
  // which the search for voids starts from.
  std::reverse(rows.begin(), rows.end());
  // A voided sale is no part of it: its void follows it.
  const std::vector<std::int64_t> voided = Voided(day, rows.empty() ? *at : rows.front());
  // Voids are read to the end of the day, so one made after the receipt also removes its sale.
  std::erase_if(rows, [&](std::size_t r) { return Has(voided, day.at(r).number); });
  return rows;
}

}  // namespace

std::vector<std::int64_t> VoidedNumbers(std::span<const Line> day) {
  return Voided(Of(day));
}

// Dates compare as text, which is day order for the form 2026-12-22. With a mark of 2026-12-22
// No.40, all of 2026-12-21 is closed, and 2026-12-22 up to and including No.40.
bool IsClosed(std::string_view date, std::int64_t number, const std::optional<CloseMark>& closed) {
  if (!closed) return false;
  return closed->date > date || (closed->date == date && closed->number >= number);
}

VoidPlan PlanVoid(std::span<const Line> day, std::string_view date,
                  std::span<const std::size_t> rows, std::string_view instance,
                  const std::optional<CloseMark>& closed) {
  return PlanVoidIn(Of(day), date, rows, instance, closed);
}

VoidPlan PlanVoid(const DayRead& day, std::string_view date, std::span<const std::size_t> rows,
                  std::string_view instance, const std::optional<CloseMark>& closed) {
  return PlanVoidIn(Of(day), date, rows, instance, closed);
}

std::vector<Returned> ReturnedSales(std::span<const Line> lines) {
  return ReturnedIn(Of(lines));
}

std::vector<Returned> ReturnedSales(const DayRead& day) {
  return ReturnedIn(Of(day));
}

// `lastNumbers` holds the last line number of each finished part, in rising order. With {100,
// 250}, No.100 is in part 1, No.101 in part 2 and No.300 in part 3; with an empty list everything
// is in part 1.
std::string FileOfNumber(std::string_view date, std::int64_t number,
                         std::span<const std::int64_t> lastNumbers) {
  std::size_t part = 1;
  // Past the files whose end is known: the one after them.
  while (part <= lastNumbers.size() && number > lastNumbers[part - 1]) ++part;
  return DayFileName(date, part);
}

ReturnPlan PlanReturn(std::span<const Line> day, std::string_view date,
                      std::span<const std::size_t> rows, std::span<const Returned> returned,
                      std::span<const std::int64_t> lastNumbers, std::string_view instance,
                      const std::optional<CloseMark>& closed) {
  return PlanReturnIn(Of(day), date, rows, returned, lastNumbers, instance, closed);
}

ReturnPlan PlanReturn(const DayRead& day, std::string_view date, std::span<const std::size_t> rows,
                      std::span<const Returned> returned, std::span<const std::int64_t> lastNumbers,
                      std::string_view instance, const std::optional<CloseMark>& closed) {
  return PlanReturnIn(Of(day), date, rows, returned, lastNumbers, instance, closed);
}

bool NeedsQualifiedSlip(rt::Money amount) {
  // The limit is in yen and `raw` in scaled units, so the limit is scaled first; an amount exactly
  // at it counts.
  return amount.raw >= kQualifiedReturnYen * rt::Money::kScale;
}

// `day` must be the day the plan was made from, as the receipts are looked up there by the sales'
// numbers and runs.
Receipt ReturnSlip(const ReturnPlan& plan, std::span<const Line> day, std::string_view date,
                   const LocalTime& now, std::int64_t number) {
  return ReturnSlipOf(plan, Of(day), date, now, number);
}

Receipt ReturnSlip(const ReturnPlan& plan, const DayRead& day, std::string_view date,
                   const LocalTime& now, std::int64_t number) {
  return ReturnSlipOf(plan, Of(day), date, now, number);
}

std::vector<std::size_t> RowsOfReceipt(std::span<const Line> day, std::int64_t number) {
  return RowsOfReceiptIn(Of(day), number);
}

std::vector<std::size_t> RowsOfReceipt(const DayRead& day, std::int64_t number) {
  return RowsOfReceiptIn(Of(day), number);
}

}  // namespace zeko::record
