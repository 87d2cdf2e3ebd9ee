// The sales record's cost: a 売上 through the runtime with the record and without it, against a
// bare open-append-flush-close of the same line; and reading a day of 100,000 lines against a
// bare read of the same file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "bench_support.h"
#include "record/clock.h"
#include "record/day_file.h"
#include "record/figures.h"
#include "record/line.h"
#include "record/writer.h"

namespace {

namespace fs = std::filesystem;

// A folder of its own under the build's working folder: on the disk the program would use, not
// a memory file system, so that the flush costs what it costs.
class Folder : public zeko::bench::OwnFolder {
 public:
  Folder() : OwnFolder(fs::current_path(), "zeko-record-bench") {}
};

zeko::record::LocalTime Noon() {
  return zeko::record::LocalTime{2026, 12, 22, 12, 0, 0, 540};
}

// The program on the default settings, with the record in its folder or without one.
class Register {
 public:
  explicit Register(bool withRecord)
      : started_(fs::current_path(), "zeko-record-bench",
                 [withRecord](zeko::rt::Services& services, const fs::path& folder) {
                   if (withRecord) {
                     services.saleLog = std::make_shared<zeko::record::Writer>(folder / "records",
                                                                               Noon, "0a1b2c3d");
                   }
                 }) {}

  // 1234 on the keypad, preset 10 %, the tax, 売上.
  void Sale() {
    zeko::frmZekoFunc& r = started_.program().frmZekoFunc;
    zeko::rt::Runtime& rt = started_.program().runtime;
    for (int d = 1; d <= 4; ++d) rt.press(r.keypad.btnNUM[d]);
    rt.press(r.btn割引率[1]);
    rt.press(r.btnTax);
    rt.press(r.btnUpdate);
  }
  int boxesShown() const { return started_.boxesShown(); }

 private:
  zeko::bench::StartedProgram started_;
};

void Sales(benchmark::State& state, bool withRecord) {
  Register r(withRecord);
  for (auto _ : state) r.Sale();
  if (r.boxesShown() != 0) state.SkipWithError("a box was shown");
}

void BM_SaleWithRecord(benchmark::State& state) {
  Sales(state, true);
}
void BM_SaleWithoutRecord(benchmark::State& state) {
  Sales(state, false);
}

// The writer alone, without the register around it.
void BM_WriterLine(benchmark::State& state) {
  Folder folder;
  zeko::record::Writer w(folder.path() / "records", Noon, "0a1b2c3d");
  const zeko::rt::SaleRecordEntry sale{.keyed = "1234",
                                       .quantity = "1",
                                       .discountRate = "10",
                                       .preset = 1,
                                       .taxRate = "5",
                                       .amount = "1165",
                                       .total = "1165"};
  for (auto _ : state) w.registered(sale);
  if (w.failure().unwritten != 0) state.SkipWithError("a line was not written");
}

// What the record's own work is measured against: the same bytes, appended and flushed.
void BM_BareAppend(benchmark::State& state) {
  Folder folder;
  const fs::path path = folder.path() / "bare.csv";
  const std::string line = zeko::record::FormatLine(
      zeko::record::Line{.kind = zeko::record::Kind::Sale,
                         .time = "2026-12-22T12:00:00+09:00",
                         .number = 1,
                         .instance = "0a1b2c3d",
                         .keyed = "1234",
                         .quantity = "1",
                         .discountRate = "10",
                         .discountSource = zeko::record::DiscountSource::Preset,
                         .preset = 1,
                         .taxRate = "5",
                         .amount = "1165",
                         .total = "1165",
                         .fromInstance = "",
                         .raw = ""});
  for (auto _ : state) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size()) ||
        ::fdatasync(fd) != 0) {
      state.SkipWithError("cannot append");
    }
    ::close(fd);
  }
}

const fs::path& DayFile();

