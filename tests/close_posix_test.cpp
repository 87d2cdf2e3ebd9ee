// A close killed at any moment: a child takes closes one after another as fast as it can and is
// killed with SIGKILL after a varying number of them; the file must hold whole closes only,
// numbered on without a gap or a repeat, and the next close takes the next number.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "record/close_file.h"
#include "record/writer.h"
#include "support/killed_child_posix.h"
#include "support/temp_folder.h"

namespace zeko::record {
namespace {

// The numbers of the closes in the file, in file order; a whole line that is no close fails.
std::vector<std::int64_t> CloseNumbers(const std::filesystem::path& file, bool& junk) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  const std::string all = bytes.str();
  std::vector<std::int64_t> numbers;
  junk = false;
  std::size_t begin = all.find('\n') + 1;  // past the header
  for (std::size_t lf; (lf = all.find('\n', begin)) != std::string::npos; begin = lf + 1) {
    std::string text = all.substr(begin, lf - begin);
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (const auto row = ParseCloseRow(text)) {
      numbers.push_back(row->number);
    } else {
      junk = true;
    }
  }
  return numbers;
}

TEST(CloseKilled, LeavesWholeClosesNumberedOn) {
  test::TempFolder folder;
  const auto& path = folder.path();
  {
    Writer writer(
        path, [] { return LocalTime{2026, 12, 22, 10, 0, 0, 540}; }, "r00000001");
    writer.started();
    for (int i = 0; i < 20; ++i) writer.paidIn("100", "両替");
  }
  constexpr int kKills = 50;
  std::int64_t closes = 0;
  for (int round = 0; round < kKills; ++round) {
    const test::Killed killed = test::KillAfterSteps(1 + round % 4, [&path] {
      const OpenPeriod open = ReadOpenPeriod(path);
      Close c{.number = open.nextNumber(),
              .time = "2026-12-22T20:00:00+09:00",
              .instance = "r00000002",
              .period = open.figures,
              .entry = {},
              .figures = {}};
      return WriteClose(path, c).state == CloseWritten::State::Written;
    });
    ASSERT_NE(killed.status, -1);
    const int status = killed.status, seen = killed.steps;
    ASSERT_TRUE(WIFSIGNALED(status)) << "the closing child stopped on its own, status " << status;

    bool junk = false;
    const std::vector<std::int64_t> numbers = CloseNumbers(path / "closes.csv", junk);
    ASSERT_GE(static_cast<std::int64_t>(numbers.size()), closes + seen) << "round " << round;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      ASSERT_EQ(numbers[i], static_cast<std::int64_t>(i) + 1) << "round " << round;
    }
    closes = static_cast<std::int64_t>(numbers.size());
    EXPECT_FALSE(junk) << "round " << round;
    ASSERT_EQ(ReadOpenPeriod(path).nextNumber(), closes + 1) << "round " << round;
  }
  // Only the first close took the record's lines; each later one found nothing new.
  EXPECT_EQ(ReadOpenPeriod(path).figures.paidIn.size(), 0u);
}

}  // namespace
}  // namespace zeko::record
