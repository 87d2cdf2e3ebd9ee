#include "record/close_file.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <span>
#include <system_error>

#include "record/writer.h"
#include "runtime/error.h"
#include "runtime/numeric.h"

namespace zeko::record {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kHeader =
    "精算番号,日時,起動ID,期間開始,期間終了,終了日付,終了番号,売上件数,売上金額,"
    "税率1,税率1対象額,税率1消費税,税率2,税率2対象額,税率2消費税,税込なし売上,"
    "クリア件数,クリア金額,引継件数,引継金額,入金件数,入金額,出金件数,出金額,"
    "クレジットカード,電子マネー,QRコード決済,キャッシュレス計,現金売上,釣銭準備金,予定現金,"
    "現金有高,過不足,10000円,5000円,2000円,1000円,500円,100円,50円,10円,5円,1円,"
    "次回釣銭準備金,読めない行,確認番号,取消件数,取消金額,取消税率1対象額,取消税率2対象額,"
    "返品件数,返品金額,返品税率1対象額,返品税率2対象額,純売上金額,純売上税率1対象額,"
    "純売上税率1消費税,純売上税率2対象額,純売上税率2消費税,確認番号2\r\n";
// Rows written before the voids and returns had columns end at 確認番号. A newer row keeps every
// older column in its place, 確認番号 included, and adds the corrections after it, ending with the
// number once more: under a file's older header every column it names reads as before.
constexpr std::size_t kOlderCloseFields = 46;
constexpr std::size_t kCloseFields = 60;
constexpr std::size_t kTime = 1, kThroughDate = 5, kThroughNumber = 6, kNextFloat = 43;

// A closes file is a row a day for years: a few hundred kilobytes. Far past that it is no
// closes file.
constexpr std::size_t kMaxCloseFileBytes = 16u << 20;

std::string Text(const rt::MoneySum& sum) {
  return sum.overflow ? std::string() : rt::MoneyToText(sum.value);
}

// The two rate columns of a row: the highest rate, and the ones below it together ("8+5").
struct Slot {
  std::string rate;
  rt::MoneySum amounts, tax;
};
std::array<Slot, 2> Slots(std::span<const std::string> rates, std::span<const RateFigures> byRate) {
  std::array<Slot, 2> slots;
  for (std::size_t i = 0; i < rates.size(); ++i) {
    Slot& slot = slots[std::min<std::size_t>(i, 1)];
    slot.rate += (slot.rate.empty() ? "" : "+") + rates[i];
    const auto r = std::find_if(byRate.begin(), byRate.end(),
                                [&](const RateFigures& f) { return f.rate == rates[i]; });
    if (r == byRate.end()) {
      slot.amounts.add(rt::Money{});
      slot.tax.add(rt::Money{});
    } else if (r->amounts.overflow) {
      slot.amounts.overflow = slot.tax.overflow = true;
    } else {
      slot.amounts.add(r->amounts.value);
      slot.tax.add(r->tax);
    }
  }
  return slots;
}

std::optional<std::int64_t> Whole(std::string_view text) {
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The fields of a CSV line, quotes as RFC 4180 has them; nullopt for a quote out of place.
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

// Seconds since 1970 of a time as TimeText writes it ("2026-12-22T19:20:05+09:00"); nullopt for
// another text. Days from the civil calendar, as in Howard Hinnant's days_from_civil.
std::optional<std::int64_t> InstantOf(std::string_view t) {
  if (t.size() != 25 || t[10] != 'T' || (t[19] != '+' && t[19] != '-')) return std::nullopt;
  auto num = [&t](std::size_t at, std::size_t n) -> std::optional<int> {
    int v = 0;
    for (std::size_t i = at; i < at + n; ++i) {
      if (t[i] < '0' || t[i] > '9') return std::nullopt;
      v = v * 10 + (t[i] - '0');
    }
    return v;
  };
  const auto y = num(0, 4), mo = num(5, 2), d = num(8, 2), h = num(11, 2), mi = num(14, 2),
             se = num(17, 2), oh = num(20, 2), om = num(23, 2);
  if (!y || !mo || !d || !h || !mi || !se || !oh || !om || *mo < 1 || *mo > 12) {
    return std::nullopt;
  }
  const std::int64_t year = *y - (*mo <= 2 ? 1 : 0);
  const std::int64_t era = year / 400;
  const std::int64_t yoe = year - era * 400;
  const std::int64_t doy = (153 * (*mo + (*mo > 2 ? -3 : 9)) + 2) / 5 + *d - 1;
  const std::int64_t days = era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719468;
  const std::int64_t offset = (std::int64_t{*oh} * 60 + *om) * 60 * (t[19] == '-' ? -1 : 1);
  return days * 86400 + std::int64_t{*h} * 3600 + std::int64_t{*mi} * 60 + *se - offset;
}

// The notices of an open period against the clock: a last close after `now`, or one that took
// the lines of a day after today.
std::vector<std::string> ClockNotices(const CloseRow& last, std::string_view now) {
  std::vector<std::string> out;
  const std::string no = "前回の精算 No. " + std::to_string(last.number);
  const std::string today = std::string(now.substr(0, 10));
  if (last.through && now.size() >= 10 && last.through->date > today) {
    out.push_back(no + " は " + last.through->date + " の売上まで締めています。今日 (" + today +
                  ") より後の日付です。時計を確かめてください。" + last.through->date +
                  " より前の日の売上はこの集計に入りません。");
    return out;
  }
  const auto closed = InstantOf(last.time), at = InstantOf(now);
  if (closed && at && *closed > *at) {
    out.push_back(no + " の日時 " + last.time.substr(0, 16) +
                  " が今の時計より後です。時計を確かめてください。時計が戻されていると、"
                  "その後の売上がどの精算にも入らないことがあります。");
  }
  return out;
}

// The last line of `bytes` and whether it has its line end.
std::string_view LastLine(std::string_view bytes, bool& ended) {
  ended = bytes.ends_with('\n');
  std::string_view body = bytes;
  if (ended) body.remove_suffix(1);
  if (ended && body.ends_with('\r')) body.remove_suffix(1);
  const std::size_t lf = body.rfind('\n');
  return lf == std::string_view::npos ? body : body.substr(lf + 1);
}

}  // namespace

std::string_view CloseHeaderRow() {
  return kHeader;
}

std::string FormatCloseRow(const Close& close) {
  const PeriodFigures& p = close.period;
  const CloseFigures& f = close.figures;
  const std::string number = std::to_string(close.number);
  std::vector<std::string> fields{number,
                                  close.time,
                                  close.instance,
                                  p.from,
                                  p.to,
                                  p.through ? p.through->date : std::string(),
                                  p.through ? std::to_string(p.through->number) : std::string(),
                                  std::to_string(p.sales),
                                  Text(p.salesSum)};
  // Two rates, the higher first; a period over a change of rates lists the lower ones together
  // in the second ("8+5"), their sums and taxes added. A rate only a void or a return had is
  // listed too (net holds every rate of the period), so that their columns line up with these.
  std::vector<std::string> rates;
  for (const RateFigures& r : p.netByRate.empty() ? p.byRate : p.netByRate) rates.push_back(r.rate);
  for (const Slot& slot : Slots(rates, p.byRate)) {
    fields.push_back(slot.rate);
    fields.push_back(slot.rate.empty() ? std::string() : Text(slot.amounts));
    fields.push_back(slot.rate.empty() ? std::string() : Text(slot.tax));
  }
  fields.push_back(Text(p.withoutTax));
  fields.push_back(std::to_string(p.clears));
  fields.push_back(Text(p.cleared));
  fields.push_back(std::to_string(p.carryIns));
  fields.push_back(Text(p.carried));
  fields.push_back(std::to_string(p.paidIn.size()));
  fields.push_back(Text(p.paidInSum));
  fields.push_back(std::to_string(p.paidOut.size()));
  fields.push_back(Text(p.paidOutSum));
  for (const rt::Money m : close.entry.cashless) fields.push_back(rt::MoneyToText(m));
  fields.push_back(Text(f.cashless));
  fields.push_back(Text(f.cashSales));
  fields.push_back(rt::MoneyToText(close.entry.openingFloat));
  fields.push_back(Text(f.expected));
  fields.push_back(Text(f.counted));
  fields.push_back(Text(f.difference));
  for (const std::int64_t pieces : close.entry.count) fields.push_back(std::to_string(pieces));
  fields.push_back(rt::MoneyToText(close.entry.nextFloat));
  fields.push_back(std::to_string(p.damaged));
  fields.push_back(number);
  for (const TakenBack* taken : {&p.voids, &p.returns}) {
    fields.push_back(std::to_string(taken->count));
    fields.push_back(Text(taken->sum));
    for (const Slot& slot : Slots(rates, taken->byRate)) {
      fields.push_back(slot.rate.empty() ? std::string() : Text(slot.amounts));
    }
  }
  fields.push_back(Text(p.netSum));
  for (const Slot& slot : Slots(rates, p.netByRate)) {
    fields.push_back(slot.rate.empty() ? std::string() : Text(slot.amounts));
    fields.push_back(slot.rate.empty() ? std::string() : Text(slot.tax));
  }
  fields.push_back(number);

  std::string out;
  out.reserve(256);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += ',';
    AppendCsvField(out, fields[i]);
  }
  out += "\r\n";
  return out;
}

