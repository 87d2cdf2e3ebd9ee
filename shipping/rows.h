// What the sender makes of a register's record: the rows it sends, as pure functions of the
// lines, so that what goes to the server is decided in one place and tested by tables.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "record/line.h"
#include "settings/register_identity.h"

namespace zeko::shipping {

// FNV-1a, 64 bits, of a line's text as in the file without its line end: tells a line changed
// on disk after it was sent. It guards against mistakes and hand edits, not against forgery
// (the server's rights do that).
std::uint64_t LineHash(std::string_view text);
// As the server keeps it: a bigint holds the same 64 bits.
std::int64_t HashValue(std::uint64_t hash);

// An amount as the record writes it ("1,000" is no amount, "-12.5" is) in the server's numeric
// form ("-12.5000"); nullopt for an empty text, and for one that is no amount.
std::optional<std::string> Decimal(std::string_view amount);

// Where a line lives: its day (from the file's name) and its file's name.
struct Place {
  std::string day;   // "2026-12-24"
  std::string file;  // "2026-12-24.csv", "2026-12-24-2.csv"
};
// The day a day file's name stands for; nullopt for any other name.
std::optional<std::string> DayOfFile(std::string_view fileName);

// The columns of zeko.lines the sender fills, in the order of StageRow's fields.
std::string_view LineColumns();

// One row of COPY's text format for a line, with its line end.
void AppendLineRow(std::string& out, const RegisterIdentity& id, const Place& place,
                   const record::Line& line, std::uint64_t hash);

}  // namespace zeko::shipping
