// A small tmpfs mounted over a folder, for the POSIX suites that need a disk that fills up or
// turns read-only. Only the POSIX test files include it.
#pragma once

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>

namespace zeko::test {

// Mounted over the folder (made first when it is not there yet); unmounted on destruction.
class SmallDisk {
 public:
  explicit SmallDisk(std::filesystem::path folder) : folder_(std::move(folder)) {
    std::filesystem::create_directories(folder_);
    mounted_ = ::mount("tmpfs", folder_.c_str(), "tmpfs", 0, "size=64k") == 0;
    if (!mounted_) why_ = std::strerror(errno);
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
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
  void makeRoom() const { std::filesystem::remove(filler()); }
  bool readOnly(bool on) const {
    unsigned long flags = MS_REMOUNT;
    if (on) flags |= MS_RDONLY;
    return ::mount(nullptr, folder_.c_str(), nullptr, flags, "size=64k") == 0;
  }

 private:
  std::filesystem::path filler() const { return folder_ / "filler"; }
  std::filesystem::path folder_;
  bool mounted_ = false;
  std::string why_;
};

}  // namespace zeko::test
