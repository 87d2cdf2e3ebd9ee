// The reduced consumption-tax rate (軽減税率): a settings part of its own, in a file of its own
// beside ZekoPref.txt, so that ZekoPref.txt keeps its four values and an older zeko still reads it.
//
// ZekoReduced.txt holds one line: the rate in whole percent closed by ";", then CR LF ("8;" is
// the default). It goes through the same file code as ZekoPref.txt (rt::Files: a regular file of
// at most kMaxFileBytes, read and replaced under the lock file, replaced atomically).
//
// A missing file is the state of every first start and of every folder an older zeko wrote: the
// default applies and nothing is said or written. A file that is there but cannot be read as one
// rate from 0 to 100 is never written over: the default applies and one box says so, once for as
// long as the file stays in that state.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/forms.h"

namespace zeko {

inline constexpr std::string_view kReducedFileName = "ZekoReduced.txt";
inline constexpr std::int16_t kDefaultReducedRate = 8;

// What a file's last field holds as a reduced rate: exactly one ";"-closed whole number (read as
// the settings file's values are) from 0 to 100; nullopt for anything else.
std::optional<std::int16_t> ParseReducedField(std::string_view field);
// The one line the file gets for a rate as the settings screen shows it, without the line end.
std::string ReducedLine(std::string_view rateText);

class ReducedRate {
 public:
  // Why the file was not read: nothing (read, or missing), or the fault that refused it.
  enum class Fault { None, NotAFile, TooLarge, NotARate, Other };

  explicit ReducedRate(rt::Runtime& runtime) : runtime_(runtime) {}

  // Reads the file into the rate below; an unreadable file falls back to the default and shows
  // its box when it has just become unreadable. Raises nothing.
  void load();
  // Hears each load's rate, after it is set.
  std::function<void(std::int16_t percent)> Loaded;

  std::int16_t percent() const { return percent_; }
  double fraction() const { return fraction_; }  // percent / 100, as the tax key multiplies by
  Fault fault() const { return fault_; }         // as the last load found it

  std::filesystem::path path() const;
  // The rate the file holds now, read again (the default when it is missing); nullopt when it
  // holds no rate, and then nothing may replace it.
  std::optional<std::int16_t> onFile();
  // Replaces the file by the line for this rate text and CR LF; file errors pass through.
  void write(std::string_view rateText);

 private:
  Fault read(std::int16_t& percent);

  rt::Runtime& runtime_;
  std::int16_t percent_ = kDefaultReducedRate;
  double fraction_ = kDefaultReducedRate / 100.0;
  Fault fault_ = Fault::None;
  int otherError_ = 0;  // Fault::Other: the runtime's error number, for the box
};

}  // namespace zeko
