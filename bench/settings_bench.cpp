// The settings file: Pref_Load against a bare read of the same bytes, and a save of the
// settings against a bare write-flush-rename of the same bytes. Each pair is measured by turns
// in one run (subject, baseline, baseline, subject, ...), so drift and disk noise fall on both
// alike; the "ratio" counter is subject time over baseline time. Quote the medians:
//   settings_bench --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "bench_support.h"
#include "runtime/files.h"
#include "settings/module_zeko.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The program started on the default file in a folder of its own, on the settings screen.
class Settings {
 public:
  Settings() : started_(fs::temp_directory_path(), "zeko-settings-bench") {
    program().runtime.press(program().frmZekoFunc.btnWari_Settei);
  }

  fs::path path() const { return started_.folder() / zeko::kPrefFileName; }
  zeko::Program& program() { return started_.program(); }
  bool clean() const { return started_.boxesShown() == 0 && !started_.program().runtime.ended(); }

  // The operator's save: 編集 on field 1, the key 5, 変更確定.
  void save() {
    zeko::frmWari_Settei& w = program().frmWari_Settei;
    program().runtime.press(w.btnEdit[1]);
    program().runtime.press(w.keypad.btnNUM[5]);
    program().runtime.press(w.btnUpdate);
  }

 private:
  zeko::bench::StartedProgram started_;
};

std::string BareRead(const fs::path& path) {
  std::string out;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return out;
  char buf[256];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;)
    out.append(buf, static_cast<std::size_t>(n));
  ::close(fd);
  return out;
}

// What an atomic save cannot do without: a new file, its bytes, flushed, renamed over the old.
bool BareWriteFlushRename(const fs::path& path, const std::string& bytes) {
  const std::string temp = path.string() + ".bare";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  return ok && std::rename(temp.c_str(), path.c_str()) == 0;
}

// Times subject and baseline by turns, batch calls at a time, and reports the subject's time
// per call, the baseline's, and their ratio.
void ByTurns(benchmark::State& state, int batch, const std::function<void()>& subject,
             const std::function<void()>& baseline) {
  double subjectNs = 0, baselineNs = 0;
  auto timed = [batch](const std::function<void()>& f) {
    const auto start = Clock::now();
    for (int i = 0; i < batch; ++i) f();
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
  };
  bool subjectFirst = true;
  for (auto _ : state) {
    double s = 0, b = 0;
    if (subjectFirst) {
      s = timed(subject);
      b = timed(baseline);
    } else {
      b = timed(baseline);
      s = timed(subject);
    }
    subjectFirst = !subjectFirst;
    subjectNs += s;
    baselineNs += b;
    state.SetIterationTime(s / batch * 1e-9);
  }
  const double calls = static_cast<double>(state.iterations()) * batch;
  state.counters["baseline_us"] = baselineNs / calls / 1000;
  state.counters["ratio"] = subjectNs / baselineNs;
}

void BM_PrefLoad(benchmark::State& state) {
  Settings s;
  const fs::path path = s.path();
  zeko::Module_Zeko& module = s.program().module;
  ByTurns(
      state, 32, [&] { module.Pref_Load(); }, [&] { benchmark::DoNotOptimize(BareRead(path)); });
  if (!s.clean() || module.int固定割引率と消費税[4] != 5) {
    state.SkipWithError("Pref_Load did not read the default file quietly");
  }
}
BENCHMARK(BM_PrefLoad)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_SettingsSave(benchmark::State& state) {
  Settings s;
  const fs::path path = s.path();
  const std::string bytes = "5;20;30;5;\r\n";
  bool bareOk = true;
  ByTurns(
      state, 1, [&] { s.save(); }, [&] { bareOk = BareWriteFlushRename(path, bytes) && bareOk; });
  s.save();
  if (!s.clean() || !bareOk || BareRead(path) != bytes ||
      s.program().frmWari_Settei.btnUpdate.enabled()) {
    state.SkipWithError("the save did not write the expected line");
  }
}
BENCHMARK(BM_SettingsSave)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The runtime's file layer alone, to tell its cost from the screen's.
void BM_FilesSave(benchmark::State& state) {
  Settings s;
  const fs::path path = s.path();
  zeko::rt::Files files;
  ByTurns(
      state, 1,
      [&] {
        files.open(path, zeko::rt::FileMode::Output, 1);
        files.printLine(1, "5;20;30;5;");
        files.close(1);
      },
      [&] { BareWriteFlushRename(path, "5;20;30;5;\r\n"); });
}
BENCHMARK(BM_FilesSave)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