std::optional<std::string> ReadDate(std::string_view text) {
  const char sep = text.size() > 4 ? text[4] : '\0';
  if (sep != '-' && sep != '/') return std::nullopt;
  int parts[3] = {0, 0, 0};
  std::size_t digits[3] = {0, 0, 0};
  std::size_t part = 0;
  for (const char c : text) {
    if (c == sep) {
      if (++part > 2) return std::nullopt;
    } else if (c >= '0' && c <= '9' && digits[part] < 4) {
      parts[part] = parts[part] * 10 + (c - '0');
      ++digits[part];
    } else {
      return std::nullopt;
    }
  }
  const bool shortOk = sep == '/';  // only a spreadsheet drops the leading zeros
  if (part != 2 || digits[0] != 4 || digits[1] < (shortOk ? 1u : 2u) || digits[1] > 2 ||
      digits[2] < (shortOk ? 1u : 2u) || digits[2] > 2 || parts[1] < 1 || parts[1] > 12 ||
      parts[2] < 1 || parts[2] > 31) {
    return std::nullopt;
  }
  char out[11];
  std::snprintf(out, sizeof out, "%04d-%02d-%02d", parts[0], parts[1], parts[2]);
  return std::string(out, 10);
}

std::optional<CloseRow> ParseCloseRow(std::string_view text) {
  const auto fields = SplitCsv(text);
  if (!fields || (fields->size() != kCloseFields && fields->size() != kOlderCloseFields)) {
    return std::nullopt;
  }
  const auto& f = *fields;
  const auto number = Whole(f.front());
  // Both numbers of a newer row: a row cut short inside its last field is no close.
  if (!number || *number < 1 || f.back() != f.front() || f[kOlderCloseFields - 1] != f.front()) {
    return std::nullopt;
  }
  CloseRow row;
  row.number = *number;
  row.time = f[kTime];
  if (!f[kThroughDate].empty()) {
    const auto through = Whole(f[kThroughNumber]);
    if (!through) return std::nullopt;
    // A date no day file could be named by would pass every later day by as "before" it or
    // take them all: it is told of, never compared.
    if (const auto date = ReadDate(f[kThroughDate])) {
      row.through = CloseMark{*date, *through};
    } else {
      row.unreadableDate = f[kThroughDate];
    }
  }
  try {
    row.nextFloat = rt::TextToMoney(f[kNextFloat]);
  } catch (const rt::Error&) {
    return std::nullopt;
  }
  return row;
}

