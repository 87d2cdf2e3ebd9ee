// The closes kept beside the day files: records/closes.csv, one row per 精算, kept by the same
// rules as the record (UTF-8 with a byte-order mark, CR LF, a header row, RFC 4180 quoting, the
// formula guard).
//
// A close is one append of one whole row with its line end, flushed, under the file's lock: a
// kill at any moment leaves the row whole or not there. A last line without its line end is no
// close; the next close ends it first, so that what is left of it stands on a line of its own
// that no reader takes. The row's last column repeats its 精算番号, so a row cut short inside
// its last field is not taken either.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "record/close.h"
#include "runtime/platform/platform.h"

namespace zeko::record {

inline constexpr std::string_view kCloseFileName = "closes.csv";

// The header row, with its CR LF.
std::string_view CloseHeaderRow();
// One close's row with its CR LF.
std::string FormatCloseRow(const Close& close);

// What a later close needs of a row.
struct CloseRow {
  std::int64_t number = 0;
  std::string time;                  // 日時: when it was taken
  std::optional<CloseMark> through;  // the last line it took; nullopt when none was ever taken
  rt::Money nextFloat;
  // 終了日付 as found when it is no date in either form a row may hold (2026-12-22, or
  // 2026/12/22 as a spreadsheet saves it back); `through` is then unknown.
  std::string unreadableDate;
  friend bool operator==(const CloseRow&, const CloseRow&) = default;
};
// A date as the record names days, "2026-12-22", from that form or a spreadsheet's
// "2026/12/22" (also without leading zeros, "2026/1/5"); nullopt for anything else.
std::optional<std::string> ReadDate(std::string_view text);
// The row of a text (without its line end) that is a whole close row; nullopt otherwise.
std::optional<CloseRow> ParseCloseRow(std::string_view text);

// The last close among the bytes of the file: the whole row with the highest number. When its
// 終了日付 cannot be read, `readableBefore` (if given) gets the last row before it whose can.
std::optional<CloseRow> LastCloseIn(std::string_view bytes,
                                    std::optional<CloseRow>* readableBefore = nullptr);

// The last close in `folder` (the records folder): nullopt when there is none, or the file cannot
// be read (status says which).
std::optional<CloseRow> ReadLastClose(const std::filesystem::path& folder,
                                      platform::Status& status);

// The period open now: since the last close in `folder` (the records folder), read from its day
// files, with the close number that comes next and the float carried from the last close.
// `now` (as TimeText writes it; "" for no clock) lets the period tell of a last close that lies
// after it: the clock is behind, or was ahead at that close, and the lines of the days before
// that close's day fall into no period. Such things go to the period's notices.
struct OpenPeriod {
  platform::Status status = platform::Status::Ok;  // of the closes file: Ok or NotFound is fine
  std::optional<CloseRow> last;                    // the last close
  PeriodFigures figures;
  std::int64_t nextNumber() const { return last ? last->number + 1 : 1; }
};
OpenPeriod ReadOpenPeriod(const std::filesystem::path& folder, std::string_view now = {});

struct CloseWritten {
  enum class State {
    Written,  // the row is in the file, flushed
    Stale,    // another close was written since the period was read: read it again
    Failed,   // nothing usable was written: `status` says why; the close may be tried again
  };
  State state = State::Failed;
  platform::Status status = platform::Status::Failed;
  std::string reason;  // in Japanese, for the window; "" when written
  friend bool operator==(const CloseWritten&, const CloseWritten&) = default;
};
// Appends `close` (numbered already: the number after the last close the period was read with).
CloseWritten WriteClose(const std::filesystem::path& folder, const Close& close);

}  // namespace zeko::record
