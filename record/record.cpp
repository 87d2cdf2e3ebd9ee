#include "record/record.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <map>
#include <random>
#include <system_error>

#include "runtime/error.h"

// Lines are built by naming only the fields that are not empty.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace zeko::record {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kColumns = 12;
constexpr std::string_view kHeader =
    "日時,番号,起動ID,種別,入力金額,個数,割引率,割引種別,税率,金額,合計金額,引継元\r\n";

constexpr std::array<std::pair<Kind, std::string_view>, 6> kKinds{{
    {Kind::Sale, "売上"},
    {Kind::Clear, "クリア"},
    {Kind::Start, "開始"},
    {Kind::End, "終了"},
    {Kind::CarryOver, "引継"},
    {Kind::Torn, "破損"},
}};

constexpr std::string_view kTyped = "任意";
constexpr std::string_view kPresetPrefix = "固定";

std::string SourceText(const Line& line) {
  switch (line.discountSource) {
    case DiscountSource::Preset:
      return std::string(kPresetPrefix) + std::to_string(line.preset);
    case DiscountSource::Typed:
      return std::string(kTyped);
    case DiscountSource::None:
      break;
  }
  return {};
}

bool ParseSource(std::string_view text, Line& line) {
  if (text.empty()) {
    line.discountSource = DiscountSource::None;
  } else if (text == kTyped) {
    line.discountSource = DiscountSource::Typed;
  } else if (text.size() == kPresetPrefix.size() + 1 && text.starts_with(kPresetPrefix) &&
             text.back() >= '1' && text.back() <= '3') {
    line.discountSource = DiscountSource::Preset;
    line.preset = text.back() - '0';
  } else {
    return false;
  }
  return true;
}

// A text a spreadsheet would run as a formula is kept as text by a leading apostrophe; numbers
// ("-5") stay as they are.
bool LooksLikeFormula(std::string_view text) {
  if (text.empty() || rt::IsNumericText(text)) return false;
  const char c = text.front();
  return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t';
}