std::optional<CloseRow> LastCloseIn(std::string_view bytes,
                                    std::optional<CloseRow>* readableBefore) {
  if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
  std::optional<CloseRow> last, readable;
  std::size_t begin = 0;
  // Only lines with their line end: what follows the last one may be a row cut short.
  for (std::size_t lf; (lf = bytes.find('\n', begin)) != std::string_view::npos; begin = lf + 1) {
    std::string_view text = bytes.substr(begin, lf - begin);
    if (text.ends_with('\r')) text.remove_suffix(1);
    const auto row = ParseCloseRow(text);
    if (row && (!last || row->number > last->number)) last = row;
    if (row && row->unreadableDate.empty() && (!readable || row->number > readable->number)) {
      readable = row;
    }
  }
  if (readableBefore) *readableBefore = last && !last->unreadableDate.empty() ? readable : last;
  return last;
}

std::optional<CloseRow> ReadLastClose(const fs::path& folder, platform::Status& status) {
  const platform::ReadResult closes =
      platform::ReadRegularFile(folder / std::string(kCloseFileName), kMaxCloseFileBytes);
  status = closes.status;
  if (closes.status != platform::Status::Ok) return std::nullopt;
  return LastCloseIn(closes.bytes);
}

OpenPeriod ReadOpenPeriod(const fs::path& folder, std::string_view now) {
  OpenPeriod open;
  const platform::ReadResult closes =
      platform::ReadRegularFile(folder / std::string(kCloseFileName), kMaxCloseFileBytes);
  open.status = closes.status;
  std::optional<CloseRow> readable;
  if (closes.status == platform::Status::Ok) open.last = LastCloseIn(closes.bytes, &readable);
  // With the last close's end unreadable, the period starts after the close before it: sales
  // may be counted twice, which the notice says, rather than none at all.
  const std::optional<CloseMark> after = readable ? readable->through : std::nullopt;

  std::vector<DayRead> reads;
  std::vector<std::string> dates;
  for (const std::string& date : RecordedDays(folder)) {
    if (after && date < after->date) continue;
    reads.push_back(ReadDayOf(folder, date));
    dates.push_back(date);
  }
  std::vector<PeriodDay> days;
  for (std::size_t i = 0; i < reads.size(); ++i) days.push_back(PeriodDay{dates[i], &reads[i]});
  open.figures = CountPeriod(days, after);
  if (open.last && !open.last->unreadableDate.empty()) {
    open.figures.notices.push_back(
        "精算 No. " + std::to_string(open.last->number) + " の終了日付「" +
        open.last->unreadableDate + "」を日付として読めません。" +
        (readable ? "その前の精算 No. " + std::to_string(readable->number) +
                        " のあとから集計しています。No. " + std::to_string(open.last->number) +
                        " の売上も入っています。"
                  : std::string("記録の最初から集計しています。")) +
        "closes.csv を確かめてください。");
  }
  if (open.last && !now.empty()) {
    for (std::string& notice : ClockNotices(*open.last, now)) {
      open.figures.notices.push_back(std::move(notice));
    }
  }
  return open;
}

