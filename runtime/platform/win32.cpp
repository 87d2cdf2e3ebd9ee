// Win32 implementation of the platform layer.
//
// Paths go to the wide (...W) calls as the UTF-16 that std::filesystem::path holds on Windows;
// no narrow string ever reaches the system, so the ANSI code page plays no part. Every handle is
// opened with the share modes that let another reader (another instance, an editor) in, and with
// FILE_SHARE_DELETE so that a save of ours can still move a new file over one we are reading.
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "runtime/platform/platform.h"

namespace zeko::platform {

namespace fs = std::filesystem;

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Byte-range locks on Windows are mandatory for the range they cover, so the lock is taken on one
// byte far past any data: it excludes other lockers and never gets in the way of reads or writes.
constexpr DWORD kLockOffsetHigh = 0x7fffffff;

HANDLE toHandle(std::intptr_t value) {
  return reinterpret_cast<HANDLE>(value);
}
std::intptr_t fromHandle(HANDLE handle) {
  return reinterpret_cast<std::intptr_t>(handle);
}

class Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  Handle(Handle&& other) noexcept : h_(other.release()) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { close(); }
  HANDLE get() const { return h_; }
  bool valid() const { return h_ != INVALID_HANDLE_VALUE; }
  bool close() {
    if (!valid()) return true;
    const bool ok = CloseHandle(h_) != 0;
    h_ = INVALID_HANDLE_VALUE;
    return ok;
  }
  HANDLE release() { return std::exchange(h_, INVALID_HANDLE_VALUE); }
  void reset(HANDLE h) {
    close();
    h_ = h;
  }

 private:
  HANDLE h_;
};

// How long a call keeps trying past a refusal that passes: a file another handle holds for a
// moment, or the system out of open files for a moment. Another instance holds the file for the
// few milliseconds a read takes; a bound in seconds still ends a wait for one that keeps it.
constexpr ULONGLONG kRefusedForMs = 2000;

// CreateFileW, tried again while the system has too many files open. (Wine answers so now and
// then for a moment on a busy machine, for a process that holds only a few.) The last error is
// the last attempt's.
HANDLE OpenHandle(const wchar_t* name, DWORD access, DWORD share, DWORD disposition, DWORD flags) {
  const ULONGLONG start = GetTickCount64();
  for (DWORD pause = 1;; pause = std::min<DWORD>(pause * 2, 16)) {
    HANDLE h = CreateFileW(name, access, share, nullptr, disposition, flags, nullptr);
    if (h != INVALID_HANDLE_VALUE || GetLastError() != ERROR_TOO_MANY_OPEN_FILES ||
        GetTickCount64() - start >= kRefusedForMs) {
      return h;
    }
    Sleep(pause);
  }
}

Status StatusOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
      return Status::NotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_DIRECTORY:
      return Status::NoFolder;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return Status::Denied;
    default:
      return Status::Failed;
  }
}

Status LastStatus() {
  return StatusOf(GetLastError());
}

struct FileFacts {
  DWORD attributes = 0;
  std::uint64_t size = 0;
};

