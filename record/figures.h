// The day's figures: how many sales and how much, per tax rate, which runs wrote and how each
// left its total; worked out from the lines, or kept up to date as a day's file grows.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "record/day_file.h"
#include "record/line.h"
#include "runtime/money.h"

namespace zeko::record {

struct RateFigures {
  std::string rate;      // as recorded, "10"
  rt::MoneySum amounts;  // the amounts registered with a tax key at this rate
  rt::Money tax;         // rt::TaxIncluded(amounts), rounded once for the rate; 0 on overflow
  std::string kind{};    // "標準" or "軽減"; "" for lines of older files, which did not say
  std::optional<rt::Money> percent{};  // the rate as a number; nullopt for a text that is none
  // Equal by what they show: the percent follows from the rate's text.
  friend bool operator==(const RateFigures& a, const RateFigures& b) {
    return a.rate == b.rate && a.amounts == b.amounts && a.tax == b.tax && a.kind == b.kind;
  }
};

struct InstanceFigures {
  std::string instance;
  std::string lastTotal;       // 合計金額 after its last line of the day
  bool endedNormally = false;  // its last line of the day is 終了
  bool carriedOver = false;    // another instance took its last total over (引継)
  friend bool operator==(const InstanceFigures&, const InstanceFigures&) = default;
};

// 取消 or 返品 lines: how many, and the sales they take back, by rate and kind as the sales are.
struct TakenBack {
  std::size_t count = 0;
  rt::MoneySum sum;
  std::vector<RateFigures> byRate;  // lowest rate first, tax rounded once per rate
  rt::MoneySum withoutTax;
  friend bool operator==(const TakenBack&, const TakenBack&) = default;
};

struct DayFigures {
  std::size_t sales = 0;  // count of 売上 lines
  rt::MoneySum salesSum;  // all amounts registered
  // By rate and its kind, lowest rate first: a standard and a reduced rate of the same percent
  // are summed apart.
  std::vector<RateFigures> byRate;
  rt::MoneySum withoutTax;                 // amounts registered without 税込
  std::vector<InstanceFigures> instances;  // in order of first appearance
  std::size_t damaged = 0;
  // The sales above are every 売上 line; these take some of them back.
  TakenBack voids, returns;
  friend bool operator==(const DayFigures&, const DayFigures&) = default;
};

// Amounts that are no number (a hand-edited file) are left out of the sums.
DayFigures Figures(std::span<const Line> lines);
DayFigures Figures(const DayRead& day);  // the same, without building the lines

// `from` less `taken` per rate and kind (a group of either side alone stays, negated for
// `taken`), the tax worked out again once per group, lowest rate first.
std::vector<RateFigures> LessByRate(std::span<const RateFigures> from,
                                    std::span<const RateFigures> taken);
// The sales left once the voided ones are out: the count, the sums and the rates without them.
DayFigures WithoutVoids(const DayFigures& figures);

// The groups of one percentage taken together whatever their kind, the tax worked out again
// once for each rate: for the till's close, whose columns are by rate alone. Lowest first.
std::vector<RateFigures> ByRateAlone(std::span<const RateFigures> byRate);

// The figures of a day's file, kept up to date as the file grows: follow() counts only the
// lines the day gained since the last call, so a window open on a long day follows each new
// line without going through the day again. It also knows where each run started and wrote
// last, for the carry-over.
class RunningFigures {
 public:
  RunningFigures() = default;
  explicit RunningFigures(const DayRead& day) { follow(day); }
  // `day` is the day counted before, extended since (DayRead::extend).
  void follow(const DayRead& day);
  // For a period over several days instead: counts `day`'s lines from `from` on as they stand,
  // each judged within its own day, on top of those counted so far; `each` (if given) is told
  // every line that is not damaged, 破損 markers included. Not to be mixed with follow().
  void add(const DayRead& day, std::size_t from,
           const std::function<void(const LineFields&)>& each = {});
  DayFigures figures() const;
  // The position among the day's lines of each instance's 開始 line (the last one if several),
  // and of its last line.
  std::optional<std::size_t> startOf(std::string_view id) const;
  std::optional<std::size_t> lastLineOf(std::string_view id) const;

 private:
  friend DayFigures Figures(std::span<const Line> lines);
  struct Places {
    std::size_t start = 0, last = 0;
    bool started = false;
    bool wrote = false;  // a run known only as the one carried from has no line of its own
  };
  struct Counted {
    DayFigures figures;          // byRate without its taxes, in the order the rates came
    std::vector<Places> places;  // beside figures.instances
    std::size_t last = 0;        // the instance asked for last: nearly always the next one too
    void count(const LineFields& line, std::size_t at);
    InstanceFigures& instance(std::string_view id);
    static rt::MoneySum& rate(std::vector<RateFigures>& into, std::string_view text,
                              rt::TaxKind kind, std::optional<rt::Money> percent);
  };
  static void countLines(const DayRead& day, std::size_t from, std::size_t to, Counted& into,
                         const std::function<void(const LineFields&)>& each = {});

  // A line is settled once the line after it is whole: only then is it known whether that one
  // marks it torn. The last lines are counted again on top of the settled ones at each follow().
  Counted settled_;
  std::size_t settledLines_ = 0;
  Counted shown_;
};

}  // namespace zeko::record
