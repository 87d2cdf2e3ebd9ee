// The one place that talks to the operating system about files and the program's folder.
//
// Two implementations sit behind this header, posix.cpp and win32.cpp; CMake builds the one for
// the target. Nothing outside this folder uses an #ifdef for the platform or includes a system
// header for files. Paths are std::filesystem paths; on Windows they are UTF-16 underneath and
// the conversion happens here only. Bytes are written exactly as given: no line-end translation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zeko::platform {

// What an operation came to. Callers turn these into the runtime's error numbers.
enum class Status {
  Ok,
  NotFound,    // no file at the path (a dangling link counts)
  NoFolder,    // the folder the file should be in does not exist
  NotRegular,  // a folder, FIFO, device or socket in the file's place
  TooLarge,    // longer than the caller's bound
  Denied,      // no permission, read-only file or folder
  Failed,      // anything else: full disk, I/O error, a rename refused for good
  Busy,        // a lock another process holds: nothing waited for it, try again later
};

struct ReadResult {
  Status status = Status::Failed;
  std::string bytes;  // the whole file when status is Ok
};

// Reads a regular file (a link to one counts) in one go, at most `limit` bytes; a longer file
// gives TooLarge without reading it. Never blocks on a FIFO or device.
ReadResult ReadRegularFile(const std::filesystem::path& path, std::size_t limit);
// The bytes of a regular file from `offset` to its end, at most `limit` of them (TooLarge past
// that); Failed when the file is shorter than `offset`. What a reader that has the start of a
// growing file already reads next.
ReadResult ReadRegularFileFrom(const std::filesystem::path& path, std::uint64_t offset,
                               std::size_t limit);

// Replaces the file's contents durably: the bytes go to a uniquely named new file beside the
// file (beside a link's target, so the link stays a link), which is flushed to disk and moved
// over the old one, so a reader sees the old or the new file whole. The file's mode (and owner
// and group where allowed) carry over. Where the folder refuses the move, the file is rewritten
// in place instead. On failure only this call's own new file is removed.
Status ReplaceContents(const std::filesystem::path& path, std::string_view bytes);

// An advisory exclusive lock on a file that is created if missing, held while the object lives.
// Waits for another holder (another instance) to let go.
class Lock {
 public:
  Lock() = default;
  Lock(Lock&& other) noexcept;
  Lock& operator=(Lock&& other) noexcept;
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;
  ~Lock();
  explicit operator bool() const { return handle_ != kNone; }

  static Lock acquire(const std::filesystem::path& lockFile, Status& status);
  // The same without waiting: Busy when another holder has it.
  static Lock tryAcquire(const std::filesystem::path& lockFile, Status& status);
  // Whether some process holds the lock of this file now (a missing file is held by none). Its
  // holder's lock ends with it, so a held lock is a live process.
  static bool isHeld(const std::filesystem::path& lockFile);

 private:
  static constexpr std::intptr_t kNone = -1;
  explicit Lock(std::intptr_t handle) : handle_(handle) {}
  std::intptr_t handle_ = kNone;
};

// A file opened for appending, created if missing, locked for its whole life so that lines of
// several instances never interleave. The lock is never waited for (Busy when another writer has
// it), and it is not the file's own: on POSIX it is ".append.lock" in the file's folder, which
// only those who may write there can open, so a reader of the file cannot stall a writer.
//
// POSIX: the file itself is never reached through a link (NotRegular), and a folder that
// another user owns and every user may write is refused (Denied) unless root owns it, as anyone
// could swap the file there. A file made here may be read and written by the folder's group,
// and by others as the umask says.
class AppendFile {
 public:
  AppendFile(AppendFile&& other) noexcept;
  AppendFile& operator=(AppendFile&& other) noexcept;
  AppendFile(const AppendFile&) = delete;
  AppendFile& operator=(const AppendFile&) = delete;
  ~AppendFile();

  static std::optional<AppendFile> open(const std::filesystem::path& path, Status& status);

  std::uint64_t size() const;
  // The last byte of the file, if it has one: tells whether the previous writer ended its line.
  std::optional<char> lastByte() const;
  // Up to `length` bytes from `offset`: fewer where the file ends first; nullopt on an error.
  std::optional<std::string> readAt(std::uint64_t offset, std::size_t length) const;
  // One write of all bytes at the end of the file, then flushed to disk before it returns.
  Status append(std::string_view bytes);

 private:
  explicit AppendFile(std::intptr_t handle) : handle_(handle) {}
  static constexpr std::intptr_t kNone = -1;
  std::intptr_t handle_ = kNone;
  std::intptr_t lock_ = kNone;  // the writers' lock, where it is a file of its own
};

// Creates the folder if it is missing. NotRegular when something else stands in its place.
// POSIX: a folder made here is for every user of its group (group-writable, and set-group-id
// so the files in it take the folder's group); others get what the umask leaves them.
Status MakeFolder(const std::filesystem::path& folder);

// Removes a file; true when it is gone afterwards.
bool RemoveFile(const std::filesystem::path& path);

// A file for a secret (a password): whether anyone but its owner may read it (POSIX: any group
// or other bit; Windows keeps access in ACLs, which this does not judge: false). And a file made
// for one, empty and readable by its owner only, before a byte of the secret is written; an
// existing file is narrowed to its owner.
bool OthersMayRead(const std::filesystem::path& path);
Status MakeOwnerOnly(const std::filesystem::path& path);

// The file that a chain of symbolic links ends at (the path itself when it is no link), whether
// or not that file exists. Relative links are taken from the folder of the link.
std::filesystem::path LinkTarget(const std::filesystem::path& path);

// The folder of the running program's executable.
std::filesystem::path ProgramFolder();

// Asks to be told when the system asks the program to end (POSIX: SIGTERM, SIGHUP, SIGINT):
// a handle that becomes readable then, for the event loop to watch, so the program ends the
// way it chooses. The handler itself only writes a byte. -1 where there is no such handle.
std::intptr_t WatchEndRequests();
// Empties the handle after it became readable; true when an end was asked for.
bool TakeEndRequest(std::intptr_t handle);

}  // namespace zeko::platform
