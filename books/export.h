// A journal export from the records folder: the closes, the day files they covered, the shop's
// names, and the file's bytes, or the plain reason why there is no file. What the エクスポート
// dialog and the night job (zeko --export) both run.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "books/entries.h"
#include "books/formats.h"
#include "books/takings.h"
#include "record/tax_rates.h"
#include "settings/books_names.h"

namespace zeko::books {

struct ExportRequest {
  BooksProgram program = BooksProgram::Yayoi;
  Period period;
};

struct ExportResult {
  std::string refusal;  // why there is no file, in Japanese; "" when `bytes` is the file
  std::vector<Entry> entries;
  std::vector<Row> rows;
  std::vector<std::string> notes;
  std::string bytes;
};

// The export of takings already counted; `unclosed` the period's days with takings no close has
// taken, which refuse it.
ExportResult MakeExport(std::span<const CloseTakings> closes, std::span<const std::string> unclosed,
                        const ExportRequest& request, const BooksNames& names,
                        std::span<const record::RatesInForce> rates = record::kRatesInForce);

// The same from the records folder: records/closes.csv and the day files. Reads only.
ExportResult ExportFromRecords(const std::filesystem::path& records, const ExportRequest& request,
                               const BooksNames& names,
                               std::span<const record::RatesInForce> rates = record::kRatesInForce);

// Writes the file in one replace (a new file beside it, flushed, renamed over): "" when written,
// else why not.
std::string WriteExportFile(const std::filesystem::path& file, std::string_view bytes);

// The program of a command line's name: yayoi, mf, freee.
std::optional<BooksProgram> ProgramNamed(std::string_view name);

// A file name to offer: "弥生会計_2026-12-01_2026-12-31.csv".
std::string SuggestedFileName(const ExportRequest& request);

}  // namespace zeko::books
