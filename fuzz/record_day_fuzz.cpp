// A day's record file on any bytes. Reading never fails on them; the figures taken straight
// from the file agree with the figures of its lines built one by one, and the lines they take
// are the lines neither damaged nor 破損; every line that is not
// damaged reads back the same after it is written again, unless writing it had to change it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "record/clock.h"
#include "record/day_file.h"
#include "record/figures.h"
#include "record/line.h"
#include "record/writer.h"

namespace {

using zeko::fuzz::Require;
namespace record = zeko::record;

// Writing changes a text with a line break or one a spreadsheet would run as a formula.
bool WrittenAsIs(const record::Line& line) {
  for (const std::string* text : {&line.keyed, &line.quantity, &line.discountRate, &line.taxRate,
                                  &line.amount, &line.total, &line.fromInstance, &line.time,
                                  &line.instance, &line.taxKind, &line.priorTotal, &line.reason}) {
    if (text->find_first_of("\r\n") != std::string::npos) return false;
    if (!text->empty() && std::string_view("=+-@\t").find(text->front()) != std::string::npos) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const record::DayRead day = record::DayRead(bytes);
  const std::vector<record::Line> lines = day.lines();
  Require(lines.size() == day.size(), "one line for each line found", bytes);
  Require(record::Figures(day) == record::Figures(lines), "figures agree", bytes);
  // Where each run started and wrote last, as the lines themselves say.
  const record::RunningFigures running(day);
  bool told = true;
  for (const record::InstanceFigures& f : record::Figures(lines).instances) {
    std::optional<std::size_t> start, last;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].kind == record::Kind::Damaged || lines[i].kind == record::Kind::Torn) continue;
      if (lines[i].instance != f.instance) continue;
      last = i;
      if (lines[i].kind == record::Kind::Start) start = i;
    }
    told = told && running.startOf(f.instance) == start && running.lastLineOf(f.instance) == last;
  }
  Require(told, "the lines the figures take are the whole lines", bytes);
  for (const record::Line& line : lines) {
    if (line.kind == record::Kind::Damaged || !WrittenAsIs(line)) continue;
    const std::string written = record::FormatLine(line);
    const auto back = record::ParseLine(std::string_view(written).substr(0, written.size() - 2));
    Require(back.has_value() && *back == line, "a line reads back as written", bytes);
    Require(back->values == line.values, "its values read back with it", bytes);
  }
  return 0;
}
