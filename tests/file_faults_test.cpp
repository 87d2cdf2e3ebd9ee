// File faults on real temporary folders: what each load and save does when the folder goes,
// the file becomes a folder, cannot be changed, or the disk is full; files of odd shapes; and a
// save killed half-way. No row may leave the settings file empty or half-written.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "runtime/files.h"
#include "settings/module_zeko.h"
#include "settings/shop_details.h"
#include "support/by_name.h"
#include "support/fault_moments.h"
#include "support/killed_child_posix.h"
#include "support/messages.h"
#include "support/session.h"
#include "support/small_disk_posix.h"
#include "support/temp_folder.h"

namespace zeko::test {
namespace {

namespace fs = std::filesystem;
using ::testing::AnyOf;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

const rt::Box kTooLargeBox = TooLargeBox();
const rt::Box kMissingBox = ErrorBox(pref_text::kCreatingDefault, pref_text::kCreatingDefaultTitle);

// New files that a save left behind anywhere under the folder (its own are named
// "<file>.new-<process>-<count>-<try>").
std::vector<std::string> Leftovers(const fs::path& folder) {
  std::vector<std::string> found;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.find(".new") != std::string::npos) found.push_back(name);
  }
  return found;
}

// Marks a file or folder immutable, the one mark that stops root too; undone on destruction.
class Immutable {
 public:
  explicit Immutable(fs::path path) : path_(std::move(path)) { ok_ = set(true); }
  ~Immutable() {
    if (ok_) set(false);
  }
  Immutable(const Immutable&) = delete;
  Immutable& operator=(const Immutable&) = delete;
  bool ok() const { return ok_; }
  void undo() {
    if (ok_) set(false);
    ok_ = false;
  }

 private:
  bool set(bool on) const {
    const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
      flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
      done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
  }
  fs::path path_;
  bool ok_ = false;
};

std::string Bytes(const fs::path& path) {
  return ReadFileBytes(path).value_or("");
}

enum class Fault {
  FolderGone,
  FileIsFolder,
  ReadOnlyFile,
  ReadOnlyFolder,
  DiskFull,
  Fifo,         // a named pipe in the file's place: opening it must not wait for a writer
  DevZeroLink,  // links to endless devices: reading them must not fill the memory
  DevUrandomLink,
  DanglingLink,    // a link to a file not there yet, beside it
  LinkToFile,      // a link to a file in another folder, shared between folders
  OverTheBound,    // one byte longer than the runtime reads, a good line at its end
  HugeSparseFile,  // a gibibyte of nothing, which must not be read
  Mode0664,        // a mode the operator set, that a save must keep
  OwnerAndGroup,   // another owner and group (root only), that a save must keep
  LockIsFifo,      // a named pipe where the lock file goes: loads go on, saves are refused
};

using FaultCase = test::FaultCase<Fault>;

class FileFault : public FaultAtMoment<Fault> {};

