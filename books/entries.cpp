/*
 * Builds journal entries from the takings of the closes. BuildEntries picks what lies in the
 * period, gathers it per close or per day into a Gathered, and lets Builder turn each Gathered
 * into an Entry of postings. Along the way Builder recounts each close it uses and compares the
 * result with the close's own figures. Notes and the first refusal collect in the one Entries
 * object that Builder refers to; a refusal does not stop the loops, but the entries are thrown
 * away at the end.
 */
#include "books/entries.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>
#include <system_error>
#include <utility>

#include "runtime/money_text.h"

namespace zeko::books {

namespace {

// A journal's amount column holds nine digits; the sums of a register come nowhere near.
constexpr std::int64_t kMaxYen = 999'999'999;

std::string Yen(rt::Money m) {
  return rt::AmountText(m);
}

// The last row that has begun by `date` wins, so the rows must run from oldest to newest. With
// rows since 20200101 and 20250101, the key 20240630 finds the first; a date before the first row
// finds nothing.
std::optional<record::RatesInForce> RatesOn(std::span<const record::RatesInForce> rates,
                                            std::int32_t date) {
  std::optional<record::RatesInForce> found;
  for (const record::RatesInForce& row : rates) {
    if (row.since <= date) found = row;
  }
  return found;
}

// Reads fixed places, so the text must have at least ten characters laid out as YYYY-MM-DD.
// "2026-12-01" gives year 2026, month 12, day 1; a part that is not a number stays 0.
std::int32_t DateKeyOf(std::string_view date) {
  int y = 0, m = 0, d = 0;
  std::from_chars(date.data(), date.data() + 4, y);
  std::from_chars(date.data() + 5, date.data() + 7, m);
  std::from_chars(date.data() + 8, date.data() + 10, d);
  return record::DateKey(y, m, d);
}

// The whole text must be an integer: "10" gives 10, while "", "10.5" and "8%" give nullopt.
std::optional<int> Percent(std::string_view text) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string ClassWords(const TaxClass& c) {
  switch (c.kind) {
    case TaxClassKind::Standard:
      return std::to_string(c.percent) + "%";
    case TaxClassKind::Reduced:
      return "軽減" + std::to_string(c.percent) + "%";
    case TaxClassKind::None:
      return "税率なし";
    case TaxClassKind::Outside:
      break;
  }
  return "";
}

// Sorts classes as an entry lists them: the standard rate first, the higher first, then the
// reduced ones, then sales without a rate.
int ClassOrder(const TaxClass& c) {
  const int kind = c.kind == TaxClassKind::Standard ? 0 : c.kind == TaxClassKind::Reduced ? 1 : 2;
  // Standard 10% gives 990, reduced 8% gives 1992 and no rate gives 3000. The kinds stay apart as
  // long as rates lie between 0 and 100.
  return kind * 1000 + (1000 - c.percent);
}

// What is being gathered into one entry before it becomes postings.
struct Gathered {
  std::string date, unit;
  std::vector<std::pair<TaxClass, rt::MoneySum>> sales;
  std::vector<std::pair<std::string, rt::MoneySum>> cashless;  // by kind
  std::vector<Movement> movements;
  rt::MoneySum difference;
  // An overflowed sum that add() has set to zero looks empty here, which is why check() refuses
  // overflowed cashless sums and differences by itself.
  bool empty() const {
    return sales.empty() && movements.empty() && difference.value.raw == 0 &&
           std::all_of(cashless.begin(), cashless.end(),
                       [](const auto& c) { return c.second.value.raw == 0; });
  }
};

class Builder {
 public:
  Builder(std::span<const record::RatesInForce> rates, Entries& out) : rates_(rates), out_(out) {}

