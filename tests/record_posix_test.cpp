// The sales record against the operating system: a writer killed at any moment, two processes
// appending at once, a full disk and a read-only folder.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "record/clock.h"
#include "record/day_file.h"
#include "record/figures.h"
#include "record/line.h"
#include "record/writer.h"
#include "support/by_name.h"
#include "support/recorded.h"
#include "support/register_helpers.h"
#include "support/session.h"
#include "support/small_disk_posix.h"

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace zeko::record {
namespace {

namespace fs = std::filesystem;

using platform::Status;

const LocalTime kNoon{2026, 12, 22, 12, 0, 0, 540};
const fs::path kDay{std::string(test::kRecordDay)};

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

std::map<std::string, Replay> ReplayDay(const std::vector<Line>& day) {
  std::map<std::string, Replay> out;
  for (const Line& l : day) {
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

// A child that sells 1, 2, 3, ... on the register and reports, after each sale, the total the
// register shows. Its session folder is removed by the parent.
[[noreturn]] void SellForever(const fs::path& records, const std::string& id, int report) {
  test::Recorded r(records, id);
  for (std::int64_t i = 1;; ++i) {
    r.sell(std::to_string(i));
    const std::int64_t shown = std::stoll(r.s.reg.txt合計金額.text());
    if (r.writer().failure().unwritten != 0 || !r.s.boxes->log.empty()) _exit(3);
    if (::write(report, &shown, sizeof shown) != static_cast<ssize_t>(sizeof shown)) _exit(4);
  }
}

void RemoveSessionFoldersOf(pid_t pid) {
  const std::string prefix = "zeko-test-" + std::to_string(pid) + "-";
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(fs::temp_directory_path(), ec)) {
    if (entry.path().filename().string().starts_with(prefix)) fs::remove_all(entry.path(), ec);
  }
}

// Killed in a loop while it sells: whole lines only, and replaying the file gives the total the
// register showed after its last line that reached the file.
TEST(RecordKill, LeavesWholeLinesThatReplayToTheShownTotal) {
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
      SellForever(records, id, pipeFds[1]);
    }
    ::close(pipeFds[1]);
    const int killAfter = std::uniform_int_distribution<int>(1, 40)(random);
    std::int64_t shown = 0, sales = 0;
    for (; sales < killAfter; ++sales) {
      ASSERT_EQ(::read(pipeFds[0], &shown, sizeof shown), static_cast<ssize_t>(sizeof shown));
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    RemoveSessionFoldersOf(child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself: " << status;
    // Totals reported before the kill: each of those sales had its line written.
    for (std::int64_t more = 0;
         ::read(pipeFds[0], &more, sizeof more) == static_cast<ssize_t>(sizeof more);) {
      shown = more;
      ++sales;
    }
    ::close(pipeFds[0]);

    const DayRead read = ReadDay(records / kDay);
    ASSERT_EQ(read.status, platform::Status::Ok);
    const std::vector<Line> day = read.lines();
    for (std::size_t i = 0; i < day.size(); ++i) {
      // Only the very last line can be cut, or one the next writer marked; never two glued.
      if (day[i].kind == Kind::Damaged) {
        EXPECT_TRUE(i + 1 == day.size() || day[i + 1].kind == Kind::Torn)
            << "round " << round << ": " << day[i].raw;
      }
    }
    const Replay r = ReplayDay(day)[id];
    EXPECT_EQ(std::to_string(r.sum), r.lastTotal) << "round " << round;
    // The line of the last reported sale is in; the next sale's line may have made it too.
    if (r.sales == static_cast<std::size_t>(sales)) {
      EXPECT_EQ(r.lastTotal, std::to_string(shown)) << "round " << round;
    } else {
      EXPECT_EQ(r.sales, static_cast<std::size_t>(sales) + 1) << "round " << round;
      EXPECT_EQ(r.lastTotal, std::to_string(shown + sales + 1)) << "round " << round;
    }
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
      // The other writer's lock is never waited for: what it refused goes in once it lets go.
      for (int tries = 0; !w.flush() && tries < 1000000; ++tries) ::sched_yield();
      _exit(w.failure().unwritten == 0 ? 0 : 1);
    }
    children.push_back(child);
  }
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  const std::vector<Line> day = ReadDay(records / kDay).lines();
  ASSERT_EQ(day.size(), 2 * (kSales + 2));
  for (std::size_t i = 0; i < day.size(); ++i) {
    EXPECT_NE(day[i].kind, Kind::Damaged) << day[i].raw;
    EXPECT_EQ(day[i].number, static_cast<std::int64_t>(i + 1));
  }
  const std::string total = std::to_string(kSales * (kSales + 1) / 2);
  for (const auto& [id, r] : ReplayDay(day)) {
    EXPECT_EQ(r.sales, static_cast<std::size_t>(kSales)) << id;
    EXPECT_EQ(std::to_string(r.sum), total) << id;
    EXPECT_EQ(r.lastTotal, total) << id;
  }
}

// The sales of a day's file by amount, in file order, and how the damaged lines stand.
std::vector<std::int64_t> SaleAmounts(const std::vector<Line>& day) {
  std::vector<std::int64_t> amounts;
  for (const Line& l : day) {
    if (l.kind == Kind::Sale) amounts.push_back(std::stoll(l.amount));
  }
  return amounts;
}

void ExpectDamagedOnlyWhereMarked(const std::vector<Line>& day) {
  for (std::size_t i = 0; i < day.size(); ++i) {
    if (day[i].kind != Kind::Damaged) continue;
    EXPECT_TRUE(i + 1 < day.size() && day[i + 1].kind == Kind::Torn) << day[i].raw;
  }
}

std::vector<std::int64_t> OneTo(std::int64_t n) {
  std::vector<std::int64_t> v;
  for (std::int64_t i = 1; i <= n; ++i) v.push_back(i);
  return v;
}

// The disk fills in the middle of the day: the register goes on without a box, the lines wait,
// and once there is room they arrive in order, each once; a line the full disk cut short is
// marked, never glued to the next.
TEST(RecordFaults, FullDiskKeepsLinesUntilThereIsRoom) {
  test::TempFolder folder;
  const fs::path records = folder.path() / "records";
  test::SmallDisk disk(records);
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here: " << disk.why();
  test::Recorded r(records);
  std::int64_t total = 0, sale = 0;
  auto next = [&] {
    ++sale;
    total += sale;
    r.sell(std::to_string(sale));
    EXPECT_EQ(r.s.reg.txt合計金額.text(), std::to_string(total));
  };
  for (int i = 0; i < 3; ++i) next();
  ASSERT_EQ(r.writer().failure().unwritten, 0u);
  ASSERT_TRUE(disk.fill());
  // The file's last block still has room for a few lines; go on until the disk refuses.
  while (r.writer().failure().unwritten == 0 && sale < 1000) next();
  ASSERT_GT(r.writer().failure().unwritten, 0u);
  const std::int64_t firstKept = sale;
  for (int more = 0; more < 5; ++more) next();
  EXPECT_EQ(r.writer().failure().unwritten, static_cast<std::size_t>(sale - firstKept + 1));
  EXPECT_EQ(r.writer().failure().status, platform::Status::Failed);
  disk.makeRoom();
  next();
  r.s.press(r.s.reg.btnQuit);
  EXPECT_TRUE(r.s.boxes->log.empty());
  EXPECT_EQ(r.writer().failure(), Writer::Failure{});
  const std::vector<Line> day = ReadDay(records / kDay).lines();
  EXPECT_EQ(SaleAmounts(day), OneTo(sale));
  ExpectDamagedOnlyWhereMarked(day);
  EXPECT_EQ(day.back().kind, Kind::End);
  EXPECT_EQ(day.back().total, std::to_string(total));
}

// The disk fills up inside a line, with more sales waiting behind it: each new sale tries the
// cut line again while the disk is still full, and once there is room it is finished where it
// stands, never written a second time. The cut falls where a tmpfs page ends: the day's file is
// padded so that the sale's bytes up to `keep` short of its end fill its last page.
class RecordCutLine : public ::testing::TestWithParam<std::size_t> {};

// Appends another instance's sale lines (at most 2 KiB each, numbered on from 2) until the
// file's size is `to` modulo `page`.
void PadTo(const fs::path& file, std::size_t to, std::size_t page) {
  std::int64_t number = 2;
  auto line = [&number](std::size_t bytes) {
    const std::string head = "2026-12-22T12:00:00+09:00," + std::to_string(number++) +
                             ",ffff0009,売上,",
                      tail = ",1,,,,5,5,,,\r\n";
    return head + std::string(bytes - head.size() - tail.size(), '7') + tail;
  };
  for (;;) {
    const std::size_t size = static_cast<std::size_t>(fs::file_size(file));
    const std::size_t left = (to + page - size % page) % page;
    if (left == 0) return;
    std::ofstream(file, std::ios::binary | std::ios::app)
        << line(left >= 100 && left <= 2048 ? left : 1500);
  }
}

TEST_P(RecordCutLine, IsFinishedOnceWhileSalesWait) {
  const std::size_t keep = GetParam();  // bytes of the line that do not fit: 1 is its LF
  constexpr std::size_t kPage = 4096;
  // The sale's line as this writer writes it, measured in a folder of its own.
  std::size_t length = 0;
  {
    test::TempFolder scratch;
    Writer w(scratch.path(), Noon(), "0a1b2c3d");
    w.started();
    PadTo(scratch.path() / kDay, 1000, kPage);
    const std::uintmax_t before = fs::file_size(scratch.path() / kDay);
    w.registered(Entry(100, 100));
    length = static_cast<std::size_t>(fs::file_size(scratch.path() / kDay) - before);
  }
  test::TempFolder folder;
  const fs::path records = folder.path() / "records";
  test::SmallDisk disk(records);
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here: " << disk.why();
  Writer w(records, Noon(), "0a1b2c3d");
  w.started();
  PadTo(records / kDay, (kPage - (length - keep) % kPage) % kPage, kPage);
  ASSERT_TRUE(disk.fill());
  w.registered(Entry(100, 100));
  ASSERT_EQ(w.failure().unwritten, 1u);
  ASSERT_EQ(fs::file_size(records / kDay) % kPage, 0u);
  w.registered(Entry(20, 120));  // each tries the cut line again while the disk is still full
  w.registered(Entry(3, 123));
  ASSERT_EQ(w.failure().unwritten, 3u);
  disk.makeRoom();
  ASSERT_TRUE(w.flush());
  const std::vector<Line> day = ReadDay(records / kDay).lines();
  std::vector<std::int64_t> amounts;
  std::int64_t number = 0;
  for (const Line& l : day) {
    EXPECT_NE(l.kind, Kind::Damaged) << l.raw;
    EXPECT_NE(l.kind, Kind::Torn);
    EXPECT_EQ(l.number, ++number);
    if (l.kind == Kind::Sale && l.instance == "0a1b2c3d") amounts.push_back(std::stoll(l.amount));
  }
  EXPECT_EQ(amounts, (std::vector<std::int64_t>{100, 20, 3}));
}

INSTANTIATE_TEST_SUITE_P(Record, RecordCutLine, ::testing::Values(1, 2, 17), [](const auto& row) {
  return row.param == 1   ? std::string("AfterItsCr")
         : row.param == 2 ? std::string("BeforeItsCr")
                          : std::string("InsideIt");
});

// The folder turns read-only: the same, and the bytes already written stay as they were.
TEST(RecordFaults, ReadOnlyFolderKeepsLinesUntilItIsWritable) {
  test::TempFolder folder;
  const fs::path records = folder.path() / "records";
  test::SmallDisk disk(records);
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here: " << disk.why();
  test::Recorded r(records);
  r.sell("1");
  const std::string before = r.file();
  ASSERT_TRUE(disk.readOnly(true));
  r.sell("2").sell("3");
  EXPECT_EQ(r.s.reg.txt合計金額.text(), "6");
  EXPECT_EQ(r.writer().failure().unwritten, 2u);
  EXPECT_EQ(r.writer().failure().status, platform::Status::Denied);
  EXPECT_EQ(r.file(), before);
  ASSERT_TRUE(disk.readOnly(false));
  r.s.press(r.s.reg.btnQuit);
  EXPECT_TRUE(r.s.boxes->log.empty());
  EXPECT_EQ(r.writer().failure(), Writer::Failure{});
  EXPECT_EQ(r.file(), before +
                          "2026-12-22T10:15:00+09:00,3,0a1b2c3d,売上,2,1,,,,2,3,,,\r\n"
                          "2026-12-22T10:15:00+09:00,4,0a1b2c3d,売上,3,1,,,,3,6,,,\r\n"
                          "2026-12-22T10:15:00+09:00,5,0a1b2c3d,終了,,,,,,,6,,,\r\n");
}

// ---------------------------------------------------------------------------------------------
// What the file's place may hold against a writer: one table, each row a fault that once lost,
// froze or doubled a sale. Each row sets the folder up, lets a writer start and sell 100 (its
// lines are 開始 and 売上), and checks the file and the writer's failure.

constexpr std::string_view kLineAt = "2026-12-22T12:00:00+09:00,1,ffff0009,売上,5,1,,,,5,5,";

struct PlaceCase {
  std::string name;
  std::function<void(const fs::path& records)> setUp;
  std::function<void(const fs::path& records, Writer& w)> check;
  bool root = false;  // needs root to set up
};

// A row prints as its name; GoogleTest finds this through the row's namespace.
using test::PrintTo;  // NOLINT(misc-unused-using-decls)

std::string Bytes(const fs::path& file) {
  return test::ReadFileBytes(file).value_or("<missing>");
}

std::vector<PlaceCase> PlaceTable() {
  const std::string header = std::string(kByteOrderMark) + std::string(HeaderRow());
  return {
      // A reader who may only read the file holds a shared lock on it: no sale waits for it.
      {"reader_lock_on_the_day_file_stops_no_sale",
       [](const fs::path& records) {
         fs::create_directories(records);
         std::ofstream(records / kDay) << "";
       },
       [](const fs::path& records, Writer& w) {
         const int reader = ::open((records / kDay).c_str(), O_RDONLY | O_CLOEXEC);
         ASSERT_GE(reader, 0);
         ASSERT_EQ(::flock(reader, LOCK_SH | LOCK_NB), 0);
         w.registered(rt::SaleRecordEntry{"7", "1", "", 0, "", rt::TaxKind::None, "7", "107"});
         EXPECT_EQ(w.failure().unwritten, 0u);
         ::close(reader);
       }},
      // Another writer holds the lock: the line waits, as on a full disk, and goes in after.
      {"held_writers_lock_keeps_the_line_pending", [](const fs::path&) {},
       [](const fs::path& records, Writer& w) {
         Status status = Status::Failed;
         std::optional<platform::AppendFile> other =
             platform::AppendFile::open(records / kDay, status);
         ASSERT_EQ(status, Status::Ok);
         w.registered(rt::SaleRecordEntry{"7", "1", "", 0, "", rt::TaxKind::None, "7", "107"});
         EXPECT_EQ(w.failure().unwritten, 1u);
         EXPECT_EQ(w.failure().status, Status::Busy);
         other.reset();
         EXPECT_TRUE(w.flush());
         EXPECT_EQ(ReadDay(records / kDay).lines().back().amount, "7");
       }},
      // A link planted as the day's file is not followed: the linked file stays as it was.
      {"link_as_the_day_file_is_not_followed",
       [](const fs::path& records) {
         fs::create_directories(records);
         std::ofstream(records.parent_path() / "notes.txt") << "mine\n";
         fs::create_symlink(records.parent_path() / "notes.txt", records / kDay);
       },
       [](const fs::path& records, Writer& w) {
         EXPECT_EQ(Bytes(records.parent_path() / "notes.txt"), "mine\n");
         EXPECT_EQ(w.failure().status, Status::NotRegular);
         EXPECT_GT(w.failure().unwritten, 0u);
       }},
      {"dangling_link_makes_no_file",
       [](const fs::path& records) {
         fs::create_directories(records);
         fs::create_symlink(records.parent_path() / "made.txt", records / kDay);
       },
       [](const fs::path& records, Writer& w) {
         EXPECT_FALSE(fs::exists(records.parent_path() / "made.txt"));
         EXPECT_GT(w.failure().unwritten, 0u);
       }},
      // A folder every user may write, owned by someone else: anyone could swap the file.
      {"others_writable_folder_of_another_user_is_refused",
       [](const fs::path& records) {
         fs::create_directories(records);
         ASSERT_EQ(::chown(records.c_str(), 1, 1), 0);
         ASSERT_EQ(::chmod(records.c_str(), 01777), 0);
       },
       [](const fs::path& records, Writer& w) {
         EXPECT_EQ(w.failure().status, Status::Denied);
         EXPECT_FALSE(fs::exists(records / kDay));
       },
       true},
      // Made by the writer: the folder and the file are the group's, whatever the umask.
      {"folder_and_file_are_group_writable", [](const fs::path&) {},
       [](const fs::path& records, Writer& w) {
         EXPECT_EQ(w.failure().unwritten, 0u);
         struct stat st {};
         ASSERT_EQ(::stat(records.c_str(), &st), 0);
         EXPECT_EQ(st.st_mode & 07777, 02775u);
         ASSERT_EQ(::stat((records / kDay).c_str(), &st), 0);
         EXPECT_EQ(st.st_mode & 0777, 0664u);
       }},
      // Another writer's line reached the disk up to its CR: it is ended, not marked torn, and
      // nothing is written twice.
      {"line_cut_after_its_cr_is_ended_not_torn",
       [header](const fs::path& records) {
         fs::create_directories(records);
         std::ofstream(records / kDay, std::ios::binary) << header << kLineAt << "\r";
       },
       [header](const fs::path& records, Writer& w) {
         EXPECT_EQ(w.failure().unwritten, 0u);
         const std::string bytes = Bytes(records / kDay);
         EXPECT_TRUE(bytes.starts_with(header + std::string(kLineAt) + "\r\n" +
                                       "2026-12-22T12:00:00+09:00,2,"))
             << bytes;
         for (const Line& l : ReadDay(records / kDay).lines()) {
           EXPECT_NE(l.kind, Kind::Damaged) << l.raw;
           EXPECT_NE(l.kind, Kind::Torn);
         }
       }},
      // The day's last number is the largest there is: refused and kept, never wrapped.
      {"largest_number_is_not_wrapped",
       [header](const fs::path& records) {
         fs::create_directories(records);
         std::ofstream(records / kDay, std::ios::binary)
             << header
             << "2026-12-22T12:00:00+09:00,9223372036854775807,ffff0009,売上,5,1,,,,5,5,\r\n";
       },
       [](const fs::path&, Writer& w) {
         EXPECT_EQ(w.failure().status, Status::TooLarge);
         EXPECT_EQ(w.failure().unwritten, 2u);
       }},
  };
}

class RecordPlace : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(RecordPlace, NeitherLosesNorWaitsNorDoubles) {
  const PlaceCase& c = GetParam();
  if (c.root && ::geteuid() != 0) GTEST_SKIP() << "needs root to give the folder away";
  test::TempFolder folder;
  const fs::path records = folder.path() / "records";
  const mode_t mask = ::umask(022);
  c.setUp(records);
  {
    Writer w(records, Noon(), "0a1b2c3d");
    w.started();
    if (!c.name.starts_with("held_") && !c.name.starts_with("reader_")) {
      w.registered(rt::SaleRecordEntry{"100", "1", "", 0, "", rt::TaxKind::None, "100", "100"});
    }
    c.check(records, w);
  }
  ::umask(mask);
}

INSTANTIATE_TEST_SUITE_P(Record, RecordPlace, ::testing::ValuesIn(PlaceTable()),
                         [](const auto& row) { return row.param.name; });

// A running writer holds its run lock for its life; another run sees it running, and not once
// it is gone (as after a crash, when the kernel lets the lock go).
TEST(RecordRunLock, HeldForTheWritersLife) {
  test::TempFolder folder;
  const fs::path records = folder.path() / "records";
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Writer w(records, Noon(), "aaaa0001");
    w.started();
    const char done = w.failure().unwritten == 0 ? 'y' : 'n';
    (void)!::write(ready[1], &done, 1);
    ::pause();
    _exit(0);
  }
  ::close(ready[1]);
  char done = 0;
  ASSERT_EQ(::read(ready[0], &done, 1), 1);
  ::close(ready[0]);
  EXPECT_EQ(done, 'y');
  EXPECT_TRUE(IsRunning(records, "aaaa0001"));
  ::kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_FALSE(IsRunning(records, "aaaa0001"));
}

}  // namespace
}  // namespace zeko::record

