// Receipt printers on Windows: code page 932 through the system's own conversion, bytes through
// a non-blocking Winsock socket or an overlapped device handle, each wait bounded by the deadline.
#include <winsock2.h>
#include <ws2tcpip.h>
// winsock2.h before windows.h, which would otherwise pull in the old winsock.h.
#include <windows.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "runtime/platform/printer.h"

namespace zeko::platform {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Whole milliseconds left, rounded down. The clamp at 0 matters: a passed deadline would otherwise
// be negative, and -1 cast to DWORD is INFINITE, an endless wait.
DWORD Remaining(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
  return static_cast<DWORD>(std::clamp<long long>(left, 0, 60'000));
}

// select takes its timeout in two parts: 2500 ms becomes 2 s and 500,000 µs.
timeval TimevalOf(DWORD ms) {
  timeval tv{};
  tv.tv_sec = static_cast<long>(ms / 1000);
  tv.tv_usec = static_cast<long>((ms % 1000) * 1000);
  return tv;
}

// Converts from whichever code page is given, in two calls: the first measures, the second fills.
// An empty result stands for empty input and for failure alike, so callers must tell the two apart
// themselves.
std::wstring Wide(std::string_view utf8, UINT codePage, DWORD flags) {
  if (utf8.empty()) return {};
  const int size = static_cast<int>(utf8.size());
  const int n = MultiByteToWideChar(codePage, flags, utf8.data(), size, nullptr, 0);
  if (n <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(codePage, flags, utf8.data(), size, wide.data(), n);
  return wide;
}

std::string Utf8Of(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  // The max keeps a failed measurement from turning into a huge unsigned length.
  std::string out(static_cast<std::size_t>(std::max(n, 0)), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, out.data(), n, nullptr, nullptr);
  return out;
}

// Pairs WSACleanup with a successful WSAStartup only; callers must look at ok before using a
// socket.
struct Winsock {
  Winsock() {
    WSADATA data;
    ok = WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }
  Winsock(const Winsock&) = delete;
  Winsock& operator=(const Winsock&) = delete;
  ~Winsock() {
    if (ok) WSACleanup();
  }
  bool ok = false;
};

// Sole owner of the handle, so every return or continue in the connect loop closes the socket.
class Socket {
 public:
  explicit Socket(SOCKET s) : s_(s) {}
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  ~Socket() {
    if (s_ != INVALID_SOCKET) closesocket(s_);
  }
  SOCKET get() const { return s_; }

 private:
  SOCKET s_;
};

// Waits until the socket is writable (or readable); false at the deadline or on an error.
enum class Ready { Yes, Deadline, Error };
Ready WaitSocket(SOCKET s, bool write, DWORD ms) {
  fd_set set, errors;
  FD_ZERO(&set);
  FD_ZERO(&errors);
  FD_SET(s, &set);
  FD_SET(s, &errors);
  timeval tv = TimevalOf(ms);
  // Winsock ignores the first argument. The error set is watched in both directions because a
  // failed non-blocking connect is reported there, not as writable.
  const int r = select(0, write ? nullptr : &set, write ? &set : nullptr, &errors, &tv);
  if (r == 0) return Ready::Deadline;
  if (r < 0 || FD_ISSET(s, &errors)) return Ready::Error;
  return Ready::Yes;
}

// A name lookup cannot be given a deadline: it runs on its own thread, which the caller stops
// waiting for at the deadline and which frees what it found on its own.
struct Lookup {
  // Guards all the fields below, which the caller and the lookup thread both touch.
  std::mutex mutex;
  std::condition_variable done;
  // At most one of these becomes true. Whichever side takes the mutex first decides who must free
  // the list: the caller once finished, the thread once abandoned.
  bool finished = false, abandoned = false;
  int error = 0;
  addrinfo* found = nullptr;
};
using AddrList = std::unique_ptr<addrinfo, decltype(&freeaddrinfo)>;

SendStatus Resolve(const PrinterAddress& to, Clock::time_point deadline, AddrList& list) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICHOST;
  const std::string port = std::to_string(to.port);
  addrinfo* found = nullptr;
  if (getaddrinfo(to.host.c_str(), port.c_str(), &hints, &found) == 0) {
    list.reset(found);
    return SendStatus::Ok;
  }
  // Shared because the detached thread may outlive this call; for the same reason it captures
  // copies of host and port, not references.
  auto lookup = std::make_shared<Lookup>();
  hints.ai_flags = 0;
  try {
    std::thread([lookup, hints, host = to.host, port] {
      addrinfo* result = nullptr;
      const int error = getaddrinfo(host.c_str(), port.c_str(), &hints, &result);
      const std::lock_guard<std::mutex> hold(lookup->mutex);
      if (lookup->abandoned) {
        if (error == 0) freeaddrinfo(result);
        return;
      }
      lookup->error = error;
      lookup->found = error == 0 ? result : nullptr;
      lookup->finished = true;
      lookup->done.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    return SendStatus::Failed;
  }
  std::unique_lock<std::mutex> hold(lookup->mutex);
  // The predicate is checked once more at the deadline, so a result that arrived just in time
  // still counts. The mutex is held again on return, so the thread cannot publish between this
  // check and setting abandoned.
  if (!lookup->done.wait_until(hold, deadline, [&] { return lookup->finished; })) {
    lookup->abandoned = true;
    return SendStatus::TimedOut;
  }
  if (lookup->error != 0) return SendStatus::NoSuchHost;
  list.reset(lookup->found);
  return SendStatus::Ok;
}

// Hands every byte to the socket, then watches how the printer ends the connection before
// answering Ok. Needs a connected, non-blocking socket.
SendStatus SendOnSocket(SOCKET s, std::string_view bytes, Clock::time_point deadline) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // send takes an int length, hence the cap of 1,048,576 bytes. If each call takes its whole
    // chunk, 2,500,000 bytes go out as 1,048,576, 1,048,576 and 402,848; a shorter send just moves
    // done by less.
    const int chunk = static_cast<int>(std::min<std::size_t>(bytes.size() - done, 1 << 20));
    const int n = send(s, bytes.data() + done, chunk, 0);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    const int error = WSAGetLastError();
    if (error != WSAEWOULDBLOCK) {
      return error == WSAECONNRESET || error == WSAECONNABORTED ? SendStatus::Broken
                                                                : SendStatus::Failed;
    }
    // The socket's buffer is full; wait for room with what is left of the one deadline, not a
    // fresh allowance per chunk.
    const Ready ready = WaitSocket(s, true, Remaining(deadline));
    if (ready == Ready::Deadline) return SendStatus::TimedOut;
    if (ready == Ready::Error) return SendStatus::Broken;
  }
  // A printer that drops the connection with bytes unread resets it; one that reads all closes
  // it or keeps it open, which counts as taken after a short grace.
  shutdown(s, SD_SEND);
  // With 3 s left the grace is 500 ms, with 200 ms left it is 200 ms. Its end means Ok, since all
  // bytes were already handed over.
  const auto grace = std::min(deadline, Clock::now() + milliseconds(500));
  for (;;) {
    const Ready ready = WaitSocket(s, false, Remaining(grace));
    if (ready == Ready::Deadline) return SendStatus::Ok;
    if (ready == Ready::Error) return SendStatus::Broken;
    char sink[512];
    const int n = recv(s, sink, sizeof sink, 0);
    // Zero is the printer's orderly close. Bytes it sends back are discarded and the loop waits
    // again.
    if (n == 0) return SendStatus::Ok;
    if (n < 0 && WSAGetLastError() != WSAEWOULDBLOCK) return SendStatus::Broken;
  }
}

SendStatus SendOverNetwork(const PrinterAddress& to, std::string_view bytes,
                           Clock::time_point deadline) {
  // Started by the first network send and kept until the program exits, so later sends reuse it.
  static const Winsock winsock;
  if (!winsock.ok) return SendStatus::Failed;
  AddrList list(nullptr, &freeaddrinfo);
  const SendStatus resolved = Resolve(to, deadline, list);
  if (resolved != SendStatus::Ok) return resolved;
  // Stays the answer when no address in the list accepts a connection.
  SendStatus status = SendStatus::Refused;
  for (const addrinfo* a = list.get(); a != nullptr; a = a->ai_next) {
    const Socket s(socket(a->ai_family, a->ai_socktype, a->ai_protocol));
    if (s.get() == INVALID_SOCKET) return SendStatus::Failed;
    // Must come before connect, which would otherwise block with no regard to the deadline.
    u_long nonBlocking = 1;
    ioctlsocket(s.get(), static_cast<long>(FIONBIO), &nonBlocking);
    if (connect(s.get(), a->ai_addr, static_cast<int>(a->ai_addrlen)) != 0) {
      // WSAEWOULDBLOCK means the connection is under way; any other error moves on to the next
      // address.
      if (WSAGetLastError() != WSAEWOULDBLOCK) continue;
      const Ready ready = WaitSocket(s.get(), true, Remaining(deadline));
      if (ready == Ready::Deadline) return SendStatus::TimedOut;
      if (ready == Ready::Error) continue;  // refused: select reports it as an exception
    }
    // The first address that connects settles the result. Trying another after a partial send
    // could print the same data twice.
    return SendOnSocket(s.get(), bytes, deadline);
  }
  return status;
}

SendStatus FromOpenError(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_NETPATH:
    case ERROR_INVALID_NAME:
      return SendStatus::NotFound;
    case ERROR_ACCESS_DENIED:  // also a serial port another program holds
    case ERROR_SHARING_VIOLATION:
      return SendStatus::Denied;
    default:
      return SendStatus::Failed;
  }
}

SendStatus SendToDevice(const PrinterAddress& to, std::string_view bytes,
                        Clock::time_point deadline) {
  // Share mode 0 keeps other programs out while the handle is open, OPEN_EXISTING keeps a mistyped
  // path from creating a file, and the overlapped flag lets a write be waited on with a deadline.
  HANDLE h = CreateFileW(to.device.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                         FILE_FLAG_OVERLAPPED, nullptr);
  if (h == INVALID_HANDLE_VALUE) return FromOpenError(GetLastError());
  const std::unique_ptr<void, decltype(&CloseHandle)> handle(h, &CloseHandle);
  const DWORD type = GetFileType(h);
  // A regular file opens without error, so it is turned away here by its type.
  if (type != FILE_TYPE_CHAR && type != FILE_TYPE_PIPE) return SendStatus::NotAPrinter;
  if (to.baud > 0) {
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    // Fails on anything but a serial port. Reading the current state first lets settings not
    // assigned below keep their values.
    if (!GetCommState(h, &dcb)) return SendStatus::NotAPrinter;
    dcb.BaudRate = to.baud;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.fBinary = TRUE;
    if (!SetCommState(h, &dcb)) return SendStatus::Failed;
  }
  // A manual-reset event; WriteFile clears it at the start of each write, so one event serves all
  // chunks.
  const std::unique_ptr<void, decltype(&CloseHandle)> event(
      CreateEventW(nullptr, TRUE, FALSE, nullptr), &CloseHandle);
  if (!event) return SendStatus::Failed;
  std::size_t done = 0;
  while (done < bytes.size()) {
    OVERLAPPED o{};
    o.hEvent = event.get();
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1 << 20));
    DWORD written = 0;
    if (!WriteFile(h, bytes.data() + done, chunk, &written, &o)) {
      if (GetLastError() != ERROR_IO_PENDING) return SendStatus::Broken;
      if (WaitForSingleObject(event.get(), Remaining(deadline)) != WAIT_OBJECT_0) {
        // The system may use o and the caller's bytes until the write has ended, so returning
        // before the wait below would leave it writing into a dead stack frame.
        CancelIo(h);
        GetOverlappedResult(h, &o, &written, TRUE);  // the cancelled write has ended
        return SendStatus::TimedOut;
      }
      if (!GetOverlappedResult(h, &o, &written, FALSE)) return SendStatus::Broken;
    }
    if (written == 0) return SendStatus::TimedOut;
    done += written;
  }
  return SendStatus::Ok;
}

}  // namespace