  // The class a day's sales go to, and a note where it is not the rate they were recorded at.
  TaxClass classOf(const SalesSum& s, std::string_view date) {
    if (s.key == TaxKey::None) return {TaxClassKind::None, 0};
    const std::optional<int> recorded = Percent(s.rate);
    const std::optional<record::RatesInForce> law = RatesOn(rates_, DateKeyOf(date));
    // Files older than the reduced rate had one tax key, the standard one.
    const bool reduced = s.key == TaxKey::Reduced;
    TaxClass c{reduced ? TaxClassKind::Reduced : TaxClassKind::Standard, recorded.value_or(0)};
    // Without a rate in the table the recorded one stands, or 0 when its text is not a whole
    // number.
    if (!law || (reduced && law->reduced == 0)) {
      note(std::string(date) + ": " + (reduced ? "軽減" : "標準") + " " + s.rate +
           "% の売上は、その日の法定税率がないため記録どおりの税率で計上します");
      return c;
    }
    // The rate in force replaces the recorded one, but the amount stays as it was. Standard sales
    // recorded at 8% on a day when the law says 10% are booked under standard 10%, and the tax is
    // worked out from that.
    c.percent = reduced ? law->reduced : law->standard;
    if (!recorded || *recorded != c.percent) {
      note(std::string(date) + ": " + (reduced ? "軽減 " : "標準 ") + s.rate +
           "% で記録された売上 " + Yen(s.amount.value) + " 円は、その日の税率 " + ClassWords(c) +
           " で計上します");
    }
    return c;
  }

  void addSales(Gathered& g, const DayTakings& day) {
    for (const SalesSum& s : day.sales) {
      const TaxClass c = classOf(s, day.date);
      // Matching on the class, not on the recorded rate, merges sales recorded at different rates
      // once they fall under the same rate in force, so that their tax is rounded once.
      auto it = std::find_if(g.sales.begin(), g.sales.end(),
                             [&](const auto& each) { return each.first == c; });
      if (it == g.sales.end()) {
        g.sales.emplace_back(c, rt::MoneySum{});
        // Found afresh because emplace_back may move the vector's storage and leave the old
        // iterator dangling.
        it = g.sales.end() - 1;
      }
      add(it->second, s.amount);
    }
    g.movements.insert(g.movements.end(), day.movements.begin(), day.movements.end());
  }

  void addClose(Gathered& g, const CloseSummary& close) {
    // The position in the close's list decides the kind, so both lists must keep the same order.
    for (std::size_t i = 0; i < close.cashless.size() && i < record::kCashlessKinds.size(); ++i) {
      const std::string kind(record::kCashlessKinds[i]);
      auto it = std::find_if(g.cashless.begin(), g.cashless.end(),
                             [&](const auto& each) { return each.first == kind; });
      if (it == g.cashless.end()) {
        g.cashless.emplace_back(kind, rt::MoneySum{});
        it = g.cashless.end() - 1;
      }
      add(it->second, close.cashless[i]);
    }
    add(g.difference, close.difference);
  }

  // The close's own figures against the takings counted again from its lines.
  void check(const CloseTakings& taken) {
    // Counts the close again over all its days, including days outside the period, because the
    // close's own figures cover them too.
    const CloseSummary& c = taken.close;
    std::map<std::string, rt::MoneySum> byRate;
    rt::MoneySum sales, without, paidIn, paidOut;
    for (const DayTakings& day : taken.days) {
      for (const SalesSum& s : day.sales) {
        add(sales, s.amount);
        add(s.rate.empty() ? without : byRate[s.rate], s.amount);
      }
      for (const Movement& m : day.movements)
        add(m.role == Role::PaidIn ? paidIn : paidOut, m.amount);
    }
    // The close's first rate column is the highest rate, the second all others together.
    std::string first;
    for (const auto& [rate, sum] : byRate) {
      // Compared as numbers because the map sorts the rates as text, where "10" comes before "8".
      // With sales at both, 10 becomes `first` and fills rate1, and 8 goes to rate2.
      if (first.empty() || Percent(rate).value_or(0) > Percent(first).value_or(0)) first = rate;
    }
    rt::MoneySum rate1, rate2;
    for (const auto& [rate, sum] : byRate) add(rate == first ? rate1 : rate2, sum);
    // Once a refusal is set, later differences are passed over, for this close and those after it,
    // so the owner reads the first one found.
    auto differs = [&](std::string_view what, const rt::MoneySum& counted,
                       const rt::MoneySum& written) {
      if (!out_.refusal.empty() || counted == written) return;
      out_.refusal = "精算 No." + std::to_string(c.number) + " の" + std::string(what) +
                     "が、記録から数え直すと " +
                     (counted.overflow ? "桁あふれ" : Yen(counted.value)) + " 円で、精算の " +
                     (written.overflow ? "桁あふれ" : Yen(written.value)) +
                     " 円と合いません。記録が精算のあとで変わっています。";
    };
    differs("売上金額", sales, c.sales);
    differs("税率" + (first.empty() ? c.rate1 : first) + "%の対象額", rate1, c.rate1Sum);
    differs("税率" + c.rate2 + "%の対象額", rate2, c.rate2Sum);
    differs("税込なし売上", without, c.withoutTax);
    differs("入金額", paidIn, c.paidIn);
    differs("出金額", paidOut, c.paidOut);
    // The lines give no count of cashless takings to compare with, so just an overflow is refused,
    // by setting it against an empty sum.
    for (std::size_t i = 0; i < c.cashless.size(); ++i) {
      if (c.cashless[i].overflow)
        differs(std::string(record::kCashlessKinds.at(i)), {}, c.cashless[i]);
    }
    if (c.difference.overflow) differs("過不足", {}, c.difference);
  }

