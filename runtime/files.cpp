#include "runtime/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "runtime/error.h"

namespace zeko::rt {

namespace fs = std::filesystem;

namespace {

bool folderExists(const fs::path& path) {
  std::error_code ec;
  const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  return fs::is_directory(folder, ec);
}

// Writes all bytes to a new file and forces them to disk; false on any failure.
bool writeDurably(const fs::path& path, const std::string& data) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  std::size_t done = 0;
  bool ok = true;
  while (ok && done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  ok = ok && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  return ok;
}

bool readAll(const fs::path& path, std::string& out) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buffer[8192];
  bool ok = true;
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    out.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return ok;
}

void syncFolder(const fs::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

void Files::Abandon(int number) noexcept {
  open_.erase(number);
}

int Files::FreeFile() const {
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

void Files::Open(const fs::path& path, FileMode mode, int number) {
  if (open_.count(number)) throw Error(kPathFileAccess);
  if (!folderExists(path)) throw Error(kPathNotFound);
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  OpenFile file{mode, path, {}, {}, 0};
  if (mode == FileMode::Input) {
    if (!fs::exists(status)) throw Error(kFileNotFound);
    if (fs::is_directory(status)) throw Error(kPathFileAccess);
    if (!readAll(path, file.data)) throw Error(kPathFileAccess);
  } else {
    // A folder in the file's place, or a file marked read-only, cannot be written.
    if (fs::is_directory(status)) throw Error(kPathFileAccess);
    if (fs::exists(status) && ::access(path.c_str(), W_OK) != 0) throw Error(kPathFileAccess);
    file.temp = path;
    file.temp += ".new";
  }
  open_.emplace(number, std::move(file));
}

std::string Files::Input(int number) {
  OpenFile& f = get(number);
  if (f.mode != FileMode::Input) throw Error(kBadFileNumber);
  if (f.pos >= f.data.size()) throw Error(62);  // input past end of file
  const std::size_t start = f.pos;
  std::size_t i = start;
  while (i < f.data.size() && f.data[i] != ',' && f.data[i] != '\r' && f.data[i] != '\n') ++i;
  std::string field = f.data.substr(start, i - start);
  if (i < f.data.size()) {
    if (f.data[i] == '\r' && i + 1 < f.data.size() && f.data[i + 1] == '\n') ++i;
    ++i;
  }
  f.pos = i;
  return field;
}

bool Files::Eof(int number) const {
  const OpenFile& f = get(number);
  return f.mode != FileMode::Input || f.pos >= f.data.size();
}

void Files::PrintLine(int number, std::string_view text) {
  OpenFile& f = get(number);
  if (f.mode != FileMode::Output) throw Error(kBadFileNumber);
  f.data.append(text);
  f.data.append("\r\n");
}

void Files::Close(int number) {
  OpenFile f = std::move(get(number));
  open_.erase(number);
  if (f.mode != FileMode::Output) return;
  // Write beside the target, flush, then rename over it: the old file stays whole until the
  // new one is complete on disk.
  if (!writeDurably(f.temp, f.data)) {
    std::error_code ec;
    fs::remove(f.temp, ec);
    throw Error(kPathFileAccess);
  }
  std::error_code ec;
  fs::rename(f.temp, f.path, ec);
  if (ec) {
    fs::remove(f.temp, ec);
    throw Error(kPathFileAccess);
  }
  syncFolder(f.path.parent_path());
}

}  // namespace zeko::rt
