// File faults as Windows makes them: the read-only attribute, a folder in the file's place, a
// missing folder, a file another program holds open while a save replaces it, a save killed
// half-way with TerminateProcess, and two instances saving and appending at once. The other
// processes are this test program started again on a child entry (Win32Child below). Last, a
// folder named in Japanese and the program's own folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "runtime/files.h"
#include "runtime/platform/platform.h"
#include "settings/module_zeko.h"
#include "settings/shop_details.h"
#include "support/by_name.h"
#include "support/fault_moments.h"
#include "support/session.h"
#include "support/temp_folder.h"

namespace zeko::test {
namespace {

namespace fs = std::filesystem;
using ::testing::AnyOf;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

bool SetReadOnly(const fs::path& path, bool on) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  const DWORD changed =
      on ? (attributes | FILE_ATTRIBUTE_READONLY) : (attributes & ~DWORD{FILE_ATTRIBUTE_READONLY});
  return SetFileAttributesW(path.c_str(), changed) != 0;
}

// Files beside the settings file other than the ones a test made itself.
std::vector<std::string> Leftovers(const fs::path& folder, const std::set<std::string>& known) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (!known.count(name) && name.find(".lock") == std::string::npos) names.push_back(name);
  }
  return names;
}

// ---------------------------------------------------------------------------------------------
// Faults at each moment the program reads or writes the file.

enum class Fault { ReadOnlyAttribute, FileIsFolder, FolderGone };

using FaultCase = test::FaultCase<Fault>;

class Win32FileFault : public FaultAtMoment<Fault> {};

TEST_P(Win32FileFault, EndsAsTheTrapSaysAndLosesNothing) {
  std::function<void()> strike, mend;
  switch (c.fault) {
    case Fault::ReadOnlyAttribute:
      strike = [&] { ASSERT_TRUE(SetReadOnly(s.prefPath(), true)); };
      mend = [&] { ASSERT_TRUE(SetReadOnly(s.prefPath(), false)); };
      break;
    case Fault::FileIsFolder:
      strike = [&] {
        fs::remove(s.prefPath());
        fs::create_directory(s.prefPath());
      };
      mend = [&] { fs::remove(s.prefPath()); };
      break;
    case Fault::FolderGone:
      strike = [&] { fs::remove_all(folder); };
      mend = [&] { fs::create_directory(folder); };
      break;
  }

  RunAt(s, c.at, strike);
  ExpectOutcome(s, c, [&] { EXPECT_TRUE(fs::is_directory(s.prefPath())); });
  if (fs::exists(folder)) {
    EXPECT_THAT(Leftovers(folder, {"ZekoPref.txt"}), IsEmpty()) << "a new file was left behind";
  }
  EXPECT_EQ(s.runtime.files().openCount(), 0);
  if (c.fault == Fault::ReadOnlyAttribute) {
    // The operator's mark stays on the file.
    EXPECT_TRUE(GetFileAttributesW(s.prefPath().c_str()) & FILE_ATTRIBUTE_READONLY);
  }
  if (c.at != At::Save || c.ends) return;

  ExpectTheEditSavesOnceMended(s, mend);
}

std::vector<FaultCase> FaultTable() {
  std::vector<FaultCase> rows = FolderRows(Fault::FolderGone, Fault::FileIsFolder);
  // The read-only attribute.
  const std::vector<FaultCase> own =
      UnwritableFileRows(Fault::ReadOnlyAttribute, "ReadOnlyAttribute");
  rows.insert(rows.end(), own.begin(), own.end());
  return rows;
}

INSTANTIATE_TEST_SUITE_P(Files, Win32FileFault, ::testing::ValuesIn(FaultTable()), ByName{});

// The shop's file, ZekoShop.txt, in the same places: a load gives the defaults and its error
// and never writes; a failed save leaves the old bytes and the operator's read-only mark.
struct ShopFaultCase {
  std::string name;
  Fault fault;
  int load, save;
};

class Win32ShopFileFault : public ::testing::TestWithParam<ShopFaultCase> {};

