#include "record/day_file.h"

#include <algorithm>
#include <cstring>
#include <system_error>

namespace zeko::record {

namespace fs = std::filesystem;

namespace {

// Every version's header row starts so; no record line does, as a line starts with its time.
constexpr std::string_view kHeaderStart = "日時,番号,";

// "YYYY-MM-DD.csv", or a later file of the day, "YYYY-MM-DD-N.csv" with N from 2.
bool IsDayFileName(std::string_view name) {
  if (name.size() < 14 || !name.ends_with(".csv")) return false;
  for (std::size_t i = 0; i < 10; ++i) {
    const bool dash = i == 4 || i == 7;
    if (dash ? name[i] != '-' : (name[i] < '0' || name[i] > '9')) return false;
  }
  const std::string_view part = name.substr(10, name.size() - 14);
  if (part.empty()) return true;
  return part.size() >= 2 && part[0] == '-' && part[1] >= '1' && part[1] <= '9' &&
         part.substr(1).find_first_not_of("0123456789") == std::string_view::npos && part != "-1";
}

// Paths as UTF-8 for names, whatever the system's own encoding of them.
std::string Utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace

DayRead::DayRead(std::string bytes) : status(platform::Status::Ok), bytes_(std::move(bytes)) {
  spans_.reserve(bytes_.size() / 64 + 1);
  std::size_t from = 0;
  if (std::string_view(bytes_).starts_with(kByteOrderMark)) from = kByteOrderMark.size();
  // The header is left out where it is the first line, today's or an older file's.
  const std::string_view rest = std::string_view(bytes_).substr(from);
  if (const std::size_t lf = rest.find('\n');
      lf != std::string_view::npos && rest.starts_with(kHeaderStart)) {
    from += lf + 1;
  }
  scan(from);
}

void DayRead::scan(std::size_t from) {
  const char* const data = bytes_.data();
  const char* const end = data + bytes_.size();
  lastEnded_ = true;
  auto add = [&](const char* p, const char* stop) {
    const auto length = static_cast<std::size_t>(stop - p);
    // The header of a day's later file, where its files are read as one.
    std::string_view piece(p, length);
    if (piece.starts_with(kByteOrderMark)) piece.remove_prefix(kByteOrderMark.size());
    if (piece.starts_with(kHeaderStart)) return;
    // Each byte is looked at once: a piece is junk by its length, or by its first junk byte.
    const std::size_t junkAt =
        length > kMaxLineBytes ? kMaxLineBytes : FirstJunkByte(std::string_view(p, length));
    const bool junk = junkAt < length || !StartsWithDate(std::string_view(p, length));
    const auto begin = static_cast<std::uint32_t>(p - data);
    if (junk && !spans_.empty() && spans_.back().junk) {
      // Junk right after junk: one damaged line, so a run of it costs one row.
      spans_.back().length = static_cast<std::uint32_t>(stop - data) - spans_.back().begin;
      return;
    }
    spans_.push_back(Span{begin, static_cast<std::uint32_t>(length),
                          static_cast<std::uint32_t>(std::min(length, junkAt + 1)), junk});
  };
  for (const char* p = data + from; p < end;) {
    const auto* lf =
        static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    if (!lf) {
      add(p, end);
      lastEnded_ = false;
      break;
    }
    const char* stop = lf > p && lf[-1] == '\r' ? lf - 1 : lf;
    if (stop > p) add(p, stop);  // an empty line is no line
    p = lf + 1;
  }
}

void DayRead::extend(std::string_view gained) {
  if (gained.empty()) return;
  if (spans_.empty() || (spans_.size() == 1 && !lastEnded_)) {
    // Still at the first line, which may be the header: read it as a whole file.
    *this = DayRead(bytes_ + std::string(gained));
    return;
  }
  std::size_t from = bytes_.size();
  if (!lastEnded_) {
    // The line without its line end goes on (a CR included), or is ended now.
    from = spans_.back().begin;
    spans_.pop_back();
  }
  bytes_.append(gained);
  status = platform::Status::Ok;
  scan(from);
}

std::string_view DayRead::text(std::size_t i) const {
  const Span span = spans_.at(i);
  return std::string_view(bytes_).substr(span.begin, span.shown);
}

bool DayRead::check(std::size_t i, LineFields& out) const {
  const Span span = spans_.at(i);
  if (span.junk) {
    out.kind = Kind::Damaged;
    return false;
  }
  return CheckScannedLine(std::string_view(bytes_).substr(span.begin, span.length), out);
}

bool DayRead::damaged(std::size_t i) const {
  LineFields f;
  if (!check(i, f)) return true;
  if (i + 1 == spans_.size()) return !lastEnded_;
  // The writer of the next line found this one cut short.
  return check(i + 1, f) && f.kind == Kind::Torn;
}

Line DayRead::line(std::size_t i) const {
  LineFields f, next;
  const bool whole =
      check(i, f) &&
      (i + 1 == spans_.size() ? lastEnded_ : !(check(i + 1, next) && next.kind == Kind::Torn));
  if (!whole) {
    Line damagedLine;
    damagedLine.raw = std::string(text(i));
    return damagedLine;
  }
  return LineOf(f);
}

std::vector<Line> DayRead::lines() const {
  std::vector<Line> out;
  out.reserve(size());
  for (std::size_t i = 0; i < size(); ++i) out.push_back(line(i));
  return out;
}

DayRead ReadDay(const fs::path& file) {
  platform::ReadResult read = platform::ReadRegularFile(file, kMaxFileBytes);
  if (read.status != platform::Status::Ok) return DayRead(read.status);
  return DayRead(std::move(read.bytes));
}

bool ReadGained(const fs::path& file, DayRead& day) {
  if (day.status != platform::Status::Ok) return false;
  const std::uint64_t from = day.byteSize();
  if (from >= kMaxFileBytes) return false;
  platform::ReadResult read =
      platform::ReadRegularFileFrom(file, from, kMaxFileBytes - static_cast<std::size_t>(from));
  if (read.status != platform::Status::Ok) return false;
  day.extend(read.bytes);
  return true;
}

std::optional<std::int64_t> LastNumberIn(std::string_view bytes, bool atLineStart) {
  // Backwards over the lines: the last whole line that is a record line holds the number.
  std::size_t end = bytes.size();
  while (end > 0) {
    const std::size_t lf = bytes.rfind('\n', end - 1);
    const std::size_t begin = lf == std::string_view::npos ? 0 : lf + 1;
    std::string_view text = bytes.substr(begin, end - begin);
    if (text.ends_with('\r')) text.remove_suffix(1);
    const bool whole = lf != std::string_view::npos || atLineStart;
    if (whole && !text.empty()) {
      if (std::optional<Line> line = ParseLine(text)) return line->number;
    }
    if (lf == std::string_view::npos) break;
    end = lf;
  }
  return std::nullopt;
}

std::string DayFileName(std::string_view date, std::size_t part) {
  return std::string(date) + (part > 1 ? "-" + std::to_string(part) : std::string()) + ".csv";
}

std::vector<fs::path> DayFiles(const fs::path& folder, std::string_view date) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (std::size_t part = 1;; ++part) {
    fs::path file = folder / DayFileName(date, part);
    if (!fs::exists(file, ec)) break;
    files.push_back(std::move(file));
  }
  return files;
}

DayRead ReadDayOf(const fs::path& folder, std::string_view date) {
  const std::vector<fs::path> files = DayFiles(folder, date);
  if (files.empty()) return ReadDay(folder / DayFileName(date));
  DayRead day = ReadDay(files.front());
  for (std::size_t i = 1; i < files.size() && day.status == platform::Status::Ok; ++i) {
    platform::ReadResult read = platform::ReadRegularFile(files[i], kMaxFileBytes);
    if (read.status != platform::Status::Ok) {
      day.status = read.status;
      break;
    }
    day.extend(read.bytes);
  }
  return day;
}

bool ReadGainedOf(const fs::path& folder, std::string_view date, DayRead& day) {
  const std::vector<fs::path> files = DayFiles(folder, date);
  if (files.size() <= 1) return ReadGained(folder / DayFileName(date), day);
  if (day.status != platform::Status::Ok) return false;
  // The files one after another: the bytes read so far end somewhere in them.
  const std::uint64_t read = day.byteSize();
  std::uint64_t start = 0;
  std::string gained;
  for (const fs::path& file : files) {
    std::error_code ec;
    const std::uint64_t size = fs::file_size(file, ec);
    if (ec) return false;
    if (start + size > read) {
      const std::uint64_t from = read > start ? read - start : 0;
      platform::ReadResult more = platform::ReadRegularFileFrom(file, from, kMaxFileBytes);
      if (more.status != platform::Status::Ok) return false;
      gained += more.bytes;
      start += from + more.bytes.size();
    } else {
      start += size;
    }
  }
  if (start < read) return false;  // a file shrank: read the day again
  day.extend(gained);
  return true;
}

std::optional<std::int64_t> LastNumberOfFile(const fs::path& file) {
  std::error_code ec;
  const std::uint64_t size = fs::file_size(file, ec);
  if (ec) return std::nullopt;
  for (std::uint64_t tail = 64u << 10;; tail *= 2) {
    const std::uint64_t from = size > tail ? size - tail : 0;
    const platform::ReadResult read =
        platform::ReadRegularFileFrom(file, from, static_cast<std::size_t>(size - from) + 4096);
    if (read.status != platform::Status::Ok) return std::nullopt;
    if (const auto last = LastNumberIn(read.bytes, from == 0)) return last;
    if (from == 0) return std::nullopt;
  }
}

std::vector<std::string> RecordedDays(const fs::path& folder) {
  std::vector<std::string> days;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = Utf8(it->path().filename());
    if (IsDayFileName(name) && it->is_regular_file(ec)) days.push_back(name.substr(0, 10));
  }
  std::sort(days.begin(), days.end());
  days.erase(std::unique(days.begin(), days.end()), days.end());
  return days;
}

}  // namespace zeko::record
