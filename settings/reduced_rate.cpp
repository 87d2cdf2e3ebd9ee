/*
 * Keeps the reduced tax rate and its fraction in step with a one-value file. load and onFile share
 * read, which yields a percentage and a fault; load stores both and may show a box, while onFile
 * hands back just the rate. Parsing borrows the settings file's own splitter.
 */
#include "settings/reduced_rate.h"

#include <array>

#include "settings/messages.h"
#include "settings/module_zeko.h"

namespace zeko {

std::optional<std::int16_t> ParseReducedField(std::string_view field) {
  // Element 0 is never written, element 1 takes the one value; a second value raises 9.
  std::array<std::int16_t, 2> values{-1, -1};
  try {
    ParsePrefField(field, values);
  } catch (const rt::Error&) {
    return std::nullopt;
  }
  // "8;" gives 8 and "8;x" too, since the unclosed tail is dropped; "8" leaves -1, and "101;" is
  // out of range.
  if (values[1] < 0 || values[1] > 100) return std::nullopt;  // -1: no ";"-closed value at all
  return values[1];
}

std::string ReducedLine(std::string_view rateText) {
  return std::string(rateText) + ";";
}

std::filesystem::path ReducedRate::path() const {
  return runtime_.appFolder() / kReducedFileName;
}

ReducedRate::Fault ReducedRate::read(std::int16_t& percent) {
  // Set first, so each fault return below leaves the caller with the default.
  percent = kDefaultReducedRate;
  if (rt::FileMissing(path())) return Fault::None;  // the default, as at a first start
  std::string field;
  try {
    field = ReadLastField(runtime_.files(), path());
  } catch (const rt::Error& e) {
    switch (e.number()) {
      // Reached when the file disappears between the check above and the read.
      case rt::kFileNotFound:
        return Fault::None;  // no file: the default, as at a first start
      case rt::kPathFileAccess:
        return Fault::NotAFile;
      case rt::kFileTooLarge:
        return Fault::TooLarge;
      default:
        otherError_ = e.number();
        return Fault::Other;
    }
  }
  const std::optional<std::int16_t> rate = ParseReducedField(field);
  if (!rate) return Fault::NotARate;
  percent = *rate;
  return Fault::None;
}

void ReducedRate::load() {
  const Fault before = fault_;
  fault_ = read(percent_);
  fraction_ = static_cast<double>(percent_) / 100.0;
  // Comparing with the previous load's fault keeps repeated loads quiet; a good load in between
  // resets it, so the same fault is then shown again.
  if (fault_ != Fault::None && fault_ != before) {
    std::string why;
    switch (fault_) {
      case Fault::NotAFile:
        why = kReducedNotAFile;
        break;
      case Fault::TooLarge:
        why = ReducedTooLarge();
        break;
      case Fault::NotARate:
        why = kReducedNotARate;
        break;
      case Fault::Other:
      case Fault::None:
        why = "エラー番号 " + rt::LongToText(otherError_);
        break;
    }
    runtime_.msgBox(ReducedUnreadableMessage(kReducedFileName, why, kDefaultReducedRate),
                    pref_text::kReadErrorTitle, rt::Icon::Warning);
  }
  if (Loaded) Loaded(percent_);
}

std::optional<std::int16_t> ReducedRate::onFile() {
  // A local, so asking does not change the rate in use or the stored fault.
  std::int16_t percent = kDefaultReducedRate;
  if (read(percent) != Fault::None) return std::nullopt;
  return percent;
}

// Does not look at the old file; a caller that must spare an unreadable one asks onFile() first.
void ReducedRate::write(std::string_view rateText) {
  rt::Files& files = runtime_.files();
  const int number = files.freeFile();
  rt::FileGuard guard(files, number);
  files.open(path(), rt::FileMode::Output, number);
  files.printLine(number, ReducedLine(rateText));
  files.close(number);
}

}  // namespace zeko
