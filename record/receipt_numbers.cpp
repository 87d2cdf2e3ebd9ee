#include "record/receipt_numbers.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <string>
#include <thread>

#include "runtime/platform/platform.h"

namespace zeko::record {

namespace fs = std::filesystem;

std::optional<std::int64_t> ReserveReceiptNumber(const fs::path& folder, std::string_view date,
                                                 std::int64_t atLeast) {
  const fs::path file = folder / (std::string(date) + ".receipts");
  fs::path lockFile = file;
  lockFile += ".lock";
  platform::Status status = platform::Status::Busy;
  platform::Lock lock;
  // Another register holds it only for a read and a write of a few bytes.
  for (int tries = 0; !lock && status == platform::Status::Busy && tries < 20; ++tries) {
    if (tries > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    lock = platform::Lock::tryAcquire(lockFile, status);
  }
  if (!lock) return std::nullopt;
  std::int64_t last = 0;
  const platform::ReadResult read = platform::ReadRegularFile(file, 64);
  if (read.status == platform::Status::Ok) {
    const char* begin = read.bytes.data();
    std::from_chars(begin, begin + read.bytes.size(), last);  // junk reads as none reserved
  } else if (read.status != platform::Status::NotFound) {
    return std::nullopt;
  }
  const std::int64_t next = std::max(last + 1, atLeast);
  if (platform::ReplaceContents(file, std::to_string(next) + "\r\n") != platform::Status::Ok) {
    return std::nullopt;
  }
  return next;
}

}  // namespace zeko::record