CloseWritten WriteClose(const fs::path& folder, const Close& close) {
  auto failed = [](platform::Status status) {
    return CloseWritten{CloseWritten::State::Failed, status, std::string(FailureReason(status))};
  };
  const fs::path path = folder / std::string(kCloseFileName);
  platform::Status status = platform::Status::Ok;
  std::optional<platform::AppendFile> file = platform::AppendFile::open(path, status);
  if (!file && (status == platform::Status::NoFolder || status == platform::Status::NotFound)) {
    status = platform::MakeFolder(folder);
    if (status == platform::Status::Ok) file = platform::AppendFile::open(path, status);
  }
  if (!file) return failed(status);

  // The file is locked from here on: what it holds now is what this close goes after.
  const std::string row = FormatCloseRow(close);
  const std::uint64_t size = file->size();
  if (size > kMaxCloseFileBytes) return failed(platform::Status::TooLarge);
  std::string bytes;
  std::string prefix;
  if (size == 0) {
    prefix = std::string(kByteOrderMark) + std::string(kHeader);
  } else {
    const std::optional<std::string> read = file->readAt(0, static_cast<std::size_t>(size));
    if (!read || read->size() != size) return failed(platform::Status::Failed);
    bytes = *read;
    bool ended = false;
    const std::string_view last = LastLine(bytes, ended);
    const std::string_view own = std::string_view(row).substr(0, row.size() - 2);
    if (last == own) {
      // An earlier try of this very close reached the file (its flush or its line end failed).
      if (!ended) {
        status = file->append("\r\n");
        if (status != platform::Status::Ok) return failed(status);
      }
      return CloseWritten{CloseWritten::State::Written, platform::Status::Ok, {}};
    }
    const std::optional<CloseRow> before = LastCloseIn(bytes);
    if ((before ? before->number : 0) != close.number - 1) {
      return CloseWritten{CloseWritten::State::Stale, platform::Status::Ok,
                          "ほかのレジで精算されました。集計を読み直してください"};
    }
    if (!ended) prefix = "\r\n";  // what a cut-short write left stands on a line of its own
  }
  status = file->append(prefix + row);
  // Whole in the file but not confirmed on disk: every reader takes it, so it is the close.
  if (status != platform::Status::Ok && file->size() != size + prefix.size() + row.size()) {
    return failed(status);
  }
  return CloseWritten{CloseWritten::State::Written, platform::Status::Ok, {}};
}

}  // namespace zeko::record
