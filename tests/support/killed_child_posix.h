// A child process killed in the middle of its work, for the POSIX suites: it runs a step again
// and again and tells the parent after each; the parent lets it finish some of them and kills it
// with SIGKILL, so the kill lands in a later step. Only the POSIX test files include it.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

namespace zeko::test {

struct Killed {
  int status = 0;  // as waitpid gives it; -1 when the child could not be started
  int steps = 0;   // the steps it reported done
};

// `step` returns false to stop the child early (its exit status is then 2, as for a throw).
inline Killed KillAfterSteps(int steps, const std::function<bool()>& step) {
  int fds[2];
  if (::pipe(fds) != 0) return {-1, 0};
  const pid_t child = ::fork();
  if (child < 0) return {-1, 0};
  if (child == 0) {
    // The child never returns into the test runner.
    ::close(fds[0]);
    try {
      for (;;) {
        if (!step()) ::_exit(2);
        const char done = 1;
        if (::write(fds[1], &done, 1) != 1) ::_exit(1);
      }
    } catch (...) {
      ::_exit(2);
    }
  }
  ::close(fds[1]);
  Killed killed;
  while (killed.steps < steps) {
    char done = 0;
    const ssize_t n = ::read(fds[0], &done, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n != 1) break;
    ++killed.steps;
  }
  ::kill(child, SIGKILL);
  if (::waitpid(child, &killed.status, 0) != child) killed.status = -1;
  ::close(fds[0]);
  return killed;
}

}  // namespace zeko::test