TEST_P(Win32ShopFileFault, LoadsTheDefaultsAndSavesWholeOrNotAtAll) {
  const ShopFaultCase& c = GetParam();
  TempFolder temp;
  const fs::path folder = temp.path() / "app";
  fs::create_directory(folder);
  const fs::path file = folder / std::string(kShopFileName);
  ShopDetails old;
  old.name = "旧店名";
  const std::string oldBytes = FormatShopDetails(old);
  std::ofstream(file, std::ios::binary) << oldBytes;
  switch (c.fault) {
    case Fault::ReadOnlyAttribute:
      ASSERT_TRUE(SetReadOnly(file, true));
      break;
    case Fault::FileIsFolder:
      fs::remove(file);
      fs::create_directory(file);
      break;
    case Fault::FolderGone:
      fs::remove_all(folder);
      break;
  }
  const ShopLoad load = LoadShopDetails(file);
  EXPECT_EQ(load.error, c.load);
  EXPECT_EQ(load.details, c.load == 0 ? old : ShopDetails{});
  ShopDetails edited;
  edited.name = "新店名";
  EXPECT_EQ(SaveShopDetails(file, edited), c.save);
  if (c.fault == Fault::ReadOnlyAttribute) {
    EXPECT_EQ(ReadFileBytes(file), oldBytes);
    EXPECT_TRUE(GetFileAttributesW(file.c_str()) & FILE_ATTRIBUTE_READONLY);
    ASSERT_TRUE(SetReadOnly(file, false));
    EXPECT_EQ(SaveShopDetails(file, edited), 0) << "saves once the mark is gone";
    EXPECT_EQ(LoadShopDetails(file).details, edited);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, Win32ShopFileFault,
    ::testing::ValuesIn(std::vector<ShopFaultCase>{
        {"ReadOnlyAttribute", Fault::ReadOnlyAttribute, 0, rt::kPathFileAccess},
        {"FileIsFolder", Fault::FileIsFolder, rt::kPathFileAccess, rt::kPathFileAccess},
        {"FolderGone", Fault::FolderGone, rt::kPathNotFound, rt::kPathNotFound},
    }),
    ByName{});

// ---------------------------------------------------------------------------------------------
// Other processes: this program again, on the child entry, told what to do by its environment.
// It reports on one inherited pipe and, where it waits, waits for the end of another.

class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE h) : h_(h) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { reset(); }
  HANDLE get() const { return h_; }
  HANDLE* out() { return &h_; }
  void reset(HANDLE h = nullptr) {
    if (h_ != nullptr && h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
    h_ = h;
  }

 private:
  HANDLE h_ = nullptr;
};

std::wstring Wide(const std::string& ascii) {
  return std::wstring(ascii.begin(), ascii.end());
}

class Child {
 public:
  // role: what the child does; path: the file it works on; argument: its own detail.
  Child(const std::string& role, const fs::path& path, const std::string& argument) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    Handle reportWrite, controlRead;
    if (!CreatePipe(report_.out(), reportWrite.out(), &inherit, 0) ||
        !CreatePipe(controlRead.out(), control_.out(), &inherit, 0)) {
      return;
    }
    // Only the child's ends go to the child.
    SetHandleInformation(report_.get(), HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(control_.get(), HANDLE_FLAG_INHERIT, 0);

    const fs::path self = platform::ProgramFolder() / fs::path(ProgramName());
    std::wstring command = L"\"" + self.native() +
                           L"\" --gtest_filter=Win32Child.DISABLED_Entry"
                           L" --gtest_also_run_disabled_tests";
    SetEnvironmentVariableW(L"ZEKO_CHILD_ROLE", Wide(role).c_str());
    SetEnvironmentVariableW(L"ZEKO_CHILD_PATH", path.c_str());
    SetEnvironmentVariableW(L"ZEKO_CHILD_ARGUMENT", Wide(argument).c_str());
    SetEnvironmentVariableW(
        L"ZEKO_CHILD_PIPES",
        (std::to_wstring(reinterpret_cast<std::uintptr_t>(reportWrite.get())) + L" " +
         std::to_wstring(reinterpret_cast<std::uintptr_t>(controlRead.get())))
            .c_str());
    // The child's own test output would only clutter this test's.
    Handle quiet(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                             nullptr));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = startup.hStdOutput = startup.hStdError = quiet.get();
    PROCESS_INFORMATION info{};
    started_ = CreateProcessW(self.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                              nullptr, &startup, &info) != 0;
    SetEnvironmentVariableW(L"ZEKO_CHILD_ROLE", nullptr);
    if (!started_) return;
    process_.reset(info.hProcess);
    CloseHandle(info.hThread);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() {
    if (started_ && WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT) {
      TerminateProcess(process_.get(), 99);
      WaitForSingleObject(process_.get(), INFINITE);
    }
  }

