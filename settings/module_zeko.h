// Module_Zeko: the settings both screens read, the settings file behind them, and what happens
// when that file fails.
//
// The file sits beside the program and holds one line: the three preset discount percentages and
// the tax percentage, each closed by ";" (kDefaultPrefLine is what a new file gets).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "runtime/forms.h"
#include "runtime/numeric.h"
#include "settings/messages.h"
#include "settings/reduced_rate.h"

namespace zeko {

inline constexpr std::string_view kPrefFileName = "ZekoPref.txt";
inline constexpr std::string_view kDefaultPrefLine = "10;20;30;5;";

// The last comma- or line-separated field of the file, which is all the loader looks at. File
// errors of rt::Files pass through.
std::string ReadLastField(rt::Files& files, const std::filesystem::path& path);

// Stores each ";"-closed value of the field in elements[1], elements[2], ...; a tail without ";"
// is dropped. One value too many raises 9 before it is read, an empty or non-numeric value 13,
// one beyond an Integer 6. Whatever was stored before the error stays stored.
void ParsePrefField(std::string_view field, std::span<std::int16_t> elements);

// The three callers of the file trap; only a missing file (53) sets them apart.
enum class PrefTrap { PrefLoad, RegisterLoad, DefaultButton };

class Module_Zeko {
 public:
  using PrefValues = std::array<std::int16_t, 5>;

  explicit Module_Zeko(rt::Runtime& runtime) : reduced(runtime), runtime_(runtime) {}

  PrefValues int固定割引率と消費税{};  // [1]..[3] preset discounts, [4] tax, in percent; [0] unused
  double dbl消費税率 = 0;              // [4] as a fraction
  rt::Money cur販売金額;  // the register's sales amount, kept here while its screen is closed
  // The reduced tax rate, from a file of its own; each Pref_Load reads it too, last, so both
  // screens follow it at the same moments as the four values.
  ReducedRate reduced;

  // Reads the file into the values above. Whoever shows the values listens on ValuesLoaded.
  void Pref_Load();
  // Runs inside each load, right after the values are read and before the tax fraction follows
  // them; errors it raises are the load's errors and meet the same trap.
  std::function<void(const PrefValues& values)> ValuesLoaded;

  std::filesystem::path prefPath() const;
  // Replaces the file by this line and CR LF, atomically; file errors pass through.
  void writePrefLine(std::string_view line);
  void writeDefaultFile() { writePrefLine(kDefaultPrefLine); }
  // The box for a file error other than a missing file.
  void showFileError(int number);
  // The box for a 変更確定 that could not write the file: it says so, and the program goes on.
  void showSaveError(int number);
  // The file trap. A missing file (except for the defaults button) is replaced by the default
  // file and retry runs; anything else ends the program after its box. Errors raised in here go
  // to the caller.
  void trap(int number, PrefTrap caller, const std::function<void()>& retry);

 private:
  rt::Runtime& runtime_;
};

}  // namespace zeko
