/*
 * Turns the closes and day files of a records folder into the bytes of a journal import file, or
 * into a sentence that says why there is none. ExportFromRecords reads and counts, then hands over
 * to MakeExport, which checks the period, builds the entries, lays them out as rows and encodes
 * them. A step that fails returns at once with the refusal set, so a caller must look at the
 * refusal before it uses the bytes. Writing them to disk is a separate call.
 */
#include "books/export.h"

#include <algorithm>

#include "record/close_file.h"
#include "record/day_file.h"
#include "record/writer.h"
#include "runtime/platform/platform.h"

namespace zeko::books {

namespace {

// A closes file is a row a day for years; far past that it is no closes file.
constexpr std::size_t kMaxClosesBytes = 16u << 20;

// Names at most five days and counts the rest: seven days give the first five joined by "、", then
// " ほか 2 日".
std::string Joined(std::span<const std::string> days) {
  std::string out;
  for (std::size_t i = 0; i < days.size() && i < 5; ++i) out += (i ? "、" : "") + days[i];
  if (days.size() > 5) out += " ほか " + std::to_string(days.size() - 5) + " 日";
  return out;
}

}  // namespace

ExportResult MakeExport(std::span<const CloseTakings> closes, std::span<const std::string> unclosed,
                        const ExportRequest& request, const BooksNames& names,
                        std::span<const record::RatesInForce> rates) {
  ExportResult out;
  const Period& p = request.period;
  // ISO dates compare as text in calendar order, so both must pass IsDate before the comparison
  // means anything. A period of a single day is accepted.
  if (!IsDate(p.from) || !IsDate(p.to) || p.to < p.from) {
    out.refusal = "期間が正しくありません（" + p.from + " ～ " + p.to + "）。";
    return out;
  }
  if (!unclosed.empty()) {
    out.refusal = "この期間はまだ精算が済んでいません。精算していない売上や入出金がある日: " +
                  Joined(unclosed) + "。点検・精算で精算してから書き出してください。";
    return out;
  }
  Entries built = BuildEntries(closes, p, rates);
  // Moved before the refusal is looked at, so the notes reach the caller even when the entries are
  // refused.
  out.notes = std::move(built.notes);
  if (!built.refusal.empty()) {
    out.refusal = std::move(built.refusal);
    return out;
  }
  if (built.entries.empty()) {
    out.refusal = "この期間（" + p.from + " ～ " + p.to + "）には書き出す仕訳がありません。";
    return out;
  }
  // Entries and rows stay filled when the encoding refuses a text, so the preview can show them
  // beside the refusal.
  out.entries = std::move(built.entries);
  out.rows = RowsOf(out.entries, names);
  Encoded encoded = Encode(out.rows, FileText(request.program, out.rows));
  out.refusal = std::move(encoded.refusal);
  out.bytes = std::move(encoded.bytes);
  return out;
}

ExportResult ExportFromRecords(const std::filesystem::path& records, const ExportRequest& request,
                               const BooksNames& names,
                               std::span<const record::RatesInForce> rates) {
  const platform::ReadResult read =
      platform::ReadRegularFile(records / std::string(record::kCloseFileName), kMaxClosesBytes);
  if (read.status == platform::Status::NotFound) {
    ExportResult out;
    out.refusal = "まだ一度も精算されていません。点検・精算で精算してから書き出してください。";
    return out;
  }
  if (read.status != platform::Status::Ok) {
    ExportResult out;
    out.refusal = "精算の記録 " + std::string(record::kCloseFileName) + " を読めません（" +
                  std::string(record::FailureReason(read.status)) + "）。";
    return out;
  }
  const std::vector<CloseSummary> closes = ParseCloses(read.bytes);
  // A close whose end cannot be read leaves every later period without its start.
  for (const CloseSummary& c : closes) {
    if (c.unreadable.empty()) continue;
    ExportResult out;
    out.refusal = "精算の記録 " + std::string(record::kCloseFileName) + " の精算 No." +
                  std::to_string(c.number) + " の" + c.unreadable +
                  " が読めません。表計算ソフトで保存し直していないか確かめてください。";
    return out;
  }
  const Period& p = request.period;
  // Only the days that the period's closes covered: from the last mark before the period to the
  // end of the first close after it.
  std::string first, last = p.to;
  // With no marked close before the period, first stays empty and sorts before every date, so
  // reading starts at the oldest day. With closes of 2026-11-30 and 2027-01-02 around December,
  // each marked on its own day, the days between those two are read, both included.
  for (const CloseSummary& c : closes) {
    if (c.day() < p.from && c.through) first = c.through->date;
    if (c.day() > p.to && c.through) {
      // The mark of a later close can lie before the period's end; max keeps last from falling
      // below it.
      last = std::max(last, c.through->date);
      break;
    }
  }
  std::vector<std::string> dates;
  for (std::string& date : record::RecordedDays(records)) {
    if (date >= first && date <= last) dates.push_back(std::move(date));
  }
  // The day sources below point into this vector, so it is filled before an address is taken and
  // must outlive both counts.
  std::vector<record::DayRead> reads;
  reads.reserve(dates.size());
  for (const std::string& date : dates) reads.push_back(record::ReadDayOf(records, date));
  std::vector<DaySource> days;
  for (std::size_t i = 0; i < dates.size(); ++i) days.push_back(DaySource{dates[i], &reads[i]});
  // Every close goes in, not just the period's own, because each mark is where the next close
  // begins.
  const std::vector<CloseTakings> taken = CountTakings(closes, days);
  const std::vector<std::string> unclosed = UnclosedDays(closes, days, p.from, p.to);
  return MakeExport(taken, unclosed, request, names, rates);
}

std::string WriteExportFile(const std::filesystem::path& file, std::string_view bytes) {
  const platform::Status status = platform::ReplaceContents(file, bytes);
  if (status == platform::Status::Ok) return "";
  // The sentence names no file: the dialog puts the path and " に" in front of it.
  return "書き出せませんでした（" + std::string(record::FailureReason(status)) + "）。";
}

std::optional<BooksProgram> ProgramNamed(std::string_view name) {
  for (const BooksProgram p : kBooksPrograms) {
    // The match is exact, so a name in another letter case gives nullopt.
    if (BooksProgramKey(p) == name) return p;
  }
  return std::nullopt;
}

std::string SuggestedFileName(const ExportRequest& request) {
  std::string title(BooksProgramTitle(request.program));
  title.erase(std::remove(title.begin(), title.end(), ' '), title.end());
  return "仕訳_" + title + "_" + request.period.from + "_" + request.period.to + ".csv";
}

}  // namespace zeko::books
