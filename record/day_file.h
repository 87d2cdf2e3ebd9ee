// A day's record file: where it lives, which days there are, and its lines as read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "record/line.h"
#include "runtime/platform/platform.h"

namespace zeko::record {

// Comfortably above a busy day: a line is about 100 bytes, so this holds over 600,000 lines.
inline constexpr std::size_t kMaxFileBytes = 64u << 20;

// A day's file as read: its bytes and where each line lies. A line is parsed when it is asked
// for, so that a day of any length opens at about the speed of reading the file.
//
// A line is Damaged when it does not parse, when it has no line end (the last line, cut short),
// or when a 破損 line follows it. Junk (a piece over kMaxLineBytes, or with a NUL or another
// control character) is found in one pass over its bytes and never parsed: a run of it, however
// many line ends it holds, is one damaged line, whose text is only its first bytes.
class DayRead {
 public:
  DayRead() = default;
  explicit DayRead(platform::Status failed) : status(failed) {}
  explicit DayRead(std::string bytes);  // the lines of a file's bytes; status Ok

  platform::Status status = platform::Status::Failed;  // Ok, NotFound, TooLarge, ...

  std::size_t size() const { return spans_.size(); }  // lines, the header left out
  bool empty() const { return spans_.empty(); }
  Line line(std::size_t i) const;
  // The line as in the file, without its line end; for junk its bytes up to the first that
  // makes it junk, at most kMaxLineBytes + 1 of them (so no check takes it for a line).
  std::string_view text(std::size_t i) const;
  std::vector<Line> lines() const;  // every line, in file order
  bool lastLineEnded() const { return lastEnded_; }
  // Whether line i is damaged, judged by its own text and the line after it.
  bool damaged(std::size_t i) const;
  // CheckLine on line i's text, without looking at its bytes again for junk: the scan did.
  bool check(std::size_t i, LineFields& out) const;

  // The file's bytes read so far, the byte-order mark and header included: where the next read
  // of the same file goes on from.
  std::uint64_t byteSize() const { return bytes_.size(); }
  // The bytes the file gained since; a line left without its line end is taken up again. Lines
  // before it keep their positions.
  void extend(std::string_view gained);

 private:
  struct Span {
    std::uint32_t begin, length;
    std::uint32_t shown;  // the bytes text() gives: all of a line, the start of junk
    bool junk;
  };
  void scan(std::size_t from);
  std::string bytes_;
  std::vector<Span> spans_;
  bool lastEnded_ = true;  // the file's last line has its line end
};

// Reads a day's file (regular files only, at most kMaxFileBytes).
DayRead ReadDay(const std::filesystem::path& file);
// Reads what the file gained since `day` was read and adds it. False when the file could not
// be read, or no longer holds what was read (it shrank): then read it again whole.
bool ReadGained(const std::filesystem::path& file, DayRead& day);

// The number of the last record line among `bytes`, the end of a file: lines are numbered in
// file order, so it is the highest. atLineStart: the bytes begin at a line (otherwise their
// first line may be the cut end of one). nullopt when the bytes hold no record line.
std::optional<std::int64_t> LastNumberIn(std::string_view bytes, bool atLineStart);

// "YYYY-MM-DD.csv" for a date "YYYY-MM-DD"; a day whose file grew past kPartBytes goes on in
// "YYYY-MM-DD-2.csv", "YYYY-MM-DD-3.csv", ..., so that every file of it stays readable.
std::string DayFileName(std::string_view date, std::size_t part = 1);
inline constexpr std::uint64_t kPartBytes = kMaxFileBytes - 2 * kMaxLineBytes;
// The day's files that exist, in order.
std::vector<std::filesystem::path> DayFiles(const std::filesystem::path& folder,
                                            std::string_view date);
// The day as one: its files read and joined (each file's header left out).
DayRead ReadDayOf(const std::filesystem::path& folder, std::string_view date);
// What the day's files gained since `day` was read, taken in; false as for ReadGained.
bool ReadGainedOf(const std::filesystem::path& folder, std::string_view date, DayRead& day);
// The number of a file's last record line, read from its end; nullopt when it has none.
std::optional<std::int64_t> LastNumberOfFile(const std::filesystem::path& file);
// The dates with a record file in the folder, oldest first ("2026-12-22").
std::vector<std::string> RecordedDays(const std::filesystem::path& folder);

}  // namespace zeko::record
