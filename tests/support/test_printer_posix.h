// A network receipt printer for tests: listens on 127.0.0.1 at a port the system picks and
// captures what each connection sends. Each connection behaves as the next entry of its script
// (the last entry repeats): read everything, take nothing (a printer that has stopped), or read
// some bytes and drop the connection.
#pragma once

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace zeko::test {

class TestPrinter {
 public:
  struct Behaviour {
    enum class Kind { ReadAll, Stall, CloseAfter };
    Kind kind = Kind::ReadAll;
    std::size_t bytes = 0;  // CloseAfter: how many it reads first
  };
  static Behaviour ReadAll() { return {Behaviour::Kind::ReadAll, 0}; }
  static Behaviour Stall() { return {Behaviour::Kind::Stall, 0}; }
  static Behaviour CloseAfter(std::size_t n) { return {Behaviour::Kind::CloseAfter, n}; }

  explicit TestPrinter(std::vector<Behaviour> script) : script_(std::move(script)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0 || ::pipe(stop_) != 0) throw std::runtime_error("test printer: socket");
    // A small window for a printer that stops, so that the sender's bytes back up quickly.
    if (script_.front().kind == Behaviour::Kind::Stall) {
      const int small = 4096;
      ::setsockopt(listener_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    }
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(listener_, 4) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &length) != 0) {
      throw std::runtime_error("test printer: bind");
    }
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  TestPrinter(const TestPrinter&) = delete;
  TestPrinter& operator=(const TestPrinter&) = delete;
  ~TestPrinter() {
    const char stop = 1;
    [[maybe_unused]] const ssize_t n = ::write(stop_[1], &stop, 1);
    thread_.join();
    for (const int fd : held_) ::close(fd);
    ::close(listener_);
    ::close(stop_[0]);
    ::close(stop_[1]);
  }

  std::uint16_t port() const { return port_; }
  // The bytes each connection delivered so far, in the order they came.
  std::vector<std::string> received() const {
    const std::lock_guard<std::mutex> hold(mutex_);
    return received_;
  }

 private:
  // Waits for fd or the stop; false when stopped.
  bool wait(int fd) const {
    pollfd p[2] = {{fd, POLLIN, 0}, {stop_[0], POLLIN, 0}};
    while (::poll(p, 2, -1) < 0) {
    }
    return (p[1].revents & POLLIN) == 0;
  }

  void serve() {
    for (std::size_t connection = 0;; ++connection) {
      if (!wait(listener_)) return;
      const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      const Behaviour b = script_[std::min(connection, script_.size() - 1)];
      {
        const std::lock_guard<std::mutex> hold(mutex_);
        received_.emplace_back();
      }
      if (b.kind == Behaviour::Kind::Stall) {
        held_.push_back(fd);  // open and never read, until the test ends
        continue;
      }
      const std::size_t limit = b.kind == Behaviour::Kind::CloseAfter ? b.bytes : SIZE_MAX;
      std::size_t got = 0;
      char buffer[4096];
      while (got < limit) {
        if (!wait(fd)) {
          ::close(fd);
          return;
        }
        const ssize_t n = ::recv(fd, buffer, std::min(sizeof buffer, limit - got), 0);
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
        const std::lock_guard<std::mutex> hold(mutex_);
        received_.back().append(buffer, static_cast<std::size_t>(n));
      }
      // Dropping the connection with bytes still unread resets it, as a printer that fails does;
      // wait until more has come, so that the reset is certain.
      if (b.kind == Behaviour::Kind::CloseAfter && !wait(fd)) {
        ::close(fd);
        return;
      }
      ::close(fd);
    }
  }

  std::vector<Behaviour> script_;
  int listener_ = -1;
  int stop_[2] = {-1, -1};
  std::uint16_t port_ = 0;
  std::vector<int> held_;
  mutable std::mutex mutex_;
  std::vector<std::string> received_;
  std::thread thread_;
};

// A port on 127.0.0.1 where nothing listens: bound once, then closed.
inline std::uint16_t ClosedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof a;
  const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
                     ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) == 0;
  ::close(fd);
  if (!bound) throw std::runtime_error("closed port: bind");
  return ntohs(a.sin_port);
}

}  // namespace zeko::test
