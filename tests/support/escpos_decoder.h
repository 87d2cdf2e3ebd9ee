// Reads ESC/POS bytes back as a printer would: the commands in order, and the paper's text with
// Kanji-mode bytes turned from Shift-JIS into UTF-8 by the platform layer. A byte beyond ASCII
// outside Kanji mode, or a command this program does not send, is named as such, so that a test
// sees it instead of a decoder guessing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zeko::test {

struct DecodedReceipt {
  // "ESC @", "FS C 1", "FS &", "FS .", "GS ! 17", "ESC d 4", "GS V 1", "ESC p 0 25 250", and
  // "TEXT" where a run of printed text stands; "BYTE 0x.." for anything else.
  std::vector<std::string> commands;
  std::string text;  // what the paper shows, "\n" for each line feed
  // The commands before the first character beyond ASCII.
  std::vector<std::string> commandsBeforeFirstJapanese;
};

DecodedReceipt DecodeEscPos(std::string_view bytes);

}  // namespace zeko::test
