// What each keypad key does to a field's text, as plain functions on values; both keypads use
// them. Lengths count characters, not bytes.
//
// The digit and sign keys re-read the text as a number, and the keys can build texts that are
// none ("-."). Those functions then give nullopt: the key does nothing and says nothing.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zeko {

// A 0 is added as typed ("12." then 0 is "12.0") unless the text is one character long; that
// case and every other digit go through the number ("0" then 5 is "5", "." then 0 is "0").
std::optional<std::string> AppendDigit(std::string_view text, int digit);
// One point at most, and none on an empty text; flag tells afterwards whether there is one.
std::string AppendPoint(std::string_view text, bool& flag);
std::string DropLastChar(std::string_view text);
// Everything up to the point: the Cut key, and how the discount and the tax drop a fraction.
std::string CutAtPoint(std::string_view text);
// Takes a leading "-" away as it is; adds one in front and re-reads the number otherwise.
std::optional<std::string> ToggleSign(std::string_view text);
// What the C key leaves.
inline constexpr std::string_view kClearedText = "0";

}  // namespace zeko
