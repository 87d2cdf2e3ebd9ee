// The record's sense of time and of which run wrote a line: local time with its offset, and an
// id new at each start of the program.
#pragma once

#include <functional>
#include <string>

namespace zeko::record {

struct LocalTime {
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  int offsetMinutes = 0;  // east of UTC
  friend bool operator==(const LocalTime&, const LocalTime&) = default;
};
using Clock = std::function<LocalTime()>;
LocalTime SystemNow();
std::string TimeText(const LocalTime& t);  // "2026-12-22T19:20:05+09:00"
std::string DateText(const LocalTime& t);  // "2026-12-22"

// "r" and eight random hexadecimal digits, new for each run of the program. The letter keeps a
// spreadsheet from reading an id such as "1e886200" as a number.
std::string NewInstanceId();

}  // namespace zeko::record