namespace zeko::record {
namespace {

// ---------------------------------------------------------------------------------------------
// The end and the start with lines the record could not write. A file stands where the records
// folder should be, so every line of the run waits in memory; 終了 then asks what to do with
// them, and whatever is left goes to a fallback file that the next start tells of.

constexpr std::string_view kInstance = "0a1b2c3d";

struct EndCase {
  std::string name;
  std::deque<rt::UnwrittenChoice> answers;
  std::deque<std::optional<fs::path>> files;  // relative to the program's folder
  bool freeTheFolderWhileAsked = false;
  std::size_t questions = 0;
  // Where the four lines (開始, two sales, 終了) end up, relative to the program's folder.
  std::string linesIn;
};

std::vector<std::string> KindsAndAmounts(const fs::path& file) {
  std::vector<std::string> out;
  for (const Line& l : ReadDay(file).lines()) {
    out.push_back(std::string(KindText(l.kind)) + " " + l.amount + " " + std::to_string(l.number));
  }
  return out;
}

class RecordEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(RecordEnd, NothingUnwrittenIsLost) {
  using enum rt::UnwrittenChoice;
  const EndCase& c = GetParam();
  test::TempFolder place;
  const fs::path records = place.path() / "records";
  std::ofstream(records) << "not a folder";
  std::optional<fs::path> fallback;
  {
    test::Recorded r(records, std::string(kInstance));
    // The register goes on after the start's box.
    r.sell("100").sell("20");
    EXPECT_EQ(r.s.reg.txt合計金額.text(), "120");
    r.s.unwritten->answers = c.answers;
    for (const auto& file : c.files) {
      r.s.unwritten->files.push_back(file ? std::optional(place.path() / *file) : std::nullopt);
    }
    if (c.freeTheFolderWhileAsked) r.s.unwritten->beforeAnswer = [&] { fs::remove(records); };
    r.s.press(r.s.reg.btnQuit);
    EXPECT_TRUE(r.s.runtime.ended());
    ASSERT_EQ(r.s.unwritten->asked.size(), c.questions);
    EXPECT_EQ(r.s.unwritten->asked.front(),
              (rt::Unwritten{4, "記録フォルダかファイルの場所に別のものがあります", records}));
    // What main does once the event loop is over.
    fallback = r.writer().saveToFallback();
    EXPECT_EQ(r.writer().unwritten().lines, 0u);
  }
  const std::vector<std::string> four = {"開始  1", "売上 100 2", "売上 20 3", "終了  4"};
  EXPECT_EQ(KindsAndAmounts(place.path() / c.linesIn), four);
  EXPECT_EQ(fallback.has_value(), c.linesIn.starts_with("zeko-unwritten-"));

