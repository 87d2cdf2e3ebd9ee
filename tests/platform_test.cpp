// The platform layer on its own, through its header and std::filesystem only, so that the same
// cases run on every system the layer is built for. Cases that need POSIX calls to set up live
// in file_faults_test.cpp.
#include "runtime/platform/platform.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/by_name.h"
#include "support/temp_folder.h"

namespace zeko::test {
namespace {

namespace fs = std::filesystem;
using platform::Status;

// Binary mode keeps "\r\n" as two bytes on every system, which the byte-for-byte comparisons below
// rely on. The stream is a temporary, so the file is flushed and closed when the statement ends,
// before the code under test opens it.
void Put(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A file that cannot be opened reads as an empty string, so a test that expects "" needs another
// check, such as Names, to show that the file exists.
std::string Get(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The error_code overload turns a system that refuses symbolic links into false instead of an
// exception, so callers can skip. A relative target is stored as given and resolved from the
// link's own folder, not from the working directory.
bool TryLink(const fs::path& target, const fs::path& link) {
  std::error_code ec;
  fs::create_symlink(target, link, ec);
  return !ec;
}

// ---------------------------------------------------------------------------------------------
// ReadRegularFile

enum class Shape { File, Missing, MissingFolder, Folder, LinkToFile };

// For the File and LinkToFile shapes, bytes is both what is written and what an Ok read must give
// back; the other shapes never use it.
struct ReadCase {
  const char* name;
  Shape shape;
  std::string bytes;
  std::size_t limit;
  Status status;
};

// A row prints as its name; GoogleTest finds this through the row's namespace.
using test::PrintTo;  // NOLINT(misc-unused-using-decls)

class ReadRegular : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadRegular, GivesTheWholeFileOrSaysWhyNot) {
  const ReadCase& c = GetParam();
  TempFolder folder;
  fs::path path = folder / "f.txt";
  switch (c.shape) {
    case Shape::File:
      Put(path, c.bytes);
      break;
    case Shape::Missing:
      break;
    case Shape::MissingFolder:
      // Here the parent is absent as well as the file, which must give NoFolder rather than the
      // NotFound of a missing file in an existing folder.
      path = folder / "gone" / "f.txt";
      break;
    case Shape::Folder:
      fs::create_directory(path);
      break;
    case Shape::LinkToFile:
      Put(folder / "target.txt", c.bytes);
      // GTEST_SKIP returns from the test body, so the read and its checks are not reached without
      // a link.
      if (!TryLink("target.txt", path)) GTEST_SKIP() << "no symbolic links here";
      break;
  }
  const platform::ReadResult r = platform::ReadRegularFile(path, c.limit);
  EXPECT_EQ(r.status, c.status);
  // A failed read must hand back no bytes at all: 4097 bytes against a limit of 4096 give TooLarge
  // and "", not the first 4096.
  EXPECT_EQ(r.bytes, c.status == Status::Ok ? c.bytes : "");
}

// The limit is inclusive: 4096 bytes pass a limit of 4096, and an empty file passes a limit of 0
// while one byte does not. BinaryBytes gives its length of 6 because the string would otherwise
// end at the zero byte after "a".
INSTANTIATE_TEST_SUITE_P(
    Platform, ReadRegular,
    ::testing::Values(
        ReadCase{"Line", Shape::File, "10;20;30;5;\r\n", 4096, Status::Ok},
        ReadCase{"Empty", Shape::File, "", 4096, Status::Ok},
        ReadCase{"BinaryBytes", Shape::File, std::string("a\0\r\n\x1a\xff", 6), 16, Status::Ok},
        ReadCase{"ExactlyTheLimit", Shape::File, std::string(4096, 'x'), 4096, Status::Ok},
        ReadCase{"OneByteOverTheLimit", Shape::File, std::string(4097, 'x'), 4096,
                 Status::TooLarge},
        ReadCase{"ZeroLimitEmptyFile", Shape::File, "", 0, Status::Ok},
        ReadCase{"ZeroLimitOneByte", Shape::File, "x", 0, Status::TooLarge},
        ReadCase{"Missing", Shape::Missing, "", 4096, Status::NotFound},
        ReadCase{"MissingFolder", Shape::MissingFolder, "", 4096, Status::NoFolder},
        ReadCase{"Folder", Shape::Folder, "", 4096, Status::NotRegular},
        ReadCase{"LinkToFile", Shape::LinkToFile, "1;2;3;4;\r\n", 4096, Status::Ok}),
    ByName{});

// ---------------------------------------------------------------------------------------------
// ReplaceContents

TEST(ReplaceContents, MakesANewFileAndLeavesNothingElse) {
  TempFolder folder;
  EXPECT_EQ(platform::ReplaceContents(folder / "f.txt", "10;20;30;5;\r\n"), Status::Ok);
  EXPECT_EQ(Get(folder / "f.txt"), "10;20;30;5;\r\n");
  // The listing would show any helper file left beside the result.
  EXPECT_THAT(Names(folder.path()), ::testing::ElementsAre("f.txt"));
}

TEST(ReplaceContents, ReplacesLongerAndShorterContentsWhole) {
  TempFolder folder;
  Put(folder / "f.txt", "10;20;30;5;\r\n");
  // The sizes go from 13 bytes to 10, then 3002, then 0, so a tail of longer old contents left
  // behind would show up in the comparison.
  for (const std::string& bytes :
       std::vector<std::string>{"1;2;3;4;\r\n", std::string(3000, 'y') + "\r\n", ""}) {
    ASSERT_EQ(platform::ReplaceContents(folder / "f.txt", bytes), Status::Ok);
    EXPECT_EQ(Get(folder / "f.txt"), bytes);
  }
  EXPECT_THAT(Names(folder.path()), ::testing::ElementsAre("f.txt"));
}

TEST(ReplaceContents, RefusesWhatIsNoFileOrHasNoFolder) {
  TempFolder folder;
  fs::create_directory(folder / "dir");
  EXPECT_EQ(platform::ReplaceContents(folder / "dir", "x"), Status::NotRegular);
  EXPECT_TRUE(fs::is_directory(folder / "dir"));
  EXPECT_EQ(platform::ReplaceContents(folder / "gone" / "f.txt", "x"), Status::NoFolder);
  // The refusals must neither create "gone" nor leave a partial file behind.
  EXPECT_THAT(Names(folder.path()), ::testing::ElementsAre("dir"));
}

TEST(ReplaceContents, WritesThroughALinkToItsTarget) {
  TempFolder folder;
  fs::create_directory(folder / "shared");
  Put(folder / "shared" / "f.txt", "old\r\n");
  if (!TryLink(fs::path("shared") / "f.txt", folder / "link.txt")) {
    GTEST_SKIP() << "no symbolic links here";
  }
  ASSERT_EQ(platform::ReplaceContents(folder / "link.txt", "new\r\n"), Status::Ok);
  // Renaming a new file over the link's own path would replace the link and leave "old" in the
  // target; this check and the next rule that out.
  EXPECT_TRUE(fs::is_symlink(folder / "link.txt"));
  EXPECT_EQ(Get(folder / "shared" / "f.txt"), "new\r\n");
  EXPECT_THAT(Names(folder / "shared"), ::testing::ElementsAre("f.txt"));
  // The link stores the relative "shared/f.txt", yet LinkTarget must return it joined to the
  // link's folder.
  EXPECT_EQ(platform::LinkTarget(folder / "link.txt"), folder / "shared" / "f.txt");
}

// ---------------------------------------------------------------------------------------------
// Lock and AppendFile: a second holder waits for the first.

TEST(Lock, IsMadeIfMissingAndHeldUntilItGoes) {
  TempFolder folder;
  Status status = Status::Failed;
  std::string order;
  std::mutex orderMutex;
  // The mutex protects the string itself, so that if the file lock let both threads in, the result
  // would be a wrong order and not a data race.
  auto note = [&](char c) {
    const std::lock_guard<std::mutex> hold(orderMutex);
    order += c;
  };
  {
    platform::Lock first = platform::Lock::acquire(folder / "f.lock", status);
    ASSERT_EQ(status, Status::Ok);
    ASSERT_TRUE(first);
    EXPECT_TRUE(fs::is_regular_file(folder / "f.lock"));
    // The ASSERTs come before this thread starts, because returning early with an unjoined
    // std::thread would terminate the program. It keeps its own status, since the main thread owns
    // the outer one.
    std::thread second([&] {
      Status s = Status::Failed;
      const platform::Lock lock = platform::Lock::acquire(folder / "f.lock", s);
      EXPECT_EQ(s, Status::Ok);
      note('B');
    });
    // While the first holds the lock, the second cannot get in between these notes.
    for (int i = 0; i < 2000; ++i) note('A');
    // The move must carry the hold over without a gap; a release here could let 'B' land among the
    // second 2000 notes.
    platform::Lock moved = std::move(first);
    EXPECT_FALSE(first);  // NOLINT(bugprone-use-after-move): a moved lock is empty
    for (int i = 0; i < 2000; ++i) note('A');
    // Assigning an empty lock releases the held one. It has to happen before join, which would
    // otherwise wait forever for a thread that is waiting for this lock.
    moved = platform::Lock();
    second.join();
  }
  EXPECT_EQ(order, std::string(4000, 'A') + "B");
  EXPECT_FALSE(platform::Lock::acquire(folder / "gone" / "f.lock", status));
  EXPECT_EQ(status, Status::NoFolder);
}

TEST(AppendFile, AddsAtTheEndAndNeverTruncates) {
  TempFolder folder;
  const fs::path path = folder / "log.csv";
  Status status = Status::Failed;
  {
    std::optional<platform::AppendFile> file = platform::AppendFile::open(path, status);
    ASSERT_EQ(status, Status::Ok);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->size(), 0u);
    EXPECT_EQ(file->lastByte(), std::nullopt);
    EXPECT_EQ(file->append("a,1\r\n"), Status::Ok);
    EXPECT_EQ(file->append("b,2"), Status::Ok);
    // "a,1\r\n" is 5 bytes and "b,2" is 3. The empty append below must leave this at 8, which the
    // reopened file confirms.
    EXPECT_EQ(file->size(), 8u);
    EXPECT_EQ(file->lastByte(), '2');
    EXPECT_EQ(file->append(""), Status::Ok);
  }
  std::optional<platform::AppendFile> again = platform::AppendFile::open(path, status);
  ASSERT_EQ(status, Status::Ok);
  EXPECT_EQ(again->size(), 8u);
  EXPECT_EQ(again->lastByte(), '2');
  EXPECT_EQ(again->append("\r\nc,3\r\n"), Status::Ok);
  EXPECT_EQ(again->lastByte(), '\n');
  platform::AppendFile moved = std::move(*again);
  // Destroying the moved-from object must not close the file that moved now owns; the next append
  // would fail if it did.
  again.reset();
  EXPECT_EQ(moved.append("d,4\r\n"), Status::Ok);
  // The file is read while moved still holds it, so appended bytes must already be visible to
  // another reader.
  EXPECT_EQ(Get(path), "a,1\r\nb,2\r\nc,3\r\nd,4\r\n");
}

TEST(AppendFile, RefusesAFolderOrAMissingFolder) {
  TempFolder folder;
  fs::create_directory(folder / "dir");
  // Starting from Ok proves that the refusal itself sets the status.
  Status status = Status::Ok;
  EXPECT_FALSE(platform::AppendFile::open(folder / "dir", status));
  EXPECT_EQ(status, Status::NotRegular);
  EXPECT_FALSE(platform::AppendFile::open(folder / "gone" / "log.csv", status));
  EXPECT_EQ(status, Status::NoFolder);
}

// A second writer is refused at once while the first holds the file, and gets it once the first
// lets go.
TEST(AppendFile, NeverWaitsForALock) {
  TempFolder folder;
  const fs::path path = folder / "log.csv";
  Status status = Status::Failed;
  std::optional<platform::AppendFile> first = platform::AppendFile::open(path, status);
  ASSERT_EQ(status, Status::Ok);
  Status second = Status::Ok;
  EXPECT_FALSE(platform::AppendFile::open(path, second));
  EXPECT_EQ(second, Status::Busy);
  EXPECT_EQ(first->append("A\n"), Status::Ok);
  first.reset();
  std::optional<platform::AppendFile> writer = platform::AppendFile::open(path, status);
  ASSERT_EQ(status, Status::Ok);
  EXPECT_EQ(writer->append("B\n"), Status::Ok);
  writer.reset();
  EXPECT_EQ(Get(path), "A\nB\n");
}

// The settings' lock tried at once, and a run's lock seen from outside while its holder lives.
TEST(Lock, TriedAtOnceAndSeenHeld) {
  TempFolder folder;
  const fs::path file = folder / "run.lock";
  // Asking about a lock file that does not exist answers false.
  EXPECT_FALSE(platform::Lock::isHeld(file));
  Status status = Status::Failed;
  platform::Lock held = platform::Lock::tryAcquire(file, status);
  ASSERT_TRUE(held);
  EXPECT_TRUE(platform::Lock::isHeld(file));
  Status again = Status::Ok;
  EXPECT_FALSE(platform::Lock::tryAcquire(file, again));
  EXPECT_EQ(again, Status::Busy);
  held = platform::Lock();
  // The probe must not keep the lock either, or the tryAcquire that follows would be refused.
  EXPECT_FALSE(platform::Lock::isHeld(file));
  EXPECT_TRUE(platform::Lock::tryAcquire(file, again));
}

// ---------------------------------------------------------------------------------------------
// Folders, removal and the program's place

TEST(MakeFolder, MakesOrFindsAFolderAndRefusesAFile) {
  TempFolder folder;
  EXPECT_EQ(platform::MakeFolder(folder / "records"), Status::Ok);
  EXPECT_TRUE(fs::is_directory(folder / "records"));
  EXPECT_EQ(platform::MakeFolder(folder / "records"), Status::Ok);
  Put(folder / "file", "x");
  EXPECT_EQ(platform::MakeFolder(folder / "file"), Status::NotRegular);
  EXPECT_EQ(Get(folder / "file"), "x");
  // Only the last level is made; a missing parent is an error and not created on the way.
  EXPECT_EQ(platform::MakeFolder(folder / "gone" / "records"), Status::NoFolder);
}

TEST(RemoveFile, TrueWhenTheFileIsGone) {
  TempFolder folder;
  Put(folder / "f.txt", "x");
  EXPECT_TRUE(platform::RemoveFile(folder / "f.txt"));
  EXPECT_FALSE(fs::exists(folder / "f.txt"));
  EXPECT_TRUE(platform::RemoveFile(folder / "f.txt")) << "a missing file is gone too";
  fs::create_directories(folder / "dir" / "inner");
  // The result says whether the path is gone, not whether this call deleted it. A folder stays,
  // together with what is in it, and gives false.
  EXPECT_FALSE(platform::RemoveFile(folder / "dir"));
  EXPECT_TRUE(fs::is_directory(folder / "dir" / "inner"));
}

TEST(ProgramFolder, IsTheFolderOfThisTestProgram) {
  const fs::path folder = platform::ProgramFolder();
  EXPECT_TRUE(folder.is_absolute()) << folder;
  // The check depends on the test binary being called zeko_tests, with .exe on Windows, so
  // renaming that build target means changing this line.
  EXPECT_TRUE(fs::exists(folder / "zeko_tests") || fs::exists(folder / "zeko_tests.exe")) << folder;
}

}  // namespace
}  // namespace zeko::test