// A regular file on a disk: not a pipe, a console or another device, and not a folder. (The
// ...Ex queries, not GetFileInformationByHandle, which also asks the volume for its serial
// number and costs a hundred times more under Wine.)
bool RegularFacts(HANDLE h, FileFacts& facts) {
  if (GetFileType(h) != FILE_TYPE_DISK) return false;
  FILE_BASIC_INFO basic;
  FILE_STANDARD_INFO standard;
  if (!GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic) ||
      !GetFileInformationByHandleEx(h, FileStandardInfo, &standard, sizeof standard)) {
    return false;
  }
  if (standard.Directory || (basic.FileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
  facts.attributes = basic.FileAttributes;
  facts.size = static_cast<std::uint64_t>(standard.EndOfFile.QuadPart);
  return true;
}

// Opens what is at the path, following links, without reading or changing it. A folder opens too
// (FILE_FLAG_BACKUP_SEMANTICS), so that it can be told apart from a file we may not read.
Handle openToInspect(const fs::path& path, DWORD access) {
  return Handle(
      OpenHandle(path.c_str(), access, kShareAll, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS));
}

bool writeAll(HANDLE h, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(h, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

// Refusals that come from another handle on the file, which lets go in a moment: another
// instance reading it, a scanner, an editor. (A rename over a file that is open anywhere is
// refused with ERROR_ACCESS_DENIED.)
bool SharingRefused(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED ||
         error == ERROR_LOCK_VIOLATION;
}

// Runs `attempt` (which answers ERROR_SUCCESS or why it failed) until it succeeds or fails for a
// reason other than sharing or too many open files, or the bound has passed, with a pause that
// grows from 1 to 16 ms in between. Answers the last attempt's answer.
template <class Attempt>
DWORD RetryWhileShared(Attempt attempt) {
  const ULONGLONG start = GetTickCount64();
  for (DWORD pause = 1;; pause = std::min<DWORD>(pause * 2, 16)) {
    const DWORD error = attempt();
    if (error == ERROR_SUCCESS || (!SharingRefused(error) && error != ERROR_TOO_MANY_OPEN_FILES) ||
        GetTickCount64() - start >= kRefusedForMs) {
      return error;
    }
    Sleep(pause);
  }
}

// Where a link points: the new file goes beside the target, so the link stays a link.
fs::path finalTarget(const fs::path& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    return path;
  }
  Handle h = openToInspect(path, 0);
  if (!h.valid()) return path;
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n =
        GetFinalPathNameByHandleW(h.get(), buffer.data(), static_cast<DWORD>(buffer.size()), 0);
    if (n == 0) return path;
    if (n < buffer.size()) {
      buffer.resize(n);
      return fs::path(buffer);
    }
    buffer.resize(n);
  }
}

// A name no other save uses: the process, a counter and the clock, created with CREATE_NEW so
// that two saves can never share one.
Handle createUniqueBeside(const fs::path& target, DWORD attributes, fs::path& created,
                          Status& status) {
  static LONG counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const unsigned long long stamp = GetTickCount64();
    const std::wstring name = target.filename().native() + L"." +
                              std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(InterlockedIncrement(&counter)) + L"-" +
                              std::to_wstring(stamp % 100000) + L".new";
    fs::path candidate = target.parent_path() / name;
    HANDLE h = OpenHandle(candidate.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ, CREATE_NEW,
                          attributes);
    if (h != INVALID_HANDLE_VALUE) {
      created = std::move(candidate);
      return Handle(h);
    }
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
      status = StatusOf(error);
      return Handle(INVALID_HANDLE_VALUE);
    }
  }
  status = Status::Failed;
  return Handle(INVALID_HANDLE_VALUE);
}

// The last resort when another program holds the file open without letting it be replaced but
// does let it be written (as the C runtime's fopen does): the bytes go over the old ones.
Status rewriteInPlace(const fs::path& target, std::string_view bytes) {
  Handle h(
      OpenHandle(target.c_str(), GENERIC_WRITE, kShareAll, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL));
  if (!h.valid()) return Status::Failed;
  const bool ok = writeAll(h.get(), bytes) && SetEndOfFile(h.get()) && FlushFileBuffers(h.get());
  return h.close() && ok ? Status::Ok : Status::Failed;
}

bool LockHandle(HANDLE h, DWORD flags = LOCKFILE_EXCLUSIVE_LOCK) {
  OVERLAPPED at{};
  at.OffsetHigh = kLockOffsetHigh;
  return LockFileEx(h, flags, 0, 1, 0, &at) != 0;
}

// Without waiting: Busy when another handle holds the lock.
Status TryLockHandle(HANDLE h) {
  if (LockHandle(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY)) return Status::Ok;
  return GetLastError() == ERROR_LOCK_VIOLATION ? Status::Busy : Status::Failed;
}

}  // namespace

