// Text lengths and positions count characters, not bytes: the operator may type full-width
// characters into a field, and BACK must drop a whole one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zeko::rt::utf8 {

inline bool isContinuation(unsigned char c) {
  return (c & 0xC0) == 0x80;
}

// Byte offset of the character at position pos (from 0); the size for pos past the end.
inline std::size_t offset(std::string_view s, int pos) {
  std::size_t i = 0;
  for (int n = 0; i < s.size() && n < pos; ++n) {
    ++i;
    while (i < s.size() && isContinuation(static_cast<unsigned char>(s[i]))) ++i;
  }
  return i;
}

inline int length(std::string_view s) {
  int n = 0;
  for (char c : s) n += isContinuation(static_cast<unsigned char>(c)) ? 0 : 1;
  return n;
}

inline std::string substr(std::string_view s, int pos, int count) {
  if (pos < 0 || count <= 0) return {};
  const std::size_t from = offset(s, pos);
  const std::size_t to = from + offset(s.substr(from), count);
  return std::string(s.substr(from, to - from));
}

inline std::vector<std::string> split(std::string_view s) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < s.size();) {
    std::size_t j = i + 1;
    while (j < s.size() && isContinuation(static_cast<unsigned char>(s[j]))) ++j;
    out.emplace_back(s.substr(i, j - i));
    i = j;
  }
  return out;
}

// The code point of one UTF-8 character; malformed input gives its first byte.
inline int codePoint(std::string_view ch) {
  if (ch.empty()) return 0;
  const auto b0 = static_cast<unsigned char>(ch[0]);
  int extra = b0 >= 0xF0 ? 3 : b0 >= 0xE0 ? 2 : b0 >= 0xC0 ? 1 : 0;
  if (static_cast<std::size_t>(extra) + 1 != ch.size()) return b0;
  int cp = extra == 0 ? b0 : b0 & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k)
    cp = (cp << 6) | (static_cast<unsigned char>(ch[static_cast<std::size_t>(k)]) & 0x3F);
  return cp;
}

}  // namespace zeko::rt::utf8
