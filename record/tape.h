// The day's tape as the record's window shows it: rows an operator reads at a glance, the day's
// figures kept up to date line by line, the change due at the counter, and whether a total lost
// in a crash can be carried over. Pure text in, text out: the window only draws what this gives.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "record/figures.h"
#include "record/line.h"

namespace zeko::record {

// "2026-12-22T19:20:05+09:00" -> "19:20:05"; any other text as it is.
std::string TimeOfDay(std::string_view time);

// How a row is set apart from the sales around it.
// Voided: a sale a later 取消 took back (the window marks it; ToRow alone cannot know).
enum class RowKind { Sale, Clear, StartEnd, CarryOver, Receipt, Void, Return, Voided, Damaged };

enum class Column { Time, Number, Kind, What, Amount, Total, Instance };
inline constexpr std::size_t kColumns = 7;
inline constexpr std::array<std::string_view, kColumns> kColumnTitles{
    "時刻", "番号", "種別", "内容", "金額", "合計金額", "起動"};

struct TapeRow {
  RowKind kind = RowKind::Damaged;
  std::array<std::string, kColumns> cells;
  friend bool operator==(const TapeRow&, const TapeRow&) = default;
};

// What was keyed and applied, in the order the register applies it:
// "1,000 × 2  −10%(固定1)  税込5%", or "1,000  軽減8%" where the reduced rate's key added the tax.
std::string SaleWords(const Line& line);
// A sale at the reduced rate: its 内容 ends in the receipt's mark ("1,000  軽減8%※").
bool IsReducedSale(const Line& line);
TapeRow ToRow(const Line& line);

// Tab-separated text with a header row and CR LF line ends, for a spreadsheet. Tabs and line
// breaks inside a cell become spaces, so every row stays one row.
std::string TabSeparated(std::span<const Line> lines, std::span<const std::size_t> rows);
std::string TabSeparated(std::span<const Line> lines);

// The figures as the window lists them: a caption and a value, amounts with separators.
struct FigureLine {
  std::string caption, value;
  friend bool operator==(const FigureLine&, const FigureLine&) = default;
};
// Per rate the kind says which key added it: "標準 10% 対象", "軽減 8% 対象"; lines of older
// files, which did not say, are "税込 10% 対象".
std::vector<FigureLine> FigureLines(const DayFigures& figures);
// The figures as the window lists them, for a spreadsheet: a row naming the day, then one row
// of caption and value each, tab-separated, CR LF line ends.
std::string FiguresText(std::string_view date, std::span<const FigureLine> lines);
// Whether any sale of the figures was at the reduced rate (the window then shows the legend).
bool HasReducedSales(const DayFigures& figures);

// The register's total with what each rate holds, as a simplified invoice words it:
//   合計 2,180円
//   （8%対象 1,080円 内消費税 80円）
//   （10%対象 1,100円 内消費税 100円）
// worked out from this run's own sales since its last クリア in the day's record, and given only
// when they add up to the register's total.
struct TotalBreakdown {
  enum class Problem {
    None,
    NoSales,      // nothing sold since the last クリア
    CarriedOver,  // the total holds a total carried over from another run
    Differs,      // the record's sales do not make the register's total
    Overflow,
  };
  Problem problem = Problem::None;
  std::string text;  // the copy when problem is None, else why there is none
  friend bool operator==(const TotalBreakdown&, const TotalBreakdown&) = default;
};
TotalBreakdown BreakdownOf(const DayRead& day, std::string_view self,
                           std::string_view registerTotal);
// A total that the previous run left behind without ending normally: the instance whose last
// line came last before this program's own start line. One that wrote after that line is still
// running beside this one, not lost; an older run's loss is not the previous run's.
struct CarryOverOffer {
  std::string instance;
  std::string total;
  friend bool operator==(const CarryOverOffer&, const CarryOverOffer&) = default;
};
//
// isLive tells whether an instance is running now (it holds its run lock): a live run is never
// offered, and no older run's total is offered in its place. dayBefore: the figures of the last
// day recorded before this one, for a run that crashed before midnight and left no line today;
// it is looked at only when no other run wrote today before this one started.
std::optional<CarryOverOffer> FindCarryOver(
    const RunningFigures& day, std::string_view self,
    const std::function<bool(std::string_view)>& isLive = {},
    const RunningFigures* dayBefore = nullptr);
// "前回は正常に終了していません。最後の合計金額: 12,345"
std::string CarryOverText(const CarryOverOffer& offer);

// Why 引き継ぐ cannot put the total in now; nullopt when it can. registerTotal is the register's
// 合計金額 text, nullopt while the register screen is not shown.
std::optional<std::string> CarryOverRefusal(const std::optional<std::string>& registerTotal);

// The change at the counter, in whole yen: the amount due is the register's total cut at the
// decimal point (no coin pays a fraction of a yen).
struct ChangeDue {
  enum class State { Empty, NotANumber, Short, Exact, Change };
  State state = State::Empty;
  std::int64_t yen = 0;  // the change, or the amount still short
  std::string text;      // "お釣り 1,500 円", "不足 200 円", ...
  friend bool operator==(const ChangeDue&, const ChangeDue&) = default;
};
// tendered: what the operator typed (digits, thousands separators allowed); total: 合計金額.
ChangeDue ChangeFor(std::string_view tendered, std::string_view total);

// The hint when a rate in the settings, standard or reduced, is not the one in force on that
// date (MatchSettings); "" when both are.
std::string TaxRateHint(int standard, int reduced, std::int32_t date);
// "2026-12-22" -> DateKey; 0 for any other text.
std::int32_t DateKeyOf(std::string_view date);

}  // namespace zeko::record
