#include "record/receipt_numbers.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <string>
#include <thread>

namespace zeko::record {

namespace fs = std::filesystem;

std::optional<std::int64_t> ReserveReceiptNumber(const fs::path& folder, std::string_view date,
                                                 std::int64_t atLeast, platform::Status* why) {
  auto refuse = [why](platform::Status status) -> std::optional<std::int64_t> {
    if (why) *why = status;
    return std::nullopt;
  };
  const fs::path file = folder / (std::string(date) + ".receipts");
  fs::path lockFile = file;
  lockFile += ".lock";
  platform::Status status = platform::Status::Busy;
  platform::Lock lock;
  // Another register holds it for a read and a write of a few bytes, longer on a slow disk: it
  // is waited for, within a bound the operator does not notice.
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kReserveWaitMilliseconds);
  for (bool first = true; !lock && status == platform::Status::Busy; first = false) {
    if (!first) {
      if (std::chrono::steady_clock::now() >= deadline) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    lock = platform::Lock::tryAcquire(lockFile, status);
  }
  if (!lock) return refuse(status == platform::Status::Ok ? platform::Status::Failed : status);
  std::int64_t last = 0;
  const platform::ReadResult read = platform::ReadRegularFile(file, 64);
  if (read.status == platform::Status::Ok) {
    const char* begin = read.bytes.data();
    std::from_chars(begin, begin + read.bytes.size(), last);  // junk reads as none reserved
  } else if (read.status != platform::Status::NotFound) {
    return refuse(read.status);
  }
  const std::int64_t next = std::max(last + 1, atLeast);
  status = platform::ReplaceContents(file, std::to_string(next) + "\r\n");
  if (status != platform::Status::Ok) return refuse(status);
  return next;
}

}  // namespace zeko::record
