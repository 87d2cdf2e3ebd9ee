// The sales record (売上記録): one CSV line per registration, クリア, carry-over, start and end,
// appended to a file per local date in the folder "records" beside the program.
//
// The file: UTF-8 with a byte-order mark, CR LF line ends, a header row, fields quoted as in
// RFC 4180 where they hold a comma or a quote. A line is written with one append that is flushed
// to disk before the register goes on. A line cut short by a kill (no line end) is recognised by
// the reader, and the next writer first ends it and writes a 破損 line after it, so a torn line is
// never glued to the next one. Nothing that is written is ever rewritten.
//
// Amounts are kept as the texts the screens show (rt::MoneyToText), so the record says exactly
// what the operator saw; the figures convert them with rt::TextToMoney.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/numeric.h"
#include "runtime/platform/platform.h"
#include "runtime/services.h"

namespace zeko::record {

// ---------------------------------------------------------------------------------------------
// Lines

enum class Kind {
  Sale,       // 売上: an amount registered into the total
  Clear,      // クリア: the total set to 0 (answered Yes)
  Start,      // 開始: the program started
  End,        // 終了: the program ended normally
  CarryOver,  // 引継: the last total of an instance that did not end put into the register
  Torn,       // 破損: written by a writer that found the line before it cut short
  Damaged,    // never written: a line the reader cannot take (cut short, or not a record line)
};

// "売上", "クリア", "開始", "終了", "引継", "破損"; "" for Damaged.
std::string_view KindText(Kind kind);

enum class DiscountSource {
  None,    // no discount applied
  Preset,  // one of the three fixed-rate buttons (Line::preset says which)
  Typed,   // the rate typed into the discount field
};

struct Line {
  Kind kind = Kind::Damaged;
  std::string time;         // local, "2026-12-22T19:20:05+09:00"
  std::int64_t number = 0;  // counts the lines of a day's file from 1
  std::string instance;     // the running program that wrote it
  // 売上 only: what was keyed and what was applied to it.
  std::string keyed;         // the sales text before quantity, discount or tax changed it
  std::string quantity;      // the quantity applied; "" when none was
  std::string discountRate;  // "" when no discount was applied
  DiscountSource discountSource = DiscountSource::None;
  int preset = 0;       // 1 to 3 for a preset discount
  std::string taxRate;  // the percentage ("10") when 税込 was applied, else ""
  // 売上: the amount registered; クリア: the total cleared; 引継: the total carried over.
  std::string amount;
  std::string total;         // 合計金額 after the line ("0" after a クリア)
  std::string fromInstance;  // 引継: the instance whose total was carried over
  std::string raw;           // Damaged: the line's text as found (without its line end)
  friend bool operator==(const Line&, const Line&) = default;
};

// The header row, with its CR LF (the byte-order mark is written before it, once per file).
std::string_view HeaderRow();
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// One record line with its CR LF. Line breaks inside a text become spaces: a record line is
// always one line of the file.
std::string FormatLine(const Line& line);
// A line of the file without its line end; nullopt when it is not a well-formed record line.
std::optional<Line> ParseLine(std::string_view text);

// ---------------------------------------------------------------------------------------------
// Reading

// Comfortably above a busy day: a line is about 100 bytes, so this holds over 600,000 lines.
inline constexpr std::size_t kMaxFileBytes = 64u << 20;

// A day's file as read: its bytes and where each line lies. A line is parsed when it is asked
// for, so that a day of any length opens at about the speed of reading the file; a view shows
// the rows it draws, and Figures() goes through the day without building the lines.
//
// A line is Damaged when it does not parse, when it has no line end (the last line, cut short),
// or when a 破損 line follows it.
class DayRead {
 public:
  DayRead() = default;
  explicit DayRead(platform::Status failed) : status(failed) {}
  explicit DayRead(std::string bytes);  // the lines of a file's bytes; status Ok

  platform::Status status = platform::Status::Failed;  // Ok, NotFound, TooLarge, ...

  std::size_t size() const { return spans_.size(); }  // lines, the header left out
  bool empty() const { return spans_.empty(); }
  Line line(std::size_t i) const;
  std::string_view text(std::size_t i) const;  // the line as in the file, without its line end
  std::vector<Line> lines() const;             // every line, in file order
  bool lastLineEnded() const { return lastEnded_; }

