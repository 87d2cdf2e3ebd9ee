// Receipt printers on Linux: code page 932 through the C library's iconv, bytes through a
// non-blocking socket or device file that is only ever waited on with poll and a deadline.
#include <fcntl.h>
#include <iconv.h>
#include <linux/sockios.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "runtime/platform/printer.h"

namespace zeko::platform {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// One converter per direction and thread: iconv_t carries state and is not shared between the
// register's thread and a print job's.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(::iconv_open(to, from)) {}
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  ~Converter() {
    if (ok()) ::iconv_close(cd_);
  }
  // iconv_open's failure is the handle (iconv_t)-1.
  bool ok() const { return reinterpret_cast<std::intptr_t>(cd_) != -1; }
  // Converts as far as it can; returns how many input bytes were taken.
  std::size_t convert(std::string_view in, std::string& out, int& error) {
    ::iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    // iconv's input parameter is not const on glibc; it only reads through it.
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    error = 0;
    while (srcLeft > 0) {
      char buffer[256];
      char* dst = buffer;
      std::size_t dstLeft = sizeof buffer;
      const std::size_t r = ::iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
      out.append(buffer, static_cast<std::size_t>(dst - buffer));
      if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
        error = errno;
        break;
      }
    }
    return in.size() - srcLeft;
  }

 private:
  iconv_t cd_;
};

int Remaining(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 0, 60'000));
}

// Waits for the events on fd until the deadline: the events that came, or 0 at the deadline.
short WaitFor(int fd, short events, Clock::time_point deadline, int capMs = 60'000) {
  for (;;) {
    pollfd p{fd, events, 0};
    const int r = ::poll(&p, 1, std::min(Remaining(deadline), capMs));
    if (r > 0) return p.revents;
    if (r == 0) return 0;
    if (errno != EINTR) return POLLERR;
  }
}

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

// A name lookup cannot be given a deadline, so it runs on a thread of its own that the caller
// stops waiting for at the deadline; the thread finishes (and frees what it found) on its own.
struct Lookup {
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  bool abandoned = false;
  int error = 0;
  addrinfo* found = nullptr;
};

using AddrList = std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)>;

SendStatus Resolve(const PrinterAddress& to, Clock::time_point deadline, AddrList& list) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
  const std::string port = std::to_string(to.port);
  addrinfo* found = nullptr;
  if (::getaddrinfo(to.host.c_str(), port.c_str(), &hints, &found) == 0) {
    list.reset(found);
    return SendStatus::Ok;
  }
  auto lookup = std::make_shared<Lookup>();
  hints.ai_flags = AI_NUMERICSERV;
  try {
    std::thread([lookup, hints, host = to.host, port] {
      addrinfo* result = nullptr;
      const int error = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &result);
      const std::lock_guard<std::mutex> hold(lookup->mutex);
      if (lookup->abandoned) {
        if (error == 0) ::freeaddrinfo(result);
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
  if (!lookup->done.wait_until(hold, deadline, [&] { return lookup->finished; })) {
    lookup->abandoned = true;
    return SendStatus::TimedOut;
  }
  if (lookup->error != 0) return SendStatus::NoSuchHost;
  list.reset(lookup->found);
  return SendStatus::Ok;
}

SendStatus FromSendErrno(int error) {
  switch (error) {
    case EPIPE:
    case ECONNRESET:
    case EIO:  // a serial or pseudo terminal whose other end went away
    case ENODEV:
      return SendStatus::Broken;
    default:
      return SendStatus::Failed;
  }
}

// Writes every byte, waiting for room until the deadline.
template <typename Write>
SendStatus WriteAll(int fd, std::string_view bytes, Clock::time_point deadline, Write write) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(bytes.substr(done));
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return FromSendErrno(errno);
    const short ready = WaitFor(fd, POLLOUT, deadline);
    if (ready == 0) return SendStatus::TimedOut;
    if ((ready & POLLOUT) == 0) {
      if ((ready & (POLLERR | POLLHUP)) != 0) return SendStatus::Broken;
      return SendStatus::Failed;
    }
  }
  return SendStatus::Ok;
}

// Waits until the queue of bytes not yet taken by the other end (unacknowledged on a socket,
// unsent on a terminal) is empty.
SendStatus Drain(int fd, unsigned long request, Clock::time_point deadline) {
  for (;;) {
    int queued = 0;
    if (::ioctl(fd, request, &queued) != 0) return SendStatus::Ok;  // nothing to ask: trust write
    if (queued == 0) return SendStatus::Ok;
    if (Remaining(deadline) == 0) return SendStatus::TimedOut;
    // The kernel tells of no acknowledgement by an event, so look again shortly; an error or a
    // closed connection shows up at once.
    const short ready = WaitFor(fd, POLLERR | POLLHUP | POLLRDHUP, deadline, 5);
    if ((ready & (POLLERR | POLLHUP | POLLRDHUP)) != 0) return SendStatus::Broken;
  }
}

// After our last byte: a printer that drops the connection with bytes still unread resets it.
// Either it closes (all read), resets (not all read), or keeps the connection open, which counts
// as taken once the short grace is over.
SendStatus Settle(int fd, Clock::time_point deadline) {
  ::shutdown(fd, SHUT_WR);
  const auto grace = std::min(deadline, Clock::now() + milliseconds(500));
  for (;;) {
    const short ready = WaitFor(fd, POLLIN | POLLRDHUP, grace);
    if (ready == 0) return SendStatus::Ok;
    char sink[512];
    const ssize_t n = ::recv(fd, sink, sizeof sink, 0);
    if (n == 0) return SendStatus::Ok;  // the printer's orderly close after reading everything
    if (n < 0 && errno != EINTR && errno != EAGAIN) return SendStatus::Broken;
    // n > 0: status bytes some printers send back; they are not asked for here.
  }
}