  void emit(const Gathered& g) {
    if (g.empty()) return;
    // The number is one more than the entries stored so far. An entry that ends up without
    // postings is not stored, so its number goes to the next and the file has no gaps.
    Entry e{static_cast<std::int64_t>(out_.entries.size()) + 1, g.date, g.unit, {}};
    std::vector<std::pair<TaxClass, rt::MoneySum>> sales = g.sales;
    std::stable_sort(sales.begin(), sales.end(), [](const auto& a, const auto& b) {
      return ClassOrder(a.first) < ClassOrder(b.first);
    });
    for (const auto& [c, sum] : sales) {
      const std::optional<std::int64_t> yen = wholeYen(sum, g, "売上 " + ClassWords(c));
      if (!yen || *yen == 0) continue;
      // Tax is taken from the amount without its sign, so a net refund holds the same tax as a
      // sale of that size: 1,000 yen at 10% holds 90.9, booked as 90, and -1,000 gives the same 90
      // on the debit side.
      const std::int64_t magnitude = *yen < 0 ? -*yen : *yen;
      const std::int64_t tax =
          c.kind == TaxClassKind::None
              ? 0
              : rt::TaxIncluded(rt::Money::fromRaw(magnitude * rt::Money::kScale),
                                rt::Money::fromRaw(std::int64_t{c.percent} * rt::Money::kScale))
                        .raw /
                    rt::Money::kScale;
      e.postings.push_back(
          Posting{Account::Sales, *yen < 0, magnitude, tax, c, "", "売上 " + ClassWords(c)});
    }
    for (const auto& [kind, sum] : g.cashless) {
      const std::optional<std::int64_t> yen = wholeYen(sum, g, kind);
      if (!yen || *yen == 0) continue;
      // The sales postings put the full takings into cash, and this takes the cashless part out
      // again. With sales of 10,000 and 3,000 by card, cash is left with 7,000.
      e.postings.push_back(
          Posting{Account::Receivable, *yen > 0, *yen < 0 ? -*yen : *yen, 0, {}, kind, kind});
    }
    // Each movement keeps its own posting, so its reason survives; those paid in come first, then
    // those paid out, each in the order gathered.
    for (const Role role : {Role::PaidIn, Role::PaidOut}) {
      for (const Movement& m : g.movements) {
        if (m.role != role) continue;
        const bool in = role == Role::PaidIn;
        const std::string what =
            std::string(in ? "入金" : "出金") + (m.reason.empty() ? "" : " ") + m.reason;
        const std::optional<std::int64_t> yen = wholeYen(m.amount, g, what);
        if (!yen || *yen == 0) continue;
        // A negative 入金 takes cash out: the side turns.
        const bool debit = in ? *yen < 0 : *yen > 0;
        e.postings.push_back(Posting{in ? Account::PaidIn : Account::PaidOut,
                                     debit,
                                     *yen < 0 ? -*yen : *yen,
                                     0,
                                     {},
                                     "",
                                     what});
      }
    }
    if (const std::optional<std::int64_t> yen = wholeYen(g.difference, g, "過不足");
        yen && *yen != 0) {
      // Brings booked cash to what was counted: +200 credits Surplus with 200, and -200 debits
      // Shortage with 200.
      const bool over = *yen > 0;
      e.postings.push_back(Posting{over ? Account::Surplus : Account::Shortage,
                                   !over,
                                   over ? *yen : -*yen,
                                   0,
                                   {},
                                   "",
                                   over ? "現金過剰" : "現金不足"});
    }
    if (!e.postings.empty()) out_.entries.push_back(std::move(e));
  }

 private:
  // Overflow is passed on to the total and the value cleared, so a partial figure can't be taken
  // for a real one.
  static void add(rt::MoneySum& into, const rt::MoneySum& s) {
    if (s.overflow) {
      into.overflow = true;
      into.value = {};
    } else {
      into.add(s.value);
    }
  }

