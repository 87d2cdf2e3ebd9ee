/*
 * Both ways to a receipt rest on one walk back over the record, from an end position to the
 * nearest earlier line of the same run that closes a customer, and then forward over the sales in
 * between. For the current customer the walk starts at the end of the lines, for a reprint at the
 * original receipt line. The sales found are summed and checked against an amount held elsewhere,
 * the register's total or the receipt line's own, and a mismatch gives a refusal in place of a
 * receipt. No state is kept between calls, so the caller brings the last number given.
 */
#include "record/customer.h"

#include <algorithm>
#include <charconv>

#include "record/tape.h"
#include "runtime/money.h"
#include "runtime/money_text.h"

namespace zeko::record {

namespace {

// Looks at the line alone: callers compare the instance themselves, or another run's クリア would cut
// this run's customer short.
bool EndsCustomer(const Line& line) {
  return line.kind == Kind::Clear || line.kind == Kind::Start ||
         (line.kind == Kind::Receipt && !line.reprint);
}

// The sales of `instance` after its last line that ends a customer before `end`; `ended`
// is that line's place, or none.
struct Found {
  std::vector<ReceiptItem> items;
  // Carries an overflow flag, to be tested before the value is used.
  rt::MoneySum sum;
  std::optional<std::size_t> ended;
};
// `end` itself is left out, so a receipt line passed as `end` is not taken for the line that ended
// the customer before it. With クリア at 0, sales of 300 and 200 at 1 and 2, a 取消 of the first at 3
// and `end` 4, the result is ended 0, one item and a sum of 200.
Found SalesBefore(std::span<const Line> day, std::string_view instance, std::size_t end) {
  Found found;
  std::size_t from = 0;
  // The test comes before the decrement, so the unsigned index stops at 0 and an `end` of 0 skips
  // the loop. With no ending line found, `from` stays 0 and all the run's lines before `end`
  // count.
  for (std::size_t i = end; i-- > 0;) {
    if (day[i].instance == instance && EndsCustomer(day[i])) {
      found.ended = i;
      from = i + 1;
      break;
    }
  }
  // A sale taken back with 取消 is no longer the customer's: the total dropped by it.
  std::vector<std::int64_t> voided;
  // A pass of its own, because a 取消 stands after the sale it names: by the time a single pass met
  // it, the sale would already be added.
  for (std::size_t i = from; i < end; ++i) {
    if (day[i].instance != instance || day[i].kind != Kind::Void) continue;
    if (const auto n = ParseVoidReference(day[i].reference)) voided.push_back(*n);
  }
  for (std::size_t i = from; i < end; ++i) {
    const Line& line = day[i];
    if (line.instance != instance || line.kind != Kind::Sale) continue;
    if (std::find(voided.begin(), voided.end(), line.number) != voided.end()) continue;
    found.items.push_back(ItemFromLine(line, line.values.taxKind == rt::TaxKind::Reduced));
    found.sum.add(found.items.back().amount);
  }
  return found;
}

ReceiptPlan Refused(std::string why) {
  ReceiptPlan plan;
  plan.refusal = std::move(why);
  return plan;
}

// The panel's お預かり as an amount: digits with separators, as ChangeFor reads them.
std::optional<rt::Money> TenderOf(std::string_view tendered) {
  const std::optional<std::int64_t> yen = rt::TypedWhole(tendered, 15, ", ");
  return yen ? rt::YenMoney(*yen) : std::nullopt;
}

}  // namespace

ReceiptPlan CurrentReceipt(std::span<const Line> day, std::string_view instance,
                           std::string_view registerTotal, std::string_view tendered,
                           const LocalTime& now, std::int64_t number) {
  const Found found = SalesBefore(day, instance, day.size());
  const std::optional<rt::Money> total = rt::MoneyOf(registerTotal);
  if (!total) return Refused("合計金額が数字ではないため、領収書を作れません。");
  if (found.items.empty()) {
    // No items right after a receipt means the customer already has one; after a クリア, a start or
    // nothing, there was no sale to print.
    if (found.ended && day[*found.ended].kind == Kind::Receipt) {
      return Refused("この客の領収書は発行済みです。再発行は一覧の行から選んでください。");
    }
    return Refused("領収書にする売上がありません。");
  }
  // Overflow is tested first, as an overflowed sum could equal the total by chance.
  if (found.sum.overflow || found.sum.value != *total) {
    return Refused("記録の売上 " + rt::AmountText(found.sum.value) + " 円が合計金額 " +
                   rt::AmountText(*total) +
                   " 円と合わないため、領収書を作れません（引き継いだ合計や、まだ記録に書き込めて"
                   "いない売上があります）。");
  }
  ReceiptPlan plan;
  plan.total = *total;
  Receipt receipt;
  receipt.time = now;
  receipt.number = number;
  receipt.items = found.items;
  // An empty お預かり still gives a receipt, only without a tender. For a total of 1,200, a tender of
  // 1,500 is recorded as 1,500, while 1,000 is refused as short.
  const ChangeDue due = ChangeFor(tendered, registerTotal);
  switch (due.state) {
    case ChangeDue::State::Empty:
      break;
    case ChangeDue::State::Exact:
    case ChangeDue::State::Change:
      receipt.tendered = TenderOf(tendered);
      break;
    case ChangeDue::State::Short:
      return Refused("お預かりが合計金額に足りません。");
    case ChangeDue::State::NotANumber:
      return Refused(due.text + "。");
  }
  plan.receipt = std::move(receipt);
  return plan;
}

ReceiptPlan ReprintReceipt(std::span<const Line> day, std::size_t row) {
  if (row >= day.size()) return Refused("再発行する行を選んでください。");
  const Line& chosen = day[row];
  // The original receipt line of the chosen row's customer.
  std::optional<std::size_t> at;
  if (chosen.kind == Kind::Receipt) {
    // The chosen row is included, so an original finds itself and a reprint finds the earlier line
    // with its number. The instance is not compared, so a reprint may come from another run.
    for (std::size_t i = 0; i <= row; ++i) {
      if (day[i].kind == Kind::Receipt && !day[i].reprint &&
          day[i].receiptNumber == chosen.receiptNumber) {
        at = i;
        break;
      }
    }
    if (!at) return Refused("元の領収書がこの日の記録にないため、再発行できません。");
  } else if (chosen.kind == Kind::Sale) {
    // The run's first ending line after the sale decides: a receipt is the one wanted, while a クリア
    // or start means the customer left without one.
    for (std::size_t i = row + 1; i < day.size() && !at; ++i) {
      if (day[i].instance != chosen.instance || !EndsCustomer(day[i])) continue;
      if (day[i].kind != Kind::Receipt) break;
      at = i;
    }
    if (!at) return Refused("この売上の領収書はまだ発行されていません。");
  } else {
    return Refused("再発行する領収書か売上の行を選んでください。");
  }
  const Line& original = day[*at];
  // Stopping at the receipt line also keeps out any 取消 written after it, so the items stay those
  // the receipt was given for.
  const Found found = SalesBefore(day, original.instance, *at);
  const rt::Money total = original.values.amount;
  const std::optional<LocalTime> time = ParseLocalTime(original.time);
  if (!time || found.sum.overflow || found.sum.value != total) {
    return Refused("記録の売上が領収書の合計と合わないため、再発行できません。");
  }
  Receipt receipt;
  receipt.time = *time;
  receipt.number = original.values.receiptNumber;
  receipt.items = found.items;
  receipt.reprint = true;
  receipt.tendered = original.values.tendered;
  // How it was paid: the 支払 lines written with it, just before it.
  for (std::size_t i = 0; i < *at; ++i) {
    const Line& line = day[i];
    if (line.kind != Kind::Tender || line.receiptNumber != original.receiptNumber ||
        line.instance != original.instance) {
      continue;
    }
    // A 支払 line without a tendered amount counts as paid exactly: 1,000 with 1,500 handed over
    // gives 1,500, without it 1,000.
    const rt::Money handed = line.values.tendered.value_or(line.values.amount);
    receipt.tenders.push_back({*line.values.tender, line.tender, handed});
  }
  ReceiptPlan plan;
  plan.total = total;
  plan.receipt = std::move(receipt);
  return plan;
}

ReceiptPlan CurrentReceipt(const DayRead& day, std::string_view instance,
                           std::string_view registerTotal, std::string_view tendered,
                           const LocalTime& now, std::int64_t number) {
  // Back from the end to the line that ended the run's last customer, which goes with them (it
  // tells a receipt already given from no sale at all).
  std::vector<Line> tail;
  // Other runs' lines are copied along the way too, as the call below filters by instance.
  for (std::size_t i = day.size(); i-- > 0;) {
    Line line = day.line(i);
    const bool ends = line.instance == instance && EndsCustomer(line);
    tail.push_back(std::move(line));
    if (ends) break;
  }
  // File order is needed again, since the search for the customer's start runs back from the end.
  std::reverse(tail.begin(), tail.end());
  return CurrentReceipt(tail, instance, registerTotal, tendered, now, number);
}

std::int64_t NextReceiptNumber(const DayRead& day, std::int32_t date, std::int64_t lastGiven) {
  // A last number from another day counts as 0, so the series starts afresh on a new date.
  std::int64_t highest = ReceiptNumberDay(lastGiven) == date ? lastGiven : 0;
  const std::string receipt = "," + std::string(KindText(Kind::Receipt)) + ",";
  const std::string slip = "," + std::string(KindText(Kind::Return)) + ",";
  for (std::size_t i = 0; i < day.size(); ++i) {
    // Most lines are sales: a line that does not name the kind is passed over unread. A return's
    // slip takes its number from the same series.
    const std::string_view text = day.text(i);
    if (text.find(receipt) == std::string_view::npos && text.find(slip) == std::string_view::npos) {
      continue;
    }
    const Line line = day.line(i);
    // The text search is only a sieve: the words may stand in another field, or the line may be
    // damaged, so the parsed kind decides.
    if (line.kind != Kind::Receipt && line.kind != Kind::Return) continue;
    const std::int64_t n = line.values.receiptNumber;
    if (ReceiptNumberDay(n) == date) highest = std::max(highest, n);
  }
  // 0 stands for no number seen on this date. If the record's highest is the day's third and
  // `lastGiven` its fifth, the sixth comes out.
  return highest == 0 ? ReceiptNumber(date, 1) : highest + 1;
}

ReceiptItem ItemFromLine(const Line& sale, bool reduced) {
  // Without a tax rate the item is never marked reduced, whatever the caller passes.
  return {SaleWords(sale), sale.values.amount, sale.taxRate, reduced && !sale.taxRate.empty()};
}

std::optional<LocalTime> ParseLocalTime(std::string_view text) {
  // 2026-12-22T19:20:05+09:00
  if (text.size() != 25 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
      text[16] != ':' || (text[19] != '+' && text[19] != '-') || text[22] != ':') {
    return std::nullopt;
  }
  auto num = [&](std::size_t from, std::size_t n, int& out) {
    const char* b = text.data() + from;
    const auto r = std::from_chars(b, b + n, out);
    // All n characters must be used up: from_chars stops at the first non-digit and still reports
    // success, so "1x" would otherwise pass as 1.
    return r.ec == std::errc() && r.ptr == b + n;
  };
  LocalTime t;
  int oh = 0, om = 0;
  if (!num(0, 4, t.year) || !num(5, 2, t.month) || !num(8, 2, t.day) || !num(11, 2, t.hour) ||
      !num(14, 2, t.minute) || !num(17, 2, t.second) || !num(20, 2, oh) || !num(23, 2, om)) {
    return std::nullopt;
  }
  // The sign covers hours and minutes together: "+09:00" gives 540, "-03:30" gives -210.
  t.offsetMinutes = (text[19] == '-' ? -1 : 1) * (oh * 60 + om);
  return t;
}

}  // namespace zeko::record
