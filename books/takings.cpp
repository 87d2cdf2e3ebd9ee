#include "books/takings.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <system_error>

#include "record/close_file.h"

namespace zeko::books {

namespace {

// The fields of one CSV line, quotes as RFC 4180 has them; nullopt for a quote out of place.
std::optional<std::vector<std::string>> SplitCsv(std::string_view text) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c != '"') {
        fields.back() += c;
      } else if (i + 1 < text.size() && text[i + 1] == '"') {
        fields.back() += '"';
        ++i;
      } else {
        quoted = false;
        if (i + 1 < text.size() && text[i + 1] != ',') return std::nullopt;
      }
    } else if (c == ',') {
      fields.emplace_back();
    } else if (c == '"' && fields.back().empty()) {
      quoted = true;
    } else if (c == '"') {
      return std::nullopt;
    } else {
      fields.back() += c;
    }
  }
  if (quoted) return std::nullopt;
  return fields;
}

std::optional<std::int64_t> Whole(std::string_view text) {
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// A date column as the close wrote it ("2026-12-26"), or as a spreadsheet saves it back
// ("2026/12/26", "2026/1/5"); nullopt for anything else.
std::optional<std::string> IsoDate(std::string_view text) {
  int parts[3] = {0, 0, 0};
  std::size_t at = 0;
  for (int i = 0; i < 3; ++i) {
    const std::size_t end = i < 2 ? text.find_first_of("-/", at) : text.size();
    if (end == std::string_view::npos || end == at) return std::nullopt;
    const auto [ptr, ec] = std::from_chars(text.data() + at, text.data() + end, parts[i]);
    if (ec != std::errc{} || ptr != text.data() + end) return std::nullopt;
    at = end + 1;
  }
  if (parts[0] < 1000 || parts[0] > 9999 || parts[1] < 1 || parts[1] > 12 || parts[2] < 1 ||
      parts[2] > 31) {
    return std::nullopt;
  }
  auto two = [](int n) { return std::string(n < 10 ? "0" : "") + std::to_string(n); };
  return std::to_string(parts[0]) + "-" + two(parts[1]) + "-" + two(parts[2]);
}

// An amount column: an empty or unreadable one (an overflowed sum is written empty) is no
// amount the books may use.
rt::MoneySum Sum(std::string_view text) {
  rt::MoneySum sum;
  if (const std::optional<rt::Money> m = rt::MoneyOf(text)) {
    sum.add(*m);
  } else {
    sum.overflow = true;
  }
  return sum;
}

// Where a close's lines begin or end in a day's file: after the last whole line numbered at or
// below `through`, as the close found it.
std::size_t After(const record::DayRead& day, std::int64_t through) {
  std::size_t at = 0;
  for (std::size_t i = 0; i < day.size(); ++i) {
    if (day.damaged(i)) continue;
    const std::optional<record::Line> line = record::ParseLine(day.text(i));
    if (line && line->number <= through) at = i + 1;
  }
  return at;
}

TaxKey KeyOf(const record::Line& line) {
  if (line.taxRate.empty()) return TaxKey::None;
  if (line.taxKind == "標準") return TaxKey::Standard;
  if (line.taxKind == "軽減") return TaxKey::Reduced;
  return TaxKey::Unsaid;
}

void Count(const record::Line& line, DayTakings& into) {
  const TakingKind* kind = TakingKindOf(line.kind);
  if (!kind) return;
  // Amounts that are no number (a hand-edited file) are left out, as the close left them out.
  const std::optional<rt::Money> read = rt::MoneyOf(line.amount);
  if (!read) return;
  const rt::Money amount = rt::Money::fromRaw(kind->sign * read->raw);
  if (kind->role == Role::Sale) {
    const TaxKey key = KeyOf(line);
    auto it = std::find_if(into.sales.begin(), into.sales.end(), [&](const SalesSum& s) {
      return s.key == key && s.rate == line.taxRate;
    });
    if (it == into.sales.end()) {
      into.sales.push_back(SalesSum{key, line.taxRate, {}});
      it = into.sales.end() - 1;
    }
    it->amount.add(amount);
    return;
  }
  rt::MoneySum sum;
  sum.add(amount);
  into.movements.push_back(Movement{kind->role, line.time, sum, line.reason});
}

// The lines [begin, end) of a day's file as one day's takings.
DayTakings CountDay(const DaySource& source, std::size_t begin, std::size_t end) {
  DayTakings day{source.date, {}, {}};
  for (std::size_t i = begin; i < end; ++i) {
    const record::Line line = source.day->line(i);
    if (line.kind != record::Kind::Damaged) Count(line, day);
  }
  return day;
}

}  // namespace

std::string CloseSummary::day() const {
  const std::string& at = to.empty() ? time : to;
  return at.substr(0, std::min<std::size_t>(at.size(), 10));
}

const TakingKind* TakingKindOf(record::Kind kind) {
  for (const TakingKind& k : kTakingKinds) {
    if (k.kind == kind) return &k;
  }
  return nullptr;
}