 private:
  struct Span {
    std::uint32_t begin, length;
  };
  bool damagedAt(std::size_t i, bool parsed) const;
  std::string bytes_;
  std::vector<Span> spans_;
  bool lastEnded_ = true;  // the file's last line has its line end
};

// Reads a day's file (regular files only, at most kMaxFileBytes).
DayRead ReadDay(const std::filesystem::path& file);
DayRead ParseDay(std::string bytes);  // the same on bytes already read

// "YYYY-MM-DD.csv" for a date "YYYY-MM-DD".
std::string DayFileName(std::string_view date);
// The dates with a record file in the folder, oldest first ("2026-12-22").
std::vector<std::string> RecordedDays(const std::filesystem::path& folder);

// ---------------------------------------------------------------------------------------------
// The day's figures

// A sum of amounts that reports overflow instead of wrapping.
struct Sum {
  rt::Money value;
  bool overflow = false;
  void add(rt::Money amount);
  friend bool operator==(const Sum&, const Sum&) = default;
};

// The tax a tax-inclusive sum holds at a rate: floor(sum × r / (100 + r)) in whole yen,
// integer arithmetic throughout (r may have up to four decimals).
rt::Money TaxIncluded(rt::Money sum, rt::Money ratePercent);

struct RateFigures {
  std::string rate;  // as recorded, "10"
  Sum amounts;       // the amounts registered with 税込 at this rate
  rt::Money tax;     // TaxIncluded(amounts), rounded once for the rate; 0 on overflow
  friend bool operator==(const RateFigures&, const RateFigures&) = default;
};

struct InstanceFigures {
  std::string instance;
  std::string lastTotal;       // 合計金額 after its last line of the day
  bool endedNormally = false;  // its last line of the day is 終了
  bool carriedOver = false;    // another instance took its last total over (引継)
  friend bool operator==(const InstanceFigures&, const InstanceFigures&) = default;
};

struct DayFigures {
  std::size_t sales = 0;                   // count of 売上 lines
  Sum salesSum;                            // all amounts registered
  std::vector<RateFigures> byRate;         // by rate, lowest first
  Sum withoutTax;                          // amounts registered without 税込
  std::vector<InstanceFigures> instances;  // in order of first appearance
  std::size_t damaged = 0;
  friend bool operator==(const DayFigures&, const DayFigures&) = default;
};

// Amounts that are no number (a hand-edited file) are left out of the sums.
DayFigures Figures(std::span<const Line> lines);
DayFigures Figures(const DayRead& day);  // the same, without building the lines
// One more line counted into figures already worked out, by the same rules: what a window open on
// the day uses to follow each new line without reading the day again.
void AddToFigures(DayFigures& figures, const Line& line);
// The same, and in the same pass `each` is told of every line the figures take (neither damaged
// nor 破損), in file order: its position among the day's lines, its instance and its kind.
DayFigures Figures(const DayRead& day,
                   const std::function<void(std::size_t, std::string_view, Kind)>& each);

// ---------------------------------------------------------------------------------------------
// Time

struct LocalTime {
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  int offsetMinutes = 0;  // east of UTC
};
using Clock = std::function<LocalTime()>;
LocalTime SystemNow();
std::string TimeText(const LocalTime& t);  // "2026-12-22T19:20:05+09:00"
std::string DateText(const LocalTime& t);  // "2026-12-22"

// Eight random hexadecimal digits, new for each run of the program.
std::string NewInstanceId();

// ---------------------------------------------------------------------------------------------
// Writing

// Writes the record for one running program. Each line is appended to its date's file with one
// write, flushed to disk, before the call returns. It never throws and never stops the caller:
// a line that cannot be written is kept, in order, and written first at the next line, at
// flush() and at the end.
//
// The day's number goes on from the highest number in the file: the writer reads the file when
// it first writes to a date and again whenever the file has grown by someone else's lines since
// its own last line; otherwise it counts on by itself.
class Writer : public rt::SaleLog {
 public:
  // folder: the records folder, made when the first line is written.
  explicit Writer(std::filesystem::path folder, Clock clock = SystemNow,
                  std::string instance = NewInstanceId());

  // rt::SaleLog
  void started() override;
  void registered(const rt::SaleRecordEntry& sale) override;
  void cleared(std::string_view clearedTotal) override;
  void ended() override;
  // The window's 引き継ぐ: `total` of instance `from` put into the register's "0" total.
  void carriedOver(std::string_view from, std::string_view total);

  // Tries the unwritten lines now; true when none are left.
  bool flush();

  struct Failure {
    std::size_t unwritten = 0;                       // lines kept in memory, not yet in the file
    platform::Status status = platform::Status::Ok;  // of the last attempt that failed
    std::string reason;  // in Japanese, for the window ("書き込みが許可されていません"); "" if none
    friend bool operator==(const Failure&, const Failure&) = default;
  };
  const Failure& failure() const { return failure_; }

  // Called with each line as it reaches the file, in file order, with its number.
  void setListener(std::function<void(const Line&)> listener) { listener_ = std::move(listener); }
  // Called whenever failure() changes: a line could not be written, or all are written again.
  void setFailureListener(std::function<void(const Failure&)> listener) {
    failureListener_ = std::move(listener);
  }

  const std::string& instance() const { return instance_; }
  const std::filesystem::path& folder() const { return folder_; }
  std::filesystem::path fileFor(std::string_view date) const { return folder_ / DayFileName(date); }
  std::string lastTotal() const { return total_; }  // 合計金額 after this writer's last line

 private:
  struct Pending {
    std::string date;
    Line line;  // number given when it is written
  };
  void add(Line line);
  bool writeAll();
  platform::Status writeOne(platform::AppendFile& file, Pending& pending, const std::string& date);
  void fail(platform::Status status);

  std::filesystem::path folder_;
  Clock clock_;
  std::string instance_;
  std::string total_ = "0";
  std::deque<Pending> pending_;
  Failure failure_;
  std::function<void(const Line&)> listener_;
  std::function<void(const Failure&)> failureListener_;
  // The day file as this writer last left it: when it has not grown since, no one else wrote.
  std::string date_;
  std::uint64_t size_ = 0;
  std::int64_t number_ = 0;  // the last number in date_'s file
  bool ended_ = false;
};

}  // namespace zeko::record
