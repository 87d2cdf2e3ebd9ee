#include "keypad/keypad_rules.h"

#include "runtime/error.h"
#include "runtime/numeric.h"
#include "runtime/utf8.h"

namespace zeko {

namespace {

// The number conversion the keys rewrite a text with; nullopt where it cannot read it.
std::optional<std::string> Renumbered(std::string_view text) {
  if (!rt::IsNumericText(text)) return std::nullopt;
  try {
    return rt::DoubleToText(rt::TextToDouble(text));
  } catch (const rt::Error&) {
    return std::nullopt;  // beyond a Double's range
  }
}

}  // namespace

std::optional<std::string> AppendDigit(std::string_view text, int digit) {
  std::string built(text);
  built += rt::LongToText(digit);
  // Zeros keyed after a point must stay, so a plain 0 is appended without a conversion.
  if (digit == 0 && rt::utf8::length(text) != 1) return built;
  return Renumbered(built);
}

std::string AppendPoint(std::string_view text, bool& flag) {
  flag = false;
  if (text.empty()) return std::string();
  flag = text.find('.') != std::string_view::npos;
  if (flag) return std::string(text);
  flag = true;
  return std::string(text) + ".";
}

std::string DropLastChar(std::string_view text) {
  const int n = rt::utf8::length(text);
  return rt::utf8::substr(text, 0, n - 1);
}

std::string CutAtPoint(std::string_view text) {
  // "." is ASCII and never part of a multi-byte character, so a byte search finds it.
  return std::string(text.substr(0, text.find('.')));
}

std::optional<std::string> ToggleSign(std::string_view text) {
  if (text.empty()) return std::string();
  if (text.front() == '-') return std::string(text.substr(1));
  std::string negated = "-";
  negated += text;
  return Renumbered(negated);
}

}  // namespace zeko