namespace {

// Opens a file on a disk for reading, with its facts; NotRegular for a folder, pipe or device.
//
// An open refused for sharing is tried again for a while: the file is there, held for a moment
// by another program. Taken at once for an error, a load would end the program; taken for a
// missing file, it would write the default over the shop's own file.
Status OpenRegular(const fs::path& path, Handle& h, FileFacts& facts) {
  const ULONGLONG start = GetTickCount64();
  DWORD error = ERROR_SUCCESS;
  for (DWORD pause = 1;; pause = std::min<DWORD>(pause * 2, 16)) {
    h.reset(openToInspect(path, GENERIC_READ).release());
    if (h.valid()) break;
    // Only a refusal for sharing: a denial of access is one at once.
    error = GetLastError();
    if (error != ERROR_SHARING_VIOLATION || GetTickCount64() - start >= kRefusedForMs) break;
    Sleep(pause);
  }
  if (!h.valid()) return StatusOf(error);
  return RegularFacts(h.get(), facts) ? Status::Ok : Status::NotRegular;
}

}  // namespace

ReadResult ReadRegularFile(const fs::path& path, std::size_t limit) {
  ReadResult result;
  Handle h(INVALID_HANDLE_VALUE);
  FileFacts facts;
  result.status = OpenRegular(path, h, facts);
  if (result.status != Status::Ok) return result;
  result.status = Status::Failed;
  if (facts.size > limit) {
    result.status = Status::TooLarge;
    return result;
  }
  // One byte more than the bound shows a file that grew since it was measured.
  std::string bytes(static_cast<std::size_t>(facts.size) + 1, '\0');
  std::size_t done = 0;
  for (;;) {
    DWORD n = 0;
    const DWORD want = static_cast<DWORD>(bytes.size() - done);
    if (!ReadFile(h.get(), bytes.data() + done, want, &n, nullptr)) {
      result.status = Status::Failed;
      return result;
    }
    done += n;
    if (done > limit) {
      result.status = Status::TooLarge;
      return result;
    }
    // A disk file gives less than asked only at its end.
    if (n < want) break;
    if (done == bytes.size()) bytes.resize(std::min(limit + 1, bytes.size() * 2));
  }
  bytes.resize(done);
  result.bytes = std::move(bytes);
  result.status = Status::Ok;
  return result;
}

ReadResult ReadRegularFileFrom(const fs::path& path, std::uint64_t offset, std::size_t limit) {
  ReadResult result;
  Handle h(INVALID_HANDLE_VALUE);
  FileFacts facts;
  result.status = OpenRegular(path, h, facts);
  if (result.status != Status::Ok) return result;
  result.status = Status::Failed;
  if (facts.size < offset) return result;
  if (facts.size - offset > limit) {
    result.status = Status::TooLarge;
    return result;
  }
  std::string bytes(static_cast<std::size_t>(facts.size - offset), '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    OVERLAPPED at{};
    const std::uint64_t from = offset + done;
    at.Offset = static_cast<DWORD>(from & 0xffffffffu);
    at.OffsetHigh = static_cast<DWORD>(from >> 32);
    DWORD n = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    if (!ReadFile(h.get(), bytes.data() + done, want, &n, &at)) {
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      return result;
    }
    if (n == 0) break;
    done += n;
  }
  bytes.resize(done);
  result.bytes = std::move(bytes);
  result.status = Status::Ok;
  return result;
}

namespace {

// FileRenameInfoEx, which the headers declare only for builds that require Windows 10; the
// call answers ERROR_INVALID_PARAMETER on a system without it.
constexpr auto kFileRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);