// A line written right after another instance's line, on a day of 100,000 lines: the writer
// finds the file grown and reads only what it gained. Against a bare append of the same bytes,
// by turns in one run.
void BM_LineAfterAnotherInstance(benchmark::State& state) {
  Folder folder;
  const fs::path records = folder.path() / "records";
  fs::create_directories(records);
  fs::copy_file(DayFile(), records / "2026-12-22.csv");
  zeko::record::Writer self(records, Noon, "aaaa0001"), other(records, Noon, "bbbb0002");
  const zeko::rt::SaleRecordEntry sale{
      .keyed = "1234", .quantity = "1", .amount = "1234", .total = "1234"};
  self.registered(sale);
  const std::string bytes =
      zeko::record::FormatLine(zeko::record::Line{.kind = zeko::record::Kind::Sale,
                                                  .time = "2026-12-22T12:00:00+09:00",
                                                  .number = 100002,
                                                  .instance = "aaaa0001",
                                                  .keyed = "1234",
                                                  .quantity = "1",
                                                  .discountRate = "",
                                                  .taxRate = "",
                                                  .amount = "1234",
                                                  .total = "1234",
                                                  .fromInstance = ""});
  const fs::path bare = folder.path() / "bare.csv";
  double lineMs = 0, bareMs = 0;
  for (auto _ : state) {
    other.registered(sale);
    auto start = std::chrono::steady_clock::now();
    self.registered(sale);
    const double line =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    start = std::chrono::steady_clock::now();
    const int fd = ::open(bare.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        ::fdatasync(fd) != 0) {
      state.SkipWithError("cannot append");
    }
    ::close(fd);
    bareMs +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    lineMs += line;
    state.SetIterationTime(line / 1000.0);
  }
  if (self.failure().unwritten != 0) state.SkipWithError("a line was not written");
  state.counters["bare_ms"] = bareMs / static_cast<double>(state.iterations());
  state.counters["ratio"] = lineMs / bareMs;
}

// A day of 100,000 sales, written once for both reading benchmarks.
const fs::path& DayFile() {
  static Folder folder;
  static const fs::path path = [] {
    fs::path p = folder.path() / "2026-12-22.csv";
    std::string bytes =
        std::string(zeko::record::kByteOrderMark) + std::string(zeko::record::HeaderRow());
    std::int64_t total = 0;
    for (std::int64_t i = 1; i <= 100000; ++i) {
      const std::int64_t amount = 100 + i % 9000;
      total += amount;
      zeko::record::Line line{.kind = zeko::record::Kind::Sale,
                              .time = "2026-12-22T12:00:00+09:00",
                              .number = i,
                              .instance = "0a1b2c3d",
                              .keyed = std::to_string(amount),
                              .quantity = "1",
                              .discountRate = i % 3 == 0 ? "10" : "",
                              .discountSource = i % 3 == 0 ? zeko::record::DiscountSource::Typed
                                                           : zeko::record::DiscountSource::None,
                              .preset = 0,
                              .taxRate = i % 2 == 0 ? "10" : "",
                              .amount = std::to_string(amount),
                              .total = std::to_string(total),
                              .fromInstance = "",
                              .raw = ""};
      bytes += zeko::record::FormatLine(line);
    }
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }();
  return path;
}

// Reading the day: its lines found, each parsed when it is looked at.
void BM_ReadDay(benchmark::State& state) {
  const fs::path& path = DayFile();
  for (auto _ : state) {
    zeko::record::DayRead day = zeko::record::ReadDay(path);
    if (day.size() != 100000) state.SkipWithError("not every line read");
    benchmark::DoNotOptimize(day);
  }
}

// The day's figures from the file: every line parsed, no line built.
void BM_ReadDayFigures(benchmark::State& state) {
  const fs::path& path = DayFile();
  for (auto _ : state) {
    zeko::record::DayFigures figures = zeko::record::Figures(zeko::record::ReadDay(path));
    if (figures.sales != 100000) state.SkipWithError("not every sale counted");
    benchmark::DoNotOptimize(figures);
  }
}

// Every line built as a Line.
void BM_ReadDayAllLines(benchmark::State& state) {
  const fs::path& path = DayFile();
  for (auto _ : state) {
    std::vector<zeko::record::Line> lines = zeko::record::ReadDay(path).lines();
    if (lines.size() != 100000) state.SkipWithError("not every line read");
    benchmark::DoNotOptimize(lines);
  }
}

// The plainest read there is: the file's size, one buffer, one read.
void BM_BareRead(benchmark::State& state) {
  const fs::path& path = DayFile();
  for (auto _ : state) {
    std::string bytes(fs::file_size(path), '\0');
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::read(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
      state.SkipWithError("cannot read");
    }
    ::close(fd);
    benchmark::DoNotOptimize(bytes);
  }
}

}  // namespace

BENCHMARK(BM_SaleWithRecord)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaleWithoutRecord)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriterLine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareAppend)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LineAfterAnotherInstance)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadDay)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadDayFigures)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadDayAllLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareRead)->Unit(benchmark::kMillisecond);
