// File faults on real temporary folders: what each load and save does when the folder goes,
// the file becomes a folder, cannot be changed, or the disk is full; files of odd shapes; and a
// save killed half-way. No row may leave the settings file empty or half-written.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "runtime/files.h"
#include "settings/module_zeko.h"
#include "support/by_name.h"
#include "support/session.h"

namespace zeko::test {
namespace {

namespace fs = std::filesystem;
using ::testing::AnyOf;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

const rt::Box kPathBox = ErrorBox("パスが不正です", "ファイル読取エラー");
rt::Box Unexpected(int number) {
  return ErrorBox(UnexpectedErrorMessage(number), "エラートラップ");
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

// A small tmpfs mounted over the application folder, filled up so no file can grow; unmounted
// on destruction.
class FullDisk {
 public:
  explicit FullDisk(fs::path folder) : folder_(std::move(folder)) {
    mounted_ = ::mount("tmpfs", folder_.c_str(), "tmpfs", 0, "size=64k") == 0;
    if (!mounted_) why_ = std::strerror(errno);
  }
  ~FullDisk() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;
  bool mounted() const { return mounted_; }
  const std::string& why() const { return why_; }
  // Writes a filler until the disk refuses; true when it is full.
  bool fill() const {
    const int fd = ::open(filler().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const std::string chunk(4096, 'x');
    while (::write(fd, chunk.data(), chunk.size()) > 0) {
    }
    const bool full = errno == ENOSPC;
    ::close(fd);
    return full;
  }
  void makeRoom() const { fs::remove(filler()); }

 private:
  fs::path filler() const { return folder_ / "filler"; }
  fs::path folder_;
  bool mounted_ = false;
  std::string why_;
};

std::string Bytes(const fs::path& path) {
  return ReadFileBytes(path).value_or("");
}

// What a fault does at each moment it can strike.
enum class At {
  StartUp,   // the first load
  Return,    // 戻る: the register screen's load runs again
  Cancel,    // キャンセル: Pref_Load
  Save,      // 変更確定 with field 1 keyed to 25
  Defaults,  // デフォルト
};

const char* Name(At at) {
  switch (at) {
    case At::StartUp:
      return "StartUp";
    case At::Return:
      return "Return";
    case At::Cancel:
      return "Cancel";
    case At::Save:
      return "Save";
    case At::Defaults:
      return "Defaults";
  }
  return "";
}

// Brings the session to the moment, then strikes and runs it.
void RunAt(Session& s, At at, const std::function<void()>& strike) {
  frmWari_Settei& w = s.set;
  if (at == At::StartUp) {
    strike();
    s.start();
    return;
  }
  s.start();
  s.press(s.reg.btnWari_Settei);
  switch (at) {
    case At::Return:
      s.press(w.btnCancel);  // 戻る works on a settled screen
      strike();
      s.press(w.btnQuit);
      break;
    case At::Cancel:
      strike();
      s.press(w.btnCancel);
      break;
    case At::Save:
      s.press(w.btnEdit[1]).keypad("25");
      strike();
      s.press(w.btnUpdate);
      break;
    case At::Defaults:
      strike();
      s.press(w.btnDefault);
      break;
    case At::StartUp:
      break;
  }
}

enum class Fault { FolderGone, FileIsFolder, ReadOnlyFile, ReadOnlyFolder, DiskFull };

struct FaultCase {
  std::string name;
  Fault fault;
  At at;
  std::vector<rt::Box> boxes;  // after the start-up, which shows none
  bool ends;
  const char* fileAfter;  // the bytes, "<missing>", or nullptr where a folder stands in its place
};

void PrintTo(const FaultCase& c, std::ostream* os) {
  *os << c.name;
}

FaultCase Row(Fault fault, const char* faultName, At at, std::vector<rt::Box> boxes, bool ends,
              const char* fileAfter) {
  return FaultCase{
      std::string(faultName) + "At" + Name(at), fault, at, std::move(boxes), ends, fileAfter};
}

class FileFault : public ::testing::TestWithParam<FaultCase> {};

// Each fault at each moment ends as the loader's trap says, or, for 変更確定, reports and goes
// on with the edit on screen, and saves once the fault is mended. The file is never left empty
// or half-written, and no new file is left beside it.
TEST_P(FileFault, EndsAsTheTrapSaysAndLosesNothing) {
  const FaultCase& c = GetParam();
  Session s(kDefaultFile, false);
  const fs::path folder = s.folder.path();
  std::optional<Immutable> immutable;
  std::optional<FullDisk> disk;
  std::function<void()> strike, mend;
  switch (c.fault) {
    case Fault::FolderGone:
      strike = [&] { fs::remove_all(folder); };
      mend = [&] { fs::create_directory(folder); };
      break;
    case Fault::FileIsFolder:
      strike = [&] {
        fs::remove(s.prefPath());
        fs::create_directory(s.prefPath());
      };
      mend = [&] { fs::remove(s.prefPath()); };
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
  }

  RunAt(s, c.at, strike);
  EXPECT_EQ(s.takeBoxes(), c.boxes);
  EXPECT_EQ(s.runtime.ended(), c.ends);
  if (c.fileAfter) {
    EXPECT_EQ(s.file(), c.fileAfter);
  } else {
    EXPECT_TRUE(fs::is_directory(s.prefPath()));
  }
  EXPECT_FALSE(fs::exists(s.prefPath().string() + ".new")) << "a new file was left behind";
  EXPECT_EQ(s.runtime.files().openCount(), 0);
  if (c.at != At::Save || c.ends) return;

  // Nothing the operator keyed is lost: the edit is still there, and saves once mended.
  EXPECT_EQ(s.set.txt固定割引率と消費税[1].text(), "25");
  EXPECT_TRUE(s.set.btnUpdate.enabled());
  mend();
  s.press(s.set.btnUpdate);
  EXPECT_THAT(s.takeBoxes(), IsEmpty());
  EXPECT_EQ(s.file(), "25;20;30;5;\r\n");
  EXPECT_FALSE(s.set.btnUpdate.enabled()) << "the screen is settled after the save";
}

std::vector<FaultCase> FaultTable() {
  const char* old = kDefaultFile.data();
  const rt::Box e75 = Unexpected(75);
  return {
      // The folder goes: every load ends with the path box; a save reports it and goes on.
      Row(Fault::FolderGone, "FolderGone", At::StartUp, {kPathBox}, true, "<missing>"),
      Row(Fault::FolderGone, "FolderGone", At::Return, {kPathBox}, true, "<missing>"),
      Row(Fault::FolderGone, "FolderGone", At::Cancel, {kPathBox}, true, "<missing>"),
      Row(Fault::FolderGone, "FolderGone", At::Save, {kPathBox}, false, "<missing>"),
      Row(Fault::FolderGone, "FolderGone", At::Defaults, {kPathBox}, true, "<missing>"),
      // A folder in the file's place cannot be opened (75).
      Row(Fault::FileIsFolder, "FileIsFolder", At::StartUp, {e75}, true, nullptr),
      Row(Fault::FileIsFolder, "FileIsFolder", At::Return, {e75}, true, nullptr),
      Row(Fault::FileIsFolder, "FileIsFolder", At::Cancel, {e75}, true, nullptr),
      Row(Fault::FileIsFolder, "FileIsFolder", At::Save, {e75}, false, nullptr),
      Row(Fault::FileIsFolder, "FileIsFolder", At::Defaults, {e75}, true, nullptr),
      // A file that cannot be changed still loads; writing it fails with 75 and leaves it whole.
      Row(Fault::ReadOnlyFile, "ReadOnlyFile", At::StartUp, {}, false, old),
      Row(Fault::ReadOnlyFile, "ReadOnlyFile", At::Return, {}, false, old),
      Row(Fault::ReadOnlyFile, "ReadOnlyFile", At::Cancel, {}, false, old),
      Row(Fault::ReadOnlyFile, "ReadOnlyFile", At::Save, {e75}, false, old),
      Row(Fault::ReadOnlyFile, "ReadOnlyFile", At::Defaults, {e75}, true, old),
      // A folder that takes no new file: the new file beside the old one cannot be made.
      Row(Fault::ReadOnlyFolder, "ReadOnlyFolder", At::StartUp, {}, false, old),
      Row(Fault::ReadOnlyFolder, "ReadOnlyFolder", At::Save, {e75}, false, old),
      Row(Fault::ReadOnlyFolder, "ReadOnlyFolder", At::Defaults, {e75}, true, old),
      // A full disk: reading needs no room; a write fails before anything is replaced.
      Row(Fault::DiskFull, "DiskFull", At::StartUp, {}, false, old),
      Row(Fault::DiskFull, "DiskFull", At::Cancel, {}, false, old),
      Row(Fault::DiskFull, "DiskFull", At::Save, {e75}, false, old),
      Row(Fault::DiskFull, "DiskFull", At::Defaults, {e75}, true, old),
  };
}

INSTANTIATE_TEST_SUITE_P(Files, FileFault, ::testing::ValuesIn(FaultTable()), ByName{});

// A first start on a full disk: the default file cannot be made. The error passes out of the
// traps and ends in a box, not a crash, and leaves no empty file behind.
TEST(FileFaultFirstStart, FullDiskCannotWriteTheDefaults) {
  Session s(std::nullopt, false);
  FullDisk disk(s.folder.path());
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here: " << disk.why();
  ASSERT_TRUE(disk.fill());
  s.start();
  EXPECT_THAT(s.takeBoxes(), ElementsAre(ErrorBox("設定を保存したファイルが見つからなかったので、"
                                                  "デフォルトファイルを作成します",
                                                  "デフォルトファイル作成"),
                                         Unexpected(75)));
  EXPECT_TRUE(s.runtime.ended());
  EXPECT_EQ(s.file(), "<missing>");
  EXPECT_FALSE(fs::exists(s.prefPath().string() + ".new"));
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

void PrintTo(const ShapeCase& c, std::ostream* os) {
  *os << c.name;
}

class FileShape : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(FileShape, LoadsOrEndsAndASaveWritesOneCrLfLine) {
  const ShapeCase& c = GetParam();
  Session s(c.file);
  if (c.error != 0) {
    EXPECT_THAT(s.takeBoxes(), ElementsAre(Unexpected(c.error)));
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
  const std::string mib = RandomBytes(1 << 20, 6);
  // Random bytes with no separator and no ";": one value that is not a number.
  const std::string junk = RandomBytes(1 << 20, 7, ",;\r\n");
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
      {"OneMebibyteRandomThenAGoodLine", mib + "\r\n10;20;30;5;\r\n", {0, 10, 20, 30, 5}, 0},
      {"OneMebibyteOneValue", junk + ";\r\n", {}, 13},
  };
}

INSTANTIATE_TEST_SUITE_P(Files, FileShape, ::testing::ValuesIn(ShapeTable()), ByName{});

// Raw random bytes: whatever the last field holds, the program either reads values or ends with
// the unexpected-error box for a parse error, and never writes the file.
TEST(FileShapeRandom, OneMebibyteOfRandomBytesEndsCleanly) {
  for (const unsigned seed : {1u, 2u, 3u}) {
    const std::string bytes = RandomBytes(1 << 20, seed);
    Session s(bytes);
    const std::vector<rt::Box> boxes = s.takeBoxes();
    if (!boxes.empty()) {
      EXPECT_THAT(boxes, ElementsAre(AnyOf(Unexpected(6), Unexpected(9), Unexpected(13))))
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
  const std::string lines[] = {"10;20;30;5;", "15;25;35;8;"};
  const std::string contents[] = {lines[0] + "\r\n", lines[1] + "\r\n"};
  std::ofstream(path, std::ios::binary) << contents[0];

  constexpr int kKills = 40;
  for (int round = 0; round < kKills; ++round) {
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child only saves; it must never return into the test runner.
      ::close(pipeFds[0]);
      try {
        rt::Files files;
        for (unsigned n = 0;; ++n) {
          const int number = files.FreeFile();
          files.Open(path, rt::FileMode::Output, number);
          files.PrintLine(number, lines[n % 2]);
          files.Close(number);
          const char done = 1;
          if (::write(pipeFds[1], &done, 1) != 1) ::_exit(1);
        }
      } catch (...) {
        ::_exit(2);
      }
    }
    ::close(pipeFds[1]);
    // Wait for a varying number of finished saves; the kill then lands in a later one.
    int seen = 0;
    while (seen < 1 + round % 7) {
      char done = 0;
      const ssize_t n = ::read(pipeFds[0], &done, 1);
      if (n < 0 && errno == EINTR) continue;
      if (n != 1) break;
      ++seen;
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(pipeFds[0]);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the saving child stopped on its own after " << seen << " saves, status " << status;

    const std::string now = Bytes(path);
    ASSERT_THAT(now, AnyOf(contents[0], contents[1])) << "round " << round;
  }

  // A new file left over by the kill does not stop the program: it starts on the whole file
  // and its next save replaces the leftover.
  Session s(std::nullopt, false);
  fs::copy_file(path, s.prefPath());
  std::ofstream(s.prefPath().string() + ".new", std::ios::binary) << "15;2";
  s.start();
  EXPECT_THAT(s.takeBoxes(), IsEmpty());
  EXPECT_FALSE(s.runtime.ended());
  s.press(s.reg.btnWari_Settei).press(s.set.btnEdit[2]).keypad("40").press(s.set.btnUpdate);
  EXPECT_THAT(s.takeBoxes(), IsEmpty());
  EXPECT_THAT(s.file(), AnyOf("10;40;30;5;\r\n", "15;40;35;8;\r\n"));
  EXPECT_FALSE(fs::exists(s.prefPath().string() + ".new"));
}

}  // namespace
}  // namespace zeko::test