  bool started() const { return started_; }
  // The next byte the child reported; 0 once it has closed its end.
  char next() {
    char c = 0;
    DWORD n = 0;
    if (!ReadFile(report_.get(), &c, 1, &n, nullptr) || n != 1) return 0;
    return c;
  }
  // Everything still to come, up to the child's end.
  std::string rest() {
    std::string all;
    for (char c; (c = next()) != 0;) all += c;
    return all;
  }
  void release() { control_.reset(); }
  void terminate() { TerminateProcess(process_.get(), 9); }
  DWORD wait() {
    WaitForSingleObject(process_.get(), INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process_.get(), &code);
    return code;
  }

 private:
  static std::wstring ProgramName() {
    std::wstring buffer(32768, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    buffer.resize(n);
    return fs::path(buffer).filename().native();
  }
  Handle process_, report_, control_;
  bool started_ = false;
};

bool SaveThroughTheProgram(const fs::path& path, const std::string& line) {
  rt::Files files;
  const int number = files.freeFile();
  try {
    files.open(path, rt::FileMode::Output, number);
    files.printLine(number, line);
    files.close(number);
    return true;
  } catch (const rt::Error&) {
    files.abandon(number);
    return false;
  }
}

void Report(HANDLE pipe, const std::string& text) {
  DWORD n = 0;
  if (!WriteFile(pipe, text.data(), static_cast<DWORD>(text.size()), &n, nullptr) ||
      n != text.size()) {
    std::exit(3);
  }
}

// The child entry; it does nothing unless started by a Child.
TEST(Win32Child, DISABLED_Entry) {
  const char* role = std::getenv("ZEKO_CHILD_ROLE");
  const char* pipes = std::getenv("ZEKO_CHILD_PIPES");
  if (role == nullptr || pipes == nullptr) GTEST_SKIP() << "only started by a parent test";
  std::wstring wpath(32768, L'\0');
  wpath.resize(
      GetEnvironmentVariableW(L"ZEKO_CHILD_PATH", wpath.data(), static_cast<DWORD>(wpath.size())));
  const fs::path path(wpath);
  const std::string argument = std::getenv("ZEKO_CHILD_ARGUMENT");
  char* end = nullptr;
  // The parent passes its inherited pipe handles as numbers; only a cast turns them back.
  // NOLINTNEXTLINE(performance-no-int-to-ptr)
  const auto report = reinterpret_cast<HANDLE>(std::strtoull(pipes, &end, 10));
  // NOLINTNEXTLINE(performance-no-int-to-ptr)
  const auto control = reinterpret_cast<HANDLE>(std::strtoull(end, nullptr, 10));
  const std::string what = role;

  if (what == "hold") {
    // Another program with the file open, sharing it as `argument` says (r, rw or rwd; "-" for
    // none at all).
    DWORD share = 0;
    if (argument.find('r') != std::string::npos) share |= FILE_SHARE_READ;
    if (argument.find('w') != std::string::npos) share |= FILE_SHARE_WRITE;
    if (argument.find('d') != std::string::npos) share |= FILE_SHARE_DELETE;
    Handle held(CreateFileW(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    Report(report, held.get() == INVALID_HANDLE_VALUE ? "E" : "H");
    char c = 0;
    DWORD n = 0;
    while (ReadFile(control, &c, 1, &n, nullptr) && n == 1) {
    }
    std::exit(0);
  }
  if (what == "save-forever") {
    for (unsigned n = 0;; ++n) {
      if (!SaveThroughTheProgram(path, kSaverLines[n % 2])) std::exit(2);
      Report(report, "s");
    }
  }
  if (what == "save-until-released") {
    // Saves the two contents in turn as fast as it can until the parent closes the control pipe,
    // then reports how many saves it was told went through and how many failed.
    Report(report, "r");
    unsigned saved = 0, failed = 0;
    for (unsigned n = 0;; ++n) {
      DWORD waiting = 0;
      if (!PeekNamedPipe(control, nullptr, 0, nullptr, &waiting, nullptr)) break;
      ++(SaveThroughTheProgram(path, kSaverLines[n % 2]) ? saved : failed);
    }
    Report(report, std::to_string(saved) + " " + std::to_string(failed));
    std::exit(0);
  }
  if (what == "save-and-append") {
    // Saves its own numbered lines and appends one record line after each, reporting each
    // save's result as it was told it.
    const fs::path record = path.parent_path() / "record.csv";
    for (int n = 0; n < 100; ++n) {
      const std::string line = argument + ";" + std::to_string(n) + ";30;5;";
      Report(report, (SaveThroughTheProgram(path, line) ? "saved " : "failed ") + line + "\n");
      // The append lock is tried, never waited for: while the other instance holds it, try again,
      // as the writer does with a line it keeps.
      platform::Status status = platform::Status::Busy;
      std::optional<platform::AppendFile> out;
      for (int tries = 0; !out && status == platform::Status::Busy && tries < 100000; ++tries) {
        out = platform::AppendFile::open(record, status);
        if (!out) Sleep(0);
      }
      if (!out || out->append("instance " + argument + " line " + std::to_string(n) +
                              std::string(40, '.') + "\r\n") != platform::Status::Ok) {
        std::exit(4);
      }
    }
    std::exit(0);
  }
  std::exit(5);
}

// A lock file this user may only read, as one made by another user can be, still guards loads
// and saves.
TEST(Win32LockFile, AReadOnlyLockFileStillTakesTheLock) {
  Session s;
  const fs::path lock = rt::LockFileFor(s.prefPath());
  ASSERT_TRUE(fs::exists(lock)) << "the start-up's load made it";
  ASSERT_TRUE(SetReadOnly(lock, true));
  {
    Handle writable(CreateFileW(lock.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr));
    if (writable.get() != INVALID_HANDLE_VALUE) {
      SetReadOnly(lock, false);
      GTEST_SKIP() << "the read-only attribute does not keep this user from writing (Wine as root)";
    }
  }
  s.press(s.reg.btnWari_Settei).press(s.set.btnEdit[1]).keypad("25").press(s.set.btnUpdate);
  s.press(s.set.btnQuit);
  EXPECT_THAT(s.takeBoxes(), IsEmpty());
  EXPECT_EQ(s.file(), "25;20;30;5;\r\n");
  EXPECT_FALSE(s.runtime.ended());
  SetReadOnly(lock, false);
}

// ---------------------------------------------------------------------------------------------
// A file held open by another program while the operator saves.

struct HoldCase {
  const char* name;
  const char* share;  // how the other program shares the file
  bool saves;
};

// A row prints as its name; GoogleTest finds this through the row's namespace.
using test::PrintTo;  // NOLINT(misc-unused-using-decls)

class Win32HeldFile : public ::testing::TestWithParam<HoldCase> {};

// An editor or a viewer that lets others write (as the C runtime's fopen does) or delete does
// not stop a save; one that refuses writers does, and the save says so and changes nothing,
// then goes through once it lets go.
TEST_P(Win32HeldFile, SavesOrReportsAndChangesNothing) {
  const HoldCase& c = GetParam();
  Session s;
  s.press(s.reg.btnWari_Settei).press(s.set.btnEdit[1]).keypad("25");
  Child holder("hold", s.prefPath(), c.share);
  ASSERT_TRUE(holder.started());
  ASSERT_EQ(holder.next(), 'H');

  s.press(s.set.btnUpdate);
  if (c.saves) {
    EXPECT_THAT(s.takeBoxes(), IsEmpty());
    EXPECT_EQ(s.file(), "25;20;30;5;\r\n");
    EXPECT_FALSE(s.set.btnUpdate.enabled());
  } else {
    EXPECT_THAT(s.takeBoxes(), ElementsAre(SaveFailedBox(75)));
    EXPECT_EQ(s.file(), kDefaultFile);
    EXPECT_TRUE(s.set.btnUpdate.enabled());
  }
  holder.release();
  EXPECT_EQ(holder.wait(), 0u);
  // What a save set aside while the file was held is gone once the holder has let go.
  EXPECT_THAT(Leftovers(s.folder.path(), {"ZekoPref.txt"}), IsEmpty());

  if (!c.saves) {
    s.press(s.set.btnUpdate);
    EXPECT_THAT(s.takeBoxes(), IsEmpty());
    EXPECT_EQ(s.file(), "25;20;30;5;\r\n");
  }
}

INSTANTIATE_TEST_SUITE_P(Files, Win32HeldFile,
                         ::testing::Values(HoldCase{"SharedForReadAndWrite", "rw", true},
                                           HoldCase{"SharedForAll", "rwd", true},
                                           HoldCase{"SharedForReadOnly", "r", false}),
                         ByName{});

// A program that keeps the file to itself (sharing nothing) while zeko starts: the load waits
// for it a while, and one held past that is an unreadable file, never a missing one, so the
// shop's rates are never written over with the default.
struct ExclusiveCase {
  const char* name;
  DWORD heldFor;  // ms after the start began; INFINITE: until the start is over
  std::vector<rt::Box> boxes;
  bool ends;
};

class Win32ExclusiveHolder : public ::testing::TestWithParam<ExclusiveCase> {};

TEST_P(Win32ExclusiveHolder, TheLoadWaitsOrFailsButNeverWritesTheDefault) {
  const ExclusiveCase& c = GetParam();
  const std::string shops = "25;20;30;8;\r\n";
  Session s(shops, false);
  Child holder("hold", s.prefPath(), "-");
  ASSERT_TRUE(holder.started());
  ASSERT_EQ(holder.next(), 'H');
  std::thread letGo;
  if (c.heldFor != INFINITE) {
    letGo = std::thread([&] {
      Sleep(c.heldFor);
      holder.release();
    });
  }
  s.start();
  if (letGo.joinable()) letGo.join();
  holder.release();
  EXPECT_EQ(holder.wait(), 0u);
  EXPECT_EQ(s.takeBoxes(), c.boxes);
  EXPECT_EQ(s.runtime.ended(), c.ends);
  EXPECT_EQ(s.file(), shops);
  if (!c.ends) {
    EXPECT_EQ(s.reg.btn割引率[1].caption(), "25");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, Win32ExclusiveHolder,
    ::testing::Values(ExclusiveCase{"ForAMoment", 300, {}, false},
                      ExclusiveCase{"Throughout", INFINITE, {TrapBox(rt::kPathFileAccess)}, true}),
    ByName{});

// ---------------------------------------------------------------------------------------------
// A save killed at any point by TerminateProcess.

TEST(Win32KilledSave, LeavesTheOldOrTheNewFileWhole) {
  TempFolder folder;
  const fs::path path = folder.path() / kPrefFileName;
  const std::string contents[] = {kSaverLines[0] + "\r\n", kSaverLines[1] + "\r\n"};
  std::ofstream(path, std::ios::binary) << contents[0];

  for (int round = 0; round < 20; ++round) {
    Child saver("save-forever", path, "");
    ASSERT_TRUE(saver.started());
    // A varying number of finished saves, so the kill lands at different points of a later one.
    for (int seen = 0; seen < 1 + round % 7; ++seen) ASSERT_EQ(saver.next(), 's');
    saver.terminate();
    EXPECT_EQ(saver.wait(), 9u) << "the saver stopped on its own";
    ASSERT_THAT(ReadFileBytes(path).value_or("<missing>"), AnyOf(contents[0], contents[1]))
        << "round " << round;
  }

  // Whatever a kill left beside the file does not stop the program, and its next save works.
  Session s(std::nullopt, false);
  fs::copy_file(path, s.prefPath());
  for (const auto& entry : fs::directory_iterator(folder.path())) {
    if (entry.path() != path)
      fs::copy_file(entry.path(), s.folder.path() / entry.path().filename());
  }
  s.start();
  EXPECT_THAT(s.takeBoxes(), IsEmpty());
  ExpectField2SavesOverEither(s);
}

// ---------------------------------------------------------------------------------------------
// Two instances saving and appending at once while this one reads.

TEST(Win32TwoInstances, SavesNeverMixAndLinesNeverInterleave) {
  TempFolder folder;
  const fs::path path = folder.path() / kPrefFileName;
  const fs::path record = folder.path() / "record.csv";
  const std::string first = kDefaultFile.data();
  std::ofstream(path, std::ios::binary) << first;

  Child one("save-and-append", path, "1");
  Child two("save-and-append", path, "2");
  ASSERT_TRUE(one.started() && two.started());
  // Read while they work: a report from each child means it is under way.
  std::vector<std::string> seen;
  const char firsts[] = {one.next(), two.next()};
  ASSERT_TRUE(firsts[0] != 0 && firsts[1] != 0);
  // This reader reads as the program does, under the lock a save holds while it replaces the
  // file. (Wine replaces a file that is open elsewhere in two steps, with a moment in between
  // when a reader that does not wait on the lock finds no file.)
  for (int n = 0; n < 200; ++n) {
    platform::Status status;
    const platform::Lock lock = platform::Lock::acquire(rt::LockFileFor(path), status);
    EXPECT_EQ(status, platform::Status::Ok);
    platform::ReadResult read = platform::ReadRegularFile(path, 4096);
    seen.push_back(read.status == platform::Status::Ok ? read.bytes : "<unreadable>");
  }

  std::set<std::string> saved{first};
  std::vector<std::string> last;
  int failed = 0;
  for (Child* child : {&one, &two}) {
    const std::string reports = std::string(1, firsts[child == &two]) + child->rest();
    EXPECT_EQ(child->wait(), 0u);
    const SaverTally tally = TallySaves(LinesOf(reports), saved);
    last.push_back(tally.last);
    failed += tally.failed;
  }
  EXPECT_EQ(failed, 0);
  std::vector<std::string> strays;
  for (const std::string& bytes : seen) {
    if (!saved.count(bytes)) strays.push_back(bytes);
  }
  EXPECT_THAT(strays, IsEmpty()) << "files read that no instance was told it saved";
  EXPECT_THAT(ReadFileBytes(path).value_or(""), AnyOf(last[0], last[1]));

  // Every appended line whole, each instance's in its own order, none lost.
  const std::string lines = ReadFileBytes(record).value_or("");
  int next[3] = {0, 0, 0};
  std::size_t start = 0;
  for (std::size_t end; (end = lines.find("\r\n", start)) != std::string::npos; start = end + 2) {
    const std::string line = lines.substr(start, end - start);
    const int instance = line.rfind("instance 1 line ", 0) == 0   ? 1
                         : line.rfind("instance 2 line ", 0) == 0 ? 2
                                                                  : 0;
    ASSERT_NE(instance, 0) << "a torn or mixed line: " << line;
    EXPECT_EQ(line, "instance " + std::to_string(instance) + " line " +
                        std::to_string(next[instance]) + std::string(40, '.'));
    ++next[instance];
  }
  EXPECT_EQ(start, lines.size()) << "the record ends with a whole line";
  EXPECT_EQ(next[1], 100);
  EXPECT_EQ(next[2], 100);
}

// ---------------------------------------------------------------------------------------------
// One instance saving over and over while another loads the file as the program does at its
// start: every load finds one of the two files whole. A load that found no file would write the
// default over the shop's rates; one that was refused would end the program.

TEST(Win32SaveWhileLoading, EveryLoadFindsAWholeFile) {
  TempFolder folder;
  const fs::path path = folder.path() / kPrefFileName;
  std::ofstream(path, std::ios::binary) << kSaverLines[0] + "\r\n";

  Child saver("save-until-released", path, "");
  ASSERT_TRUE(saver.started());
  ASSERT_EQ(saver.next(), 'r');
  std::map<std::string, int> loads;  // what each load gave: the field read, or its error
  const ULONGLONG end = GetTickCount64() + 5000;
  while (GetTickCount64() < end) {
    rt::Files files;
    try {
      ++loads[ReadLastField(files, path)];
    } catch (const rt::Error& e) {
      ++loads["error " + std::to_string(e.number())];
    }
  }
  saver.release();
  std::istringstream report(saver.rest());
  EXPECT_EQ(saver.wait(), 0u);
  unsigned saved = 0, failed = 0;
  report >> saved >> failed;

  std::map<std::string, int> strays = loads;
  strays.erase(kSaverLines[0]);
  strays.erase(kSaverLines[1]);
  const std::string tally = ::testing::PrintToString(loads) + ", " + std::to_string(saved) +
                            " saves, " + std::to_string(failed) + " failed";
  EXPECT_THAT(strays, IsEmpty()) << "loads that found no whole file; " << tally;
  EXPECT_EQ(failed, 0u) << "saves refused while another instance was loading; " << tally;
  // Both contents were seen, so the loads did meet the saves.
  EXPECT_GT(loads[kSaverLines[0]], 0);
  EXPECT_GT(loads[kSaverLines[1]], 0);
  EXPECT_GT(saved, 20u);
  EXPECT_THAT(ReadFileBytes(path).value_or("<missing>"),
              AnyOf(kSaverLines[0] + "\r\n", kSaverLines[1] + "\r\n"));
  EXPECT_THAT(Leftovers(folder.path(), {"ZekoPref.txt"}), IsEmpty()) << "a new file left behind";
}

// ---------------------------------------------------------------------------------------------
// Names: a folder named in Japanese reaches the system as UTF-16, not as bytes of a code page.

TEST(Win32Names, AJapaneseFolderNameIsStoredAsItReads) {
  TempFolder base;
  const fs::path folder = base.path() / fs::path(u8"売上 ゼコ");
  ASSERT_EQ(platform::MakeFolder(folder), platform::Status::Ok);
  ASSERT_EQ(platform::ReplaceContents(folder / "ZekoPref.txt", kDefaultFile), platform::Status::Ok);

  WIN32_FIND_DATAW found{};
  const std::wstring pattern = (base.path() / L"*").native();
  HANDLE search = FindFirstFileW(pattern.c_str(), &found);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  std::vector<std::wstring> names;
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(name);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  EXPECT_THAT(names, ElementsAre(std::wstring(L"\u58f2\u4e0a \u30bc\u30b3")));

  const platform::ReadResult read = platform::ReadRegularFile(folder / "ZekoPref.txt", 4096);
  EXPECT_EQ(read.status, platform::Status::Ok);
  EXPECT_EQ(read.bytes, kDefaultFile);
}

TEST(Win32Names, TheProgramFolderHoldsThisProgram) {
  wchar_t self[32768];
  const DWORD n = GetModuleFileNameW(nullptr, self, 32768);
  ASSERT_GT(n, 0u);
  EXPECT_EQ(platform::ProgramFolder() / fs::path(self).filename(), fs::path(self));
}

}  // namespace
}  // namespace zeko::test
