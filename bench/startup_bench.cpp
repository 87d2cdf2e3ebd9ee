// Start-up to the first painted register window with the Qt front end offscreen, against a bare
// Qt window with the same widgets; both in fresh processes (startup_child, built beside this
// program), by turns, so that both pay the same process, library and platform costs. Reports
// the time and the resident memory of each, and their ratios. Quote the medians:
//   startup_bench --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "record/clock.h"
#include "record/day_file.h"
#include "record/line.h"
#include "settings/module_zeko.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

fs::path ChildProgram() {
  return fs::read_symlink("/proc/self/exe").parent_path() / "startup_child";
}

struct StartUp {
  double ms;
  double rssMb;
  long widgets;  // in the painted window
};

// Starts the child and waits for its report of the first paint; nullopt when it fails.
std::optional<StartUp> Run(const fs::path& child, const char* mode, const fs::path& folder) {
  int fds[2];
  if (::pipe(fds) != 0) return std::nullopt;
  const auto start = Clock::now();
  const pid_t pid = ::fork();
  if (pid < 0) return std::nullopt;
  if (pid == 0) {
    ::dup2(fds[1], 3);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execl(child.c_str(), child.c_str(), mode, folder.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[1]);
  std::string report;
  // A safety net only: a start-up that shows a box would wait for an answer for ever.
  pollfd p{fds[0], POLLIN, 0};
  while (report.find('\n') == std::string::npos && ::poll(&p, 1, 60'000) > 0) {
    char buf[64];
    const ssize_t n = ::read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    report.append(buf, static_cast<std::size_t>(n));
  }
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  ::close(fds[0]);
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (report.find('\n') == std::string::npos) return std::nullopt;
  const std::size_t space = report.find(' ');
  if (space == std::string::npos) return std::nullopt;
  return StartUp{ms, std::stod(report) / 1024.0, std::stol(report.substr(space + 1))};
}

void BM_StartUpToFirstRegisterWindow(benchmark::State& state) {
  const fs::path child = ChildProgram();
  if (!fs::exists(child)) {
    state.SkipWithError("startup_child is missing: build it with the Qt front end");
    return;
  }
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const fs::path folder =
      fs::temp_directory_path() / ("zeko-startup-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  std::ofstream(folder / zeko::kPrefFileName, std::ios::binary) << "10;20;30;5;\r\n";

  double zekoMs = 0, minimalMs = 0, zekoRss = 0, minimalRss = 0;
  bool zekoFirst = true;
  for (auto _ : state) {
    std::optional<StartUp> zeko, minimal;
    if (zekoFirst) {
      zeko = Run(child, "zeko", folder);
      minimal = Run(child, "minimal", folder);
    } else {
      minimal = Run(child, "minimal", folder);
      zeko = Run(child, "zeko", folder);
    }
    zekoFirst = !zekoFirst;
    if (!zeko || !minimal) {
      state.SkipWithError("a start-up did not reach its first painted window");
      break;
    }
    if (zeko->widgets != minimal->widgets) {
      state.SkipWithError("the bare window does not have the register window's widgets");
      break;
    }
    state.counters["widgets"] = static_cast<double>(zeko->widgets);
    zekoMs += zeko->ms;
    minimalMs += minimal->ms;
    zekoRss += zeko->rssMb;
    minimalRss += minimal->rssMb;
    state.SetIterationTime(zeko->ms / 1000);
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["minimal_ms"] = minimalMs / n;
  state.counters["ratio"] = zekoMs / minimalMs;
  state.counters["rss_MB"] = zekoRss / n;
  state.counters["minimal_rss_MB"] = minimalRss / n;
  state.counters["rss_ratio"] = zekoRss / minimalRss;
  std::error_code ec;
  fs::remove_all(folder, ec);
}
BENCHMARK(BM_StartUpToFirstRegisterWindow)->UseManualTime()->Unit(benchmark::kMillisecond);

// Start-up with today's record already 100,000 lines long, against an empty day, by turns: the
// writer takes its first number from the file's end, not from reading the day.
void BM_StartUpWithALongDay(benchmark::State& state) {
  const fs::path child = ChildProgram();
  if (!fs::exists(child)) {
    state.SkipWithError("startup_child is missing: build it with the Qt front end");
    return;
  }
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const fs::path base = fs::temp_directory_path() / ("zeko-longday-" + std::to_string(::getpid()));
  const fs::path empty = base / "empty", longDay = base / "long";
  const zeko::record::LocalTime now = zeko::record::SystemNow();
  for (const fs::path& folder : {empty, longDay}) {
    fs::create_directories(folder / "records");
    std::ofstream(folder / zeko::kPrefFileName, std::ios::binary) << "10;20;30;5;\r\n";
  }
  std::string bytes =
      std::string(zeko::record::kByteOrderMark) + std::string(zeko::record::HeaderRow());
  for (int i = 1; i <= 100000; ++i) {
    bytes += zeko::record::TimeText(now) + "," + std::to_string(i) +
             ",rdead0001,売上,1000,1,,,10,1100,1100,,標準,\r\n";
  }
  std::ofstream(longDay / "records" / zeko::record::DayFileName(zeko::record::DateText(now)),
                std::ios::binary)
      << bytes;
  double longMs = 0, emptyMs = 0;
  bool longFirst = true;
  for (auto _ : state) {
    std::optional<StartUp> a, b;
    if (longFirst) {
      a = Run(child, "zeko", longDay);
      b = Run(child, "zeko", empty);
    } else {
      b = Run(child, "zeko", empty);
      a = Run(child, "zeko", longDay);
    }
    longFirst = !longFirst;
    if (!a || !b) {
      state.SkipWithError("a start-up did not reach its first painted window");
      break;
    }
    longMs += a->ms;
    emptyMs += b->ms;
    state.SetIterationTime(a->ms / 1000);
  }
  state.counters["empty_day_ms"] = emptyMs / static_cast<double>(state.iterations());
  state.counters["ratio"] = longMs / emptyMs;
  std::error_code ec;
  fs::remove_all(base, ec);
}
BENCHMARK(BM_StartUpWithALongDay)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
