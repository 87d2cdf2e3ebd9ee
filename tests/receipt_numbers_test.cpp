// Receipt numbers reserved in the records folder: never the same twice, whoever asks.
#include "record/receipt_numbers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <set>
#include <thread>
#include <vector>

#include "record/line.h"
#include "support/temp_folder.h"

namespace zeko::record {
namespace {

constexpr std::string_view kDate = "2026-12-24";
const std::int64_t kFirst = ReceiptNumber(20261224, 1);

TEST(ReceiptNumbers, GoOnFromTheLastReservedAndFromWhatTheLinesSay) {
  test::TempFolder folder;
  EXPECT_EQ(ReserveReceiptNumber(folder.path(), kDate, kFirst), kFirst);
  EXPECT_EQ(ReserveReceiptNumber(folder.path(), kDate, kFirst), kFirst + 1);
  // The day's lines know of a later one (a file from before reservations were kept).
  EXPECT_EQ(ReserveReceiptNumber(folder.path(), kDate, kFirst + 10), kFirst + 10);
  EXPECT_EQ(ReserveReceiptNumber(folder.path(), kDate, kFirst), kFirst + 11);
  // Another day counts on its own.
  EXPECT_EQ(ReserveReceiptNumber(folder.path(), "2026-12-25", ReceiptNumber(20261225, 1)),
            ReceiptNumber(20261225, 1));
  // Junk where the last number should be reads as none reserved.
  std::ofstream(folder.path() / "2026-12-24.receipts", std::ios::binary) << "??";
  EXPECT_EQ(ReserveReceiptNumber(folder.path(), kDate, kFirst), kFirst);
  EXPECT_EQ(ReserveReceiptNumber(folder.path() / "missing", kDate, kFirst), std::nullopt);
}

// Registers sharing one folder, printing at the same moment: each opens the lock on its own, as
// separate programs do, and no number is given twice.
TEST(ReceiptNumbers, RegistersAskingAtOnceNeverGetTheSameNumber) {
  test::TempFolder folder;
  constexpr int kRegisters = 4, kEach = 50;
  std::vector<std::vector<std::int64_t>> got(kRegisters);
  std::vector<std::thread> registers;
  registers.reserve(kRegisters);
  for (int r = 0; r < kRegisters; ++r) {
    registers.emplace_back([&folder, &got, r] {
      for (int i = 0; i < kEach; ++i) {
        // A register whose lock try came too late asks again, as the window does at its next
        // press; here at once.
        std::optional<std::int64_t> n;
        for (int tries = 0; !n && tries < 100; ++tries) {
          n = ReserveReceiptNumber(folder.path(), kDate, kFirst);
        }
        if (n) got[static_cast<std::size_t>(r)].push_back(*n);
      }
    });
  }
  for (std::thread& t : registers) t.join();
  std::set<std::int64_t> all;
  std::size_t count = 0;
  for (const auto& numbers : got) {
    EXPECT_EQ(numbers.size(), static_cast<std::size_t>(kEach));
    EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
    all.insert(numbers.begin(), numbers.end());
    count += numbers.size();
  }
  EXPECT_EQ(all.size(), count) << "a number was given twice";
  EXPECT_EQ(*all.begin(), kFirst);
  EXPECT_EQ(*all.rbegin(), kFirst + std::int64_t{kRegisters} * kEach - 1);
}

}  // namespace
}  // namespace zeko::record
