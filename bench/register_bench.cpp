// The register screen through the runtime: a whole sale, one keypad press, and the bare keypad
// rule the press ends in, so the cost of the event machinery around the rule shows.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "bench_support.h"
#include "keypad/keypad_rules.h"

namespace {

// The program started on the default settings file, in a folder of its own.
class Register {
 public:
  Register() : started_(std::filesystem::temp_directory_path(), "zeko-bench") {}

  zeko::rt::Runtime& runtime() { return started_.program().runtime; }
  zeko::frmZekoFunc& reg() { return started_.program().frmZekoFunc; }
  int boxesShown() const { return started_.boxesShown(); }

  // 1234 on the keypad, preset 10 % (1110), the tax (1165), 売上.
  void Sale() {
    zeko::frmZekoFunc& r = reg();
    for (int d = 1; d <= 4; ++d) runtime().press(r.keypad.btnNUM[d]);
    runtime().press(r.btn割引率[1]);
    runtime().press(r.btnTax);
    runtime().press(r.btnUpdate);
  }

 private:
  zeko::bench::StartedProgram started_;
};

constexpr std::int64_t kSaleAmount = 1165;

void BM_WholeSale(benchmark::State& state) {
  Register r;
  std::int64_t sales = 0;
  for (auto _ : state) {
    r.Sale();
    ++sales;
  }
  const std::string want = std::to_string(sales * kSaleAmount);
  if (r.boxesShown() != 0 || r.reg().txt合計金額.text() != want || r.runtime().ended()) {
    state.SkipWithError("the sale did not register as expected");
  }
}
BENCHMARK(BM_WholeSale);

// The same texts for the press and the bare call: "1", "15", ... nine characters, then "1" again.
void NextText(std::string& text) {
  text = *zeko::AppendDigit(text, 5);
  if (text.size() > 8) text = "1";
}

// Nanoseconds per bare AppendDigit call, measured in the press's own run for the ratio.
double BareAppendDigitNs() {
  constexpr int kCalls = 2'000'000;
  std::string text = "1";
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kCalls; ++i) {
    NextText(text);
    benchmark::DoNotOptimize(text);
  }
  const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
  return took.count() / kCalls;
}

void BM_KeypadPress(benchmark::State& state) {
  Register r;
  zeko::rt::TextBox& field = r.reg().txt販売金額;
  zeko::rt::Button& five = r.reg().keypad.btnNUM[5];
  r.runtime().press(five);  // the focus leaves the sales field once, not in every press
  field.setText("1");
  std::string expected = "1";
  std::int64_t presses = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    r.runtime().press(five);
    if (field.text().size() > 8) field.setText("1");
    ++presses;
  }
  const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
  for (std::int64_t i = 0; i < presses; ++i) NextText(expected);
  if (r.boxesShown() != 0 || field.text() != expected) {
    state.SkipWithError("the keypad did not build the expected text");
    return;
  }
  const double bare = BareAppendDigitNs();
  state.counters["AppendDigit_ns"] = bare;
  state.counters["press_per_AppendDigit"] = took.count() / static_cast<double>(presses) / bare;
}
BENCHMARK(BM_KeypadPress);

void BM_AppendDigit(benchmark::State& state) {
  std::string text = "1";
  for (auto _ : state) {
    NextText(text);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_AppendDigit);

}  // namespace
