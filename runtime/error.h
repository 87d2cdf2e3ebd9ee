// Runtime errors carry their number, as the trapping procedures read it.
#pragma once

#include <stdexcept>
#include <string>

namespace zeko::rt {

enum ErrorNumber : int {
  kInvalidCall = 5,          // focus to a disabled or hidden control
  kOverflow = 6,             // result outside its type's range
  kSubscriptOutOfRange = 9,  // index outside a control or variable array
  kTypeMismatch = 13,        // text that is not a number
  kBadFileNumber = 52,
  kFileNotFound = 53,
  kPathFileAccess = 75,  // the file exists but cannot be opened, written or replaced
  kPathNotFound = 76,
  // The program's own numbers, beyond those of the runtime it follows.
  kFileTooLarge = 1001,  // a file longer than the runtime reads (rt::kMaxFileBytes)
};

class Error : public std::runtime_error {
 public:
  explicit Error(int number)
      : std::runtime_error("runtime error " + std::to_string(number)), number_(number) {}
  int number() const noexcept { return number_; }

 private:
  int number_;
};

}  // namespace zeko::rt