// Moves the new file over the target in one rename. Where the system has it (Windows 10 and
// later, on NTFS), the rename has POSIX semantics: it goes through even while another handle
// that lets the file be deleted has the old file open, and that handle goes on reading the old
// one. Elsewhere (older systems, other file systems, Wine) the plain rename, which is refused
// while the old file is open anywhere; `posix` is cleared then, for the retries.
DWORD MoveOver(const fs::path& from, const fs::path& to, bool& posix) {
  if (posix) {
    Handle h(OpenHandle(from.c_str(), DELETE | SYNCHRONIZE, kShareAll, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL));
    if (!h.valid()) return GetLastError();
    const std::wstring& name = to.native();
    const std::size_t nameBytes = name.size() * sizeof(wchar_t);
    // FILE_RENAME_INFO ends in the name; the buffer is whole structures, so it is aligned.
    std::vector<FILE_RENAME_INFO> buffer(1 + (nameBytes + sizeof(FILE_RENAME_INFO) - 1) /
                                                 sizeof(FILE_RENAME_INFO));
    FILE_RENAME_INFO& info = buffer.front();
    info.Flags = FILE_RENAME_FLAG_REPLACE_IF_EXISTS | FILE_RENAME_FLAG_POSIX_SEMANTICS;
    info.RootDirectory = nullptr;
    info.FileNameLength = static_cast<DWORD>(nameBytes);
    std::memcpy(info.FileName, name.data(), nameBytes);
    const DWORD size = static_cast<DWORD>(offsetof(FILE_RENAME_INFO, FileName) + nameBytes);
    if (SetFileInformationByHandle(h.get(), kFileRenameInfoEx, &info, size)) return ERROR_SUCCESS;
    const DWORD error = GetLastError();
    if (error != ERROR_INVALID_PARAMETER && error != ERROR_NOT_SUPPORTED &&
        error != ERROR_INVALID_FUNCTION) {
      return error;
    }
    posix = false;
  }
  if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return ERROR_SUCCESS;
  }
  return GetLastError();
}

}  // namespace

Status ReplaceContents(const fs::path& path, std::string_view bytes) {
  const fs::path target = finalTarget(path);
  bool exists = false;
  DWORD attributes = FILE_ATTRIBUTE_NORMAL;
  {
    Handle old = openToInspect(target, FILE_READ_ATTRIBUTES);
    if (old.valid()) {
      FileFacts facts;
      if (!RegularFacts(old.get(), facts)) return Status::NotRegular;
      if (facts.attributes & FILE_ATTRIBUTE_READONLY) return Status::Denied;
      exists = true;
      // The new file starts with the old one's hidden, system and archive marks.
      attributes = facts.attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                       FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
      if (attributes == 0) attributes = FILE_ATTRIBUTE_NORMAL;
    } else if (GetLastError() != ERROR_FILE_NOT_FOUND) {
      return LastStatus();
    }
  }

  fs::path temp;
  Status status = Status::Failed;
  Handle out = createUniqueBeside(target, attributes, temp, status);
  if (!out.valid()) return status;
  const bool written = writeAll(out.get(), bytes) && FlushFileBuffers(out.get());
  if (!out.close() || !written) {
    DeleteFileW(temp.c_str());
    return Status::Failed;
  }

  // One rename over the old file, so a reader sees the old or the new file whole; the new file
  // already carries the old one's marks. While another handle has the old file open the rename
  // is refused, so it is tried again until that handle lets go. Never a move of the old file
  // aside first (as ReplaceFileW does): in that moment a reader finds no file, and takes it for
  // a first start.
  bool posixRename = true;
  const DWORD error = RetryWhileShared([&] { return MoveOver(temp, target, posixRename); });
  if (error == ERROR_SUCCESS) return Status::Ok;
  DeleteFileW(temp.c_str());
  // Still held: by a program that lets the file be written but not replaced (as the C runtime's
  // fopen does). Where it lets writers in the bytes go over the old ones; otherwise the save
  // fails and the old file stays as it was.
  if (exists && SharingRefused(error)) return rewriteInPlace(target, bytes);
  return StatusOf(error) == Status::Denied ? Status::Denied : Status::Failed;
}

