/*
 * Reads the system's local time, works out its offset from UTC and formats both for the record,
 * with a random id to tell runs apart. SystemNow fills a LocalTime that TimeText and DateText turn
 * into fixed-width text, so dates with four-digit years sort as strings in calendar order.
 */
#include "record/clock.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <random>

namespace zeko::record {

namespace {

std::int64_t DaysFromCivil(int y, int m, int d) {
  using namespace std::chrono;
  return sys_days{year{y} / month{static_cast<unsigned>(m)} / day{static_cast<unsigned>(d)}}
      .time_since_epoch()
      .count();
}

std::string Two(int v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

}  // namespace

LocalTime SystemNow() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  // localtime returns a pointer to shared storage that a later call may overwrite, so the fields
  // are copied at once.
  if (const std::tm* local = std::localtime(&now)) tm = *local;
  LocalTime t{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, 0};
  // The local fields are counted as if they were UTC; what they exceed the real time by is the
  // offset. At +09:00 the difference is 32400 seconds, which gives 540 minutes. A leap second is
  // held at 59 so that it cannot run into the next minute.
  const std::int64_t localSeconds = DaysFromCivil(t.year, t.month, t.day) * 86400 +
                                    std::int64_t{t.hour} * 3600 + std::int64_t{t.minute} * 60 +
                                    std::min(t.second, 59);
  t.offsetMinutes = static_cast<int>((localSeconds - static_cast<std::int64_t>(now)) / 60);
  return t;
}

std::string DateText(const LocalTime& t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", t.year, t.month, t.day);
  return buf;
}

std::string TimeText(const LocalTime& t) {
  // The sign is written separately, so the parts must be positive: -210 gives "-03:30".
  const int offset = t.offsetMinutes < 0 ? -t.offsetMinutes : t.offsetMinutes;
  return DateText(t) + "T" + Two(t.hour) + ":" + Two(t.minute) + ":" + Two(t.second) +
         (t.offsetMinutes < 0 ? "-" : "+") + Two(offset / 60) + ":" + Two(offset % 60);
}

std::string NewInstanceId() {
  std::random_device device;
  char buf[16];
  std::snprintf(buf, sizeof buf, "r%08x", static_cast<unsigned>(device()));
  return buf;
}

}  // namespace zeko::record
