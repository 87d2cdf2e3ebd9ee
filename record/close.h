// Closing the till: the period since the last 精算 counted from the record's lines, what the
// operator enters at the close (the float, the cashless takings, the cash counted piece by
// piece), the cash that should be in the drawer and the difference, and the report as text.
// Pure: the files are read and written by close_file.h.
//
// A period is delimited by a mark, the date and 番号 of the last line the previous close took:
// the period holds the lines after that line in its day's file and every line of later days.
// Lines are numbered in file order, so a second close on the same day starts right after the
// first one, and a period may run over midnight into several files.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "record/day_file.h"
#include "record/figures.h"
#include "record/line.h"
#include "record/tenders.h"
#include "runtime/money.h"

namespace zeko::record {

// The last line a close took: 番号 `number` of the file of `date`.
struct CloseMark {
  std::string date;  // "2026-12-22"
  std::int64_t number = 0;
  friend bool operator==(const CloseMark&, const CloseMark&) = default;
};

// One 入金 or 出金 as recorded.
struct CashMovement {
  std::string time;
  rt::Money amount;
  std::string reason;
  friend bool operator==(const CashMovement&, const CashMovement&) = default;
};

// What one tender took in a period: its 支払 lines.
struct TenderFigures {
  Tender tender = Tender::Cash;
  std::size_t count = 0;
  rt::MoneySum sum;  // what it took of the customers' totals (cash net of change)
  friend bool operator==(const TenderFigures&, const TenderFigures&) = default;
};

struct PeriodFigures {
  std::string from, to;  // 日時 of the period's first and last line; "" when it has none
  // The period's last whole line, where the next period starts after; the previous mark when the
  // period has no line, nullopt when no line was ever closed.
  std::optional<CloseMark> through;
  std::size_t sales = 0;
  rt::MoneySum salesSum;
  std::vector<RateFigures> byRate;  // highest rate first, tax rounded once per rate
  rt::MoneySum withoutTax;          // sales registered without 税込
  std::size_t clears = 0;
  rt::MoneySum cleared;
  std::size_t carryIns = 0;
  rt::MoneySum carried;
  std::vector<CashMovement> paidIn, paidOut;
  rt::MoneySum paidInSum, paidOutSum;
  std::size_t damaged = 0;  // lines that could not be read: the figures may lack them
  // What the operator must know before trusting the figures (a clock out of step with the last
  // close, a last close whose end cannot be read); in Japanese, shown with the report.
  std::vector<std::string> notices;
  // 取消 and 返品 in the period (their rates highest first, by rate alone), and what the sales
  // come to without them: net = sales − voids − returns, per rate, the tax once per rate.
  TakenBack voids, returns;
  rt::MoneySum netSum;
  std::vector<RateFigures> netByRate;
  rt::MoneySum netWithoutTax;
  // The tenders customers paid by, in the table's order, only those used. Sales of customers
  // whose tenders were not keyed (older files, no receipt) are not among them.
  std::vector<TenderFigures> tenders;
  rt::MoneySum tendered;  // all of them: the sales paid by keyed tenders
  friend bool operator==(const PeriodFigures&, const PeriodFigures&) = default;
};

// One day's file as read, for counting a period.
struct PeriodDay {
  std::string date;
  const DayRead* day = nullptr;
};

// The figures of the lines after `after` (nullopt: every line) in `days`, oldest first. Days
// before the mark's date are passed over.
PeriodFigures CountPeriod(std::span<const PeriodDay> days, const std::optional<CloseMark>& after);

// The coins and notes counted, largest first.
inline constexpr std::array<int, 10> kDenominations{10000, 5000, 2000, 1000, 500,
                                                    100,   50,   10,   5,    1};
using CashCount = std::array<std::int64_t, kDenominations.size()>;  // pieces of each

// The cashless kinds the shop takes, whose terminals the register does not see: for the sales
// whose tenders were not keyed, the operator enters each one's sum at the close.
inline constexpr std::array<std::string_view, 3> kCashlessKinds{"クレジットカード", "電子マネー",
                                                                "QRコード決済"};
using CashlessSums = std::array<rt::Money, kCashlessKinds.size()>;

// What the operator enters at a close.
struct CloseEntry {
  rt::Money openingFloat;  // 釣銭準備金 at the period's start
  CashlessSums cashless{};
  CashCount count{};
  rt::Money nextFloat;  // 次回釣銭準備金: what stays in the drawer for the next period
  friend bool operator==(const CloseEntry&, const CloseEntry&) = default;
};

// What follows from them. Each sum says whether it overflowed (then its value is 0).
struct CloseFigures {
  // What is no cash in the drawer: the keyed tenders other than cash, and the hand entries.
  rt::MoneySum cashless;
  rt::MoneySum cashSales;   // net sales (sales − 取消 − 返品) − cashless
  rt::MoneySum expected;    // float + cash sales + 入金 − 出金
  rt::MoneySum counted;     // Σ pieces × denomination
  rt::MoneySum difference;  // 過不足: counted − expected
  friend bool operator==(const CloseFigures&, const CloseFigures&) = default;
};
CloseFigures WorkOut(const PeriodFigures& period, const CloseEntry& entry);
rt::MoneySum Counted(const CashCount& count);

// A close as written and printed. A 点検 has number 0 and is never written.
struct Close {
  std::int64_t number = 0;  // 精算番号
  std::string time;         // when it was taken, as the record writes times
  std::string instance;     // the running program that took it
  PeriodFigures period;
  CloseEntry entry;
  CloseFigures figures;
  friend bool operator==(const Close&, const Close&) = default;
};

// The cash that should be in the drawer, as the window and the report call it (the closes
// file keeps its column's older name, 予定現金).
inline constexpr std::string_view kExpectedCaption = "理論在高";

// The report: one caption and one value a line; a caption starting with a full-width space is
// a detail of the line above. Amounts with thousands separators.
struct ReportLine {
  std::string caption, value;
  friend bool operator==(const ReportLine&, const ReportLine&) = default;
};
std::vector<ReportLine> ReportLines(const Close& close);
// The same as text: caption, a tab and value a line, CR LF ends, for the clipboard.
std::string ReportText(const Close& close);

// An amount the operator typed ("30,000", "1500"): whole yen, 0 or more, below 10^12; nullopt
// for anything else. Empty is 0.
std::optional<rt::Money> ParseYen(std::string_view text);
// A number of pieces: digits (empty is 0), at most 9,999,999.
std::optional<std::int64_t> ParsePieces(std::string_view text);

}  // namespace zeko::record
