// A scripted month of a shop's takings for the journal exports' tests: day files written as the
// record writes them and closes worked out and written as the close window does (CountPeriod,
// WorkOut, FormatCloseRow), so that the closes' figures are the ones a real 精算 gives.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "record/close.h"
#include "record/close_file.h"
#include "record/day_file.h"
#include "record/line.h"

namespace zeko::test::books_month {

// A records folder being written day by day.
class Records {
 public:
  explicit Records(std::filesystem::path folder) : folder_(std::move(folder)) {
    std::filesystem::create_directories(folder_);
  }
  const std::filesystem::path& folder() const { return folder_; }

  // A line at "HH:MM" of `date`, numbered on in that day's file.
  void line(const std::string& date, const std::string& hhmm, record::Line l) {
    Day& d = day(date);
    l.time = date + "T" + hhmm + ":00+09:00";
    l.number = ++d.last;
    l.instance = "r0000abcd";
    if (l.total.empty()) l.total = "0";
    d.bytes += record::FormatLine(l);
    write(date, d.bytes);
  }
  void sale(const std::string& date, const std::string& hhmm, const std::string& yen,
            const std::string& rate = "", const std::string& kind = "") {
    record::Line l;
    l.kind = record::Kind::Sale;
    l.keyed = yen;
    l.amount = yen;
    l.taxRate = rate;
    l.taxKind = rate.empty() ? "" : kind;
    line(date, hhmm, l);
  }
  void paid(const std::string& date, const std::string& hhmm, bool in, const std::string& yen,
            const std::string& reason) {
    record::Line l;
    l.kind = in ? record::Kind::PaidIn : record::Kind::PaidOut;
    l.amount = yen;
    l.reason = reason;
    line(date, hhmm, l);
  }

  // A 精算 at `time` ("2026-12-01T21:00:00+09:00") with the cashless takings entered and the
  // cash counted `difference` off what is expected.
  void close(const std::string& time, const record::CashlessSums& cashless,
             std::int64_t difference) {
    std::vector<record::DayRead> reads;
    std::vector<std::string> dates;
    for (const std::string& date : record::RecordedDays(folder_)) {
      reads.push_back(record::ReadDayOf(folder_, date));
      dates.push_back(date);
    }
    std::vector<record::PeriodDay> days;
    for (std::size_t i = 0; i < reads.size(); ++i) days.push_back({dates[i], &reads[i]});
    record::Close c;
    c.number = ++closes_;
    c.time = time;
    c.instance = "r0000abcd";
    c.period = record::CountPeriod(days, mark_);
    c.entry.openingFloat = Yen(30000);
    c.entry.nextFloat = Yen(30000);
    c.entry.cashless = cashless;
    const record::CloseFigures expected = record::WorkOut(c.period, c.entry);
    std::int64_t cash = expected.expected.value.raw / rt::Money::kScale + difference;
    for (std::size_t i = 0; i < record::kDenominations.size(); ++i) {
      c.entry.count[i] = cash / record::kDenominations[i];
      cash %= record::kDenominations[i];
    }
    c.figures = record::WorkOut(c.period, c.entry);
    mark_ = c.period.through;
    std::string row = record::FormatCloseRow(c);
    if (closes_ == 1) {
      row = std::string(record::kByteOrderMark) + std::string(record::CloseHeaderRow()) + row;
    }
    std::ofstream(folder_ / std::string(record::kCloseFileName), std::ios::binary | std::ios::app)
        << row;
  }

  static rt::Money Yen(std::int64_t yen) { return rt::Money::fromRaw(yen * rt::Money::kScale); }

 private:
  struct Day {
    std::string date;
    std::string bytes;
    std::int64_t last = 0;
  };
  Day& day(const std::string& date) {
    for (Day& d : days_) {
      if (d.date == date) return d;
    }
    days_.push_back(
        Day{date, std::string(record::kByteOrderMark) + std::string(record::HeaderRow()), 0});
    return days_.back();
  }
  void write(const std::string& date, const std::string& bytes) {
    std::ofstream(folder_ / record::DayFileName(date), std::ios::binary | std::ios::trunc) << bytes;
  }

  std::filesystem::path folder_;
  std::vector<Day> days_;
  std::optional<record::CloseMark> mark_;
  std::int64_t closes_ = 0;
};

inline std::string Date(int day) {
  return "2026-12-" + std::string(day < 10 ? "0" : "") + std::to_string(day);
}

// December 2026 at a small shop: sales at both rates and without one every day, 入金 and 出金
// now and then, a 精算 each evening with cashless takings and a few yen over or short, two
// closes on the 15th, and the close of the 24th taken after midnight with a sale of the 25th.
inline void December(Records& r) {
  std::uint32_t seed = 12345;
  auto next = [&seed](std::uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  for (int d = 1; d <= 31; ++d) {
    const std::string date = Date(d);
    if (d == 1) r.paid(date, "09:00", true, "10000", "釣銭補充");
    if (d == 25) {
      r.sale(date, "00:10", "1100", "10", "標準");
      r.close(date + "T00:30:00+09:00", {Records::Yen(2200), Records::Yen(540), {}}, 0);
    }
    const std::uint32_t sales = 4 + next(4);
    for (std::uint32_t i = 0; i < sales; ++i) {
      const std::string at =
          std::string(i < 1 ? "0" : "") + std::to_string(9 + i) + ":" + std::to_string(10 + i * 5);
      const std::string yen = std::to_string((next(90) + 5) * 110);
      switch (next(3)) {
        case 0:
          r.sale(date, at, yen, "10", "標準");
          break;
        case 1:
          r.sale(date, at, std::to_string((next(90) + 5) * 108), "8", "軽減");
          break;
        default:
          r.sale(date, at, std::to_string((next(50) + 1) * 100));
          break;
      }
      if (d == 15 && i == 1) {
        r.close(date + "T13:00:00+09:00", {Records::Yen(1100), {}, {}}, 0);
      }
    }
    if (d % 10 == 0) r.paid(date, "18:00", false, std::to_string(d * 120), "文具 ノート");
    if (d == 24) continue;  // closed after midnight, with the first sale of the 25th
    const std::int64_t difference = d % 7 == 0 ? 100 : d % 9 == 0 ? -50 : 0;
    const record::CashlessSums cashless{Records::Yen(static_cast<std::int64_t>(next(3)) * 1100),
                                        Records::Yen(d % 2 == 0 ? 1080 : 0),
                                        Records::Yen(d % 5 == 0 ? 550 : 0)};
    r.close(date + "T21:00:00+09:00", cashless, difference);
  }
}

}  // namespace zeko::test::books_month