void AppendField(std::string& out, std::string_view text) {
  std::string field;
  field.reserve(text.size() + 1);
  if (LooksLikeFormula(text)) field += '\'';
  for (const char c : text) field += (c == '\r' || c == '\n') ? ' ' : c;
  if (field.find_first_of(",\"") == std::string::npos) {
    out += field;
    return;
  }
  out += '"';
  for (const char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

// Splits one line into its fields; nullopt when a quote is out of place.
std::optional<std::vector<std::string>> SplitFields(std::string_view text) {
  std::vector<std::string> fields;
  std::size_t i = 0;
  while (true) {
    std::string field;
    if (i < text.size() && text[i] == '"') {
      ++i;
      while (true) {
        if (i >= text.size()) return std::nullopt;  // no closing quote
        if (text[i] == '"') {
          if (i + 1 < text.size() && text[i + 1] == '"') {
            field += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field += text[i++];
      }
      if (i < text.size() && text[i] != ',') return std::nullopt;
    } else {
      const std::size_t end = std::min(text.find(',', i), text.size());
      field.assign(text.substr(i, end - i));
      if (field.find('"') != std::string::npos) return std::nullopt;
      i = end;
    }
    fields.push_back(std::move(field));
    if (i >= text.size()) return fields;
    ++i;  // the comma
  }
}

std::optional<std::int64_t> ParseNumber(std::string_view text) {
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size() || value < 1) return std::nullopt;
  return value;
}

std::optional<rt::Money> MoneyOf(std::string_view text) {
  try {
    return rt::TextToMoney(text);
  } catch (const rt::Error&) {
    return std::nullopt;
  }
}

// Floor division for a positive divisor.
__extension__ typedef __int128 Wide;
Wide FloorDiv(Wide a, Wide b) {
  Wide q = a / b;
  if ((a % b != 0) && (a < 0)) --q;
  return q;
}

std::string Two(int v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

bool IsDayFileName(std::string_view name) {
  if (name.size() != 14 || !name.ends_with(".csv")) return false;
  for (std::size_t i = 0; i < 10; ++i) {
    const bool dash = i == 4 || i == 7;
    if (dash ? name[i] != '-' : (name[i] < '0' || name[i] > '9')) return false;
  }
  return true;
}

std::string_view Reason(platform::Status status) {
  switch (status) {
    case platform::Status::NotFound:
    case platform::Status::NoFolder:
      return "記録フォルダを作れません";
    case platform::Status::NotRegular:
      return "記録フォルダかファイルの場所に別のものがあります";
    case platform::Status::Denied:
      return "書き込みが許可されていません";
    case platform::Status::TooLarge:
    case platform::Status::Failed:
      return "書き込めません（ディスクの空きがないか、装置のエラーです）";
    case platform::Status::Ok:
      break;
  }
  return {};
}

// The highest line number in a day's file; 0 when it has none or cannot be read.
std::int64_t LastNumber(const fs::path& file) {
  const DayRead day = ReadDay(file);
  std::int64_t last = 0;
  for (const Line& line : day.lines) {
    if (line.kind != Kind::Damaged) last = std::max(last, line.number);
  }
  return last;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Lines

std::string_view KindText(Kind kind) {
  for (const auto& [k, text] : kKinds) {
    if (k == kind) return text;
  }
  return {};
}

std::string_view HeaderRow() {
  return kHeader;
}

std::string FormatLine(const Line& line) {
  std::string out;
  out.reserve(128);
  const std::string number = std::to_string(line.number);
  const std::string source = SourceText(line);
  const std::array<std::string_view, kColumns> fields{
      line.time,         number, line.instance, KindText(line.kind), line.keyed, line.quantity,
      line.discountRate, source, line.taxRate,  line.amount,         line.total, line.fromInstance};
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += ',';
    AppendField(out, fields[i]);
  }
  out += "\r\n";
  return out;
}

std::optional<Line> ParseLine(std::string_view text) {
  auto fields = SplitFields(text);
  if (!fields || fields->size() != kColumns) return std::nullopt;
  auto& f = *fields;
  Line line;
  const auto kind = std::find_if(kKinds.begin(), kKinds.end(),
                                 [&](const auto& entry) { return entry.second == f[3]; });
  const auto number = ParseNumber(f[1]);
  if (kind == kKinds.end() || !number || f[0].empty() || !ParseSource(f[7], line)) {
    return std::nullopt;
  }
  line.kind = kind->first;
  line.time = std::move(f[0]);
  line.number = *number;
  line.instance = std::move(f[2]);
  line.keyed = std::move(f[4]);
  line.quantity = std::move(f[5]);
  line.discountRate = std::move(f[6]);
  line.taxRate = std::move(f[8]);
  line.amount = std::move(f[9]);
  line.total = std::move(f[10]);
  line.fromInstance = std::move(f[11]);
  return line;
}

// ---------------------------------------------------------------------------------------------
// Reading

DayRead ParseDay(std::string_view bytes) {
  DayRead day;
  day.status = platform::Status::Ok;
  if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
  const std::string_view header = kHeader.substr(0, kHeader.size() - 2);
  bool first = true;
  std::string_view previous;
  while (!bytes.empty()) {
    const std::size_t lf = bytes.find('\n');
    const bool ended = lf != std::string_view::npos;
    std::string_view text = bytes.substr(0, ended ? lf : bytes.size());
    bytes.remove_prefix(ended ? lf + 1 : bytes.size());
    if (ended && text.ends_with('\r')) text.remove_suffix(1);
    const bool isHeader = first && text == header;
    first = false;
    if (isHeader || (ended && text.empty())) continue;
    std::optional<Line> line = ended ? ParseLine(text) : std::nullopt;
    if (line && line->kind == Kind::Torn && !day.lines.empty()) {
      // The writer of this line found the one before it cut short.
      Line& before = day.lines.back();
      if (before.kind != Kind::Damaged) before = Line{.raw = std::string(previous)};
    }
    if (line) {
      day.lines.push_back(std::move(*line));
    } else {
      day.lines.push_back(Line{.raw = std::string(text)});
    }
    previous = text;
  }
  return day;
}

DayRead ReadDay(const fs::path& file) {
  platform::ReadResult read = platform::ReadRegularFile(file, kMaxFileBytes);
  if (read.status != platform::Status::Ok) return DayRead{read.status, {}};
  return ParseDay(read.bytes);
}

std::string DayFileName(std::string_view date) {
  return std::string(date) + ".csv";
}

std::vector<std::string> RecordedDays(const fs::path& folder) {
  std::vector<std::string> days;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (IsDayFileName(name) && it->is_regular_file(ec)) days.push_back(name.substr(0, 10));
  }
  std::sort(days.begin(), days.end());
  return days;
}

// ---------------------------------------------------------------------------------------------
// Figures

void Sum::add(rt::Money amount) {
  if (overflow) return;
  if (__builtin_add_overflow(value.raw, amount.raw, &value.raw)) {
    overflow = true;
    value = {};
  }
}

rt::Money TaxIncluded(rt::Money sum, rt::Money ratePercent) {
  if (ratePercent.raw <= 0) return {};
  // sum and rate are both in ten-thousandths: yen = sum × r / (10000 × (100 × 10000 + r)).
  const Wide r = ratePercent.raw;
  const Wide divisor = Wide{rt::Money::kScale} * (Wide{100} * rt::Money::kScale + r);
  const Wide yen = FloorDiv(Wide{sum.raw} * r, divisor);
  return rt::Money::fromRaw(static_cast<std::int64_t>(yen * rt::Money::kScale));
}

DayFigures Figures(std::span<const Line> lines) {
  DayFigures out;
  std::map<std::string, Sum> byRate;
  auto instance = [&](const std::string& id) -> InstanceFigures& {
    auto it = std::find_if(out.instances.begin(), out.instances.end(),
                           [&](const InstanceFigures& f) { return f.instance == id; });
    if (it != out.instances.end()) return *it;
    return out.instances.emplace_back(InstanceFigures{.instance = id});
  };
  for (const Line& line : lines) {
    switch (line.kind) {
      case Kind::Damaged:
        ++out.damaged;
        continue;
      case Kind::Torn:
        continue;
      case Kind::Sale:
        ++out.sales;
        if (const auto amount = MoneyOf(line.amount)) {
          out.salesSum.add(*amount);
          (line.taxRate.empty() ? out.withoutTax : byRate[line.taxRate]).add(*amount);
        }
        break;
      case Kind::CarryOver:
        instance(line.fromInstance).carriedOver = true;
        break;
      case Kind::Clear:
      case Kind::Start:
      case Kind::End:
        break;
    }
    InstanceFigures& f = instance(line.instance);
    f.lastTotal = line.total;
    f.endedNormally = line.kind == Kind::End;
  }
  for (auto& [rate, sum] : byRate) {
    const auto r = MoneyOf(rate);
    out.byRate.push_back(
        RateFigures{rate, sum, sum.overflow || !r ? rt::Money{} : TaxIncluded(sum.value, *r)});
  }
  // Lowest rate first; a rate that is no number last.
  std::stable_sort(out.byRate.begin(), out.byRate.end(), [](const auto& a, const auto& b) {
    const auto x = MoneyOf(a.rate), y = MoneyOf(b.rate);
    if (x && y) return x->raw < y->raw;
    return x.has_value() && !y.has_value();
  });
  return out;
}

// ---------------------------------------------------------------------------------------------
// Time

namespace {
std::int64_t DaysFromCivil(int y, int m, int d) {
  using namespace std::chrono;
  return sys_days{year{y} / month{static_cast<unsigned>(m)} / day{static_cast<unsigned>(d)}}
      .time_since_epoch()
      .count();
}
}  // namespace

LocalTime SystemNow() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  if (const std::tm* local = std::localtime(&now)) tm = *local;
  LocalTime t{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, 0};
  const std::int64_t localSeconds = DaysFromCivil(t.year, t.month, t.day) * 86400 + t.hour * 3600 +
                                    t.minute * 60 + std::min(t.second, 59);
  t.offsetMinutes = static_cast<int>((localSeconds - static_cast<std::int64_t>(now)) / 60);
  return t;
}

std::string DateText(const LocalTime& t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", t.year, t.month, t.day);
  return buf;
}

std::string TimeText(const LocalTime& t) {
  const int offset = t.offsetMinutes < 0 ? -t.offsetMinutes : t.offsetMinutes;
  return DateText(t) + "T" + Two(t.hour) + ":" + Two(t.minute) + ":" + Two(t.second) +
         (t.offsetMinutes < 0 ? "-" : "+") + Two(offset / 60) + ":" + Two(offset % 60);
}

std::string NewInstanceId() {
  std::random_device device;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%08x", static_cast<unsigned>(device()));
  return buf;
}

// ---------------------------------------------------------------------------------------------
// Writing

Writer::Writer(fs::path folder, Clock clock, std::string instance)
    : folder_(std::move(folder)), clock_(std::move(clock)), instance_(std::move(instance)) {}

void Writer::started() {
  total_ = "0";
  add(Line{.kind = Kind::Start, .total = total_});
}

void Writer::registered(const rt::SaleRecordEntry& sale) {
  total_ = sale.total;
  Line line{.kind = Kind::Sale,
            .keyed = sale.keyed,
            .quantity = sale.quantity,
            .discountRate = sale.discountRate,
            .taxRate = sale.taxRate,
            .amount = sale.amount,
            .total = sale.total};
  if (!sale.discountRate.empty()) {
    line.discountSource = sale.preset > 0 ? DiscountSource::Preset : DiscountSource::Typed;
    line.preset = sale.preset;
  }
  add(std::move(line));
}

void Writer::cleared(std::string_view clearedTotal) {
  total_ = "0";
  add(Line{.kind = Kind::Clear, .amount = std::string(clearedTotal), .total = total_});
}

void Writer::carriedOver(std::string_view from, std::string_view total) {
  total_ = std::string(total);
  add(Line{.kind = Kind::CarryOver,
           .amount = total_,
           .total = total_,
           .fromInstance = std::string(from)});
}

void Writer::ended() {
  if (ended_) return;
  ended_ = true;
  add(Line{.kind = Kind::End, .total = total_});
}

bool Writer::flush() {
  return writeAll();
}

void Writer::add(Line line) {
  const LocalTime now = clock_();
  line.time = TimeText(now);
  line.instance = instance_;
  pending_.push_back(Pending{DateText(now), std::move(line)});
  writeAll();
}

bool Writer::writeAll() {
  while (!pending_.empty()) {
    const std::string date = pending_.front().date;
    const fs::path path = fileFor(date);
    platform::Status status = platform::Status::Ok;
    std::optional<platform::AppendFile> file = platform::AppendFile::Open(path, status);
    if (!file && (status == platform::Status::NoFolder || status == platform::Status::NotFound)) {
      status = platform::MakeFolder(folder_);
      if (status == platform::Status::Ok) file = platform::AppendFile::Open(path, status);
    }
    if (!file) {
      fail(status);
      return false;
    }
    // Every line of this date that waits goes in while the file is held.
    while (!pending_.empty() && pending_.front().date == date) {
      status = writeOne(*file, pending_.front(), date);
      if (status != platform::Status::Ok) {
        fail(status);
        return false;
      }
      const Line written = std::move(pending_.front().line);
      pending_.erase(pending_.begin());
      failure_.unwritten = pending_.size();
      if (listener_) listener_(written);
    }
  }
  if (failure_.status != platform::Status::Ok) {
    std::cerr << "zeko: 売上記録: 書き込めなかった行をすべて書き込みました\n";
    failure_ = {};
    if (failureListener_) failureListener_(failure_);
  }
  return true;
}

// Appends the line, after the header for a new file and a 破損 line where the file's last line
// was cut short. Bytes that reached the file are never written again: after a failed append the
// file's size tells whether the line went in whole.
platform::Status Writer::writeOne(platform::AppendFile& file, Pending& pending,
                                  const std::string& date) {
  // The file is locked while it is open, so only this writer's appends change its size.
  std::uint64_t size = file.Size();
  auto append = [&file, &size](std::string_view bytes) {
    const platform::Status status = file.Append(bytes);
    if (status != platform::Status::Ok) {
      const std::uint64_t now = file.Size();
      // Written whole but not confirmed on disk: it is in the file, so it stays written.
      if (now != size + bytes.size()) return status;
      std::cerr << "zeko: 売上記録: 書き込んだ行をディスクに確定できませんでした\n";
    }
    size += bytes.size();
    return platform::Status::Ok;
  };
  if (size == 0) {
    number_ = 0;
    const platform::Status status = append(std::string(kByteOrderMark) + std::string(kHeader));
    if (status != platform::Status::Ok) return status;
  } else if (date != date_ || size != size_) {
    // Someone else wrote since this writer's last line (or this is its first line there).
    number_ = LastNumber(fileFor(date));
    if (file.LastByte() != '\n') {
      Line torn{.kind = Kind::Torn,
                .time = pending.line.time,
                .number = number_ + 1,
                .instance = instance_};
      const platform::Status status = append("\r\n" + FormatLine(torn));
      if (status != platform::Status::Ok) return status;
      ++number_;
    }
  }
  pending.line.number = number_ + 1;
  const platform::Status status = append(FormatLine(pending.line));
  if (status != platform::Status::Ok) return status;
  ++number_;
  date_ = date;
  size_ = size;
  return platform::Status::Ok;
}

void Writer::fail(platform::Status status) {
  failure_.unwritten = pending_.size();
  failure_.status = status;
  failure_.reason = std::string(Reason(status));
  std::cerr << "zeko: 売上記録: " << failure_.unwritten
            << " 行を書き込めません: " << failure_.reason << " (" << folder_.string() << ")\n";
  if (failureListener_) failureListener_(failure_);
}

}  // namespace zeko::record
