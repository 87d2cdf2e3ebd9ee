// Numbered sequential text files.
//
// Callers take a number from freeFile(), open, do their reading or writing and close within one
// handler: no file stays open from one event to the next, so nothing can be left locked. Input
// reads the whole file at Open, once, and only a regular file of at most kMaxFileBytes. Output
// collects the lines, and Close replaces the file with them atomically (platform::ReplaceContents),
// so an interrupted write never leaves an empty or half-written file. Both hold the file's lock
// file (the file's name and ".lock", beside it) while they touch the file, so that the saves of
// several instances never interleave and a reader never meets a save half-way.
//
// Errors: 53 file not found, 76 path not found, 75 a file that exists but cannot be opened,
// written or replaced (a folder, FIFO or device in its place, no permission, a full disk),
// kFileTooLarge a file longer than kMaxFileBytes, 52 a bad file number.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace zeko::rt {

enum class FileMode { Input, Output };

// The longest file Input reads. The settings line is about fifteen bytes; a file of more than
// a few KiB is not one this program wrote, and reading it would only cost memory and time.
inline constexpr std::size_t kMaxFileBytes = 4096;

// The lock file that Files holds around its reads and replaces of `path`: the path as given and
// ".lock". A lock on the file itself would not do, as each save replaces that file and a lock on
// the old copy keeps out no one who opens the new one. It sits beside the path, in the program's
// folder, rather than beside a link's target, so that a load never makes a file wherever a link
// points (a link to a device, say); instances that share one file through links in different
// folders therefore do not wait for each other, but each save is still whole.
std::filesystem::path LockFileFor(const std::filesystem::path& path);

// Whether no file stands at the path, found out without taking its lock, which would leave a
// lock file behind: for a file that is usually not there at all.
bool FileMissing(const std::filesystem::path& path);

class Files {
 public:
  Files() = default;
  Files(const Files&) = delete;
  Files& operator=(const Files&) = delete;

  int freeFile() const;  // the lowest number not in use, from 1
  void open(const std::filesystem::path& path, FileMode mode, int number);
  // Reads one field: up to a comma or a line end (CR LF, CR or LF), which it consumes. The view
  // stays valid until the file is closed.
  std::string_view input(int number);
  bool eof(int number) const;
  void printLine(int number, std::string_view text);  // appends CR LF
  void close(int number);
  // Drops a file without writing it: an error between Open and Close leaves the old file whole.
  void abandon(int number) noexcept;
  int openCount() const { return static_cast<int>(open_.size()); }

 private:
  struct OpenFile {
    FileMode mode;
    std::filesystem::path path;
    std::string data;  // Input: the whole file; Output: what is written so far
    std::size_t pos = 0;
  };
  OpenFile& get(int number);
  const OpenFile& get(int number) const;
  std::map<int, OpenFile> open_;
};

// A small file of its own format (not fields), read whole under its lock file with the same
// checks as Input: a regular file of at most kMaxFileBytes. Errors as Open's.
std::string ReadWholeFile(const std::filesystem::path& path);
// Replaces a file's bytes under its lock file, atomically, as Close does for Output. Errors as
// Close's.
void ReplaceWholeFile(const std::filesystem::path& path, std::string_view bytes);

// Abandons the file when an error leaves the scope before Close.
class FileGuard {
 public:
  FileGuard(Files& files, int number) : files_(files), number_(number) {}
  FileGuard(const FileGuard&) = delete;
  FileGuard& operator=(const FileGuard&) = delete;
  ~FileGuard() { files_.abandon(number_); }

 private:
  Files& files_;
  int number_;
};

}  // namespace zeko::rt