// Each fault at each moment ends as the loader's trap says, or, for 変更確定, reports and goes
// on with the edit on screen, and saves once the fault is mended. The file is never left empty
// or half-written, and no new file is left beside it.
TEST_P(FileFault, EndsAsTheTrapSaysAndLosesNothing) {
  const fs::path shared = folder / "shared";  // where a link to a file points
  std::optional<Immutable> immutable;
  std::optional<SmallDisk> disk;  // over the application folder
  std::function<void()> strike, mend;
  std::function<void()> after = [] {};  // what else must hold once the moment has run
  auto replaceWith = [&](const std::function<void()>& make) {
    return [&, make] {
      fs::remove(s.prefPath());
      make();
    };
  };
  auto removeIt = [&] { fs::remove(s.prefPath()); };
  switch (c.fault) {
    case Fault::FolderGone:
      strike = [&] { fs::remove_all(folder); };
      mend = [&] { fs::create_directory(folder); };
      break;
    case Fault::FileIsFolder:
      strike = replaceWith([&] { fs::create_directory(s.prefPath()); });
      mend = removeIt;
      break;
    case Fault::ReadOnlyFile:
    case Fault::ReadOnlyFolder: {
      const fs::path target = c.fault == Fault::ReadOnlyFile ? s.prefPath() : folder;
      immutable.emplace(target);
      if (!immutable->ok()) GTEST_SKIP() << "cannot mark " << target << " immutable here";
      immutable->undo();  // marked again at the moment itself
      strike = [&, target] { immutable.emplace(target); };
      mend = [&] { immutable->undo(); };
      break;
    }
    case Fault::DiskFull:
      disk.emplace(folder);
      if (!disk->mounted()) GTEST_SKIP() << "cannot mount a tmpfs here: " << disk->why();
      s.writeFile(kDefaultFile);  // into the new disk
      strike = [&] { ASSERT_TRUE(disk->fill()); };
      mend = [&] { disk->makeRoom(); };
      break;
    case Fault::Fifo:
      strike = replaceWith([&] { ASSERT_EQ(::mkfifo(s.prefPath().c_str(), 0644), 0); });
      mend = removeIt;
      break;
    case Fault::DevZeroLink:
    case Fault::DevUrandomLink: {
      const char* device = c.fault == Fault::DevZeroLink ? "/dev/zero" : "/dev/urandom";
      strike = replaceWith([&, device] { fs::create_symlink(device, s.prefPath()); });
      mend = removeIt;
      break;
    }
    case Fault::DanglingLink:
      strike = replaceWith([&] { fs::create_symlink("elsewhere.txt", s.prefPath()); });
      after = [&] {
        EXPECT_TRUE(fs::is_symlink(s.prefPath()));
        EXPECT_EQ(Bytes(folder / "elsewhere.txt"), s.file()) << "written through the link";
      };
      break;
    case Fault::LinkToFile:
      strike = [&] {
        fs::create_directory(shared);
        fs::rename(s.prefPath(), shared / kPrefFileName);
        fs::create_symlink(fs::path("shared") / kPrefFileName, s.prefPath());
      };
      after = [&] {
        EXPECT_TRUE(fs::is_symlink(s.prefPath())) << "the link stays a link";
        EXPECT_EQ(Bytes(shared / kPrefFileName), s.file());
        EXPECT_EQ(fs::read_symlink(s.prefPath()), fs::path("shared") / kPrefFileName);
      };
      break;
    case Fault::OverTheBound:
      strike = [&] {
        const std::string line(kDefaultFile);
        s.writeFile(std::string(rt::kMaxFileBytes + 1 - line.size(), '\n') + line);
      };
      break;
    case Fault::HugeSparseFile:
      strike = [&] { fs::resize_file(s.prefPath(), std::uintmax_t{1} << 30); };
      break;
    case Fault::Mode0664:
      strike = [&] { fs::permissions(s.prefPath(), static_cast<fs::perms>(0664)); };
      after = [&] {
        EXPECT_EQ(fs::status(s.prefPath()).permissions(), static_cast<fs::perms>(0664));
      };
      break;
    case Fault::OwnerAndGroup:
      if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another owner";
      strike = [&] { ASSERT_EQ(::chown(s.prefPath().c_str(), 4321, 4322), 0); };
      after = [&] {
        struct stat st {};
        ASSERT_EQ(::stat(s.prefPath().c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, 4321u);
        EXPECT_EQ(st.st_gid, 4322u);
      };
      break;
    case Fault::LockIsFifo: {
      const fs::path lock = rt::LockFileFor(s.prefPath());
      strike = [&, lock] {
        fs::remove(lock);
        ASSERT_EQ(::mkfifo(lock.c_str(), 0644), 0);
      };
      mend = [lock] { fs::remove(lock); };
      break;
    }
  }

  fs::file_type struck = fs::file_type::none;
  RunAt(s, c.at, [&] {
    strike();
    struck = fs::symlink_status(s.prefPath()).type();
  });
  ExpectOutcome(s, c, [&] {
    EXPECT_EQ(fs::symlink_status(s.prefPath()).type(), struck) << "what stands there stays";
  });
  after();
  EXPECT_THAT(Leftovers(folder), IsEmpty()) << "a new file was left behind";
  EXPECT_EQ(s.runtime.files().openCount(), 0);
  if (c.at != At::Save || c.ends || c.boxes.empty()) return;

  // Nothing the operator keyed is lost: the edit is still there, and saves once mended.
  EXPECT_TRUE(s.set.btnUpdate.enabled());
  ExpectTheEditSavesOnceMended(s, mend);
  EXPECT_FALSE(s.set.btnUpdate.enabled()) << "the screen is settled after the save";
}

std::vector<FaultCase> FaultTable() {
  const char* old = kDefaultFile.data();
  const char* saved = "25;20;30;5;\r\n";
  const rt::Box e75 = TrapBox(75);
  const rt::Box save75 = SaveFailedBox(75);
  std::vector<FaultCase> rows = FolderRows(Fault::FolderGone, Fault::FileIsFolder);
  // A file marked immutable, which even root cannot change.
  const std::vector<FaultCase> unwritable = UnwritableFileRows(Fault::ReadOnlyFile, "ReadOnlyFile");
  rows.insert(rows.end(), unwritable.begin(), unwritable.end());
  const std::vector<FaultCase> own = {
      // A folder that takes no new file: the new file beside the old one cannot be made.
      Row(Fault::ReadOnlyFolder, "ReadOnlyFolder", At::StartUp, {}, false, old),
      Row(Fault::ReadOnlyFolder, "ReadOnlyFolder", At::Save, {save75}, false, old),
      Row(Fault::ReadOnlyFolder, "ReadOnlyFolder", At::Defaults, {e75}, true, old),
      // A full disk: reading needs no room; a write fails before anything is replaced.
      Row(Fault::DiskFull, "DiskFull", At::StartUp, {}, false, old),
      Row(Fault::DiskFull, "DiskFull", At::Cancel, {}, false, old),
      Row(Fault::DiskFull, "DiskFull", At::Save, {save75}, false, old),
      Row(Fault::DiskFull, "DiskFull", At::Defaults, {e75}, true, old),
      // Not a file: turned away at once like an unreadable file, never waited on or read.
      Row(Fault::Fifo, "Fifo", At::StartUp, {e75}, true, nullptr),
      Row(Fault::Fifo, "Fifo", At::Return, {e75}, true, nullptr),
      Row(Fault::Fifo, "Fifo", At::Cancel, {e75}, true, nullptr),
      Row(Fault::Fifo, "Fifo", At::Save, {save75}, false, nullptr),
      Row(Fault::Fifo, "Fifo", At::Defaults, {e75}, true, nullptr),
      Row(Fault::DevZeroLink, "DevZeroLink", At::StartUp, {e75}, true, nullptr),
      Row(Fault::DevZeroLink, "DevZeroLink", At::Cancel, {e75}, true, nullptr),
      Row(Fault::DevZeroLink, "DevZeroLink", At::Save, {save75}, false, nullptr),
      Row(Fault::DevZeroLink, "DevZeroLink", At::Defaults, {e75}, true, nullptr),
      Row(Fault::DevUrandomLink, "DevUrandomLink", At::StartUp, {e75}, true, nullptr),
      Row(Fault::DevUrandomLink, "DevUrandomLink", At::Save, {save75}, false, nullptr),
      // A link to a missing file is a missing file: the defaults are written where it points.
      Row(Fault::DanglingLink, "DanglingLink", At::StartUp, {kMissingBox}, false, old),
      Row(Fault::DanglingLink, "DanglingLink", At::Cancel, {kMissingBox}, false, old),
      Row(Fault::DanglingLink, "DanglingLink", At::Save, {}, false, saved),
      // A link to a file is the file: read through it, written through it, left a link.
      Row(Fault::LinkToFile, "LinkToFile", At::StartUp, {}, false, old),
      Row(Fault::LinkToFile, "LinkToFile", At::Save, {}, false, saved),
      Row(Fault::LinkToFile, "LinkToFile", At::Defaults, {}, false, old),
      // Longer than the runtime reads: a box that says so, and the end, at every load.
      Row(Fault::OverTheBound, "OverTheBound", At::StartUp, {kTooLargeBox}, true, nullptr),
      Row(Fault::OverTheBound, "OverTheBound", At::Return, {kTooLargeBox}, true, nullptr),
      Row(Fault::OverTheBound, "OverTheBound", At::Cancel, {kTooLargeBox}, true, nullptr),
      Row(Fault::OverTheBound, "OverTheBound", At::Save, {}, false, saved),
      Row(Fault::OverTheBound, "OverTheBound", At::Defaults, {}, false, old),
      Row(Fault::HugeSparseFile, "HugeSparseFile", At::StartUp, {kTooLargeBox}, true, nullptr),
      Row(Fault::HugeSparseFile, "HugeSparseFile", At::Cancel, {kTooLargeBox}, true, nullptr),
      // What the operator set on the file outlives a save.
      Row(Fault::Mode0664, "Mode0664", At::Save, {}, false, saved),
      Row(Fault::Mode0664, "Mode0664", At::Defaults, {}, false, old),
      Row(Fault::OwnerAndGroup, "OwnerAndGroup", At::Save, {}, false, saved),
      Row(Fault::OwnerAndGroup, "OwnerAndGroup", At::Defaults, {}, false, old),
      Row(Fault::LockIsFifo, "LockIsFifo", At::StartUp, {}, false, old),
      Row(Fault::LockIsFifo, "LockIsFifo", At::Cancel, {}, false, old),
      Row(Fault::LockIsFifo, "LockIsFifo", At::Save, {save75}, false, old),
      Row(Fault::LockIsFifo, "LockIsFifo", At::Defaults, {e75}, true, old),
  };
  rows.insert(rows.end(), own.begin(), own.end());
  return rows;
}

INSTANTIATE_TEST_SUITE_P(Files, FileFault, ::testing::ValuesIn(FaultTable()), ByName{});

// ---------------------------------------------------------------------------------------------
// The same faults on the reduced rate's own file, ZekoReduced.txt: at no moment does one end the
// program, write over what the fault put there, or change ZekoPref.txt.

enum class ReducedFault {
  Missing,
  NotARate,
  FileIsFolder,
  Fifo,
  DevZeroLink,
  OverTheBound,
  Unwritable
};

// The moments: the start, キャンセル, 変更確定 of the fifth row keyed to 10, デフォルト.
enum class ReducedAt { StartUp, Cancel, Save, Defaults };

struct ReducedCase {
  std::string name;
  ReducedFault fault;
  ReducedAt at;
  std::vector<rt::Box> boxes;  // after the start, which shows none but the start's own
  const char* fileAfter;       // the reduced file's bytes, "<missing>", or nullptr: it stands
  std::int16_t rate;           // the reduced rate in force afterwards
};

// A row prints as its name; GoogleTest finds this through the row's namespace.
using test::PrintTo;  // NOLINT(misc-unused-using-decls)

class ReducedFileFault : public ::testing::TestWithParam<ReducedCase> {};

TEST_P(ReducedFileFault, FallsBackToTheDefaultAndWritesNothingOver) {
  const ReducedCase& c = GetParam();
  Session s(kDefaultFile, false);
  const fs::path path = s.folder.path() / kReducedFileName;
  std::ofstream(path, std::ios::binary) << "9;\r\n";
  std::optional<Immutable> immutable;
  std::function<void()> strike;
  switch (c.fault) {
    case ReducedFault::Missing:
      strike = [&] { fs::remove(path); };
      break;
    case ReducedFault::NotARate:
      strike = [&] { std::ofstream(path, std::ios::binary) << "9%;\r\n"; };
      break;
    case ReducedFault::FileIsFolder:
      strike = [&] {
        fs::remove(path);
        fs::create_directory(path);
      };
      break;
    case ReducedFault::Fifo:
      strike = [&] {
        fs::remove(path);
        ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
      };
      break;
    case ReducedFault::DevZeroLink:
      strike = [&] {
        fs::remove(path);
        fs::create_symlink("/dev/zero", path);
      };
      break;
    case ReducedFault::OverTheBound:
      strike = [&] {
        std::ofstream(path, std::ios::binary)
            << std::string(rt::kMaxFileBytes - 2, '\n') << "9;\r\n";
      };
      break;
    case ReducedFault::Unwritable:
      immutable.emplace(path);
      if (!immutable->ok()) GTEST_SKIP() << "cannot mark " << path << " immutable here";
      immutable->undo();
      strike = [&] { immutable.emplace(path); };
      break;
  }
  // What the fault put there, to find it there still.
  fs::file_type struck = fs::file_type::none;
  std::string struckBytes;
  const auto strikeNow = [&] {
    strike();
    struck = fs::symlink_status(path).type();
    if (struck == fs::file_type::regular) struckBytes = ReadFileBytes(path).value_or("");
  };
  if (c.at == ReducedAt::StartUp) {
    strikeNow();
    s.start();
  } else {
    s.start();
    ASSERT_THAT(s.takeBoxes(), IsEmpty());
    s.press(s.reg.btnWari_Settei);
    if (c.at == ReducedAt::Save) s.press(s.set.btnEditReduced).keypad("10");
    strikeNow();
    s.press(c.at == ReducedAt::Cancel ? s.set.btnCancel
            : c.at == ReducedAt::Save ? s.set.btnUpdate
                                      : s.set.btnDefault);
  }
  EXPECT_EQ(s.takeBoxes(), c.boxes);
  EXPECT_FALSE(s.runtime.ended());
  if (c.fileAfter) {
    EXPECT_EQ(ReadFileBytes(path).value_or("<missing>"), c.fileAfter);
  } else {
    EXPECT_EQ(fs::symlink_status(path).type(), struck) << "what stands there stays";
    if (struck == fs::file_type::regular) {
      EXPECT_TRUE(ReadFileBytes(path) == struckBytes) << "the file is not written over";
    }
  }
  EXPECT_EQ(s.program.module.reduced.percent(), c.rate);
  EXPECT_EQ(s.file(), kDefaultFile) << "ZekoPref.txt keeps its bytes";
  EXPECT_THAT(Leftovers(s.folder.path()), IsEmpty());
  EXPECT_EQ(s.runtime.files().openCount(), 0);
}

std::vector<ReducedCase> ReducedFaultTable() {
  using F = ReducedFault;
  using A = ReducedAt;
  const rt::Box notARate = ReducedUnreadableBox(kReducedNotARate);
  const rt::Box notAFile = ReducedUnreadableBox(kReducedNotAFile);
  const rt::Box tooLarge = ReducedUnreadableBox(ReducedTooLarge());
  const rt::Box notSaved = ReducedNotSavedBox();
  const char* nine = "9;\r\n";
  const char* notARateBytes = "9%;\r\n";
  auto row = [](const char* fault, F f, const char* at, A a, std::vector<rt::Box> boxes,
                const char* after, std::int16_t rate) {
    return ReducedCase{std::string(fault) + "At" + at, f, a, std::move(boxes), after, rate};
  };
  return {
      // No file is the default, said by nobody; a save of a new rate makes the file.
      row("Missing", F::Missing, "StartUp", A::StartUp, {}, "<missing>", 8),
      row("Missing", F::Missing, "Cancel", A::Cancel, {}, "<missing>", 8),
      row("Missing", F::Missing, "Save", A::Save, {}, "10;\r\n", 9),
      row("Missing", F::Missing, "Defaults", A::Defaults, {}, "<missing>", 8),
      // There but no rate: the default, one box, and the file as it was.
      row("NotARate", F::NotARate, "StartUp", A::StartUp, {notARate}, notARateBytes, 8),
      row("NotARate", F::NotARate, "Cancel", A::Cancel, {notARate}, notARateBytes, 8),
      row("NotARate", F::NotARate, "Save", A::Save, {notSaved}, notARateBytes, 9),
      row("NotARate", F::NotARate, "Defaults", A::Defaults, {notARate}, notARateBytes, 8),
      // Not a file at all: turned away at once, never read or waited on, never replaced.
      row("FileIsFolder", F::FileIsFolder, "StartUp", A::StartUp, {notAFile}, nullptr, 8),
      row("FileIsFolder", F::FileIsFolder, "Save", A::Save, {notSaved}, nullptr, 9),
      row("FileIsFolder", F::FileIsFolder, "Defaults", A::Defaults, {notAFile}, nullptr, 8),
      row("Fifo", F::Fifo, "StartUp", A::StartUp, {notAFile}, nullptr, 8),
      row("Fifo", F::Fifo, "Cancel", A::Cancel, {notAFile}, nullptr, 8),
      row("Fifo", F::Fifo, "Save", A::Save, {notSaved}, nullptr, 9),
      row("DevZeroLink", F::DevZeroLink, "StartUp", A::StartUp, {notAFile}, nullptr, 8),
      row("DevZeroLink", F::DevZeroLink, "Save", A::Save, {notSaved}, nullptr, 9),
      row("OverTheBound", F::OverTheBound, "StartUp", A::StartUp, {tooLarge}, nullptr, 8),
      row("OverTheBound", F::OverTheBound, "Save", A::Save, {notSaved}, nullptr, 9),
      // Readable but not writable: it loads; a save says it failed and keeps the edit.
      row("Unwritable", F::Unwritable, "StartUp", A::StartUp, {}, nine, 9),
      row("Unwritable", F::Unwritable, "Save", A::Save, {ReducedSaveFailedBox(75)}, nine, 9),
      row("Unwritable", F::Unwritable, "Defaults", A::Defaults, {ReducedSaveFailedBox(75)}, nine,
          9),
  };
}

INSTANTIATE_TEST_SUITE_P(Files, ReducedFileFault, ::testing::ValuesIn(ReducedFaultTable()),
                         ByName{});

// A first start on a full disk: the default file cannot be made. The error passes out of the
// traps and ends in a box, not a crash, and leaves no empty file behind.
TEST(FileFaultFirstStart, FullDiskCannotWriteTheDefaults) {
  Session s(std::nullopt, false);
  SmallDisk disk(s.folder.path());
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here: " << disk.why();
  ASSERT_TRUE(disk.fill());
  s.start();
  EXPECT_THAT(s.takeBoxes(), ElementsAre(kMissingBox, TrapBox(75)));
  EXPECT_TRUE(s.runtime.ended());
  EXPECT_EQ(s.file(), "<missing>");
  EXPECT_THAT(Leftovers(s.folder.path()), IsEmpty());
}

// ---------------------------------------------------------------------------------------------
// Files of odd shapes, read at start-up and then saved over.

std::string RandomBytes(std::size_t n, unsigned seed, std::string_view without = {}) {
  std::mt19937 gen(seed);
  std::uniform_int_distribution<int> byte(0, 255);
  std::string out;
  out.reserve(n);
  while (out.size() < n) {
    const char c = static_cast<char>(byte(gen));
    if (without.find(c) == std::string_view::npos) out += c;
  }
  return out;
}

struct ShapeCase {
  const char* name;
  std::string file;
  // The values after start-up, or the error number the program ends with.
  std::array<std::int16_t, 5> rates;
  int error;
};

class FileShape : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(FileShape, LoadsOrEndsAndASaveWritesOneCrLfLine) {
  const ShapeCase& c = GetParam();
  Session s(c.file);
  if (c.error != 0) {
    EXPECT_THAT(s.takeBoxes(), ElementsAre(TrapBox(c.error)));
    EXPECT_TRUE(s.runtime.ended());
    EXPECT_TRUE(s.file() == c.file) << "a load never writes";
    return;
  }
  EXPECT_THAT(s.takeBoxes(), IsEmpty());
  ASSERT_FALSE(s.runtime.ended());
  EXPECT_EQ(s.program.module.int固定割引率と消費税, c.rates);
  EXPECT_TRUE(s.file() == c.file) << "a load never writes";

  s.press(s.reg.btnWari_Settei).press(s.set.btnEdit[1]).keypad("15").press(s.set.btnUpdate);
  EXPECT_THAT(s.takeBoxes(), IsEmpty());
  std::string want = "15";
  for (std::size_t j = 2; j <= 4; ++j) want += ";" + rt::IntegerToText(c.rates[j]);
  EXPECT_EQ(s.file(), want + ";\r\n");
}

std::vector<ShapeCase> ShapeTable() {
  // As much as fits under the runtime's bound with the good line after it.
  const std::size_t room = rt::kMaxFileBytes - 2 - kDefaultFile.size();
  const std::string random = RandomBytes(room, 6);
  // Random bytes with no separator and no ";": one value that is not a number.
  const std::string junk = RandomBytes(rt::kMaxFileBytes - 3, 7, ",;\r\n");
  return {
      {"CrOnly", "10;20;30;5;\r", {0, 10, 20, 30, 5}, 0},
      {"CrOnlyTwoLines", "1;2;3;4;\r10;20;30;5;\r", {0, 10, 20, 30, 5}, 0},
      {"LfOnlyTwoLines", "1;2;3;4;\n10;20;30;5;\n", {0, 10, 20, 30, 5}, 0},
      {"MixedLineEnds", "1;2;3;4;\n\r10;20;30;5;\r\n", {0, 10, 20, 30, 5}, 0},
      {"NoLineEndAfterALine", "1;2;3;4;\r\n10;20;30;5;", {0, 10, 20, 30, 5}, 0},
      {"ByteOrderMark",
       "\xEF\xBB\xBF"
       "10;20;30;5;\r\n",
       {},
       13},
      {"ByteOrderMarkOnAnEarlierLine", "\xEF\xBB\xBF\r\n10;20;30;5;\r\n", {0, 10, 20, 30, 5}, 0},
      {"RandomBytesToTheBoundThenAGoodLine", random + "\r\n10;20;30;5;\r\n", {0, 10, 20, 30, 5}, 0},
      {"OneValueToTheBound", junk + ";\r\n", {}, 13},
  };
}

INSTANTIATE_TEST_SUITE_P(Files, FileShape, ::testing::ValuesIn(ShapeTable()), ByName{});

// Raw random bytes, as many as the runtime reads: whatever the last field holds, the program
// either reads values or ends with the unexpected-error box for a parse error, and never writes
// the file.
TEST(FileShapeRandom, RandomBytesToTheBoundEndCleanly) {
  for (const unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    const std::string bytes = RandomBytes(rt::kMaxFileBytes, seed);
    Session s(bytes);
    const std::vector<rt::Box> boxes = s.takeBoxes();
    if (!boxes.empty()) {
      EXPECT_THAT(boxes, ElementsAre(AnyOf(TrapBox(6), TrapBox(9), TrapBox(13))))
          << "seed " << seed;
      EXPECT_TRUE(s.runtime.ended()) << "seed " << seed;
    }
    EXPECT_TRUE(s.file() == bytes) << "seed " << seed << ": a load never writes";
    EXPECT_EQ(s.runtime.files().openCount(), 0);
  }
}

// ---------------------------------------------------------------------------------------------
// A save killed between its write and its rename.

// A child saves two contents by turns, as fast as it can, and reports each finished save on a
// pipe; the parent kills it with SIGKILL after a varying number of saves, so the kill lands at
// every point of a save. The file must always hold one of the two contents whole.
TEST(FileFaultKilledSave, LeavesTheOldOrTheNewFileWhole) {
  TempFolder folder;
  const fs::path path = folder.path() / kPrefFileName;
  const std::string contents[] = {kSaverLines[0] + "\r\n", kSaverLines[1] + "\r\n"};
  std::ofstream(path, std::ios::binary) << contents[0];

  constexpr int kKills = 40;
  for (int round = 0; round < kKills; ++round) {
    unsigned n = 0;
    rt::Files files;
    const test::Killed killed = test::KillAfterSteps(1 + round % 7, [&files, &n, &path] {
      const int number = files.freeFile();
      files.open(path, rt::FileMode::Output, number);
      files.printLine(number, kSaverLines[n++ % 2]);
      files.close(number);
      return true;
    });
    ASSERT_NE(killed.status, -1);
    const int status = killed.status, seen = killed.steps;
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the saving child stopped on its own after " << seen << " saves, status " << status;

    const std::string now = Bytes(path);
    ASSERT_THAT(now, AnyOf(contents[0], contents[1])) << "round " << round;
  }

  // A new file left over by a kill does not stop the program: it starts on the whole file, and
  // its next save goes to a new file of its own, leaving the other alone.
  Session s(std::nullopt, false);
  fs::copy_file(path, s.prefPath());
  const fs::path leftover = s.prefPath().string() + ".new-1-0-0";
  std::ofstream(leftover, std::ios::binary) << "15;2";
  s.start();
  EXPECT_THAT(s.takeBoxes(), IsEmpty());
  EXPECT_FALSE(s.runtime.ended());
  ExpectField2SavesOverEither(s);
  EXPECT_THAT(Leftovers(s.folder.path()), ElementsAre(leftover.filename().string()));
}

// ---------------------------------------------------------------------------------------------
// A shared folder with the sticky bit (like /tmp), where only a file's owner may rename over it:
// another user whom the file lets write saves it in place, one it does not is refused.

struct StickyCase {
  const char* name;
  int mode;    // of the settings file, owned by a user who is not the saver
  bool saves;  // whether the other user's save succeeds
};

class StickyFolder : public ::testing::TestWithParam<StickyCase> {};

TEST_P(StickyFolder, ASaveOfAnotherUsersFileKeepsItWholeAndHis) {
  const StickyCase& c = GetParam();
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to set up files of two users";
  TempFolder folder;
  fs::permissions(folder.path(), static_cast<fs::perms>(01777));
  const fs::path path = folder.path() / kPrefFileName;
  std::ofstream(path, std::ios::binary) << kDefaultFile;
  constexpr uid_t kOwner = 4321, kSaver = 4333;
  ASSERT_EQ(::chown(path.c_str(), kOwner, kOwner), 0);
  fs::permissions(path, static_cast<fs::perms>(c.mode));

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::setgid(kSaver) != 0 || ::setuid(kSaver) != 0) ::_exit(3);
    rt::Files files;
    try {
      files.open(path, rt::FileMode::Output, 1);
      files.printLine(1, "15;25;35;8;");
      files.close(1);
    } catch (const rt::Error& e) {
      ::_exit(e.number() == rt::kPathFileAccess ? 1 : 2);
    }
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), c.saves ? 0 : 1) << "0 saved, 1 refused with 75";
  EXPECT_EQ(Bytes(path), c.saves ? "15;25;35;8;\r\n" : kDefaultFile);
  struct stat st {};
  ASSERT_EQ(::lstat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_uid, kOwner) << "the file stays its owner's";
  EXPECT_EQ(st.st_mode & 07777, static_cast<unsigned>(c.mode));
  EXPECT_THAT(Leftovers(folder.path()), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Files, StickyFolder,
                         ::testing::Values(StickyCase{"WritableToAll", 0666, true},
                                           StickyCase{"WritableToItsOwnerOnly", 0644, false}),
                         ByName{});

