#include "runtime/files.h"

#include <utility>

#include "runtime/error.h"
#include "runtime/platform/platform.h"

namespace zeko::rt {

namespace fs = std::filesystem;

namespace {

int ErrorFor(platform::Status status) {
  switch (status) {
    case platform::Status::NotFound:
      return kFileNotFound;
    case platform::Status::NoFolder:
      return kPathNotFound;
    case platform::Status::TooLarge:
      return kFileTooLarge;
    case platform::Status::Ok:
    case platform::Status::NotRegular:
    case platform::Status::Denied:
    case platform::Status::Failed:
    case platform::Status::Busy:
      break;
  }
  return kPathFileAccess;
}

}  // namespace

fs::path LockFileFor(const fs::path& path) {
  fs::path lock = path;
  lock += ".lock";
  return lock;
}

bool FileMissing(const fs::path& path) {
  // A bound of 0 reads nothing: any file there answers TooLarge or Ok, only no file NotFound.
  return platform::ReadRegularFile(path, 0).status == platform::Status::NotFound;
}

void Files::abandon(int number) noexcept {
  open_.erase(number);
}

int Files::freeFile() const {
  int n = 1;
  while (open_.count(n)) ++n;
  return n;
}

Files::OpenFile& Files::get(int number) {
  auto it = open_.find(number);
  if (it == open_.end()) throw Error(kBadFileNumber);
  return it->second;
}

const Files::OpenFile& Files::get(int number) const {
  auto it = open_.find(number);
  if (it == open_.end()) throw Error(kBadFileNumber);
  return it->second;
}

void Files::open(const fs::path& path, FileMode mode, int number) {
  if (open_.count(number)) throw Error(kPathFileAccess);
  OpenFile file{mode, path, {}, 0};
  if (mode == FileMode::Input) {
    // The lock keeps a save of another instance from being half-way through the file while it
    // is read. A folder that takes no lock file (read-only) takes no save either, so the file is
    // then read without it. It is never waited for: a save replaces the file whole, so a read
    // without the lock still sees one file whole, and the window shows at once.
    platform::Status lockStatus = platform::Status::Failed;
    const platform::Lock lock = platform::Lock::tryAcquire(LockFileFor(path), lockStatus);
    platform::ReadResult read = platform::ReadRegularFile(path, kMaxFileBytes);
    if (read.status != platform::Status::Ok) throw Error(ErrorFor(read.status));
    file.data = std::move(read.bytes);
  }
  // Output checks nothing yet: Close finds out what the file's place allows, under the lock.
  open_.emplace(number, std::move(file));
}

std::string_view Files::input(int number) {
  OpenFile& f = get(number);
  if (f.mode != FileMode::Input) throw Error(kBadFileNumber);
  if (f.pos >= f.data.size()) throw Error(62);  // input past end of file
  const std::string_view data = f.data;
  const std::size_t start = f.pos;
  std::size_t i = start;
  while (i < data.size() && data[i] != ',' && data[i] != '\r' && data[i] != '\n') ++i;
  const std::string_view field = data.substr(start, i - start);
  if (i < data.size()) {
    if (data[i] == '\r' && i + 1 < data.size() && data[i + 1] == '\n') ++i;
    ++i;
  }
  f.pos = i;
  return field;
}

bool Files::eof(int number) const {
  const OpenFile& f = get(number);
  return f.mode != FileMode::Input || f.pos >= f.data.size();
}

void Files::printLine(int number, std::string_view text) {
  OpenFile& f = get(number);
  if (f.mode != FileMode::Output) throw Error(kBadFileNumber);
  f.data.append(text);
  f.data.append("\r\n");
}

void Files::close(int number) {
  OpenFile f = std::move(get(number));
  open_.erase(number);
  if (f.mode != FileMode::Output) return;
  // What Input would refuse to read back is not written.
  if (f.data.size() > kMaxFileBytes) throw Error(kFileTooLarge);
  // Under the lock, another instance's save of the same file finishes first, whole, and this
  // one's outcome is its own: told it saved, it saved; told it failed, it changed nothing.
  platform::Status status = platform::Status::Failed;
  const platform::Lock lock = platform::Lock::acquire(LockFileFor(f.path), status);
  if (!lock) throw Error(ErrorFor(status));
  status = platform::ReplaceContents(f.path, f.data);
  if (status != platform::Status::Ok) throw Error(ErrorFor(status));
}

std::string ReadWholeFile(const fs::path& path) {
  // The same steps as Open for Input: a save of another instance is never met half-way.
  platform::Status lockStatus = platform::Status::Failed;
  const platform::Lock lock = platform::Lock::acquire(LockFileFor(path), lockStatus);
  platform::ReadResult read = platform::ReadRegularFile(path, kMaxFileBytes);
  if (read.status != platform::Status::Ok) throw Error(ErrorFor(read.status));
  return std::move(read.bytes);
}

void ReplaceWholeFile(const fs::path& path, std::string_view bytes) {
  // The same steps as Close for Output.
  if (bytes.size() > kMaxFileBytes) throw Error(kFileTooLarge);
  platform::Status status = platform::Status::Failed;
  const platform::Lock lock = platform::Lock::acquire(LockFileFor(path), status);
  if (!lock) throw Error(ErrorFor(status));
  status = platform::ReplaceContents(path, bytes);
  if (status != platform::Status::Ok) throw Error(ErrorFor(status));
}

}  // namespace zeko::rt