  // The same text is kept once, since several closes can hold sales of the same day and rate.
  void note(std::string text) {
    if (std::find(out_.notes.begin(), out_.notes.end(), text) == out_.notes.end()) {
      out_.notes.push_back(std::move(text));
    }
  }

  // Gives the sum in yen, or nullopt after noting why it can't be booked. Callers just skip the
  // posting on nullopt, relying on the refusal to empty the result later.
  std::optional<std::int64_t> wholeYen(const rt::MoneySum& sum, const Gathered& g,
                                       std::string_view what) {
    auto refuse = [&](const std::string& why) {
      if (out_.refusal.empty()) {
        out_.refusal = g.date + "（" + g.unit + "）の" + std::string(what) + "は" + why;
      }
      return std::nullopt;
    };
    if (sum.overflow) return refuse("桁あふれしていて書き出せません。");
    // Catches fractions of either sign, as the remainder of a negative amount is negative and not
    // zero.
    if (sum.value.raw % rt::Money::kScale != 0) {
      return refuse(" " + Yen(sum.value) + " 円で、1 円未満の端数があるため書き出せません。");
    }
    const std::int64_t yen = sum.value.raw / rt::Money::kScale;
    if (yen > kMaxYen || yen < -kMaxYen)
      return refuse(" " + Yen(sum.value) + " 円で、仕訳の金額の桁（9 桁）を超えています。");
    return yen;
  }

  std::span<const record::RatesInForce> rates_;
  Entries& out_;
};

}  // namespace

bool IsDate(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (const std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u}) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  // The shape and digits are checked by now, as DateKeyOf needs. The key is then split again:
  // 20261201 gives 2026, 12 and 1.
  const std::int32_t key = DateKeyOf(text);
  const int y = key / 10000, m = key / 100 % 100, d = key % 100;
  // Must come before the table of days, which the month indexes.
  if (m < 1 || m > 12 || d < 1) return false;
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  // 2028-02-29 passes because 2028 divides by 4; 2100-02-29 fails because 2100 divides by 100 but
  // not by 400.
  return d <= kDays[static_cast<std::size_t>(m - 1)] + (m == 2 && leap ? 1 : 0);
}

Entries BuildEntries(std::span<const CloseTakings> closes, const Period& period,
                     std::span<const record::RatesInForce> rates) {
  Entries out;
  Builder builder(rates, out);
  // Comparing as text gives calendar order because the dates have a fixed width with leading
  // zeros.
  auto inPeriod = [&](std::string_view date) { return date >= period.from && date <= period.to; };
  if (period.grouping == Grouping::PerClose) {
    for (const CloseTakings& taken : closes) {
      if (!inPeriod(taken.close.day())) continue;
      builder.check(taken);
      Gathered g;
      g.date = taken.close.day();
      g.unit = "精算No." + std::to_string(taken.close.number);
      // Days before the close's own day go into the same entry, under the close's date, but their
      // tax class still follows the day of each sale.
      for (const DayTakings& day : taken.days) builder.addSales(g, day);
      builder.addClose(g, taken.close);
      builder.emit(g);
    }
  } else {
    // Sorted by date, so entries are numbered in calendar order whatever the order of the closes.
    std::map<std::string, Gathered> byDay;
    auto day = [&](const std::string& date) -> Gathered& {
      Gathered& g = byDay[date];
      g.date = date;
      g.unit = "日計";
      return g;
    };
    for (const CloseTakings& taken : closes) {
      // A close may span the edge of the period. If it ends on 2 December and the period on 1
      // December, its sales of the 1st are booked and the close is checked, but its cashless
      // takings and difference are left out, as they belong to the 2nd.
      bool touches = inPeriod(taken.close.day());
      for (const DayTakings& d : taken.days) {
        if (!inPeriod(d.date)) continue;
        touches = true;
        builder.addSales(day(d.date), d);
      }
      if (touches) builder.check(taken);
      if (inPeriod(taken.close.day())) builder.addClose(day(taken.close.day()), taken.close);
    }
    for (const auto& [date, g] : byDay) builder.emit(g);
  }
  // One refusal voids the whole export, including entries built before it; the notes stay.
  if (!out.refusal.empty()) out.entries.clear();
  return out;
}

}  // namespace zeko::books
