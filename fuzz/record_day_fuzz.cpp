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
#include "record/record.h"

namespace {

using zeko::fuzz::Require;
namespace record = zeko::record;

// Writing changes a text with a line break or one a spreadsheet would run as a formula.
bool WrittenAsIs(const record::Line& line) {
  for (const std::string* text :
       {&line.keyed, &line.quantity, &line.discountRate, &line.taxRate, &line.amount, &line.total,
        &line.fromInstance, &line.time, &line.instance}) {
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
  const record::DayRead day = record::ParseDay(bytes);
  const std::vector<record::Line> lines = day.lines();
  Require(lines.size() == day.size(), "one line for each line found", bytes);
  Require(record::Figures(day) == record::Figures(lines), "figures agree", bytes);
  // The lines the figures take are told in file order, each once, as the lines read them.
  std::size_t next = 0;
  bool told = true;
  record::Figures(day, [&](std::size_t at, std::string_view instance, record::Kind kind) {
    while (next < at &&
           (lines[next].kind == record::Kind::Damaged || lines[next].kind == record::Kind::Torn)) {
      ++next;
    }
    told = told && next == at && lines[at].instance == instance && lines[at].kind == kind;
    ++next;
  });
  for (; next < lines.size(); ++next) {
    told = told &&
           (lines[next].kind == record::Kind::Damaged || lines[next].kind == record::Kind::Torn);
  }
  Require(told, "the lines the figures take are the whole lines", bytes);
  for (const record::Line& line : lines) {
    if (line.kind == record::Kind::Damaged || !WrittenAsIs(line)) continue;
    const std::string written = record::FormatLine(line);
    const auto back = record::ParseLine(std::string_view(written).substr(0, written.size() - 2));
    Require(back.has_value() && *back == line, "a line reads back as written", bytes);
  }
  return 0;
}
