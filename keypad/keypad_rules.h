// The keypad's text rules: pure operations on a field's text, shared by the register and the
// settings keypads. Lengths and positions count characters.
//
// AppendDigit and ToggleSign convert the text they build; when it is no number ("-." and the
// like, which the keys themselves can build) they give nullopt and the key leaves the field as
// it was, silently: a key never shows a message.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zeko {

// A 0 on a text that is not exactly one character long is appended as it is; any other digit,
// or any digit on a one-character text, rewrites the whole text through the number conversion
// ("0" then 5 gives "5", "12." then 0 gives "12.0", "." then 0 gives "0").
std::optional<std::string> AppendDigit(std::string_view text, int digit);
// Adds "." to a text that is not empty and holds none; the flag says whether the text holds a
// point afterwards (false for an empty text).
std::string AppendPoint(std::string_view text, bool& flag);
std::string DropLastChar(std::string_view text);
// The characters before the first "."; also how the discount and tax drop the fraction.
std::string CutAtPoint(std::string_view text);
// Removes a leading "-" without converting the rest; otherwise puts "-" in front and converts.
std::optional<std::string> ToggleSign(std::string_view text);
// The C key.
inline constexpr std::string_view kClearedText = "0";

}  // namespace zeko