SendStatus Connect(const addrinfo* a, Clock::time_point deadline, int& out) {
  const int fd =
      ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
  if (fd < 0) return SendStatus::Failed;
  if (::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
    if (errno != EINPROGRESS) {
      ::close(fd);
      return SendStatus::Refused;
    }
    const short ready = WaitFor(fd, POLLOUT, deadline);
    int error = 0;
    socklen_t length = sizeof error;
    if (ready == 0 || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error) {
      ::close(fd);
      return ready == 0 ? SendStatus::TimedOut : SendStatus::Refused;
    }
  }
  out = fd;
  return SendStatus::Ok;
}

SendStatus SendOverNetwork(const PrinterAddress& to, std::string_view bytes,
                           Clock::time_point deadline) {
  AddrList list(nullptr, &::freeaddrinfo);
  const SendStatus resolved = Resolve(to, deadline, list);
  if (resolved != SendStatus::Ok) return resolved;
  SendStatus status = SendStatus::Refused;
  for (const addrinfo* a = list.get(); a != nullptr; a = a->ai_next) {
    int raw = -1;
    status = Connect(a, deadline, raw);
    if (status == SendStatus::TimedOut) return status;
    if (status != SendStatus::Ok) continue;
    const Fd fd(raw);
    status = WriteAll(fd.get(), bytes, deadline, [&](std::string_view rest) {
      return ::send(fd.get(), rest.data(), rest.size(), MSG_NOSIGNAL);
    });
    if (status == SendStatus::Ok) status = Drain(fd.get(), SIOCOUTQ, deadline);
    if (status == SendStatus::Ok) status = Settle(fd.get(), deadline);
    return status;
  }
  return status;
}

std::optional<speed_t> SpeedOf(std::uint32_t baud) {
  switch (baud) {
    case 1200:
      return B1200;
    case 2400:
      return B2400;
    case 4800:
      return B4800;
    case 9600:
      return B9600;
    case 19200:
      return B19200;
    case 38400:
      return B38400;
    case 57600:
      return B57600;
    case 115200:
      return B115200;
    case 230400:
      return B230400;
    default:
      return std::nullopt;
  }
}

SendStatus SetSpeed(int fd, std::uint32_t baud) {
  const auto speed = SpeedOf(baud);
  termios t{};
  if (!speed || ::tcgetattr(fd, &t) != 0) return SendStatus::NotAPrinter;
  // Raw bytes out: no LF to CR LF, no flow control characters taken from the data.
  ::cfmakeraw(&t);
  t.c_cflag |= CLOCAL;
  if (::cfsetispeed(&t, *speed) != 0 || ::cfsetospeed(&t, *speed) != 0 ||
      ::tcsetattr(fd, TCSANOW, &t) != 0) {
    return SendStatus::Failed;
  }
  return SendStatus::Ok;
}

SendStatus SendToDevice(const PrinterAddress& to, std::string_view bytes,
                        Clock::time_point deadline) {
  const int raw = ::open(to.device.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (raw < 0) {
    switch (errno) {
      case ENOENT:
      case ENXIO:  // a device node with no device behind it, a FIFO with no reader
      case ENODEV:
      case ENOTDIR:
        return SendStatus::NotFound;
      case EACCES:
      case EPERM:
      case EROFS:
        return SendStatus::Denied;
      case EISDIR:
        return SendStatus::NotAPrinter;
      case EBUSY:
        return SendStatus::Refused;
      default:
        return SendStatus::Failed;
    }
  }
  const Fd fd(raw);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return SendStatus::Failed;
  if (!S_ISCHR(st.st_mode) && !S_ISFIFO(st.st_mode)) return SendStatus::NotAPrinter;
  const bool terminal = ::isatty(fd.get()) == 1;
  if (to.baud > 0) {
    if (!terminal) return SendStatus::NotAPrinter;
    const SendStatus set = SetSpeed(fd.get(), to.baud);
    if (set != SendStatus::Ok) return set;
  }
  SendStatus status = WriteAll(fd.get(), bytes, deadline, [&](std::string_view rest) {
    return ::write(fd.get(), rest.data(), rest.size());
  });
  if (status == SendStatus::Ok && terminal) status = Drain(fd.get(), TIOCOUTQ, deadline);
  return status;
}

}  // namespace

std::optional<std::string> ToShiftJis(std::string_view utf8) {
  thread_local Converter converter("CP932", "UTF-8");
  if (!converter.ok()) return std::nullopt;
  std::string out;
  int error = 0;
  converter.convert(utf8, out, error);
  if (error != 0) return std::nullopt;
  return out;
}

std::string ShiftJisToUtf8(std::string_view bytes) {
  thread_local Converter converter("UTF-8", "CP932");
  std::string out;
  if (!converter.ok()) return out;
  while (!bytes.empty()) {
    int error = 0;
    const std::size_t taken = converter.convert(bytes, out, error);
    bytes.remove_prefix(taken);
    if (error == 0) break;
    out += "\xEF\xBF\xBD";  // U+FFFD for the byte the code page does not define
    bytes.remove_prefix(error == EINVAL ? bytes.size() : 1);
  }
  return out;
}

SendResult SendToPrinter(const PrinterAddress& to, std::string_view bytes, milliseconds bound) {
  const auto deadline = Clock::now() + bound;
  const SendStatus status = to.kind == PrinterAddress::Kind::Network
                                ? SendOverNetwork(to, bytes, deadline)
                                : SendToDevice(to, bytes, deadline);
  return detail::Failure(status, to, bound);
}

}  // namespace zeko::platform
