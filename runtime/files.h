// Numbered sequential text files.
//
// A file is opened under a number taken from FreeFile() and closed before anything else runs;
// nothing holds a file open between events. Writing is atomic: Output opens a new file beside the
// target, and Close flushes it to disk and renames it over the target, so an interrupted write
// never leaves an empty or half-written file.
//
// Errors: 53 file not found, 76 path not found, 75 a file that exists but cannot be opened,
// written or replaced (a folder in its place, no permission, a full disk), 52 a bad file number.
#pragma once

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace zeko::rt {

enum class FileMode { Input, Output };

class Files {
 public:
  Files() = default;
  Files(const Files&) = delete;
  Files& operator=(const Files&) = delete;

  int FreeFile() const;  // the lowest number not in use, from 1
  void Open(const std::filesystem::path& path, FileMode mode, int number);
  // Reads one field: up to a comma or a line end (CR LF, CR or LF), which it consumes.
  std::string Input(int number);
  bool Eof(int number) const;
  void PrintLine(int number, std::string_view text);  // appends CR LF
  void Close(int number);
  // Drops a file without writing it: an error between Open and Close leaves the old file whole.
  void Abandon(int number) noexcept;
  int openCount() const { return static_cast<int>(open_.size()); }

 private:
  struct OpenFile {
    FileMode mode;
    std::filesystem::path path, temp;
    std::string data;  // Input: the whole file; Output: what is written so far
    std::size_t pos = 0;
  };
  OpenFile& get(int number);
  const OpenFile& get(int number) const;
  std::map<int, OpenFile> open_;
};

// Abandons the file when an error leaves the scope before Close.
class FileGuard {
 public:
  FileGuard(Files& files, int number) : files_(files), number_(number) {}
  FileGuard(const FileGuard&) = delete;
  FileGuard& operator=(const FileGuard&) = delete;
  ~FileGuard() { files_.Abandon(number_); }

 private:
  Files& files_;
  int number_;
};

}  // namespace zeko::rt