// ---------------------------------------------------------------------------------------------
// Two instances saving at once while a third reads.

// Runs `body` in a child that reports on a pipe; returns the child's id and the pipe's end.
std::pair<pid_t, int> Child(const std::function<void(int)>& body) {
  int fds[2];
  if (::pipe(fds) != 0) return {-1, -1};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    try {
      body(fds[1]);
    } catch (...) {
      ::_exit(2);
    }
    ::_exit(0);
  }
  ::close(fds[1]);
  return {pid, fds[0]};
}

void Report(int fd, const std::string& text) {
  const std::string line = text + "\n";
  if (::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) ::_exit(3);
}

// Everything a child reported, one line each, once it has ended.
std::vector<std::string> Collect(pid_t pid, int fd) {
  std::string all;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    all.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
  return LinesOf(all);
}

// Each saver writes its own numbered lines through the program's file code and reports each
// result; the reader reports every file it sees. Every file seen is one some saver was told
// it saved, whole; every save is reported as what it did; the last file is a saver's last.
TEST(FileFaultTwoInstances, SavesNeverMixAndReportWhatTheyDid) {
  TempFolder folder;
  const fs::path path = folder.path() / kPrefFileName;
  const std::string first = "10;20;30;5;\r\n";
  std::ofstream(path, std::ios::binary) << first;
  constexpr int kSaves = 200;
  auto lineOf = [](int saver, int n) {
    return std::to_string(saver) + ";" + std::to_string(n) + ";30;5;";
  };

  std::vector<std::pair<pid_t, int>> savers;
  for (int saver = 1; saver <= 2; ++saver) {
    savers.push_back(Child([&, saver](int out) {
      rt::Files files;
      for (int n = 0; n < kSaves; ++n) {
        const int number = files.freeFile();
        try {
          files.open(path, rt::FileMode::Output, number);
          files.printLine(number, lineOf(saver, n));
          files.close(number);
          Report(out, "saved " + lineOf(saver, n));
        } catch (const rt::Error& e) {
          files.abandon(number);
          Report(out, "failed " + std::to_string(e.number()));
        }
      }
    }));
  }
  const auto reader = Child([&](int out) {
    for (int n = 0; n < 2 * kSaves; ++n) {
      std::string bytes = ReadFileBytes(path).value_or("<missing>");
      // One report per line: the line end is kept apart.
      if (bytes.size() >= 2 && bytes.substr(bytes.size() - 2) == "\r\n") {
        bytes.replace(bytes.size() - 2, 2, "<CRLF>");
      }
      Report(out, bytes);
    }
  });

  std::set<std::string> saved{first};
  std::vector<std::string> lastSaved;
  int failed = 0;
  for (const auto& [pid, fd] : savers) {
    const SaverTally tally = TallySaves(Collect(pid, fd), saved);
    lastSaved.push_back(tally.last);
    failed += tally.failed;
  }
  EXPECT_EQ(failed, 0) << "saves that were reported as failed";
  std::vector<std::string> strays;
  for (std::string seen : Collect(reader.first, reader.second)) {
    const std::size_t crlf = seen.find("<CRLF>");
    if (crlf != std::string::npos) seen.replace(crlf, 6, "\r\n");
    if (!saved.count(seen)) strays.push_back(seen);
  }
  EXPECT_THAT(strays, IsEmpty()) << "files seen that no saver was told it saved";
  EXPECT_THAT(Bytes(path), AnyOf(lastSaved[0], lastSaved[1]));
}

