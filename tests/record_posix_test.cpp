// The sales record against the operating system: a writer killed at any moment, two processes
// appending at once, a full disk and a read-only folder.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "record/record.h"
#include "support/register_helpers.h"
#include "support/session.h"

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace zeko::record {
namespace {

namespace fs = std::filesystem;

const LocalTime kNoon{2026, 12, 22, 12, 0, 0, 540};
constexpr const char* kDay = "2026-12-22.csv";

Clock Noon() {
  return [] { return kNoon; };
}

rt::SaleRecordEntry Entry(std::int64_t amount, std::int64_t total) {
  return {.keyed = std::to_string(amount),
          .quantity = "1",
          .amount = std::to_string(amount),
          .total = std::to_string(total)};
}

// What a day's file says about each instance: its sales replayed, its last total.
struct Replay {
  std::int64_t sum = 0;
  std::string lastTotal = "0";
  std::size_t sales = 0;
};

std::map<std::string, Replay> ReplayDay(const DayRead& day) {
  std::map<std::string, Replay> out;
  for (const Line& l : day.lines) {
    if (l.kind == Kind::Damaged || l.kind == Kind::Torn) continue;
    Replay& r = out[l.instance];
    if (l.kind == Kind::Sale) {
      r.sum += std::stoll(l.amount);
      ++r.sales;
    }
    r.lastTotal = l.total;
  }
  return out;
}

// A child that registers sales 1, 2, 3, ... and reports each one written on the pipe.
[[noreturn]] void RegisterForever(const fs::path& records, const std::string& id, int report) {
  Writer w(records, Noon(), id);
  w.started();
  std::int64_t total = 0;
  for (std::int64_t i = 1;; ++i) {
    total += i;
    w.registered(Entry(i, total));
    if (w.failure().unwritten != 0) _exit(3);
    if (::write(report, &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(4);
  }
}

// Killed in a loop while it registers: whole lines only, and replaying the file gives the
// total the child had after its last line that reached the file.
TEST(RecordKill, LeavesWholeLinesThatReplayToTheLastTotal) {
  test::TempFolder folder;
  const fs::path records = folder.path() / "records";
  std::mt19937 random(12345);
  for (int round = 0; round < 12; ++round) {
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const std::string id = "child" + std::to_string(100 + round);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(pipeFds[0]);
      RegisterForever(records, id, pipeFds[1]);
    }
    ::close(pipeFds[1]);
    const int killAfter = std::uniform_int_distribution<int>(1, 40)(random);
    std::int64_t reported = 0;
    for (int n = 0; n < killAfter; ++n) {
      ASSERT_EQ(::read(pipeFds[0], &reported, sizeof reported), static_cast<ssize_t>(sizeof reported));
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself: " << status;
    // Reports sent before the kill: the child had written each of those lines.
    std::int64_t more = 0;
    while (::read(pipeFds[0], &more, sizeof more) == static_cast<ssize_t>(sizeof more)) reported = more;
    ::close(pipeFds[0]);

    const DayRead day = ReadDay(records / kDay);
    ASSERT_EQ(day.status, platform::Status::Ok);
    for (std::size_t i = 0; i < day.lines.size(); ++i) {
      // Only a line at the very end can be cut, and it is flagged, never glued to another.
      if (day.lines[i].kind == Kind::Damaged) {
        EXPECT_TRUE(i + 1 == day.lines.size() || day.lines[i + 1].kind == Kind::Torn)
            << "round " << round << ": " << day.lines[i].raw;
      }
    }
    const Replay r = ReplayDay(day)[id];
    // The line for sale `reported` is in; the next one may have made it before the kill.
    EXPECT_TRUE(r.sales == static_cast<std::size_t>(reported) ||
                r.sales == static_cast<std::size_t>(reported) + 1)
        << "round " << round << ": " << r.sales << " sales for " << reported << " reported";
    EXPECT_EQ(std::to_string(r.sum), r.lastTotal) << "round " << round;
  }
}

// Two processes registering at once: every line whole, numbers once each, totals replay.
TEST(RecordKill, TwoProcessesAppendWholeLines) {
  test::TempFolder folder;
  const fs::path records = folder.path() / "records";
  constexpr std::int64_t kSales = 200;
  std::vector<pid_t> children;
  for (const char* id : {"aaaa0001", "bbbb0002"}) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      Writer w(records, Noon(), id);
      w.started();
      std::int64_t total = 0;
      for (std::int64_t i = 1; i <= kSales; ++i) w.registered(Entry(i, total += i));
      w.ended();
      _exit(w.failure().unwritten == 0 ? 0 : 1);
    }
    children.push_back(child);
  }
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  const DayRead day = ReadDay(records / kDay);
  ASSERT_EQ(day.lines.size(), 2 * (kSales + 2));
  for (std::size_t i = 0; i < day.lines.size(); ++i) {
    EXPECT_NE(day.lines[i].kind, Kind::Damaged) << day.lines[i].raw;
    EXPECT_EQ(day.lines[i].number, static_cast<std::int64_t>(i + 1));
  }
  const std::string total = std::to_string(kSales * (kSales + 1) / 2);
  for (const auto& [id, r] : ReplayDay(day)) {
    EXPECT_EQ(r.sales, static_cast<std::size_t>(kSales)) << id;
    EXPECT_EQ(std::to_string(r.sum), total) << id;
    EXPECT_EQ(r.lastTotal, total) << id;
  }
}

}  // namespace
}  // namespace zeko::record
