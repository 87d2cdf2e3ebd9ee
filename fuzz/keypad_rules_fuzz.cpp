// The keypad text rules on any text and any key: each gives a text, or nullopt (the key then
// leaves the field as it was), never a crash or an error. The first byte picks the key, the rest
// is the field's text. Beside not failing, each result keeps the rule's shape: converted texts
// are numbers, cuts and drops are prefixes, and valid UTF-8 stays valid UTF-8 (BACK drops a
// whole character).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "keypad/keypad_rules.h"
#include "runtime/error.h"
#include "runtime/numeric.h"
#include "runtime/utf8.h"

namespace {

using zeko::fuzz::Require;
namespace rt = zeko::rt;

bool ValidUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    const std::size_t n = b < 0x80         ? 1
                          : (b >> 5) == 6  ? 2
                          : (b >> 4) == 14 ? 3
                          : (b >> 3) == 30 ? 4
                                           : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k)
      if (!rt::utf8::isContinuation(static_cast<unsigned char>(s[i + k]))) return false;
    i += n;
  }
  return true;
}

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// A converted result: a number in the form the conversion writes, or nullopt only when the
// built text is not a number the conversion reads.
void CheckConverted(const std::optional<std::string>& result, std::string_view built,
                    std::string_view input) {
  if (!result) {
    bool readable = rt::IsNumericText(built);
    if (readable) {
      try {
        static_cast<void>(rt::DoubleToText(rt::TextToDouble(built)));
      } catch (const rt::Error&) {
        readable = false;  // beyond a Double's range
      }
    }
    Require(!readable, "nullopt for a text the conversion reads", input);
    return;
  }
  Require(rt::IsNumericText(*result), "converted result is a number", input);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string_view text = input.substr(1);
  const bool valid = ValidUtf8(text);
  const int key = data[0] % 16;
  try {
    if (key < 10) {
      const std::optional<std::string> r = zeko::AppendDigit(text, key);
      const std::string built = std::string(text) + static_cast<char>('0' + key);
      if (key == 0 && rt::utf8::length(text) != 1) {
        Require(r == built, "a 0 on a text not one character long is appended as it is", input);
      } else {
        CheckConverted(r, built, input);
      }
    } else if (key == 10) {
      bool flag = true;
      const std::string r = zeko::AppendPoint(text, flag);
      const bool hasPoint = text.find('.') != std::string_view::npos;
      Require(r == (text.empty() || hasPoint ? std::string(text) : std::string(text) + "."),
              "AppendPoint adds a point to a text that is not empty and holds none", input);
      Require(flag == (r.find('.') != std::string::npos), "point flag follows the text", input);
    } else if (key == 11) {
      const std::string r = zeko::DropLastChar(text);
      Require(StartsWith(text, r), "DropLastChar keeps a prefix", input);
      // Fields only ever hold valid UTF-8 (the front end hands over Qt's text); on stray bytes
      // the rule need only keep a prefix.
      if (valid) {
        const int n = rt::utf8::length(text);
        Require(rt::utf8::length(r) == (n > 0 ? n - 1 : 0) && ValidUtf8(r),
                "DropLastChar drops one whole character", input);
      }
    } else if (key == 12) {
      const std::string r = zeko::CutAtPoint(text);
      Require(StartsWith(text, r) && r.find('.') == std::string::npos &&
                  (r.size() == text.size() || text[r.size()] == '.'),
              "CutAtPoint keeps what is before the first point", input);
      Require(!valid || ValidUtf8(r), "CutAtPoint keeps UTF-8 whole", input);
    } else {
      const std::optional<std::string> r = zeko::ToggleSign(text);
      if (text.empty()) {
        Require(r == "", "ToggleSign of an empty text", input);
      } else if (text.front() == '-') {
        Require(r == text.substr(1), "ToggleSign drops a leading minus without converting", input);
      } else {
        CheckConverted(r, "-" + std::string(text), input);
        Require(!r || *r == "0" || r->front() == '-', "ToggleSign makes a value negative", input);
      }
    }
  } catch (...) {
    Require(false, "a keypad rule threw", input);
  }
  return 0;
}