Lock::Lock(Lock&& other) noexcept : handle_(std::exchange(other.handle_, kNone)) {}

Lock& Lock::operator=(Lock&& other) noexcept {
  if (this != &other) {
    if (handle_ != kNone) CloseHandle(toHandle(handle_));
    handle_ = std::exchange(other.handle_, kNone);
  }
  return *this;
}

Lock::~Lock() {
  // Closing the handle lets go of the lock.
  if (handle_ != kNone) CloseHandle(toHandle(handle_));
}

namespace {

// The lock file opened (made if missing) for taking a lock on: NotRegular for a pipe or device in
// its place.
Handle OpenLockFile(const fs::path& lockFile, Status& status) {
  Handle h(OpenHandle(lockFile.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, OPEN_ALWAYS,
                      FILE_ATTRIBUTE_NORMAL));
  if (!h.valid() && GetLastError() == ERROR_ACCESS_DENIED) {
    // A lock file this user may only read (or in a read-only folder) still takes a lock.
    h.reset(OpenHandle(lockFile.c_str(), GENERIC_READ, kShareAll, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL));
    if (!h.valid() && GetLastError() == ERROR_FILE_NOT_FOUND) SetLastError(ERROR_ACCESS_DENIED);
  }
  if (!h.valid()) {
    status = LastStatus();
  } else if (GetFileType(h.get()) != FILE_TYPE_DISK) {
    status = Status::NotRegular;
    h.reset(INVALID_HANDLE_VALUE);
  } else {
    status = Status::Ok;
  }
  return h;
}

}  // namespace

Lock Lock::acquire(const fs::path& lockFile, Status& status) {
  Handle h = OpenLockFile(lockFile, status);
  if (!h.valid()) return Lock();
  if (!LockHandle(h.get())) {
    status = Status::Failed;
    return Lock();
  }
  status = Status::Ok;
  return Lock(fromHandle(h.release()));
}

Lock Lock::tryAcquire(const fs::path& lockFile, Status& status) {
  Handle h = OpenLockFile(lockFile, status);
  if (!h.valid()) return Lock();
  status = TryLockHandle(h.get());
  if (status != Status::Ok) return Lock();
  return Lock(fromHandle(h.release()));
}

bool Lock::isHeld(const fs::path& lockFile) {
  Handle h(
      OpenHandle(lockFile.c_str(), GENERIC_READ, kShareAll, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL));
  if (!h.valid()) return false;
  if (LockHandle(h.get(), LOCKFILE_FAIL_IMMEDIATELY)) {
    OVERLAPPED at{};
    at.OffsetHigh = kLockOffsetHigh;
    UnlockFileEx(h.get(), 0, 1, 0, &at);
    return false;
  }
  return GetLastError() == ERROR_LOCK_VIOLATION;
}

AppendFile::AppendFile(AppendFile&& other) noexcept
    : handle_(std::exchange(other.handle_, kNone)) {}

AppendFile& AppendFile::operator=(AppendFile&& other) noexcept {
  if (this != &other) {
    if (handle_ != kNone) CloseHandle(toHandle(handle_));
    handle_ = std::exchange(other.handle_, kNone);
  }
  return *this;
}

AppendFile::~AppendFile() {
  if (handle_ != kNone) CloseHandle(toHandle(handle_));
}

std::optional<AppendFile> AppendFile::open(const fs::path& path, Status& status) {
  // Append data without write data: every write goes to the end of the file, whoever else
  // appends meanwhile.
  Handle h(OpenHandle(path.c_str(),
                      FILE_APPEND_DATA | FILE_READ_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                      kShareAll, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL));
  if (!h.valid()) {
    const DWORD error = GetLastError();
    const DWORD attributes = GetFileAttributesW(path.c_str());
    const bool folder =
        attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    status = folder ? Status::NotRegular : StatusOf(error);
    return std::nullopt;
  }
  FileFacts facts;
  if (!RegularFacts(h.get(), facts)) {
    status = Status::NotRegular;
    return std::nullopt;
  }
  // Never wait for another writer: the line stays pending and is tried again.
  status = TryLockHandle(h.get());
  if (status != Status::Ok) return std::nullopt;
  return AppendFile(fromHandle(h.release()));
}