  // The next start tells where they went, in a box of its own, and the register goes on.
  test::Recorded next(records, "0a1b2c3e");
  std::vector<std::string> told;
  for (const rt::Box& box : next.s.boxes->log) {
    EXPECT_EQ(box.title, "売上記録");
    EXPECT_EQ(box.icon, rt::Icon::Warning);
    told.push_back(box.text.find((place.path() / c.linesIn).string()) != std::string::npos
                       ? "names the file"
                       : box.text.substr(0, box.text.find('\n')));
  }
  std::vector<std::string> expected;
  if (!c.freeTheFolderWhileAsked) expected.push_back("売上記録を書き込めません。");
  if (fallback) expected.push_back("names the file");
  EXPECT_EQ(told, expected);
  next.sell("5");
  EXPECT_EQ(next.s.reg.txt合計金額.text(), "5");
}

INSTANTIATE_TEST_SUITE_P(
    Record, RecordEnd,
    ::testing::Values(EndCase{"retried_once_the_folder_is_free",
                              {rt::UnwrittenChoice::Retry},
                              {},
                              true,
                              1,
                              "records/2026-12-22.csv"},
                      EndCase{"saved_where_the_operator_chose",
                              {rt::UnwrittenChoice::SaveElsewhere},
                              {fs::path("saved.csv")},
                              false,
                              1,
                              "saved.csv"},
                      EndCase{"retry_that_fails_asks_again",
                              {rt::UnwrittenChoice::Retry, rt::UnwrittenChoice::SaveElsewhere},
                              {fs::path("saved.csv")},
                              false,
                              2,
                              "saved.csv"},
                      // The save dialog backed out of, then 終了する: the fallback beside the
                      // program, as the records folder cannot take it.
                      EndCase{"ended_past_the_question_goes_to_the_fallback",
                              {rt::UnwrittenChoice::SaveElsewhere, rt::UnwrittenChoice::EndAnyway},
                              {std::nullopt},
                              false,
                              2,
                              "zeko-unwritten-0a1b2c3d.csv"},
                      // A file that cannot be written is no save: the question comes again.
                      EndCase{
                          "save_that_fails_asks_again",
                          {rt::UnwrittenChoice::SaveElsewhere, rt::UnwrittenChoice::SaveElsewhere},
                          {fs::path("no-such-folder/saved.csv"), fs::path("saved.csv")},
                          false,
                          2,
                          "saved.csv"}),
    [](const auto& row) { return row.param.name; });

// Past the question, at an end with lines still waiting, when neither the records folder nor
// the program's folder takes them (a folder stands where each fallback file would go): the
// user's data folder, then the temporary folder. Where none takes them the save says so, the
// lines stay unwritten, and no start tells of a file that is not there.
struct FallbackCase {
  const char* name;
  std::vector<std::string> blocked;  // fallback places, relative to the program's folder
  const char* linesIn;               // "" for nowhere
};

class RecordFallback : public ::testing::TestWithParam<FallbackCase> {};

TEST_P(RecordFallback, GoesWhereItCanBeWritten) {
  const FallbackCase& c = GetParam();
  test::TempFolder place;
  const fs::path records = place.path() / "records";
  std::ofstream(records) << "not a folder";
  const std::vector<fs::path> others = {place.path() / "data" / "zeko", place.path() / "tmp"};
  for (const std::string& blocked : c.blocked) {
    fs::create_directories(place.path() / blocked / "x");
  }
  std::optional<fs::path> saved;
  std::size_t left = 0;
  {
    test::Recorded r(records, std::string(kInstance));
    r.writer().setFallbackFolders(others);
    r.sell("100").sell("20");
    saved = r.writer().saveToFallback();
    left = r.writer().unwritten().lines;
  }
  if (std::string_view(c.linesIn).empty()) {
    EXPECT_EQ(saved, std::nullopt);
    EXPECT_EQ(left, 3u);
  } else {
    EXPECT_EQ(saved, place.path() / c.linesIn);
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(KindsAndAmounts(place.path() / c.linesIn),
              (std::vector<std::string>{"開始  1", "売上 100 2", "売上 20 3"}));
  }
  // The next start names the file wherever it went, and nothing where nothing went.
  fs::remove(records);
  Writer told(records, Noon(), "0a1b2c3f");
  told.setFallbackFolders(others);
  std::size_t tells = 0;
  for (const rt::Box& box : told.startNotices()) {
    EXPECT_TRUE(saved && box.text.find(saved->string()) != std::string::npos) << box.text;
    ++tells;
  }
  EXPECT_EQ(tells, saved ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Record, RecordFallback,
    ::testing::Values(
        FallbackCase{"BesideTheProgram", {}, "zeko-unwritten-0a1b2c3d.csv"},
        FallbackCase{"UserDataFolder",
                     {"zeko-unwritten-0a1b2c3d.csv"},
                     "data/zeko/zeko-unwritten-0a1b2c3d.csv"},
        FallbackCase{"TemporaryFolder",
                     {"zeko-unwritten-0a1b2c3d.csv", "data/zeko/zeko-unwritten-0a1b2c3d.csv"},
                     "tmp/zeko-unwritten-0a1b2c3d.csv"},
        FallbackCase{"Nowhere",
                     {"zeko-unwritten-0a1b2c3d.csv", "data/zeko/zeko-unwritten-0a1b2c3d.csv",
                      "tmp/zeko-unwritten-0a1b2c3d.csv"},
                     ""}),
    [](const auto& row) { return std::string(row.param.name); });

// At the start: a box in the record's own words when the first line cannot be written (what,
// why, where), none when the only trouble is a lock another writer holds for a moment, and a
// run whose records folder is fine shows nothing. At a SIGTERM main saves what waits into the
// records folder when it can take it.
TEST(RecordStart, SaysOnceWhenTheRecordCannotBeWritten) {
  test::TempFolder place;
  const fs::path records = place.path() / "records";
  {
    std::ofstream(records) << "not a folder";
    test::Recorded r(records);
    ASSERT_EQ(r.s.boxes->log.size(), 1u);
    const rt::Box& box = r.s.boxes->log.front();
    EXPECT_EQ(box.title, "売上記録");
    EXPECT_EQ(box.icon, rt::Icon::Warning);
    EXPECT_EQ(box.buttons, rt::Buttons::Ok);
    EXPECT_THAT(box.text, ::testing::HasSubstr("売上記録を書き込めません"));
    EXPECT_THAT(box.text, ::testing::HasSubstr("記録フォルダかファイルの場所に別のものがあります"));
    EXPECT_THAT(box.text, ::testing::HasSubstr(records.string()));
    // Later failures keep quiet: the window and the title show them.
    r.sell("7");
    EXPECT_EQ(r.s.boxes->log.size(), 1u);
    EXPECT_EQ(r.writer().failure().unwritten, 2u);
    fs::remove(records);
  }
  {
    fs::create_directories(records);
    Status status = Status::Failed;
    std::optional<platform::AppendFile> other =
        platform::AppendFile::open(records / test::kRecordDay, status);
    ASSERT_EQ(status, Status::Ok);
    test::Recorded r(records, "0a1b2c3f");
    EXPECT_THAT(r.s.boxes->log, ::testing::IsEmpty());
    EXPECT_EQ(r.writer().failure().status, Status::Busy);
    EXPECT_EQ(r.writer().saveToFallback(), FallbackFile(records, "0a1b2c3f"));
    other.reset();
    EXPECT_EQ(KindsAndAmounts(FallbackFile(records, "0a1b2c3f")),
              std::vector<std::string>{"開始  1"});
  }
}

}  // namespace
}  // namespace zeko::record

namespace zeko::record {
namespace {

// ---------------------------------------------------------------------------------------------
// Junk in a day's file: each kind is one damaged row however many bytes or line ends it holds,
// its text no longer than a line may be, the whole lines around it read, and a writer numbers
// on from the last whole line. Work stays in proportion to the bytes, not to the junk's rows.

struct JunkCase {
  std::string name;
  std::string junk;
  bool endsWithLineEnd;
};

std::string RandomBytes(std::size_t n) {
  std::mt19937 random(7);
  std::string out(n, '\0');
  for (char& c : out) c = static_cast<char>(random() & 0xFF);
  return out;
}

class RecordJunk : public ::testing::TestWithParam<JunkCase> {};

TEST_P(RecordJunk, IsOneDamagedLineReadInOnePass) {
  const JunkCase& c = GetParam();
  const std::string header = std::string(kByteOrderMark) + std::string(HeaderRow());
  const std::string first = "2026-12-22T12:00:00+09:00,1,ffff0009,売上,5,1,,,,5,5,,,\r\n";
  const std::string after = "2026-12-22T12:00:01+09:00,7,ffff0009,売上,6,1,,,,6,11,,,\r\n";
  test::TempFolder folder;
  const fs::path records = folder.path() / "records";
  fs::create_directories(records);
  std::string bytes = header + first + c.junk;
  if (c.endsWithLineEnd) bytes += "\r\n" + after;
  std::ofstream(records / kDay, std::ios::binary) << bytes;

  const DayRead read = ReadDay(records / kDay);
  ASSERT_EQ(read.status, Status::Ok);
  ASSERT_EQ(read.size(), c.endsWithLineEnd ? 3u : 2u);
  EXPECT_FALSE(read.damaged(0));
  EXPECT_TRUE(read.damaged(1));
  EXPECT_LE(read.text(1).size(), kMaxLineBytes + 1);
  EXPECT_EQ(read.line(1).kind, Kind::Damaged);
  EXPECT_LE(read.line(1).raw.size(), kMaxLineBytes + 1);
  if (c.endsWithLineEnd) {
    EXPECT_EQ(read.line(2).amount, "6");
  }
  const DayFigures figures = Figures(read);
  EXPECT_EQ(figures.sales, c.endsWithLineEnd ? 2u : 1u);
  EXPECT_EQ(figures.damaged, 1u);

  // The same file read as it grew, a piece at a time: the same rows.
  DayRead grown(std::string(bytes.substr(0, header.size() + first.size() + 5)));
  for (std::size_t at = header.size() + first.size() + 5; at < bytes.size(); at += 65536) {
    grown.extend(std::string_view(bytes).substr(at, 65536));
  }
  EXPECT_EQ(grown.size(), read.size());

  // A writer goes on after the last whole line's number, after a line end of its own.
  Writer w(records, Noon(), "0a1b2c3d");
  w.started();
  EXPECT_EQ(w.failure().unwritten, 0u);
  const DayRead now = ReadDay(records / kDay);
  EXPECT_EQ(now.lines().back().kind, Kind::Start);
  EXPECT_EQ(now.lines().back().number, c.endsWithLineEnd ? 8 : 3);  // 3: after a 破損 line
}

INSTANTIATE_TEST_SUITE_P(
    Record, RecordJunk,
    ::testing::Values(JunkCase{"nul_run_of_a_mebibyte", std::string(1u << 20, '\0'), false},
                      JunkCase{"nul_run_then_lines", std::string(1u << 20, '\0'), true},
                      JunkCase{"binary_junk_with_line_ends", RandomBytes(4u << 20), true},
                      JunkCase{"line_of_eight_mebibytes", std::string(8u << 20, '7'), true},
                      JunkCase{"line_one_byte_too_long", std::string(kMaxLineBytes + 1, 'a'), true},
                      JunkCase{"stray_control_character", "2026-12-22T12:00:00+09:00,2\x01,x",
                               true}),
    [](const auto& row) { return row.param.name; });

}  // namespace
}  // namespace zeko::record
