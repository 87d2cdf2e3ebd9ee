// Files and the program's folder on Linux and other POSIX systems.
//
// Every descriptor is opened with O_CLOEXEC, and every call that a signal can interrupt is
// repeated on EINTR.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <system_error>

#include "runtime/platform/platform.h"

namespace zeko::platform {

namespace fs = std::filesystem;

namespace {

template <typename F>
auto Retry(F call) {
  for (;;) {
    const auto result = call();
    if (result >= 0 || errno != EINTR) return result;
  }
}

int ToFd(std::intptr_t handle) {
  return static_cast<int>(handle);
}

void Close(int fd) {
  // A close interrupted by a signal has still released the descriptor on Linux: never repeat.
  ::close(fd);
}

// What an errno from opening or creating a file means to the caller.
Status FromOpenErrno(int error) {
  switch (error) {
    case ENOENT:
      return Status::NotFound;
    case ENOTDIR:
      return Status::NoFolder;
    case EISDIR:
    case ENXIO:  // a FIFO with no reader, opened for writing without blocking
    case ENODEV:
      return Status::NotRegular;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
      return Status::Denied;
    default:
      return Status::Failed;
  }
}

const char* OrDot(const fs::path& folder) {
  return folder.empty() ? "." : folder.c_str();
}

fs::path FolderOf(const fs::path& path) {
  return path.has_parent_path() ? path.parent_path() : fs::path(".");
}

// Tells a missing file from a missing folder: NoFolder when the folder is not there.
Status MissingFileOrFolder(const fs::path& path) {
  struct stat st {};
  if (::stat(OrDot(path.parent_path()), &st) != 0 || !S_ISDIR(st.st_mode)) {
    return Status::NoFolder;
  }
  return Status::NotFound;
}

// Writes all bytes at the descriptor's offset; false on any failure, a short write included.
bool WriteAll(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = Retry([&] { return ::write(fd, bytes.data() + done, bytes.size() - done); });
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

void SyncFolder(const fs::path& folder) {
  const int fd = Retry([&] { return ::open(OrDot(folder), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (fd < 0) return;
  ::fsync(fd);
  Close(fd);
}

// Owns a descriptor for the length of a call.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) Close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  void reset(int fd) {
    if (fd_ >= 0) Close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

// The name of a new file beside `target`, unique among the instances and calls that may save
// at once: the process id and a counter of this process's calls.
fs::path TempNameFor(const fs::path& target, unsigned attempt) {
  static std::atomic<unsigned> counter{0};
  const unsigned n = counter.fetch_add(1, std::memory_order_relaxed);
  std::string name = target.filename().string();
  name += ".new-" + std::to_string(::getpid()) + "-" + std::to_string(n) + "-" +
          std::to_string(attempt);
  return FolderOf(target) / name;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Reading

namespace {

// Opens a regular file (a link to one counts) for reading, with its facts in `st`. Without
// O_NONBLOCK, opening a FIFO would wait for a writer for good.
Status OpenRegular(const fs::path& path, Fd& fd, struct stat& st) {
  fd.reset(Retry([&] { return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); }));
  if (!fd) {
    const int error = errno;
    return error == ENOENT ? MissingFileOrFolder(path) : FromOpenErrno(error);
  }
  if (::fstat(fd.get(), &st) != 0) return Status::Failed;
  return S_ISREG(st.st_mode) ? Status::Ok : Status::NotRegular;
}

}  // namespace

ReadResult ReadRegularFile(const fs::path& path, std::size_t limit) {
  ReadResult result;
  Fd fd;
  struct stat st {};
  result.status = OpenRegular(path, fd, st);
  if (result.status != Status::Ok) return result;
  result.status = Status::Failed;
  if (st.st_size < 0 || static_cast<std::uintmax_t>(st.st_size) > limit) {
    result.status = Status::TooLarge;
    return result;
  }
  // One byte more than the size asks for: a file that grew since fstat shows up as too long
  // instead of being cut short or read without end.
  const std::size_t size = static_cast<std::size_t>(st.st_size);
  std::string bytes(size + 1, '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n =
        Retry([&] { return ::read(fd.get(), bytes.data() + done, bytes.size() - done); });
    if (n < 0) return result;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
    if (done > limit) {
      result.status = Status::TooLarge;
      return result;
    }
  }
  if (done > size) {
    // It grew while being read; read on within the bound to take it whole.
    char more[512];
    for (;;) {
      const ssize_t n = Retry([&] { return ::read(fd.get(), more, sizeof more); });
      if (n < 0) return result;
      if (n == 0) break;
      if (done + static_cast<std::size_t>(n) > limit) {
        result.status = Status::TooLarge;
        return result;
      }
      bytes.append(more, static_cast<std::size_t>(n));
      done += static_cast<std::size_t>(n);
    }
  }
  bytes.resize(done);
  result.status = Status::Ok;
  result.bytes = std::move(bytes);
  return result;
}

ReadResult ReadRegularFileFrom(const fs::path& path, std::uint64_t offset, std::size_t limit) {
  ReadResult result;
  Fd fd;
  struct stat st {};
  result.status = OpenRegular(path, fd, st);
  if (result.status != Status::Ok) return result;
  result.status = Status::Failed;
  if (st.st_size < 0 || static_cast<std::uint64_t>(st.st_size) < offset) return result;
  const std::uint64_t rest = static_cast<std::uint64_t>(st.st_size) - offset;
  if (rest > limit) {
    result.status = Status::TooLarge;
    return result;
  }
  std::string bytes(static_cast<std::size_t>(rest), '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = Retry([&] {
      return ::pread(fd.get(), bytes.data() + done, bytes.size() - done,
                     static_cast<off_t>(offset + done));
    });
    if (n < 0) return result;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  bytes.resize(done);
  result.status = Status::Ok;
  result.bytes = std::move(bytes);
  return result;
}

// ---------------------------------------------------------------------------------------------
// Replacing

namespace {

// Where a save must put its bytes: the file at the end of a chain of links. NotRegular for
// something that is no file; Denied for a dangling link that someone else made.
struct Target {
  Status status = Status::Failed;
  fs::path path;      // the file the bytes go to
  Fd existing;        // the file itself, open for writing; closed when there is none yet
  struct stat st {};  // its mode and owner, when it exists
};

void FindTarget(const fs::path& path, Target& target) {
  target.path = LinkTarget(path);
  // Opening follows the links with the kernel's own checks (a link planted in a shared folder
  // by another user is refused), and proves the file may be written.
  const int fd =
      Retry([&] { return ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); });
  if (fd >= 0) {
    target.existing.reset(fd);
    struct stat at {};
    if (::fstat(fd, &target.st) != 0 || ::stat(target.path.c_str(), &at) != 0) return;
    if (!S_ISREG(target.st.st_mode)) {
      target.status = Status::NotRegular;
      return;
    }
    // A link changed between reading it and opening it: start again rather than guess.
    if (at.st_dev != target.st.st_dev || at.st_ino != target.st.st_ino) return;
    target.status = Status::Ok;
    return;
  }
  const int error = errno;
  if (error != ENOENT) {
    target.status = FromOpenErrno(error);
    return;
  }
  // No file yet. Through a dangling link, a new file is made only when the link is this
  // user's own: a link left by someone else must not choose where this user's file goes.
  struct stat link {};
  if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode) && link.st_uid != ::geteuid()) {
    target.status = Status::Denied;
    return;
  }
  target.status = MissingFileOrFolder(target.path);
  if (target.status == Status::NotFound) target.status = Status::Ok;
}

// Rewrites the open file in place: for a folder that refuses the rename, where the file itself
// may be written.
Status RewriteInPlace(int fd, std::string_view bytes) {
  if (::lseek(fd, 0, SEEK_SET) != 0) return Status::Failed;
  if (!WriteAll(fd, bytes)) return Status::Failed;
  if (Retry([&] { return ::ftruncate(fd, static_cast<off_t>(bytes.size())); }) != 0) {
    return Status::Failed;
  }
  return ::fsync(fd) == 0 ? Status::Ok : Status::Failed;
}

}  // namespace

Status ReplaceContents(const fs::path& path, std::string_view bytes) {
  Target target;
  FindTarget(path, target);
  if (target.status != Status::Ok) return target.status;
  const bool exists = static_cast<bool>(target.existing);

  fs::path temp;
  int fd = -1;
  for (unsigned attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    temp = TempNameFor(target.path, attempt);
    fd = Retry([&] {
      return ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exists ? 0600 : 0644);
    });
    if (fd < 0 && errno != EEXIST) {
      const int error = errno;
      // A folder that takes no new file (read-only, full) leaves the file as it is.
      return error == ENOENT ? Status::NoFolder : FromOpenErrno(error);
    }
  }
  if (fd < 0) return Status::Failed;
  const Fd own(fd);
  auto fail = [&](Status status) {
    ::unlink(temp.c_str());  // only the file this call made
    return status;
  };
  // The old file's owner, group and mode carry over, set before the flush so that it takes
  // them to disk with the bytes. Owner and group go first, and the mode after the write, as
  // either may clear set-id bits. A user who may not give the file away keeps it under their
  // own name, with the group where they may.
  if (exists) {
    struct stat made {};
    if (::fstat(fd, &made) != 0) return fail(Status::Failed);
    if ((made.st_uid != target.st.st_uid || made.st_gid != target.st.st_gid) &&
        ::fchown(fd, target.st.st_uid, target.st.st_gid) != 0) {
      ::fchown(fd, static_cast<uid_t>(-1), target.st.st_gid);
    }
  }
  if (!WriteAll(fd, bytes)) return fail(Status::Failed);
  if (exists && ::fchmod(fd, target.st.st_mode & 07777) != 0) return fail(Status::Failed);
  if (::fsync(fd) != 0) return fail(Status::Failed);
  if (Retry([&] { return ::rename(temp.c_str(), target.path.c_str()); }) != 0) {
    const int error = errno;
    if (exists && (error == EPERM || error == EACCES)) {
      // The folder refuses the move (a sticky shared folder and another user's file), but the
      // file itself may be written: rewrite it where it is.
      fail(Status::Failed);
      return RewriteInPlace(target.existing.get(), bytes);
    }
    return fail(error == ENOSPC || error == EDQUOT ? Status::Failed : FromOpenErrno(error));
  }
  SyncFolder(FolderOf(target.path));
  return Status::Ok;
}

// ---------------------------------------------------------------------------------------------
// Locking

namespace {

// Opens a lock file, made if missing. Read-only is enough for flock, and a descriptor open for
// writing would keep the file system from being made read-only under a running program.
// Without waiting: a FIFO in its place must not hold the open.
int OpenLockFile(const fs::path& lockFile, Status& status) {
  int fd = Retry(
      [&] { return ::open(lockFile.c_str(), O_RDONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644); });
  int error = errno;
  if (fd < 0 && (error == EACCES || error == EPERM || error == EROFS)) {
    // When there is none to open either, the folder's refusal to make one is the answer.
    fd = Retry([&] { return ::open(lockFile.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); });
    if (fd < 0 && errno != ENOENT) error = errno;
  }
  if (fd < 0) {
    status = error == ENOENT ? MissingFileOrFolder(lockFile) : FromOpenErrno(error);
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    Close(fd);
    status = Status::NotRegular;
    return -1;
  }
  return fd;
}

}  // namespace

Lock::Lock(Lock&& other) noexcept : handle_(other.handle_) {
  other.handle_ = kNone;
}

Lock& Lock::operator=(Lock&& other) noexcept {
  if (this != &other) {
    if (handle_ != kNone) Close(ToFd(handle_));  // closing lets the lock go
    handle_ = other.handle_;
    other.handle_ = kNone;
  }
  return *this;
}

Lock::~Lock() {
  if (handle_ != kNone) Close(ToFd(handle_));
}

Lock Lock::acquire(const fs::path& lockFile, Status& status) {
  const int fd = OpenLockFile(lockFile, status);
  if (fd < 0) return Lock();
  if (Retry([&] { return ::flock(fd, LOCK_EX); }) != 0) {
    Close(fd);
    status = Status::Failed;
    return Lock();
  }
  status = Status::Ok;
  return Lock(fd);
}

Lock Lock::tryAcquire(const fs::path& lockFile, Status& status) {
  const int fd = OpenLockFile(lockFile, status);
  if (fd < 0) return Lock();
  if (Retry([&] { return ::flock(fd, LOCK_EX | LOCK_NB); }) != 0) {
    status = errno == EWOULDBLOCK ? Status::Busy : Status::Failed;
    Close(fd);
    return Lock();
  }
  status = Status::Ok;
  return Lock(fd);
}

bool Lock::isHeld(const fs::path& lockFile) {
  const Fd fd(Retry(
      [&] { return ::open(lockFile.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC); }));
  if (!fd) return false;
  // A shared try fails only against an exclusive holder; ours is let go as the file closes.
  return Retry([&] { return ::flock(fd.get(), LOCK_SH | LOCK_NB); }) != 0 && errno == EWOULDBLOCK;
}

// ---------------------------------------------------------------------------------------------
// Appending

AppendFile::AppendFile(AppendFile&& other) noexcept : handle_(other.handle_), lock_(other.lock_) {
  other.handle_ = kNone;
  other.lock_ = kNone;
}

AppendFile& AppendFile::operator=(AppendFile&& other) noexcept {
  if (this != &other) {
    if (handle_ != kNone) Close(ToFd(handle_));
    if (lock_ != kNone) Close(ToFd(lock_));
    handle_ = other.handle_;
    lock_ = other.lock_;
    other.handle_ = kNone;
    other.lock_ = kNone;
  }
  return *this;
}

AppendFile::~AppendFile() {
  if (handle_ != kNone) Close(ToFd(handle_));
  if (lock_ != kNone) Close(ToFd(lock_));
}

namespace {

// Others' permission bits the umask leaves, for files and folders shared by a group.
mode_t OthersByUmask(mode_t wanted) {
  static const mode_t mask = [] {
    const mode_t m = ::umask(022);
    ::umask(m);
    return m;
  }();
  return wanted & ~(mask & 0007);
}

// A folder another user owns and anyone may write lets that anyone replace the files in it.
bool UntrustedFolder(const fs::path& folder) {
  struct stat st {};
  if (::stat(OrDot(folder), &st) != 0) return false;  // the open that follows says why
  return (st.st_mode & S_IWOTH) && st.st_uid != ::geteuid() && st.st_uid != 0;
}

// The writers' lock: a file in the folder that only those who may write there can open (its
// mode leaves others nothing), tried at once.
int LockWriters(const fs::path& folder, Status& status) {
  const fs::path lockFile = folder / ".append.lock";
  constexpr int kFlags = O_RDWR | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC;
  int fd = Retry([&] { return ::open(lockFile.c_str(), kFlags | O_CREAT | O_EXCL, 0660); });
  if (fd >= 0) {
    ::fchmod(fd, 0660);  // the group's writers too, whatever the umask
  } else if (errno == EEXIST) {
    fd = Retry([&] { return ::open(lockFile.c_str(), kFlags); });
    if (fd < 0 && (errno == EACCES || errno == EROFS)) {
      fd = Retry([&] { return ::open(lockFile.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC); });
    }
  }
  if (fd < 0) {
    status = errno == ELOOP ? Status::NotRegular : FromOpenErrno(errno);
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    Close(fd);
    status = Status::NotRegular;
    return -1;
  }
  if (Retry([&] { return ::flock(fd, LOCK_EX | LOCK_NB); }) != 0) {
    status = errno == EWOULDBLOCK ? Status::Busy : Status::Failed;
    Close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

std::optional<AppendFile> AppendFile::open(const fs::path& path, Status& status) {
  // Read and write, so that the last byte can be read; O_APPEND puts every write at the end.
  // O_NONBLOCK keeps a FIFO in the file's place from holding the open.
  // A file made here is only durable once its folder's entry is: the first try creates it
  // exclusively, so we know when the folder must be flushed too.
  // O_NOFOLLOW: a link planted in the folder must not choose which file is appended to.
  constexpr int kFlags = O_RDWR | O_APPEND | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC;
  if (UntrustedFolder(FolderOf(path))) {
    status = Status::Denied;
    return std::nullopt;
  }
  bool created = false;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 3; ++attempt) {
    fd = Retry([&] { return ::open(path.c_str(), kFlags | O_CREAT | O_EXCL, 0664); });
    created = fd >= 0;
    if (fd < 0 && errno == EEXIST) fd = Retry([&] { return ::open(path.c_str(), kFlags); });
    if (fd < 0 && errno != ENOENT) break;  // ENOENT: gone in between
  }
  if (fd < 0) {
    const int error = errno;
    status = error == ENOENT  ? MissingFileOrFolder(path)
             : error == ELOOP ? Status::NotRegular  // a link in the file's place
                              : FromOpenErrno(error);
    return std::nullopt;
  }
  // Every user of the folder's group appends to the same day's file.
  if (created) ::fchmod(fd, OthersByUmask(0664));
  AppendFile file(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    status = Status::Failed;
    return std::nullopt;
  }
  if (!S_ISREG(st.st_mode)) {
    status = Status::NotRegular;
    return std::nullopt;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    status = Status::Failed;
    return std::nullopt;
  }
  // Another instance appending holds the lock while its file is open: never wait for it.
  file.lock_ = LockWriters(FolderOf(path), status);
  if (file.lock_ == kNone) return std::nullopt;
  if (created) SyncFolder(FolderOf(path));
  status = Status::Ok;
  return file;
}

std::uint64_t AppendFile::size() const {
  struct stat st {};
  if (handle_ == kNone || ::fstat(ToFd(handle_), &st) != 0 || st.st_size < 0) return 0;
  return static_cast<std::uint64_t>(st.st_size);
}

std::optional<char> AppendFile::lastByte() const {
  const std::uint64_t size = this->size();
  if (size == 0) return std::nullopt;
  char byte = 0;
  const ssize_t n =
      Retry([&] { return ::pread(ToFd(handle_), &byte, 1, static_cast<off_t>(size - 1)); });
  if (n != 1) return std::nullopt;
  return byte;
}

std::optional<std::string> AppendFile::readAt(std::uint64_t offset, std::size_t length) const {
  if (handle_ == kNone) return std::nullopt;
  std::string bytes(length, '\0');
  std::size_t done = 0;
  while (done < length) {
    const ssize_t n = Retry([&] {
      return ::pread(ToFd(handle_), bytes.data() + done, length - done,
                     static_cast<off_t>(offset + done));
    });
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  bytes.resize(done);
  return bytes;
}

Status AppendFile::append(std::string_view bytes) {
  if (handle_ == kNone) return Status::Failed;
  const int fd = ToFd(handle_);
  if (!bytes.empty()) {
    // One write: a line is never split between two writes, even with another writer about.
    const ssize_t n = Retry([&] { return ::write(fd, bytes.data(), bytes.size()); });
    if (n < 0) return errno == EACCES || errno == EPERM ? Status::Denied : Status::Failed;
    if (static_cast<std::size_t>(n) != bytes.size()) return Status::Failed;  // a torn line
  }
  return ::fdatasync(fd) == 0 ? Status::Ok : Status::Failed;
}

// ---------------------------------------------------------------------------------------------
// Folders and the program's place

Status MakeFolder(const fs::path& folder) {
  if (::mkdir(folder.c_str(), 0700) == 0) {
    // Set after it is made, as the umask would take the group's write away.
    ::chmod(folder.c_str(), OthersByUmask(02775));
    SyncFolder(FolderOf(folder));  // the new folder's entry, as for a new file
    return Status::Ok;
  }
  const int error = errno;
  struct stat st {};
  if (error == EEXIST) {
    // A link to a folder is a folder here.
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? Status::Ok
                                                                   : Status::NotRegular;
  }
  if (error == ENOENT) return Status::NoFolder;
  return FromOpenErrno(error);
}

bool RemoveFile(const fs::path& path) {
  if (::unlink(path.c_str()) == 0) return true;
  return errno == ENOENT;
}

bool OthersMayRead(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && (st.st_mode & 077) != 0;
}

Status MakeOwnerOnly(const fs::path& path) {
  const int fd = Retry([&] { return ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600); });
  if (fd < 0) return FromOpenErrno(errno);
  const int changed = ::fchmod(fd, 0600);
  Close(fd);
  return changed == 0 ? Status::Ok : Status::Denied;
}

fs::path ProgramFolder() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return fs::current_path(ec);
  return exe.parent_path();
}

namespace {

std::atomic<int> endPipeWrite{-1};

void OnEndSignal(int) {
  const int saved = errno;
  const char byte = 1;
  // Nothing else is safe here; a full pipe already says it.
  [[maybe_unused]] const ssize_t n = ::write(endPipeWrite.load(), &byte, 1);
  errno = saved;
}

}  // namespace

std::intptr_t WatchEndRequests() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
  endPipeWrite.store(fds[1]);
  struct sigaction action {};
  action.sa_handler = OnEndSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) ::sigaction(signal, &action, nullptr);
  return fds[0];
}

bool TakeEndRequest(std::intptr_t handle) {
  char bytes[64];
  bool asked = false;
  while (::read(static_cast<int>(handle), bytes, sizeof bytes) > 0) asked = true;
  return asked;
}

}  // namespace zeko::platform