std::optional<std::string> ToShiftJis(std::string_view utf8) {
  if (utf8.empty()) return std::string();
  // Empty input was answered above, so an empty result here means invalid UTF-8.
  const std::wstring wide = Wide(utf8, CP_UTF8, MB_ERR_INVALID_CHARS);
  if (wide.empty()) return std::nullopt;
  const int size = static_cast<int>(wide.size());
  BOOL usedDefault = FALSE;
  const int n = WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, wide.data(), size, nullptr, 0,
                                    nullptr, &usedDefault);
  // One character without a code page 932 form rejects the whole run, not just that character.
  if (n <= 0 || usedDefault) return std::nullopt;
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, wide.data(), size, out.data(), n, nullptr,
                      &usedDefault);
  if (usedDefault) return std::nullopt;
  return out;
}

// Converts one character at a time so that a bad byte costs only itself: 41 82 A0 is read as "A"
// and then the pair for "あ".
std::string ShiftJisToUtf8(std::string_view bytes) {
  std::wstring wide;
  for (std::size_t i = 0; i < bytes.size();) {
    const auto lead = static_cast<BYTE>(bytes[i]);
    const std::size_t length = IsDBCSLeadByteEx(932, lead) && i + 1 < bytes.size() ? 2 : 1;
    const std::wstring one = Wide(bytes.substr(i, length), 932, MB_ERR_INVALID_CHARS);
    // A lead byte at the very end has no partner and becomes U+FFFD. After a rejected pair only
    // the first byte is skipped, so the second is read again as a possible character of its own.
    if (one.empty() || (length == 1 && IsDBCSLeadByteEx(932, lead))) {
      wide += L'\xFFFD';
      i += 1;
    } else {
      wide += one;
      i += length;
    }
  }
  return Utf8Of(wide);
}

SendResult SendToPrinter(const PrinterAddress& to, std::string_view bytes, milliseconds bound) {
  // Fixed once here, so lookup, connecting and sending all share the same bound.
  const auto deadline = Clock::now() + bound;
  const SendStatus status = to.kind == PrinterAddress::Kind::Network
                                ? SendOverNetwork(to, bytes, deadline)
                                : SendToDevice(to, bytes, deadline);
  // Also builds the success value: for Ok it returns an empty reason.
  return detail::Failure(status, to, bound);
}

}  // namespace zeko::platform
