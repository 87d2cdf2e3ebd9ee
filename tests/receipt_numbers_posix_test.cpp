// Receipt numbers when the day's reservation file or its lock cannot be had: no number is given
// (two registers would both take the one the day's lines suggest), and a lock another register
// holds for a while is waited for, within its bound.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "record/line.h"
#include "record/receipt_numbers.h"
#include "runtime/platform/platform.h"
#include "support/by_name.h"
#include "support/temp_folder.h"

namespace zeko::record {
namespace {

namespace fs = std::filesystem;
using platform::Status;

// The day names both files in the records folder: the rows below put their obstacles at
// "2026-12-24.receipts" and at that name with ".lock" added. A change here has to be made in those
// spellings too.
constexpr std::string_view kDate = "2026-12-24";
const std::int64_t kFirst = ReceiptNumber(20261224, 1);

struct PlaceRow {
  const char* name;
  // Sets the place up; a lock it returns is held until the row is done.
  std::function<platform::Lock(const fs::path& receipts, const fs::path& lock)> setUp;
  Status why;
};

class ReceiptReservation : public ::testing::TestWithParam<PlaceRow> {};

// The row's obstacle is in place before the one reservation is tried. Refusal means no number at
// all plus the row's status, so a caller can tell a busy lock from a place that cannot be used.
TEST_P(ReceiptReservation, IsRefusedRatherThanGuessed) {
  test::TempFolder folder;
  const fs::path receipts = folder.path() / "2026-12-24.receipts";
  fs::path lock = receipts;
  lock += ".lock";
  // Kept in a named local so that a lock the row took stays held during the call below. It is
  // declared after the folder and so is released before the folder goes.
  const platform::Lock held = GetParam().setUp(receipts, lock);
  // Starts as Ok, which no row expects, so a refusal that left the status unset would fail here.
  Status why = Status::Ok;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(ReserveReceiptNumber(folder.path(), kDate, kFirst, &why), std::nullopt);
  EXPECT_EQ(why, GetParam().why);
  // Covers the busy row's full wait as well as the refusals that need none.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

INSTANTIATE_TEST_SUITE_P(Receipts, ReceiptReservation,
                         ::testing::Values(PlaceRow{"FolderInItsPlace",
                                                    [](const fs::path& receipts, const fs::path&) {
                                                      fs::create_directory(receipts);
                                                      return platform::Lock();
                                                    },
                                                    Status::NotRegular},
                                           PlaceRow{"FifoInItsPlace",
                                                    [](const fs::path& receipts, const fs::path&) {
                                                      // Opening a FIFO plainly for reading blocks until a
                                                      // writer comes, and none does here, so the refusal
                                                      // must not depend on such an open.
                                                      EXPECT_EQ(::mkfifo(receipts.c_str(), 0600),
                                                                0);
                                                      return platform::Lock();
                                                    },
                                                    Status::NotRegular},
                                           PlaceRow{"LinkToDevZero",
                                                    [](const fs::path& receipts, const fs::path&) {
                                                      // The device never reaches an end, so reading it
                                                      // whole would not finish.
                                                      fs::create_symlink("/dev/zero", receipts);
                                                      return platform::Lock();
                                                    },
                                                    Status::NotRegular},
                                           PlaceRow{"HundredMegabytes",
                                                    [](const fs::path& receipts, const fs::path&) {
                                                      // The temporary stream is closed at the end of the
                                                      // statement; resize_file needs a file that already
                                                      // exists.
                                                      std::ofstream(receipts, std::ios::binary)
                                                          << "";
                                                      // 100 << 20 is 104,857,600 bytes.
                                                      fs::resize_file(receipts, 100u << 20);
                                                      return platform::Lock();
                                                    },
                                                    Status::TooLarge},
                                           PlaceRow{"LockIsAFolder",
                                                    [](const fs::path&, const fs::path& lock) {
                                                      // Nothing is put at the receipts path, so the
                                                      // refusal comes from the lock alone.
                                                      fs::create_directory(lock);
                                                      return platform::Lock();
                                                    },
                                                    Status::NotRegular},
                                           // Another register holds the lock past the bound.
                                           PlaceRow{"LockHeldThroughout",
                                                    [](const fs::path&, const fs::path& lock) {
                                                      Status status = Status::Failed;
                                                      platform::Lock held =
                                                          platform::Lock::tryAcquire(lock, status);
                                                      // EXPECT and not ASSERT: a fatal assertion needs a
                                                      // function returning void, and this one returns the
                                                      // lock.
                                                      EXPECT_EQ(status, Status::Ok);
                                                      return held;
                                                    },
                                                    Status::Busy}),
                         test::ByName{});

TEST(ReceiptReservation, ALockHeldForAMomentIsWaitedFor) {
  test::TempFolder folder;
  const fs::path lock = folder.path() / "2026-12-24.receipts.lock";
  Status status = Status::Failed;
  platform::Lock held = platform::Lock::tryAcquire(lock, status);
  // Stops before the thread starts: returning past a joinable std::thread would end the program.
  ASSERT_EQ(status, Status::Ok);
  // Another register's slow write: well past a few milliseconds, within the bound.
  std::thread other([&held] {
    // A third of the bound leaves the waiting call the other two thirds to notice the release.
    std::this_thread::sleep_for(std::chrono::milliseconds(kReserveWaitMilliseconds / 3));
    // Replacing the lock with an empty one is the release.
    held = platform::Lock();
  });
  // Must stay non-fatal, since the join below has to be reached.
  EXPECT_EQ(ReserveReceiptNumber(folder.path(), kDate, kFirst), kFirst);
  // The thread writes to the local lock by reference, so it must finish before that goes out of
  // scope.
  other.join();
}

}  // namespace
}  // namespace zeko::record