std::uint64_t AppendFile::size() const {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(toHandle(handle_), &size)) return 0;
  return static_cast<std::uint64_t>(size.QuadPart);
}

std::optional<char> AppendFile::lastByte() const {
  const std::uint64_t size = this->size();
  if (size == 0) return std::nullopt;
  OVERLAPPED at{};
  const std::uint64_t offset = size - 1;
  at.Offset = static_cast<DWORD>(offset & 0xffffffffu);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  char byte = 0;
  DWORD n = 0;
  if (!ReadFile(toHandle(handle_), &byte, 1, &n, &at) || n != 1) return std::nullopt;
  return byte;
}

std::optional<std::string> AppendFile::readAt(std::uint64_t offset, std::size_t length) const {
  std::string bytes(length, '\0');
  std::size_t done = 0;
  while (done < length) {
    OVERLAPPED at{};
    const std::uint64_t from = offset + done;
    at.Offset = static_cast<DWORD>(from & 0xffffffffu);
    at.OffsetHigh = static_cast<DWORD>(from >> 32);
    DWORD n = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(length - done, 1u << 30));
    if (!ReadFile(toHandle(handle_), bytes.data() + done, want, &n, &at)) {
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      return std::nullopt;
    }
    if (n == 0) break;
    done += n;
  }
  bytes.resize(done);
  return bytes;
}

Status AppendFile::append(std::string_view bytes) {
  if (bytes.size() > 0xffffffffu) return Status::TooLarge;
  DWORD written = 0;
  const HANDLE h = toHandle(handle_);
  if (!WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) {
    return LastStatus() == Status::Denied ? Status::Denied : Status::Failed;
  }
  if (written != bytes.size()) return Status::Failed;
  return FlushFileBuffers(h) ? Status::Ok : Status::Failed;
}

Status MakeFolder(const fs::path& folder) {
  if (CreateDirectoryW(folder.c_str(), nullptr)) return Status::Ok;
  const DWORD error = GetLastError();
  if (error == ERROR_ALREADY_EXISTS) {
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      return Status::Ok;
    }
    return Status::NotRegular;
  }
  return error == ERROR_PATH_NOT_FOUND ? Status::NoFolder : StatusOf(error);
}

bool RemoveFile(const fs::path& path) {
  if (DeleteFileW(path.c_str())) return true;
  const DWORD error = GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

bool OthersMayRead(const fs::path&) {
  return false;
}

// A new file takes its folder's ACL; the program's folder is the operator's own.
Status MakeOwnerOnly(const fs::path& path) {
  const HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return StatusOf(GetLastError());
  CloseHandle(h);
  return Status::Ok;
}

fs::path ProgramFolder() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return fs::path();
    // A full buffer means the name was cut short.
    if (n < buffer.size()) {
      buffer.resize(n);
      return fs::path(buffer).parent_path();
    }
    buffer.resize(buffer.size() * 2);
  }
}

fs::path UserDataFolder() {
  const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
  return local && local[0] ? fs::path(local) : fs::path();
}

fs::path TemporaryFolder() {
  std::wstring buffer(MAX_PATH + 1, L'\0');
  const DWORD n = GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
  if (n == 0 || n >= buffer.size()) return fs::path();
  buffer.resize(n);
  return fs::path(buffer);
}

// The console's Ctrl+C and a shutdown reach a GUI program as window messages, which Qt handles.
std::intptr_t WatchEndRequests() {
  return -1;
}

bool TakeEndRequest(std::intptr_t) {
  return false;
}

}  // namespace zeko::platform
