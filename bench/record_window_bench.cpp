// The 売上記録 window on a busy day of 100,000 lines, offscreen:
//  - opening it (read, figures, model, first paint) against a bare read of the same file plus an
//    empty table view in a window of the same size, painted too; by turns in one run, as a ratio;
//  - a new line reaching the open window (model, figures, carry-over, change due, the view's
//    update), and the same line through the writer with its flush to disk, for comparison;
//  - what start-up gains from the window: the opener, which builds nothing until it is used.
// Quote the medians:
//   record_window_bench --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>
#include <QWidget>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "record/clock.h"
#include "record/day_file.h"
#include "record/figures.h"
#include "record/line.h"
#include "record/qt/record_window.h"
#include "record/register_link.h"
#include "record/writer.h"
#include "runtime/platform/platform.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using zeko::record::Kind;
using zeko::record::Line;

constexpr int kLines = 100'000;
constexpr std::string_view kDay = "2026-12-22";

QApplication& App() {
  static int argc = 1;
  static char name[] = "record_window_bench";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication app(argc, argv);
  return app;
}

Line MakeLine(int i) {
  Line l;
  l.number = i + 1;
  l.instance = i < kLines / 2 ? "aaaa0001" : "bbbb0002";
  l.time = "2026-12-22T" + std::to_string(10 + i / 10000) + ":" + std::to_string(10 + i % 50) +
           ":" + std::to_string(10 + i % 49) + "+09:00";
  if (i % 1000 == 0) {
    l.kind = Kind::Start;
    l.total = "0";
  } else if (i % 250 == 0) {
    l.kind = Kind::Clear;
    l.priorTotal = "123456";
    l.total = "0";
  } else {
    l.kind = Kind::Sale;
    l.keyed = std::to_string(100 + i % 9000);
    l.quantity = i % 3 == 0 ? "2" : "";
    if (i % 5 == 0) {
      l.discountRate = "10";
      l.discountSource = zeko::record::DiscountSource::Preset;
      l.preset = 1;
    }
    l.taxRate = i % 2 == 0 ? "10" : (i % 7 == 0 ? "8" : "");
    l.amount = std::to_string(110 + i % 9000);
    l.total = std::to_string(1000 + i);
  }
  return l;
}

