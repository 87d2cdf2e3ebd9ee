// Shipping to head office against a real PostgreSQL server (a throwaway cluster for the run):
// - 100,000 lines shipped by the sender against a bare COPY of the same rows into the same
//   table over the same socket, by turns in one run (counter "ratio");
// - a sale at the register while its sender ships a backlog against a sale with no server,
//   by turns (counter "ratio");
// - head office's day of 50 registers × 2,000 lines read through the views (time per read).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "bench_support.h"
#include "record/day_file.h"
#include "record/writer.h"
#include "server/pg_cluster.h"
#include "shipping/head_office.h"
#include "shipping/migrations.h"
#include "shipping/rows.h"
#include "shipping/sender.h"

namespace {

namespace fs = std::filesystem;
using zeko::platform::pg::Connection;
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

zeko::record::LocalTime Noon() {
  return zeko::record::LocalTime{2026, 12, 22, 12, 0, 0, 540};
}

zeko::test::PgCluster* Cluster() {
  static std::unique_ptr<zeko::test::PgCluster> cluster = [] {
    std::string why;
    bool missing = false;
    auto c = zeko::test::PgCluster::Make(why, missing);
    if (c) {
      auto admin = c->connect();
      if (!admin || !zeko::shipping::Migrate(*admin).ok()) c.reset();
    }
    return c;
  }();
  return cluster.get();
}

// A day of `lines` sales in a records folder, written as the writer writes them.
void WriteDay(const fs::path& records, int lines) {
  fs::create_directories(records);
  std::string bytes =
      std::string(zeko::record::kByteOrderMark) + std::string(zeko::record::HeaderRow());
  std::int64_t total = 0;
  for (int i = 1; i <= lines; ++i) {
    const std::int64_t amount = 100 + i % 9000;
    total += amount;
    zeko::record::Line line;
    line.kind = zeko::record::Kind::Sale;
    line.time = "2026-12-22T12:00:00+09:00";
    line.number = i;
    line.instance = "r0a1b2c3d";
    line.keyed = std::to_string(amount);
    line.taxRate = i % 2 == 0 ? "10" : "8";
    line.taxKind = i % 2 == 0 ? "標準" : "軽減";
    line.amount = std::to_string(amount);
    line.total = std::to_string(total);
    bytes += zeko::record::FormatLine(line);
  }
  std::ofstream(records / "2026-12-22.csv", std::ios::binary) << bytes;
}

zeko::shipping::SenderOptions Options(const fs::path& records, const std::string& shop = "S001") {
  zeko::shipping::SenderOptions o;
  o.identity = zeko::RegisterIdentity{shop, 1};
  o.server = Cluster()->admin();
  o.records = records;
  o.clock = Noon;
  o.migrate = false;
  o.idle = std::chrono::milliseconds(0);
  return o;
}

void BM_Ship100000LinesAgainstBareCopy(benchmark::State& state) {
  if (!Cluster()) return state.SkipWithError("no PostgreSQL server programs");
  zeko::bench::OwnFolder folder(fs::current_path(), "zeko-ship-bench");
  const fs::path records = folder.path() / "records";
  WriteDay(records, 100000);
  // The same rows as COPY text, made before the clock runs: the bare COPY only sends.
  const zeko::record::DayRead day = zeko::record::ReadDay(records / "2026-12-22.csv");
  std::string rows;
  for (std::size_t i = 0; i < day.size(); ++i) {
    zeko::shipping::AppendLineRow(rows, {"S001", 1}, {"2026-12-22", "2026-12-22.csv"}, day.line(i),
                                  zeko::shipping::LineHash(day.text(i)));
  }
  auto admin = Cluster()->connect();
  admin->exec("SELECT zeko.ensure_month('2026-12-22')");
  auto bare = Cluster()->connect();
  const std::string copy =
      "COPY zeko.lines (" + std::string(zeko::shipping::LineColumns()) + ") FROM STDIN";
  double shipMs = 0, copyMs = 0;
  for (auto _ : state) {
    admin->exec("TRUNCATE zeko.lines");
    zeko::shipping::Sender sender(Options(records));
    auto start = Clock::now();
    if (!sender.tryOnce() || sender.status().sent != day.size()) {
      state.SkipWithError(("the sender failed: " + sender.status().detail).c_str());
      break;
    }
    const double ship = Ms(Clock::now() - start);
    admin->exec("TRUNCATE zeko.lines");
    start = Clock::now();
    const auto copied = bare->copyIn(copy, rows);
    copyMs += Ms(Clock::now() - start);
    if (!copied.ok()) {
      state.SkipWithError(("the bare COPY failed: " + copied.detail).c_str());
      break;
    }
    shipMs += ship;
    state.SetIterationTime(ship / 1000.0);
  }
  state.counters["copy_ms"] = copyMs / static_cast<double>(state.iterations());
  state.counters["ratio"] = shipMs / copyMs;
}
BENCHMARK(BM_Ship100000LinesAgainstBareCopy)->UseManualTime()->Unit(benchmark::kMillisecond);

// A register on the default settings whose record goes to `records`.
class Register {
 public:
  Register()
      : started_(fs::current_path(), "zeko-ship-sale",
                 [this](zeko::rt::Services& services, const fs::path& folder) {
                   records_ = folder / "records";
                   services.saleLog =
                       std::make_shared<zeko::record::Writer>(records_, Noon, "r0a1b2c3d");
                 }) {}
  void Sale() {
    zeko::frmZekoFunc& r = started_.program().frmZekoFunc;
    zeko::rt::Runtime& rt = started_.program().runtime;
    for (int d = 1; d <= 4; ++d) rt.press(r.keypad.btnNUM[d]);
    rt.press(r.btnTax);
    rt.press(r.btnUpdate);
  }
  const fs::path& records() const { return records_; }
  int boxesShown() const { return started_.boxesShown(); }

