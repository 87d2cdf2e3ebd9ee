/*
 * Turns an export's command line into one run and an exit code. The arguments are read and checked
 * first, and a mistake there prints the usage text and returns kBadCommandLine before a file is
 * touched. Then the names file is loaded, the entries are built from the records folder and the
 * bytes are written. A step that fails prints its reason to `err` and returns kNotExported, so the
 * output file is written last, once nothing stands against it.
 */
#include "books/command.h"

#include <string>
#include <vector>

#include "books/export.h"
#include "settings/books_names.h"

namespace zeko::books {

bool AsksForExport(std::span<const std::string_view> args) {
  for (const std::string_view a : args) {
    if (a == "--export" || a.starts_with("--export=")) return true;
  }
  return false;
}

int ExportCommand(std::span<const std::string_view> args,
                  const std::filesystem::path& programFolder, std::ostream& out,
                  std::ostream& err) {
  auto usage = [&err](const std::string& why) {
    err << "zeko: " << why << "\n使い方: zeko " << kExportUsage << "\n";
    return kBadCommandLine;
  };
  std::optional<std::string_view> format, from, to, per, file;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view a = args[i];
    std::optional<std::string_view> inlined;
    if (const std::size_t eq = a.find('='); a.starts_with("--") && eq != std::string_view::npos) {
      inlined = a.substr(eq + 1);
      a = a.substr(0, eq);
    }
    // A null slot means the argument is no known option and may be the file. The argument after an
    // option is its value whatever it looks like: in "--from --to 2026-12-31" the start becomes
    // "--to" and the date lands in the file's place, so the date check below fails.
    std::optional<std::string_view>* slot = a == "--export" ? &format
                                            : a == "--from" ? &from
                                            : a == "--to"   ? &to
                                            : a == "--per"  ? &per
                                                            : nullptr;
    if (slot) {
      // Must come before the ++i below, which would otherwise step past the last argument.
      if (!inlined && i + 1 >= args.size()) return usage(std::string(a) + " の値がありません");
      if (slot->has_value()) return usage(std::string(a) + " が二度あります");
      *slot = inlined ? *inlined : args[++i];
    } else if (a.starts_with("-") && a.size() > 1) {
      return usage("知らないオプションです: " + std::string(a));
    } else if (file) {
      return usage("書き出すファイルは一つです: " + std::string(a));
    } else {
      file = a;
    }
  }
  const std::optional<BooksProgram> program = format ? ProgramNamed(*format) : std::nullopt;
  if (!program) return usage("会計ソフトは yayoi, mf, freee のどれかです");
  if (!from || !to || !IsDate(*from) || !IsDate(*to)) {
    return usage("期間は --from と --to に YYYY-MM-DD で指定してください");
  }
  if (per && *per != "day" && *per != "close") return usage("--per は day か close です");
  if (!file || file->empty()) return usage("書き出すファイルを指定してください");

  const BooksNamesLoad names = LoadBooksNames(programFolder / std::string(kBooksFileName));
  if (!names.problem.empty() || !names.problems.empty()) {
    err << "zeko: " << kBooksFileName
        << " を直してください: " << (names.problem.empty() ? "" : names.problem + " ");
    for (const std::string& p : names.problems) err << p << " ";
    err << "\n";
    return kNotExported;
  }
  ExportRequest request;
  request.program = *program;
  request.period = {std::string(*from), std::string(*to),
                    per && *per == "close" ? Grouping::PerClose : Grouping::PerDay};
  const ExportResult result =
      ExportFromRecords(programFolder / "records", request, NamesFor(names.names, *program));
  // Printed before the refusal is looked at, so the notes appear even when nothing gets written.
  for (const std::string& note : result.notes) out << "zeko: " << note << "\n";
  if (!result.refusal.empty()) {
    err << "zeko: " << result.refusal << "\n";
    return kNotExported;
  }
  // A path made from char8_t text is read as UTF-8 on every platform; plain char would follow the
  // platform's own narrow encoding.
  const std::u8string name(file->begin(), file->end());
  if (const std::string failed = WriteExportFile(std::filesystem::path(name), result.bytes);
      !failed.empty()) {
    err << "zeko: " << std::string(*file) << " に" << failed << "\n";
    return kNotExported;
  }
  out << "zeko: " << result.entries.size() << " 件の仕訳 (" << result.rows.size() << " 行) を "
      << std::string(*file) << " に書き出しました\n";
  return kExported;
}

}  // namespace zeko::books