// A day of 100,000 lines in a folder of its own, made once.
struct BusyDay {
  BusyDay() {
    folder = fs::temp_directory_path() / ("zeko-record-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::string bytes =
        std::string(zeko::record::kByteOrderMark) + std::string(zeko::record::HeaderRow());
    for (int i = 0; i < kLines; ++i) bytes += zeko::record::FormatLine(MakeLine(i));
    std::ofstream(folder / zeko::record::DayFileName(kDay), std::ios::binary) << bytes;
    size = bytes.size();
  }
  ~BusyDay() {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  fs::path file() const { return folder / zeko::record::DayFileName(kDay); }
  fs::path folder;
  std::size_t size = 0;
};

const BusyDay& Day() {
  static const BusyDay day;
  return day;
}

// The register as the window sees it: a total of 0 and the rates in force.
struct StillRegister final : zeko::record::RegisterLink {
  std::optional<std::string> visibleTotal() const override { return "0"; }
  std::string total() const override { return "0"; }
  int standardRate() const override { return 10; }
  int reducedRate() const override { return 8; }
  bool ended() const override { return false; }
  bool carryIn(std::string_view, const std::function<void()>&) override { return false; }
  bool takeBack(std::string_view, const std::function<void(const std::string&)>&) override {
    return false;
  }
};

struct Register {
  StillRegister reg;
  std::shared_ptr<zeko::record::Writer> writer;
  zeko::record::qt::RecordWindowContext context(const fs::path& folder) {
    writer = std::make_shared<zeko::record::Writer>(
        folder, [] { return zeko::record::LocalTime{2026, 12, 22, 19, 0, 0, 540}; }, "self0001");
    zeko::record::qt::RecordWindowContext c;
    c.reg = &reg;
    c.writer = writer.get();
    c.folder = folder;
    c.today = [] { return std::string(kDay); };
    return c;
  }
};

double Since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void BM_OpenOnADayOf100000Lines(benchmark::State& state) {
  App();
  const BusyDay& day = Day();
  double openMs = 0, bareMs = 0;
  std::int64_t rows = 0;
  const fs::path empty = day.folder / "empty";
  fs::create_directories(empty);
  for (auto _ : state) {
    // The baseline: a bare read of the file, and the same window opened on an empty day.
    auto start = Clock::now();
    {
      const zeko::platform::ReadResult read =
          zeko::platform::ReadRegularFile(day.file(), zeko::record::kMaxFileBytes);
      benchmark::DoNotOptimize(read.bytes.data());
    }
    const double read = Since(start);
    Register emptyReg;
    auto emptyContext = emptyReg.context(empty);
    start = Clock::now();
    {
      zeko::record::qt::RecordWindow window(emptyContext);
      window.show();
      benchmark::DoNotOptimize(window.grab());
    }
    const double bare = read + Since(start);

    Register reg;
    auto context = reg.context(day.folder);
    start = Clock::now();
    {
      zeko::record::qt::RecordWindow window(context);
      window.show();
      benchmark::DoNotOptimize(window.grab());
      rows = window.model().rowCount();
    }
    const double open = Since(start);
    bareMs += bare;
    openMs += open;
    state.SetIterationTime((open + bare) / 1000.0);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["open_ms"] = openMs / n;
  state.counters["read_and_empty_window_ms"] = bareMs / n;
  state.counters["ratio"] = openMs / bareMs;
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["file_MB"] = static_cast<double>(day.size) / 1e6;
}
BENCHMARK(BM_OpenOnADayOf100000Lines)->UseManualTime()->Unit(benchmark::kMillisecond);

// One new line reaching a window open on the busy day: what the sale waits for (the listener
// runs inside the register's step), and then until Qt has repainted the view.
void NewLine(benchmark::State& state, bool painted) {
  App();
  const BusyDay& day = Day();
  fs::remove_all(day.folder / "following");
  fs::create_directories(day.folder / "following");
  fs::copy_file(day.file(), day.folder / "following" / zeko::record::DayFileName(kDay));
  Register reg;
  zeko::record::qt::RecordWindow window(reg.context(day.folder / "following"));
  window.show();
  QCoreApplication::processEvents();
  const fs::path file = day.folder / "following" / zeko::record::DayFileName(kDay);
  int i = 0;
  for (auto _ : state) {
    Line line = MakeLine(1 + i % 999);
    line.number = kLines + ++i;
    // The writer's append, then the window's part: what the file gained, read and shown.
    std::ofstream(file, std::ios::binary | std::ios::app) << zeko::record::FormatLine(line);
    const auto start = Clock::now();
    window.lineAdded(line);
    if (painted) QCoreApplication::processEvents();
    state.SetIterationTime(Since(start) / 1000.0);
    if (!painted) QCoreApplication::processEvents();
  }
  state.counters["rows"] = window.model().rowCount();
}
void BM_NewLineReachesTheOpenWindow(benchmark::State& state) {
  NewLine(state, false);
}
void BM_NewLineRepaintedInTheOpenWindow(benchmark::State& state) {
  NewLine(state, true);
}
BENCHMARK(BM_NewLineReachesTheOpenWindow)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NewLineRepaintedInTheOpenWindow)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The same, from the writer's call: the append with its flush to disk, then the window.
void BM_NewLineThroughTheWriter(benchmark::State& state) {
  App();
  const fs::path folder = Day().folder / "writer";
  fs::remove_all(folder);
  fs::create_directories(folder);
  fs::copy_file(Day().file(), folder / zeko::record::DayFileName(kDay));
  Register reg;
  zeko::record::qt::RecordWindow window(reg.context(folder));
  window.show();
  QCoreApplication::processEvents();
  zeko::rt::SaleRecordEntry sale;
  sale.keyed = "1000";
  sale.amount = "1000";
  sale.total = "5000";
  for (auto _ : state) {
    reg.writer->registered(sale);
    QCoreApplication::processEvents();
  }
  state.counters["rows"] = window.model().rowCount();
}
BENCHMARK(BM_NewLineThroughTheWriter)->Unit(benchmark::kMicrosecond);

// The window hidden and shown again after one new line, on the busy day and on an empty one,
// by turns: the hidden window keeps its day and reads only what the file gained.
void BM_ReopenAfterOneNewLine(benchmark::State& state) {
  App();
  struct Side {
    fs::path folder;
    Register reg;
    std::unique_ptr<zeko::record::qt::RecordWindowOpener> opener;
    int added = 0;
    double ms = 0;
  };
  Side busy, empty;
  busy.folder = Day().folder / "reopen-busy";
  empty.folder = Day().folder / "reopen-empty";
  for (Side* side : {&busy, &empty}) {
    fs::remove_all(side->folder);
    fs::create_directories(side->folder);
  }
  fs::copy_file(Day().file(), busy.folder / zeko::record::DayFileName(kDay));
  for (Side* side : {&busy, &empty}) {
    side->opener =
        std::make_unique<zeko::record::qt::RecordWindowOpener>(side->reg.context(side->folder));
    side->opener->open();
    QCoreApplication::processEvents();
  }
  for (auto _ : state) {
    const double before = busy.ms;
    for (Side* side : {&busy, &empty}) {
      side->opener->window()->hide();
      Line line = MakeLine(1 + side->added % 999);
      line.number = kLines + ++side->added;
      std::ofstream(side->folder / zeko::record::DayFileName(kDay),
                    std::ios::binary | std::ios::app)
          << zeko::record::FormatLine(line);
      const auto start = Clock::now();
      side->opener->open();
      benchmark::DoNotOptimize(side->opener->window()->grab());
      side->ms += Since(start);
    }
    state.SetIterationTime((busy.ms - before) / 1000.0);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["busy_ms"] = busy.ms / n;
  state.counters["empty_ms"] = empty.ms / n;
  state.counters["ratio"] = busy.ms / empty.ms;
}
BENCHMARK(BM_ReopenAfterOneNewLine)->UseManualTime()->Unit(benchmark::kMillisecond);

// F2 on a day whose file has a few lines and then 4 MiB of junk after them (a NUL run, binary
// bytes with line ends, one over-long line): opening the window, painted. Under 100 ms each.
void OpenOnJunk(benchmark::State& state, const std::string& junk) {
  App();
  const fs::path folder = Day().folder / "junk";
  fs::remove_all(folder);
  fs::create_directories(folder);
  std::string bytes =
      std::string(zeko::record::kByteOrderMark) + std::string(zeko::record::HeaderRow());
  for (int i = 0; i < 20; ++i) bytes += zeko::record::FormatLine(MakeLine(i));
  bytes += junk;
  std::ofstream(folder / zeko::record::DayFileName(kDay), std::ios::binary) << bytes;
  std::int64_t rows = 0;
  for (auto _ : state) {
    Register reg;
    auto context = reg.context(folder);
    const auto start = Clock::now();
    {
      zeko::record::qt::RecordWindow window(context);
      window.show();
      benchmark::DoNotOptimize(window.grab());
      rows = window.model().rowCount();
    }
    state.SetIterationTime(Since(start) / 1000.0);
  }
  state.counters["rows"] = static_cast<double>(rows);
}
void BM_OpenOn4MiBOfNul(benchmark::State& state) {
  OpenOnJunk(state, std::string(4u << 20, '\0'));
}
void BM_OpenOn4MiBOfBinaryJunk(benchmark::State& state) {
  std::string junk(4u << 20, '\0');
  std::uint32_t x = 7;
  for (char& c : junk) {
    x = x * 1664525u + 1013904223u;
    c = static_cast<char>(x >> 24);
  }
  OpenOnJunk(state, junk);
}
void BM_OpenOnA4MiBLine(benchmark::State& state) {
  OpenOnJunk(state, std::string(4u << 20, '7') + "\r\n");
}
BENCHMARK(BM_OpenOn4MiBOfNul)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenOn4MiBOfBinaryJunk)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenOnA4MiBLine)->UseManualTime()->Unit(benchmark::kMillisecond);

// What the program pays at start-up for the window: the opener alone.
void BM_StartUpCostOfTheOpener(benchmark::State& state) {
  App();
  Register reg;
  auto context = reg.context(Day().folder);
  for (auto _ : state) {
    zeko::record::qt::RecordWindowOpener opener(context);
    benchmark::DoNotOptimize(opener.window());
  }
}
BENCHMARK(BM_StartUpCostOfTheOpener);

}  // namespace
