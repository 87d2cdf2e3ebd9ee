// A day's record lines as the writer makes them, for the tests' tables: at 10:MM on 2026-12-22,
// numbered and written by the given run. One home for the builders every record test uses.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "record/line.h"

namespace zeko::test::lines {

// "2026-12-22T10:05:00+09:00" for minute 5.
inline std::string At(int minute) {
  return "2026-12-22T10:" + std::string(minute < 10 ? "0" : "") + std::to_string(minute) +
         ":00+09:00";
}

// The line as the record reads it back, with its values; a line no reader would take (a total
// that is no number) as it was made.
inline record::Line Read(record::Line made) {
  if (made.kind == record::Kind::Damaged) return made;
  const std::string text = record::FormatLine(made);
  std::optional<record::Line> read =
      record::ParseLine(std::string_view(text).substr(0, text.size() - 2));
  return read ? std::move(*read) : made;
}

// Lines made by hand as the record reads them back.
inline std::vector<record::Line> ReadAll(std::span<const record::Line> made) {
  std::vector<record::Line> read;
  read.reserve(made.size());
  for (const record::Line& line : made) read.push_back(Read(line));
  return read;
}

inline record::Line Made(record::Kind kind, int minute, std::int64_t n, std::string inst,
                         std::string total) {
  record::Line l;
  l.kind = kind;
  l.time = At(minute);
  l.number = n;
  l.instance = std::move(inst);
  l.total = std::move(total);
  return l;
}

inline record::Line Start(int minute, std::int64_t n, std::string inst) {
  return Read(Made(record::Kind::Start, minute, n, std::move(inst), "0"));
}

inline record::Line End(int minute, std::int64_t n, std::string inst, std::string total) {
  return Read(Made(record::Kind::End, minute, n, std::move(inst), std::move(total)));
}

struct SaleSpec {
  std::string keyed, quantity, rate;
  record::DiscountSource source = record::DiscountSource::None;
  int preset = 0;
  std::string tax, amount, total;
  std::string taxKind{};  // "標準", "軽減", or "" as older files have it
};

inline record::Line Sale(int minute, std::int64_t n, std::string inst, const SaleSpec& s) {
  record::Line l = Made(record::Kind::Sale, minute, n, std::move(inst), s.total);
  l.keyed = s.keyed;
  l.quantity = s.quantity;
  l.discountRate = s.rate;
  l.discountSource = s.source;
  l.preset = s.preset;
  l.taxRate = s.tax;
  l.taxKind = s.taxKind;
  l.amount = s.amount;
  return Read(std::move(l));
}

// A sale keyed as it was registered, nothing applied but the tax, if any.
inline record::Line SaleOf(int minute, std::int64_t n, std::string inst, const std::string& amount,
                           std::string total, std::string tax = "", std::string kind = "") {
  return Sale(minute, n, std::move(inst),
              {.keyed = amount,
               .quantity = "",
               .rate = "",
               .tax = std::move(tax),
               .amount = amount,
               .total = std::move(total),
               .taxKind = std::move(kind)});
}

inline record::Line Clear(int minute, std::int64_t n, std::string inst, std::string cleared) {
  record::Line l = Made(record::Kind::Clear, minute, n, std::move(inst), "0");
  l.priorTotal = std::move(cleared);
  return Read(std::move(l));
}

inline record::Line Carry(int minute, std::int64_t n, std::string inst, std::string from,
                          std::string total) {
  record::Line l = Made(record::Kind::CarryOver, minute, n, std::move(inst), total);
  l.fromInstance = std::move(from);
  l.priorTotal = std::move(total);
  return Read(std::move(l));
}

inline record::Line Torn(int minute, std::int64_t n, std::string inst) {
  return Read(Made(record::Kind::Torn, minute, n, std::move(inst), ""));
}

// A day's file holding these lines, a damaged one as its raw text.
inline std::string DayFile(std::span<const record::Line> all) {
  std::string bytes = std::string(record::kByteOrderMark) + std::string(record::HeaderRow());
  for (const record::Line& line : all) {
    bytes += line.kind == record::Kind::Damaged ? line.raw + "\r\n" : record::FormatLine(line);
  }
  return bytes;
}

}  // namespace zeko::test::lines
