/*
 * Loads the four percentages from the settings file and turns file errors into boxes. Pref_Load
 * reads the last field, splits it into the shared array, tells the listener, then derives the tax
 * fraction and loads the reduced rate. A runtime error on that path lands in trap, which either
 * writes the default file and loads again or ends the program.
 */
#include "settings/module_zeko.h"

namespace zeko {

std::string ReadLastField(rt::Files& files, const std::filesystem::path& path) {
  const int number = files.freeFile();
  rt::FileGuard guard(files, number);
  files.open(path, rt::FileMode::Input, number);
  std::string_view field;  // a view into the file as read, copied once at the end
  while (!files.eof(number)) field = files.input(number);
  std::string last(field);
  files.close(number);
  return last;
}

// Element 0 is skipped, so "10;20;30;5;" fills elements 1 to 4 of five. An empty field stores
// nothing and raises nothing, leaving the elements as they were.
void ParsePrefField(std::string_view field, std::span<std::int16_t> elements) {
  std::string value;
  std::size_t k = 1;
  for (const char c : field) {
    if (c != ';') {
      value += c;
      continue;
    }
    // Checked before conversion: with five elements a fifth value meets k = 5 and raises 9, even
    // if its text is no number.
    if (k >= elements.size()) throw rt::Error(rt::kSubscriptOutOfRange);
    elements[k] = rt::TextToInteger(value);
    value.clear();
    ++k;
  }
}

std::filesystem::path Module_Zeko::prefPath() const {
  return runtime_.appFolder() / kPrefFileName;
}

void Module_Zeko::writePrefLine(std::string_view line) {
  rt::Files& files = runtime_.files();
  const int number = files.freeFile();
  rt::FileGuard guard(files, number);
  files.open(prefPath(), rt::FileMode::Output, number);
  files.printLine(number, line);
  files.close(number);
}

void Module_Zeko::showFileError(int number) {
  if (number == rt::kPathNotFound) {
    runtime_.msgBox(pref_text::kBadPath, pref_text::kReadErrorTitle, rt::Icon::Error);
  } else if (number == rt::kFileTooLarge) {
    runtime_.msgBox(FileTooLargeMessage(kPrefFileName), pref_text::kReadErrorTitle,
                    rt::Icon::Error);
  } else {
    runtime_.msgBox(UnexpectedErrorMessage(number), pref_text::kTrapTitle, rt::Icon::Error);
  }
}

void Module_Zeko::showSaveError(int number) {
  runtime_.msgBox(SaveFailedMessage(number), pref_text::kSaveErrorTitle, rt::Icon::Warning);
}

void Module_Zeko::trap(int number, PrefTrap caller, const std::function<void()>& retry) {
  constexpr auto kError = rt::Icon::Error;
  if (number == rt::kFileNotFound) {
    if (caller == PrefTrap::DefaultButton) {
      runtime_.msgBox(pref_text::kNotFound, pref_text::kReadErrorTitle, kError);
      // Relies on end() not returning; otherwise the default file would be created here too.
      runtime_.end();
    }
    runtime_.msgBox(pref_text::kCreatingDefault, pref_text::kCreatingDefaultTitle, kError);
    writeDefaultFile();
    retry();
    return;
  }
  showFileError(number);
  runtime_.end();
}

void Module_Zeko::Pref_Load() {
  try {
    const std::string field = ReadLastField(runtime_.files(), prefPath());
    ParsePrefField(field, int固定割引率と消費税);
    // An rt::Error from the listener skips the two steps below, so the old fraction stays.
    if (ValuesLoaded) ValuesLoaded(int固定割引率と消費税);
    dbl消費税率 = static_cast<double>(int固定割引率と消費税[4]) / 100.0;
    reduced.load();  // raises nothing: its faults are its own, never the trap's
  } catch (const rt::Error& e) {
    trap(e.number(), PrefTrap::PrefLoad, [this] { Pref_Load(); });
  }
}

}  // namespace zeko
