// The writer of the sales record for one running program: every registration, クリア,
// carry-over, start and end, appended to the file of its local date.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "record/clock.h"
#include "record/day_file.h"
#include "record/line.h"
#include "runtime/platform/platform.h"
#include "runtime/services.h"

namespace zeko::record {

// Each line is appended to its date's file with one write, flushed to disk, before the call
// returns. It never throws and never stops the caller: a line that cannot be written is kept,
// in order, and written first at the next line, at flush() and at the end.
//
// The day's number goes on from the file's last line. The writer reads the end of the file when
// it first writes to a date, and what the file gained when someone else wrote since its own last
// line; otherwise it counts on by itself.
class Writer : public rt::SaleLog {
 public:
  // folder: the records folder, made when the first line is written.
  // partBytes: past this size the day goes on in its next file (DayFileName).
  explicit Writer(std::filesystem::path folder, Clock clock = SystemNow,
                  std::string instance = NewInstanceId(), std::uint64_t partBytes = kPartBytes);
  ~Writer() override;
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  // rt::SaleLog
  void started() override;
  void registered(const rt::SaleRecordEntry& sale) override;
  void cleared(std::string_view clearedTotal) override;
  void ended() override;
  // The window's 引き継ぐ: `total` of instance `from` put into the register's "0" total.
  void carriedOver(std::string_view from, std::string_view total);
  // 入金 / 出金: cash put into or taken out of the drawer by hand, `amount` as the screens write
  // it ("1500"), with a short reason. The register's total is not touched.
  void paidIn(std::string_view amount, std::string_view reason);
  void paidOut(std::string_view amount, std::string_view reason);
  // 領収書: a receipt given to the customer (printed, sent or saved), `number` as
  // ReceiptNumberText writes it, `total` its total, `tendered` お預かり or "". The register's
  // total is not touched.
  void receiptPrinted(std::string_view number, std::string_view total, bool reprint,
                      std::string_view tendered = {});

  // 取消: the sale `sale` (a line of today's file) taken back out of the register's total, which
  // is `total` after it. The line carries the sale's amount, rate and kind.
  void voided(const Line& sale, std::string_view total);
  // 返品: the sale at `where` taken back and its amount paid back, on the slip `number`
  // (ReceiptNumberText). The register's total is not touched.
  void returned(const Line& sale, const SaleReference& where, std::string_view number);

  // 支払: how the customer of receipt `number` paid, a line per tender: `took` what it took of
  // the total, `handedOver` what the customer gave ("" where the same). Written just before the
  // receipt's own line. The register's total is not touched.
  struct Paid {
    Tender tender;
    std::string took, handedOver;
  };
  void tendersPaid(std::string_view number, std::span<const Paid> parts);
  // Tries the unwritten lines now; true when none are left.
  bool flush();

  // At start-up: a box when the first line could not be written (what, why, where), and one for
  // each file an earlier run left its unwritten lines in (saveToFallback).
  std::vector<rt::Box> startNotices() override;
  rt::Unwritten unwritten() const override;
  bool retry() override { return flush(); }
  // Writes the unwritten lines to `file` as a record file of their own (numbered from 1 there),
  // and forgets them once it is on disk.
  bool saveUnwritten(const std::filesystem::path& file) override;
  // At an end no one answered for (a SIGTERM, or 終了 past the question): what is still
  // unwritten goes to FallbackFile in the records folder, or beside the program, or into each
  // of the fallback folders in turn, the first that takes it. Where it went; nullopt when
  // nothing was left or nowhere took it (the lines are then still unwritten).
  std::optional<std::filesystem::path> saveToFallback();
  // Where else unwritten lines may go when neither the records folder nor the program's folder
  // takes them (the user's data folder, the temporary folder), as zeko-unwritten-<起動ID>.csv;
  // made when needed. The start notices look there too. None unless set.
  void setFallbackFolders(std::vector<std::filesystem::path> folders) {
    fallbackFolders_ = std::move(folders);
  }

  struct Failure {
    std::size_t unwritten = 0;                       // lines kept in memory, not yet in the file
    platform::Status status = platform::Status::Ok;  // of the last attempt that failed
    std::string reason;  // in Japanese, for the window ("書き込みが許可されていません"); "" if none
    friend bool operator==(const Failure&, const Failure&) = default;
  };
  const Failure& failure() const { return failure_; }

  // Called with each line as it reaches the file, in file order, with its number.
  void setListener(std::function<void(const Line&)> listener) { listener_ = std::move(listener); }
  // Called whenever failure() changes: a line could not be written, or all are written again.
  // The one place failures are reported from.
  void setFailureListener(std::function<void(const Failure&)> listener) {
    failureListener_ = std::move(listener);
  }

  const std::string& instance() const { return instance_; }
  const std::filesystem::path& folder() const { return folder_; }
  // The file the date's next line goes to: its last file, or the next one once that is full.
  std::filesystem::path fileFor(std::string_view date) const;

 private:
  struct Pending {
    std::string date;
    Line line;  // number given when it is written
  };
  // A line's bytes that reached the file only in part when its append failed: finished where
  // they stand at the next try, so the line is never in the file twice.
  struct Partial {
    std::string date;
    std::uint64_t at = 0;  // where the line begins in the file
    std::string bytes;     // the whole line
    std::size_t reached = 0;
  };
  enum class Resumed { No, Written, Failed };
  Resumed resume(platform::AppendFile& file, Pending& pending, const std::string& date);
  void add(Line line);
  bool writeAll();
  platform::Status writeOne(platform::AppendFile& file, Pending& pending, const std::string& date);
  void catchUp(const platform::AppendFile& file, std::uint64_t size, const std::string& date);
  void fail(platform::Status status);

  std::filesystem::path folder_;
  Clock clock_;
  std::string instance_;
  std::string total_ = "0";
  std::deque<Pending> pending_;
  Failure failure_;
  std::function<void(const Line&)> listener_;
  std::function<void(const Failure&)> failureListener_;
  // The day file as this writer last left it: when it has not grown since, no one else wrote.
  std::string date_;
  std::uint64_t size_ = 0;
  std::int64_t number_ = 0;  // the last number in date_'s file
  bool ended_ = false;
  std::optional<Partial> partial_;
  std::uint64_t partBytes_;
  // A day's next file starts its numbers after the last of the file before it.
  std::optional<std::int64_t> carried_;
  platform::Lock run_;  // held while this writer lives: tells others this run is not lost
  std::vector<std::filesystem::path> fallbackFolders_;
};

// Where a run's unwritten lines go at an end no one answered for: in the records folder first,
// beside the program second. The next start tells of either.
std::filesystem::path FallbackFile(const std::filesystem::path& folder, std::string_view instance);
std::filesystem::path FallbackFileBesideProgram(const std::filesystem::path& folder,
                                                std::string_view instance);
// The name of the fallback file in any other folder: zeko-unwritten-<起動ID>.csv.
std::filesystem::path FallbackFileIn(const std::filesystem::path& place, std::string_view instance);

// The lock file a running instance holds in the records folder for its life.
std::filesystem::path RunLockFile(const std::filesystem::path& folder, std::string_view instance);
// Whether the instance that wrote to the folder is running now.
bool IsRunning(const std::filesystem::path& folder, std::string_view instance);

// "記録フォルダを作れません", ...: why a line could not be written, for the operator.
std::string_view FailureReason(platform::Status status);

}  // namespace zeko::record
