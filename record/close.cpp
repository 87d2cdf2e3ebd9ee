/*
 * Counts a period's lines into totals, combines them with the operator's entries and lays the
 * result out as a report. CountPeriod comes first and uses StartIn to find where the period
 * begins; WorkOut then needs its net sales, tenders and cash movements, and ReportLines takes the
 * sums of both from a Close as they stand. Totals are combined through AddSum and SubtractSum,
 * which pass an overflow on instead of letting it turn into a plausible figure.
 */
#include "record/close.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <limits>

#include "runtime/error.h"
#include "runtime/money.h"
#include "runtime/money_text.h"
#include "runtime/numeric.h"

namespace zeko::record {

namespace {

rt::Money Negated(rt::Money m) {
  // The one value without a negation: its sum overflows anyway.
  if (m.raw == std::numeric_limits<std::int64_t>::min()) return rt::Money::fromRaw(m.raw + 1);
  return rt::Money::fromRaw(-m.raw);
}

// An overflowed sum has the value 0, so adding it would lose the amount unseen. Its flag is
// carried over instead.
void AddSum(rt::MoneySum& into, const rt::MoneySum& other) {
  if (other.overflow) {
    into.overflow = true;
    into.value = {};
    return;
  }
  into.add(other.value);
}

// Follows the same overflow rule as AddSum: a total less an unknown amount is itself unknown.
void SubtractSum(rt::MoneySum& into, const rt::MoneySum& other) {
  if (other.overflow) {
    into.overflow = true;
    into.value = {};
    return;
  }
  into.add(Negated(other.value));
}

// Where the period starts in a day's file: after the last whole line numbered at or below the
// mark. Lines after it (a damaged one included) came later.
std::size_t StartIn(const DayRead& day, std::int64_t through) {
  std::size_t start = 0;
  LineFields f;
  for (std::size_t i = 0; i < day.size(); ++i) {
    if (!day.damaged(i) && day.check(i, f) && f.number <= through) start = i + 1;
  }
  return start;
}

// "2026-12-22T19:20:05+09:00" -> "2026-12-22 19:20"; any other text as it is.
// "2026-12-26" as a shop writes a date: "2026年12月26日(土)"; "" for anything else.
std::string JapaneseDate(std::string_view date) {
  int y = 0;
  unsigned m = 0, d = 0;
  // Succeeds only when the number fills its whole slot: "1a" stops from_chars early and is
  // refused. The length is tested before the pointers are formed.
  auto at = [&](std::size_t from, std::size_t length, auto& value) {
    return from + length <= date.size() &&
           std::from_chars(date.data() + from, date.data() + from + length, value).ptr ==
               date.data() + from + length;
  };
  if (date.size() != 10 || date[4] != '-' || date[7] != '-' || !at(0, 4, y) || !at(5, 2, m) ||
      !at(8, 2, d)) {
    return {};
  }
  const std::chrono::year_month_day ymd{std::chrono::year{y}, std::chrono::month{m},
                                        std::chrono::day{d}};
  // Refuses dates that have the right form but do not exist, such as 2026-02-30, before a weekday
  // is worked out from them.
  if (!ymd.ok()) return {};
  static constexpr std::array<std::string_view, 7> kDays{"日", "月", "火", "水", "木", "金", "土"};
  // c_encoding counts from 0 for Sunday, so kDays has to start with 日.
  const std::chrono::weekday day{std::chrono::sys_days{ymd}};
  return std::to_string(y) + "年" + std::to_string(m) + "月" + std::to_string(d) + "日(" +
         std::string(kDays[day.c_encoding()]) + ")";
}

// A record's time to the minute, "2026年12月26日(土) 12:16"; a time of another form as it is.
std::string ShortTime(std::string_view time) {
  // Sixteen characters reach just past the minutes, so the cut at 11 below finds its full "12:16".
  // Seconds and offset are dropped.
  if (time.size() < 16 || time[10] != 'T') return std::string(time);
  const std::string date = JapaneseDate(time.substr(0, 10));
  return date.empty() ? std::string(time) : date + " " + std::string(time.substr(11, 5));
}

// A period's span; its end without the date when it is the same day.
std::string Span(std::string_view from, std::string_view to) {
  // From 09:00 to 19:20 on 2026-12-22 this gives "2026年12月22日(火) 09:00 ～ 19:20". The length test
  // keeps a shortened time out of the cut; it goes through ShortTime unchanged.
  const std::string end = from.substr(0, 10) == to.substr(0, 10) && to.size() >= 16
                              ? std::string(to.substr(11, 5))
                              : ShortTime(to);
  return ShortTime(from) + " ～ " + end;
}

void CountTender(PeriodFigures& out, Tender tender, rt::Money amount) {
  // A tender gets its entry at its first line, so unused tenders never appear. The iterator is
  // taken from insert because growing the vector invalidates the old one.
  auto it = std::find_if(out.tenders.begin(), out.tenders.end(),
                         [&](const TenderFigures& t) { return t.tender == tender; });
  if (it == out.tenders.end())
    it = out.tenders.insert(out.tenders.end(), TenderFigures{tender, 0, {}});
  ++it->count;
  it->sum.add(amount);
  out.tendered.add(amount);
}

}  // namespace

PeriodFigures CountPeriod(std::span<const PeriodDay> days, const std::optional<CloseMark>& after) {
  PeriodFigures out;
  // Starting from the old mark means that a period without lines hands the same mark on to the
  // next close.
  out.through = after;
  // Day by day, each line read once where it lies: a period of many long days costs no more
  // memory than its figures.
  RunningFigures counted;
  for (const PeriodDay& d : days) {
    // Dates are compared as text, which follows the calendar because they are written year first
    // with leading zeros.
    if (!d.day || (after && d.date < after->date)) continue;
    // Only the mark's own day starts partway through; line numbers are not compared on later days,
    // which are read from their first line.
    const std::size_t start = after && d.date == after->date ? StartIn(*d.day, after->number) : 0;
    counted.add(*d.day, start, [&](const LineFields& line) {
      // Overwritten at each line, so the last one read remains. The days must therefore come
      // oldest first, or the next period would start at the wrong place.
      out.through = CloseMark{d.date, line.number};
      if (out.from.empty()) out.from = line[Field::Time];
      out.to = line[Field::Time];
      switch (line.kind) {
        case Kind::Clear:
          ++out.clears;
          out.cleared.add(line.values.priorTotal);
          break;
        case Kind::CarryOver:
          ++out.carryIns;
          out.carried.add(line.values.priorTotal);
          break;
        case Kind::PaidIn:
        case Kind::PaidOut: {
          // Paid-in and paid-out lines carry their reason in the FromInstance field. The movements
          // are kept singly for the report besides being summed.
          const bool in = line.kind == Kind::PaidIn;
          (in ? out.paidIn : out.paidOut)
              .push_back(CashMovement{std::string(line[Field::Time]), line.values.amount,
                                      std::string(line[Field::FromInstance])});
          (in ? out.paidInSum : out.paidOutSum).add(line.values.amount);
          break;
        }
        case Kind::Tender:
          CountTender(out, *line.values.tender, line.values.amount);
          break;
        // Sales are taken from the running figures after the loop; adding them here as well would
        // count them twice.
        case Kind::Sale:
        case Kind::Start:
        case Kind::End:
        case Kind::Receipt:
        case Kind::Void:  // counted with the figures below
        case Kind::Return:
        case Kind::Torn:
        case Kind::Damaged:
          break;
      }
    });
    // CountTender searches by tender and not by position, so sorting between days does not disturb
    // later counting.
    std::sort(out.tenders.begin(), out.tenders.end(),
              [](const TenderFigures& a, const TenderFigures& b) { return a.tender < b.tender; });
  }
  // The figures are drawn once, after the last day, so that a rate's tax is worked out over the
  // whole period and not summed from days already rounded.
  const DayFigures day = counted.figures();
  out.sales = day.sales;
  out.salesSum = day.salesSum;
  const std::vector<RateFigures> byRate = ByRateAlone(day.byRate);
  // The list is reversed to put the highest rate first, as PeriodFigures promises.
  out.byRate.assign(byRate.rbegin(), byRate.rend());
  out.withoutTax = day.withoutTax;
  out.damaged = day.damaged;
  for (auto [from, to] :
       {std::pair{&day.voids, &out.voids}, std::pair{&day.returns, &out.returns}}) {
    *to = *from;
    // The copy above brought the rates in their original order and split, so they are replaced
    // here by the merged, reversed list.
    const std::vector<RateFigures> alone = ByRateAlone(from->byRate);
    to->byRate.assign(alone.rbegin(), alone.rend());
  }
  // Net starts from gross sales and loses voids, then returns. If either of those overflowed,
  // SubtractSum marks the net as overflowed too.
  out.netSum = day.salesSum;
  SubtractSum(out.netSum, day.voids.sum);
  SubtractSum(out.netSum, day.returns.sum);
  out.netWithoutTax = day.withoutTax;
  SubtractSum(out.netWithoutTax, day.voids.withoutTax);
  SubtractSum(out.netWithoutTax, day.returns.withoutTax);
  {
    // The rates are merged afresh because out.byRate is already reversed, while LessByRate is
    // given lists in ByRateAlone's own order. Only the final result is turned round.
    const std::vector<RateFigures> sales = ByRateAlone(day.byRate);
    const std::vector<RateFigures> net = LessByRate(
        LessByRate(sales, ByRateAlone(day.voids.byRate)), ByRateAlone(day.returns.byRate));
    out.netByRate.assign(net.rbegin(), net.rend());
  }
  return out;
}

rt::MoneySum Counted(const CashCount& count) {
  rt::MoneySum sum;
  for (std::size_t i = 0; i < count.size(); ++i) {
    const std::int64_t pieces = count[i];
    const std::int64_t yen = kDenominations[i];
    // The limit is divided down before anything is multiplied, since a signed product past the
    // range would be undefined. A negative count is reported in the same way as one too large, and
    // what was summed so far is dropped.
    if (pieces < 0 || pieces > std::numeric_limits<std::int64_t>::max() / yen / rt::Money::kScale) {
      sum.overflow = true;
      sum.value = {};
      return sum;
    }
    sum.add(rt::Money::fromRaw(pieces * yen * rt::Money::kScale));
  }
  return sum;
}

// For example, net sales of 50,000 with 12,000 cashless leave 38,000 in cash sales. A float of
// 30,000, 5,000 paid in and 3,000 paid out make 70,000 expected; counting 69,500 gives a
// difference of -500, so a shortage is negative.
CloseFigures WorkOut(const PeriodFigures& period, const CloseEntry& entry) {
  CloseFigures f;
  for (const rt::Money m : entry.cashless) f.cashless.add(m);
  for (const TenderFigures& t : period.tenders) {
    // Keyed cash is left out because that money is in the drawer. It stays within cashSales, which
    // is net sales less everything cashless.
    if (RowOf(t.tender).kind != TenderClass::Cash) AddSum(f.cashless, t.sum);
  }
  f.cashSales = period.netSum;
  SubtractSum(f.cashSales, f.cashless);
  f.expected.add(entry.openingFloat);
  AddSum(f.expected, f.cashSales);
  AddSum(f.expected, period.paidInSum);
  SubtractSum(f.expected, period.paidOutSum);
  f.counted = Counted(entry.count);
  f.difference = f.counted;
  SubtractSum(f.difference, f.expected);
  return f;
}

std::vector<ReportLine> ReportLines(const Close& close) {
  const PeriodFigures& p = close.period;
  const CloseFigures& f = close.figures;
  std::vector<ReportLine> out;
  auto add = [&out](std::string caption, std::string value) {
    out.push_back(ReportLine{std::move(caption), std::move(value)});
  };
  // The number alone tells a close from a mere check, here and for the next float near the end.
  add(close.number > 0 ? "精算" : "点検",
      close.number > 0 ? "No. " + std::to_string(close.number) : "");
  add("日時", ShortTime(close.time));
  add("期間", p.from.empty() ? "記録なし" : Span(p.from, p.to));
  add("売上件数", std::to_string(p.sales) + " 件");
  add("売上金額", rt::SumText(p.salesSum));
  for (const RateFigures& r : p.byRate) {
    add("　税込" + r.rate + "%対象", rt::SumText(r.amounts));
    // The tax is a plain amount with no overflow flag of its own, so the flag of the rate's sum
    // decides whether it can be shown.
    add("　（内消費税）",
        r.amounts.overflow ? std::string(rt::kOverflowWord) : rt::AmountText(r.tax));
  }
  add("　税率指定なし", rt::SumText(p.withoutTax));
  for (const auto& [caption, taken] :
       {std::pair{"取消", &p.voids}, std::pair{"返品", &p.returns}}) {
    add(caption, std::to_string(taken->count) + " 件 " + rt::SumText(taken->sum));
    for (const RateFigures& r : taken->byRate) add("　" + r.rate + "%対象", rt::SumText(r.amounts));
    // An overflowed sum also has the value 0, so the flag needs its own test or the row would
    // vanish just when it matters.
    if (taken->withoutTax.value.raw != 0 || taken->withoutTax.overflow) {
      add("　税率指定なし", rt::SumText(taken->withoutTax));
    }
  }
  // Without a void or a return the net is the sales above, line for line.
  if (p.voids.count + p.returns.count > 0) {
    add("純売上", rt::SumText(p.netSum));
    for (const RateFigures& r : p.netByRate) {
      add("　税込" + r.rate + "%対象", rt::SumText(r.amounts));
      add("　（内消費税）",
          r.amounts.overflow ? std::string(rt::kOverflowWord) : rt::AmountText(r.tax));
    }
    add("　税率指定なし", rt::SumText(p.netWithoutTax));
  }
  add("クリア", std::to_string(p.clears) + " 件 " + rt::SumText(p.cleared));
  add("引継", std::to_string(p.carryIns) + " 件 " + rt::SumText(p.carried));
  add("入金", std::to_string(p.paidIn.size()) + " 件 " + rt::SumText(p.paidInSum));
  for (const CashMovement& m : p.paidIn) add("　" + m.reason, rt::AmountText(m.amount));
  add("出金", std::to_string(p.paidOut.size()) + " 件 " + rt::SumText(p.paidOutSum));
  for (const CashMovement& m : p.paidOut) add("　" + m.reason, rt::AmountText(m.amount));
  for (const TenderFigures& t : p.tenders) {
    add("支払 " + std::string(RowOf(t.tender).name),
        std::to_string(t.count) + " 件 " + rt::SumText(t.sum));
  }
  for (std::size_t i = 0; i < kCashlessKinds.size(); ++i) {
    // Without keyed tenders all the hand-entered kinds are listed, zeros included. Once tenders
    // were keyed, a kind shows only if something was entered for it.
    if (!p.tenders.empty() && close.entry.cashless[i].raw == 0) continue;
    add(std::string(kCashlessKinds[i]), rt::AmountText(close.entry.cashless[i]));
  }
  add("キャッシュレス計", rt::SumText(f.cashless));
  add("現金売上", rt::SumText(f.cashSales));
  add("釣銭準備金", rt::AmountText(close.entry.openingFloat));
  add(std::string(kExpectedCaption), rt::SumText(f.expected));
  for (std::size_t i = 0; i < kDenominations.size(); ++i) {
    const std::int64_t pieces = close.entry.count[i];
    // Denominations with no pieces are left out; the total below comes from Counted and does not
    // depend on these rows.
    if (pieces == 0) continue;
    add("　" + rt::AmountText(std::int64_t{kDenominations[i]}) + "円 × " + rt::AmountText(pieces),
        rt::AmountText(rt::Money::fromRaw(pieces * kDenominations[i] * rt::Money::kScale)));
  }
  add("現金有高", rt::SumText(f.counted));
  add("過不足", rt::SumText(f.difference));
  if (close.number > 0) add("次回釣銭準備金", rt::AmountText(close.entry.nextFloat));
  if (p.damaged > 0) add("読めない行", std::to_string(p.damaged) + " 行");
  for (const std::string& notice : p.notices) add("注意", notice);
  return out;
}

std::string ReportText(const Close& close) {
  std::string out;
  // Built from ReportLines, so a row added or changed there reaches the copied text as well.
  for (const ReportLine& line : ReportLines(close)) {
    out += line.caption;
    out += '\t';
    out += line.value;
    out += "\r\n";
  }
  return out;
}

std::optional<rt::Money> ParseYen(std::string_view text) {
  // Twelve is the limit in digits, so 999,999,999,999 is the largest amount. A refused text stays
  // nullopt and is not turned into 0, which is a valid entry.
  const std::optional<std::int64_t> yen = rt::TypedWhole(text, 12);
  if (!yen) return std::nullopt;
  return rt::YenMoney(*yen);
}

std::optional<std::int64_t> ParsePieces(std::string_view text) {
  return rt::TypedWhole(text, 7);
}

}  // namespace zeko::record
