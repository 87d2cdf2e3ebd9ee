// The night job: zeko --export FORMAT --from DATE --to DATE [--per day|close] FILE. It reads the
// records folder and the names file beside the program, writes FILE, and opens no window and
// creates no settings file. What it prints goes to `out` (the notes) and `err` (why not).
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <span>
#include <string_view>

namespace zeko::books {

// Exit codes: the file is written; it cannot be (not closed, a name, a file); the command line
// is wrong.
inline constexpr int kExported = 0, kNotExported = 1, kBadCommandLine = 2;

// Whether the arguments (without the program's name) ask for an export.
bool AsksForExport(std::span<const std::string_view> args);

// Runs the export the arguments ask for, from `programFolder`.
int ExportCommand(std::span<const std::string_view> args,
                  const std::filesystem::path& programFolder, std::ostream& out, std::ostream& err);

// The option's line for --help.
inline constexpr std::string_view kExportUsage =
    "--export yayoi|mf|freee --from YYYY-MM-DD --to YYYY-MM-DD [--per day|close] FILE";

}  // namespace zeko::books
