// What a fuzz target does when a property fails: say which and on what, then abort so that
// libFuzzer keeps the input as a crash file.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace zeko::fuzz {

inline void Require(bool ok, const char* what, std::string_view input) {
  if (ok) return;
  std::fprintf(stderr, "property failed: %s\ninput (%zu bytes): \"", what, input.size());
  for (const char c : input) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b < 0x7F && b != '"' && b != '\\') {
      std::fputc(b, stderr);
    } else {
      std::fprintf(stderr, "\\x%02X", b);
    }
  }
  std::fputs("\"\n", stderr);
  std::abort();
}

}  // namespace zeko::fuzz
