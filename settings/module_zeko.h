// Module_Zeko: the shared settings state, the settings file and its error trap.
//
// The file ZekoPref.txt beside the program holds one line of four whole-number percentages, each
// followed by ";": three fixed discount rates and the consumption tax rate ("10;20;30;5;" CR LF).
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

namespace zeko {

class frmWari_Settei;

inline constexpr std::string_view kPrefFileName = "ZekoPref.txt";
inline constexpr std::string_view kDefaultPrefLine = "10;20;30;5;";

// The file's last field as the loader reads it: fields end at a comma or a line end, and each
// read replaces the last. Raises the file errors of rt::Files.
std::string ReadLastField(rt::Files& files, const std::filesystem::path& path);

// Parses the ";"-terminated values of a field into elements[1], elements[2], ... in turn; text
// after the last ";" is ignored. A value beyond elements.size() - 1 raises 9 before it is
// converted; a value that is empty or not a number raises 13, one outside an Integer 6. Elements
// reached before an error keep their new values; elements not reached keep their old ones.
void ParsePrefField(std::string_view field, std::span<std::int16_t> elements);

// The three lines of the unexpected-error box, naming the error number.
std::string UnexpectedErrorMessage(int number);
// The box for a settings file longer than the loader reads.
std::string FileTooLargeMessage();
// The box for a save that could not write the file; the program goes on.
std::string SaveFailedMessage(int number);

// Who armed the settings-file error trap; they differ only in what error 53 does.
enum class PrefTrap { PrefLoad, RegisterLoad, DefaultButton };

class Module_Zeko {
 public:
  explicit Module_Zeko(rt::Runtime& runtime) : runtime_(runtime) {}
  void attach(frmWari_Settei& settingsScreen) { settei_ = &settingsScreen; }

  // Elements 1 to 3: the fixed discount rates; 4: the consumption tax rate; 0 is never written.
  std::array<std::int16_t, 5> int固定割引率と消費税{};
  double dbl消費税率 = 0;  // element 4 / 100
  rt::Money cur販売金額;   // the register screen's sales amount, kept while it is closed

  // Reads the file into the shared state and the settings screen's four fields.
  void Pref_Load();

  std::filesystem::path PrefPath() const;
  // Replaces the file with this one line (and CR LF), atomically. Raises the file errors.
  void WritePrefLine(std::string_view line);
  void WriteDefaultFile() { WritePrefLine(kDefaultPrefLine); }
  // The box for a file error other than a missing file: the bad path, or the unexpected error.
  void ShowFileError(int number);
  // The box for a 変更確定 that could not write the file: it says so, and the program goes on.
  void ShowSaveError(int number);
  // Handles a settings-file error for the procedure that trapped it. On 53 (except for the
  // defaults button) it writes the default file and runs retry; otherwise it ends the program.
  // Errors raised here go to the caller.
  void Trap(int number, PrefTrap caller, const std::function<void()>& retry);

 private:
  rt::Runtime& runtime_;
  frmWari_Settei* settei_ = nullptr;
};

}  // namespace zeko
