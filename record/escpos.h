// The ESC/POS bytes of a laid-out receipt. Pure: the code page conversion is given by the
// caller (platform::ToShiftJis in the program, a table in tests).
//
// The printer is reset (ESC @), set to the katakana table for half-width kana (ESC t 1) and to
// Shift-JIS for Kanji mode (FS C 1). A line with any character beyond ASCII is sent between
// FS & (Kanji mode on) and FS . (off). The large title is double width and height (GS ! and
// FS ! for its Kanji). At the end the paper is fed past the cutter and cut (ESC d 4, GS V 1), and
// where asked the cash drawer's pulse follows (ESC p 0: pin 2, 50 ms on, 500 ms off).
//
// A character the code page cannot hold prints as kUnprintableMark (〓, the typesetter's mark for
// a missing character; two columns like the character it stands for), never dropped.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "record/receipt.h"

namespace zeko::record {

inline constexpr std::string_view kUnprintableMark = "〓";

// One character (or a short run) of UTF-8 to the printer's code page; nullopt when it cannot.
using CodePage = std::function<std::optional<std::string>(std::string_view utf8)>;

// Forms that JIS and code page 932 spell with different code points (U+2212 MINUS SIGN and
// U+FF0D, the wave dash and U+FF5E, ...) turned into code page 932's, so that "−10%" prints.
std::string FoldForCodePage932(std::string_view utf8);

// The text in the code page, character by character, kUnprintableMark for each one it cannot
// hold ("?" should the mark itself be missing).
std::string InCodePage(std::string_view utf8, const CodePage& codePage);

std::string EscPosBytes(std::span<const ReceiptLine> lines, const CodePage& codePage,
                        bool drawerPulse);

}  // namespace zeko::record