 private:
  fs::path records_;
  zeko::bench::StartedProgram started_;
};

void BM_SaleWhileTheSenderShipsAgainstNoServer(benchmark::State& state) {
  if (!Cluster()) return state.SkipWithError("no PostgreSQL server programs");
  Register busy, alone;
  busy.Sale();  // the records folder and its day file
  WriteDay(busy.records().parent_path() / "backlog", 50000);
  fs::copy_file(busy.records().parent_path() / "backlog" / "2026-12-22.csv",
                busy.records() / "2026-12-21.csv");
  // The sender ships the register's folder again and again, so it is busy at every sale.
  std::atomic<bool> stop{false};
  std::atomic<long> tries{0};
  std::thread sending([&] {
    auto admin = Cluster()->connect();
    while (!stop) {
      admin->exec("TRUNCATE zeko.lines");
      zeko::shipping::Sender sender(Options(busy.records(), "S002"));
      sender.tryOnce();
      ++tries;
    }
  });
  double busyMs = 0, aloneMs = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    busy.Sale();
    const double one = Ms(Clock::now() - start);
    start = Clock::now();
    alone.Sale();
    aloneMs += Ms(Clock::now() - start);
    busyMs += one;
    state.SetIterationTime(one / 1000.0);
  }
  stop = true;
  sending.join();
  if (busy.boxesShown() + alone.boxesShown() != 0) state.SkipWithError("a box was shown");
  state.counters["alone_ms"] = aloneMs / static_cast<double>(state.iterations());
  state.counters["ratio"] = busyMs / aloneMs;
  state.counters["sender_tries"] = static_cast<double>(tries);
}
BENCHMARK(BM_SaleWhileTheSenderShipsAgainstNoServer)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_HeadOfficeDayOf50RegistersOf2000Lines(benchmark::State& state) {
  if (!Cluster()) return state.SkipWithError("no PostgreSQL server programs");
  auto admin = Cluster()->connect();
  admin->exec("TRUNCATE zeko.lines, zeko.register_contacts");
  admin->exec("SET statement_timeout = 0");  // the month's three million rows take a while
  // The day, and a month of other days around it, as a server holds them.
  admin->exec("SELECT zeko.ensure_month('2026-12-01'), zeko.ensure_month('2026-11-01')");
  const auto filled = admin->exec(
      "INSERT INTO zeko.lines (shop, register_no, day, file, number, recorded_time, instance, "
      "kind, tax_rate, tax_kind, amount, total, line_hash) "
      "SELECT 'S' || lpad((r / 5)::text, 3, '0'), r % 5 + 1, d, to_char(d, 'YYYY-MM-DD') || "
      "'.csv', n, to_char(d, 'YYYY-MM-DD') || 'T12:00:00+09:00', 'r0', '売上', "
      "CASE WHEN n % 2 = 0 THEN 10 ELSE 8 END, CASE WHEN n % 2 = 0 THEN '標準' ELSE '軽減' END, "
      "100 + n % 900, 0, n FROM generate_series(0, 49) r, generate_series(1, 2000) n, "
      "generate_series('2026-11-23'::date, '2026-12-22'::date, '1 day') d");
  if (!filled.ok()) return state.SkipWithError(filled.detail.c_str());
  admin->exec(
      "INSERT INTO zeko.register_contacts SELECT 'S' || lpad((r / 5)::text, 3, '0'), r % 5 + 1, "
      "now(), now() FROM generate_series(0, 49) r");
  admin->exec("ANALYZE zeko.lines");
  admin->exec("RESET statement_timeout");  // the reads are bounded as a register's are
  std::size_t registers = 0;
  for (auto _ : state) {
    const zeko::shipping::HeadOfficeDay day =
        zeko::shipping::ReadHeadOfficeDay(*admin, "2026-12-22");
    if (day.code != zeko::platform::pg::Code::Ok || day.sales != "100000") {
      state.SkipWithError(("the day did not read: " + day.detail + " " + day.sales).c_str());
      break;
    }
    registers = day.registers.size();
  }
  state.counters["registers"] = static_cast<double>(registers);
}
BENCHMARK(BM_HeadOfficeDayOf50RegistersOf2000Lines)->Unit(benchmark::kMillisecond);

}  // namespace