std::vector<CloseSummary> ParseCloses(std::string_view bytes) {
  if (bytes.starts_with(record::kByteOrderMark)) {
    bytes.remove_prefix(record::kByteOrderMark.size());
  }
  std::vector<std::string_view> lines;
  std::size_t begin = 0;
  // Only lines with their line end: what follows the last one may be a row cut short.
  for (std::size_t lf; (lf = bytes.find('\n', begin)) != std::string_view::npos; begin = lf + 1) {
    std::string_view text = bytes.substr(begin, lf - begin);
    if (text.ends_with('\r')) text.remove_suffix(1);
    lines.push_back(text);
  }
  std::vector<CloseSummary> out;
  if (lines.empty()) return out;
  const auto header = SplitCsv(lines.front());
  if (!header) return out;
  std::map<std::string, std::size_t, std::less<>> column;
  for (std::size_t i = 0; i < header->size(); ++i) column.emplace((*header)[i], i);
  // A newer row under an older file's header: the columns past the header are named as a new
  // file's header names them.
  std::string_view newest = record::CloseHeaderRow();
  while (newest.ends_with('\r') || newest.ends_with('\n')) newest.remove_suffix(1);
  const auto names = SplitCsv(newest);
  if (names) {
    for (std::size_t i = header->size(); i < names->size(); ++i) column.emplace((*names)[i], i);
  }

  for (std::size_t n = 1; n < lines.size(); ++n) {
    const auto fields = SplitCsv(lines[n]);
    // A newer row under an older file's header: the columns the header names keep their places.
    if (!fields || fields->size() < header->size()) continue;
    auto at = [&](std::string_view name) -> std::string_view {
      const auto it = column.find(name);
      return it == column.end() || it->second >= fields->size()
                 ? std::string_view()
                 : std::string_view((*fields)[it->second]);
    };
    const std::optional<std::int64_t> number = Whole(fields->front());
    // A row cut short inside its last field does not repeat its number there.
    if (!number || *number < 1 || fields->back() != fields->front()) continue;
    CloseSummary c;
    c.number = *number;
    c.time = at("日時");
    c.from = at("期間開始");
    c.to = at("期間終了");
    if (!at("終了日付").empty()) {
      const std::optional<std::int64_t> through = Whole(at("終了番号"));
      const std::optional<std::string> date = IsoDate(at("終了日付"));
      if (!through || !date) {
        c.unreadable = "終了日付・終了番号「" + std::string(at("終了日付")) + " " +
                       std::string(at("終了番号")) + "」";
      } else {
        c.through = record::CloseMark{*date, *through};
      }
    }
    c.sales = Sum(at("売上金額"));
    c.rate1 = at("税率1");
    c.rate2 = at("税率2");
    c.rate1Sum = c.rate1.empty() ? rt::MoneySum{} : Sum(at("税率1対象額"));
    c.rate2Sum = c.rate2.empty() ? rt::MoneySum{} : Sum(at("税率2対象額"));
    c.withoutTax = Sum(at("税込なし売上"));
    // With voids and returns the takings are what is left of the sales: the row's net columns,
    // which a recount of the sales, voids and returns gives again.
    if (!at("純売上金額").empty() || !at("取消件数").empty()) {
      c.sales = Sum(at("純売上金額"));
      c.rate1Sum = c.rate1.empty() ? rt::MoneySum{} : Sum(at("純売上税率1対象額"));
      c.rate2Sum = c.rate2.empty() ? rt::MoneySum{} : Sum(at("純売上税率2対象額"));
      c.withoutTax = c.sales;
      for (const rt::MoneySum* taxed : {&c.rate1Sum, &c.rate2Sum}) {
        if (taxed->overflow || c.withoutTax.overflow) {
          c.withoutTax = {};
          c.withoutTax.overflow = true;
        } else {
          c.withoutTax.add(rt::Money::fromRaw(-taxed->value.raw));
        }
      }
    }
    c.paidIn = Sum(at("入金額"));
    c.paidOut = Sum(at("出金額"));
    for (const std::string_view kind : record::kCashlessKinds) c.cashless.push_back(Sum(at(kind)));
    c.difference = Sum(at("過不足"));
    const bool seen = std::any_of(out.begin(), out.end(),
                                  [&](const CloseSummary& o) { return o.number == c.number; });
    if (!seen) out.push_back(std::move(c));
  }
  std::sort(out.begin(), out.end(),
            [](const CloseSummary& a, const CloseSummary& b) { return a.number < b.number; });
  return out;
}

std::vector<CloseTakings> CountTakings(std::span<const CloseSummary> closes,
                                       std::span<const DaySource> days) {
  std::vector<CloseTakings> out;
  std::optional<record::CloseMark> after;
  for (const CloseSummary& close : closes) {
    CloseTakings taken{close, {}};
    const std::optional<record::CloseMark>& through = close.through;
    // A close with no new lines keeps the previous mark: it took nothing.
    if (through && through != after) {
      for (const DaySource& d : days) {
        if (!d.day || d.date > through->date || (after && d.date < after->date)) continue;
        const std::size_t begin = after && d.date == after->date ? After(*d.day, after->number) : 0;
        const std::size_t end =
            d.date == through->date ? After(*d.day, through->number) : d.day->size();
        if (begin >= end) continue;
        DayTakings day = CountDay(d, begin, end);
        if (!day.sales.empty() || !day.movements.empty()) taken.days.push_back(std::move(day));
      }
    }
    if (through) after = through;
    out.push_back(std::move(taken));
  }
  return out;
}

std::vector<std::string> UnclosedDays(std::span<const CloseSummary> closes,
                                      std::span<const DaySource> days, std::string_view from,
                                      std::string_view to) {
  std::optional<record::CloseMark> after;
  for (const CloseSummary& c : closes) {
    if (c.through) after = c.through;
  }
  std::vector<std::string> out;
  for (const DaySource& d : days) {
    if (!d.day || d.date < from || d.date > to) continue;
    // Lines that reach an earlier day's file after a close belong to no later close either.
    if (after && d.date < after->date) continue;
    const std::size_t begin = after && d.date == after->date ? After(*d.day, after->number) : 0;
    const DayTakings day = CountDay(d, begin, d.day->size());
    if (!day.sales.empty() || !day.movements.empty()) out.push_back(d.date);
  }
  return out;
}

}  // namespace zeko::books
