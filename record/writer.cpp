#include "record/writer.h"

#include <algorithm>
#include <limits>
#include <optional>

// Lines are built by naming only the fields that are not empty.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace zeko::record {

namespace fs = std::filesystem;

namespace {

// How much of a file's end is read for its last number at a time: many lines' worth.
constexpr std::size_t kTailBytes = 64u << 10;

}  // namespace

std::string_view FailureReason(platform::Status status) {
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
    case platform::Status::Busy:
      return "ほかのプログラムが記録ファイルを使用中です";
    case platform::Status::Ok:
      break;
  }
  return {};
}

fs::path FallbackFile(const fs::path& folder, std::string_view instance) {
  return folder / ("unwritten-" + std::string(instance) + ".csv");
}

fs::path FallbackFileIn(const fs::path& place, std::string_view instance) {
  return place / ("zeko-unwritten-" + std::string(instance) + ".csv");
}

fs::path FallbackFileBesideProgram(const fs::path& folder, std::string_view instance) {
  return FallbackFileIn(folder.parent_path(), instance);
}

namespace {

// Files an earlier run left its unwritten lines in, in any of the places, by name.
std::vector<fs::path> FallbackFilesIn(const fs::path& folder, const std::vector<fs::path>& others) {
  std::vector<fs::path> found;
  std::vector<std::pair<fs::path, std::string_view>> places = {
      {folder, "unwritten-"}, {folder.parent_path(), "zeko-unwritten-"}};
  for (const fs::path& other : others) places.emplace_back(other, "zeko-unwritten-");
  for (const auto& [place, prefix] : places) {
    std::error_code ec;
    for (fs::directory_iterator it(place, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      if (name.starts_with(prefix) && name.ends_with(".csv") && it->is_regular_file(ec)) {
        found.push_back(it->path());
      }
    }
  }
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

std::string PathText(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

constexpr std::string_view kNoticeTitle = "売上記録";

}  // namespace

fs::path RunLockFile(const fs::path& folder, std::string_view instance) {
  return folder / (".run-" + std::string(instance) + ".lock");
}

bool IsRunning(const fs::path& folder, std::string_view instance) {
  return platform::Lock::isHeld(RunLockFile(folder, instance));
}

Writer::Writer(fs::path folder, Clock clock, std::string instance, std::uint64_t partBytes)
    : folder_(std::move(folder)),
      clock_(std::move(clock)),
      instance_(std::move(instance)),
      partBytes_(partBytes) {}

fs::path Writer::fileFor(std::string_view date) const {
  const std::vector<fs::path> files = DayFiles(folder_, date);
  if (files.empty()) return folder_ / DayFileName(date);
  std::error_code ec;
  // A line begun in a file is finished there, whatever its size.
  if (!partial_ && fs::file_size(files.back(), ec) >= partBytes_ && !ec) {
    return folder_ / DayFileName(date, files.size() + 1);
  }
  return files.back();
}

Writer::~Writer() {
  if (!run_) return;
  run_ = platform::Lock();
  platform::RemoveFile(RunLockFile(folder_, instance_));
}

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
            .taxKind = std::string(rt::TaxKindName(sale.taxKind)),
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
  add(Line{.kind = Kind::Clear, .total = total_, .priorTotal = std::string(clearedTotal)});
}

void Writer::carriedOver(std::string_view from, std::string_view total) {
  total_ = std::string(total);
  add(Line{.kind = Kind::CarryOver,
           .total = total_,
           .fromInstance = std::string(from),
           .priorTotal = total_});
}

void Writer::paidIn(std::string_view amount, std::string_view reason) {
  add(Line{.kind = Kind::PaidIn,
           .amount = std::string(amount),
           .total = total_,
           .reason = std::string(reason)});
}

void Writer::paidOut(std::string_view amount, std::string_view reason) {
  add(Line{.kind = Kind::PaidOut,
           .amount = std::string(amount),
           .total = total_,
           .reason = std::string(reason)});
}

void Writer::receiptPrinted(std::string_view number, std::string_view total, bool reprint,
                            std::string_view tendered) {
  add(Line{.kind = Kind::Receipt,
           .keyed = std::string(tendered),
           .amount = std::string(total),
           .total = total_,
           .receiptNumber = std::string(number),
           .reprint = reprint});
}

void Writer::voided(const Line& sale, std::string_view total) {
  total_ = std::string(total);
  add(Line{.kind = Kind::Void,
           .taxRate = sale.taxRate,
           .taxKind = sale.taxKind,
           .amount = sale.amount,
           .total = total_,
           .reference = std::to_string(sale.number)});
}

void Writer::returned(const Line& sale, const SaleReference& where, std::string_view number) {
  add(Line{.kind = Kind::Return,
           .taxRate = sale.taxRate,
           .taxKind = sale.taxKind,
           .amount = sale.amount,
           .total = total_,
           .receiptNumber = std::string(number),
           .reference = ReturnReference(where)});
}

void Writer::tendersPaid(std::string_view number, std::span<const Paid> parts) {
  for (const Paid& part : parts) {
    add(Line{.kind = Kind::Tender,
             .keyed = part.handedOver,
             .amount = part.took,
             .total = total_,
             .receiptNumber = std::string(number),
             .tender = std::string(RowOf(part.tender).name)});
  }
}

void Writer::ended() {
  if (ended_) return;
  ended_ = true;
  add(Line{.kind = Kind::End, .total = total_});
}

bool Writer::flush() {
  return writeAll();
}

std::vector<rt::Box> Writer::startNotices() {
  std::vector<rt::Box> notices;
  // A lock another writer holds for a moment is no failure to tell of; it is tried again.
  if (failure_.unwritten > 0 && failure_.status != platform::Status::Busy) {
    notices.push_back(rt::Box{
        "売上記録を書き込めません。\n\n理由: " + failure_.reason +
            "\n記録フォルダ: " + PathText(folder_) +
            "\n\nこのままレジを使えますが、記録の行は書き込めるようになるまでメモリに残り、"
            "売上記録の画面に赤で件数が出ます。このフォルダに書き込めるようにしてください。",
        std::string(kNoticeTitle), rt::Icon::Warning, rt::Buttons::Ok});
  }
  for (const fs::path& file : FallbackFilesIn(folder_, fallbackFolders_)) {
    notices.push_back(
        rt::Box{"前に終了したとき書き込めなかった売上記録の行が、次のファイルに残っています。\n\n" +
                    PathText(file) +
                    "\n\n中の行を確かめて、その日の記録に加えてください。ファイルを移すか消すと、"
                    "この知らせは出なくなります。",
                std::string(kNoticeTitle), rt::Icon::Warning, rt::Buttons::Ok});
  }
  return notices;
}

rt::Unwritten Writer::unwritten() const {
  if (pending_.empty()) return {};
  return rt::Unwritten{pending_.size(), failure_.reason, folder_};
}

bool Writer::saveUnwritten(const fs::path& file) {
  if (pending_.empty()) return true;
  std::string bytes = std::string(kByteOrderMark) + std::string(HeaderRow());
  std::int64_t number = 0;
  for (const Pending& pending : pending_) {
    Line line = pending.line;
    line.number = ++number;
    bytes += FormatLine(line);
  }
  if (platform::ReplaceContents(file, bytes) != platform::Status::Ok) return false;
  // A line begun in the day's file stays there cut short and is marked so by the next writer.
  pending_.clear();
  partial_.reset();
  failure_ = {};
  if (failureListener_) failureListener_(failure_);
  return true;
}

std::optional<fs::path> Writer::saveToFallback() {
  if (pending_.empty()) return std::nullopt;
  for (const fs::path& file :
       {FallbackFile(folder_, instance_), FallbackFileBesideProgram(folder_, instance_)}) {
    if (saveUnwritten(file)) return file;
  }
  for (const fs::path& place : fallbackFolders_) {
    std::error_code ec;
    fs::create_directories(place, ec);  // the user's data folder may be new
    const fs::path file = FallbackFileIn(place, instance_);
    if (saveUnwritten(file)) return file;
  }
  return std::nullopt;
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
    std::optional<platform::AppendFile> file = platform::AppendFile::open(path, status);
    if (!file && (status == platform::Status::NoFolder || status == platform::Status::NotFound)) {
      status = platform::MakeFolder(folder_);
      if (status == platform::Status::Ok) file = platform::AppendFile::open(path, status);
    }
    if (!file) {
      fail(status);
      return false;
    }
    carried_.reset();
    if (file->size() == 0 && path != folder_ / DayFileName(date)) {
      // The day's next file: its numbers go on from the file before it.
      const std::vector<fs::path> files = DayFiles(folder_, date);
      if (files.size() >= 2) carried_ = LastNumberOfFile(files[files.size() - 2]);
    }
    if (!run_) {
      platform::Status ignored = platform::Status::Failed;
      run_ = platform::Lock::tryAcquire(RunLockFile(folder_, instance_), ignored);
    }
    // Every line of this date that waits goes in while the file is held.
    while (!pending_.empty() && pending_.front().date == date) {
      status = writeOne(*file, pending_.front(), date);
      if (status != platform::Status::Ok) {
        fail(status);
        return false;
      }
      const Line written = std::move(pending_.front().line);
      pending_.pop_front();
      failure_.unwritten = pending_.size();
      if (listener_) listener_(written);
    }
  }
  if (failure_.status != platform::Status::Ok) {
    failure_ = {};
    if (failureListener_) failureListener_(failure_);
  }
  return true;
}

// Where the file stands when this writer did not write its last bytes: the last number from
// what it gained since this writer's own last line, or from its end when this writer has not
// written to that date yet. A file whose end holds no record line (junk after the lines) is read
// further back, as far as it takes.
void Writer::catchUp(const platform::AppendFile& file, std::uint64_t size,
                     const std::string& date) {
  if (date == date_ && size > size_) {
    if (const auto gained = file.readAt(size_, static_cast<std::size_t>(size - size_))) {
      if (const auto last = LastNumberIn(*gained, true)) {
        number_ = std::max(number_, *last);
        return;
      }
    }
  }
  if (date != date_) number_ = 0;
  for (std::uint64_t tail = kTailBytes;; tail *= 2) {
    const std::uint64_t from = size > tail ? size - tail : 0;
    const auto bytes = file.readAt(from, static_cast<std::size_t>(size - from));
    if (!bytes) return;  // unreadable: count on from this writer's own number
    if (const auto last = LastNumberIn(*bytes, from == 0)) {
      number_ = std::max(number_, *last);
      return;
    }
    if (from == 0) return;
  }
}

// Appends the line, after the header for a new file and a 破損 line where the file's last line
// was cut short. Bytes that reached the file are never written again: after a failed append the
// file's size tells whether the line went in whole.
// A line cut short by the last failed append is finished: by its own rest when the file is as
// that append left it, or found whole when another writer ended it after its CR.
Writer::Resumed Writer::resume(platform::AppendFile& file, Pending& pending,
                               const std::string& date) {
  Partial partial = std::move(*partial_);
  partial_.reset();
  if (partial.date != date) return Resumed::No;
  const std::uint64_t size = file.size();
  const auto found = file.readAt(partial.at, partial.bytes.size());
  if (!found || !partial.bytes.starts_with(*found) || found->size() < partial.reached) {
    return Resumed::No;
  }
  if (*found != partial.bytes) {
    if (size != partial.at + found->size()) return Resumed::No;  // someone wrote after it
    const std::string_view rest = std::string_view(partial.bytes).substr(found->size());
    const platform::Status status = file.append(rest);
    if (status != platform::Status::Ok && file.size() != size + rest.size()) {
      // Still cut short, by as much or less: kept, so that the next try finishes it again
      // instead of taking it for another writer's line and writing it a second time.
      const std::uint64_t now = file.size();
      if (now > size) partial.reached = static_cast<std::size_t>(now - partial.at);
      partial_ = std::move(partial);
      return Resumed::Failed;
    }
  }
  const auto number =
      ParseLine(std::string_view(partial.bytes).substr(0, partial.bytes.size() - 2));
  pending.line.number = number ? number->number : number_ + 1;
  number_ = std::max(number_, pending.line.number);
  date_ = date;
  size_ = file.size();
  return Resumed::Written;
}

platform::Status Writer::writeOne(platform::AppendFile& file, Pending& pending,
                                  const std::string& date) {
  if (partial_) {
    switch (resume(file, pending, date)) {
      case Resumed::Written:
        return platform::Status::Ok;
      case Resumed::Failed:
        return platform::Status::Failed;
      case Resumed::No:
        break;
    }
  }
  // The file is locked while it is open, so only this writer's appends change its size.
  std::uint64_t size = file.size();
  auto append = [&file, &size](std::string_view bytes) {
    const platform::Status status = file.append(bytes);
    // Written whole but not confirmed on disk: it is in the file, so it stays written.
    if (status != platform::Status::Ok && file.size() != size + bytes.size()) return status;
    size += bytes.size();
    return platform::Status::Ok;
  };
  // The highest number there is ends the day's numbering: refused rather than wrapped, the
  // line kept.
  constexpr std::int64_t kLast = std::numeric_limits<std::int64_t>::max();
  if (size == 0) {
    number_ = carried_.value_or(0);
    const platform::Status status = append(std::string(kByteOrderMark) + std::string(HeaderRow()));
    if (status != platform::Status::Ok) return status;
  } else if (date != date_ || size != size_) {
    // Someone else wrote since this writer's last line (or this is its first line there).
    catchUp(file, size, date);
    if (file.lastByte() == '\r') {
      // A line whose CR reached the file is whole but for its LF: end it, it is no torn line.
      const platform::Status status = append("\n");
      if (status != platform::Status::Ok) return status;
    } else if (file.lastByte() != '\n') {
      if (number_ >= kLast - 1) return platform::Status::TooLarge;
      Line torn{.kind = Kind::Torn,
                .time = pending.line.time,
                .number = number_ + 1,
                .instance = instance_};
      const platform::Status status = append("\r\n" + FormatLine(torn));
      if (status != platform::Status::Ok) return status;
      ++number_;
    }
  }
  if (number_ >= kLast) return platform::Status::TooLarge;
  pending.line.number = number_ + 1;
  const std::string bytes = FormatLine(pending.line);
  const platform::Status status = append(bytes);
  if (status != platform::Status::Ok) {
    const std::uint64_t reached = file.size();
    if (reached > size && reached < size + bytes.size()) {
      partial_ = Partial{date, size, bytes, static_cast<std::size_t>(reached - size)};
    }
    return status;
  }
  ++number_;
  date_ = date;
  size_ = size;
  return platform::Status::Ok;
}

void Writer::fail(platform::Status status) {
  failure_.unwritten = pending_.size();
  failure_.status = status;
  failure_.reason = std::string(FailureReason(status));
  if (failureListener_) failureListener_(failure_);
}

}  // namespace zeko::record