// ---------------------------------------------------------------------------------------------
// The shop's file, ZekoShop.txt, in the same places. A load gives the defaults and its error and
// never writes; a save replaces the file whole, or gives its error and leaves the old bytes.

enum class ShopFault {
  Missing,
  FolderGone,
  FileIsFolder,
  ReadOnlyFile,
  ReadOnlyFolder,
  DiskFull,
  Fifo,
  DevZeroLink,
  DanglingLink,
  OverTheBound,
};

struct ShopFaultCase {
  std::string name;
  ShopFault fault;
  int load, save;  // the error numbers, 0 for none
};

class ShopFileFault : public ::testing::TestWithParam<ShopFaultCase> {};

TEST_P(ShopFileFault, LoadsTheDefaultsAndSavesWholeOrNotAtAll) {
  const ShopFaultCase& c = GetParam();
  TempFolder temp;
  const fs::path folder = temp.path() / "app";
  fs::create_directory(folder);
  const fs::path file = folder / std::string(kShopFileName);
  ShopDetails old;
  old.name = "旧店名";
  const std::string oldBytes = FormatShopDetails(old);
  std::ofstream(file, std::ios::binary) << oldBytes;
  std::optional<Immutable> immutable;
  std::optional<SmallDisk> disk;
  switch (c.fault) {
    case ShopFault::Missing:
      fs::remove(file);
      break;
    case ShopFault::FolderGone:
      fs::remove_all(folder);
      break;
    case ShopFault::FileIsFolder:
      fs::remove(file);
      fs::create_directory(file);
      break;
    case ShopFault::ReadOnlyFile:
    case ShopFault::ReadOnlyFolder:
      immutable.emplace(c.fault == ShopFault::ReadOnlyFile ? file : folder);
      if (!immutable->ok()) GTEST_SKIP() << "cannot mark files immutable here";
      break;
    case ShopFault::DiskFull:
      disk.emplace(folder);
      if (!disk->mounted()) GTEST_SKIP() << "cannot mount a tmpfs here: " << disk->why();
      std::ofstream(file, std::ios::binary) << oldBytes;
      ASSERT_TRUE(disk->fill());
      break;
    case ShopFault::Fifo:
      fs::remove(file);
      ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
      break;
    case ShopFault::DevZeroLink:
      fs::remove(file);
      fs::create_symlink("/dev/zero", file);
      break;
    case ShopFault::DanglingLink:
      fs::remove(file);
      fs::create_symlink("elsewhere.txt", file);
      break;
    case ShopFault::OverTheBound:
      std::ofstream(file, std::ios::binary | std::ios::app) << std::string(rt::kMaxFileBytes, '#');
      break;
  }
  const bool regular = fs::is_regular_file(fs::symlink_status(file));
  const std::string before = regular ? Bytes(file) : "";

  const ShopLoad load = LoadShopDetails(file);
  EXPECT_EQ(load.error, c.load);
  // The defaults, not half a file.
  EXPECT_EQ(load.details, c.load == 0 ? old : ShopDetails{});
  EXPECT_EQ(fs::exists(fs::symlink_status(file)),
            c.fault != ShopFault::Missing && c.fault != ShopFault::FolderGone)
      << "a load made or removed the file";
  if (regular) {
    EXPECT_EQ(Bytes(file), before) << "a load wrote the file";
  }

  ShopDetails edited;
  edited.name = "新店名";
  edited.registration = "T9234567890123";
  EXPECT_EQ(SaveShopDetails(file, edited), c.save);
  if (c.save == 0) {
    EXPECT_EQ(LoadShopDetails(file).details, edited);
  } else if (regular) {
    EXPECT_EQ(Bytes(file), before) << "a failed save changed the file";
  }
  if (fs::exists(folder)) {
    EXPECT_THAT(Leftovers(folder), IsEmpty());
  }
  if (c.fault == ShopFault::DanglingLink) {
    EXPECT_TRUE(fs::is_symlink(file)) << "the link stays a link";
    EXPECT_EQ(Bytes(folder / "elsewhere.txt"), FormatShopDetails(edited));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, ShopFileFault,
    ::testing::ValuesIn(std::vector<ShopFaultCase>{
        {"Missing", ShopFault::Missing, rt::kFileNotFound, 0},
        {"FolderGone", ShopFault::FolderGone, rt::kPathNotFound, rt::kPathNotFound},
        {"FileIsFolder", ShopFault::FileIsFolder, rt::kPathFileAccess, rt::kPathFileAccess},
        {"ReadOnlyFile", ShopFault::ReadOnlyFile, 0, rt::kPathFileAccess},
        {"ReadOnlyFolder", ShopFault::ReadOnlyFolder, 0, rt::kPathFileAccess},
        {"DiskFull", ShopFault::DiskFull, 0, rt::kPathFileAccess},
        {"Fifo", ShopFault::Fifo, rt::kPathFileAccess, rt::kPathFileAccess},
        {"DevZeroLink", ShopFault::DevZeroLink, rt::kPathFileAccess, rt::kPathFileAccess},
        {"DanglingLink", ShopFault::DanglingLink, rt::kFileNotFound, 0},
        {"OverTheBound", ShopFault::OverTheBound, rt::kFileTooLarge, 0},
    }),
    ByName{});

}  // namespace
}  // namespace zeko::test
