/*
 * Walks the bytes once and sorts them into commands and runs of printed text. A run collects until
 * a command, a line feed or the end of the input flushes it, and the Kanji mode in force at that
 * moment decides whether it is converted from Shift-JIS. Unexpected bytes become entries in the
 * command list and reading goes on.
 */
#include "support/escpos_decoder.h"

#include <cstdio>

#include "runtime/platform/printer.h"

namespace zeko::test {

namespace {

std::string Hex(unsigned char b) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "0x%02X", b);
  return buffer;
}

// The gap between the two ranges, 0xA0 to 0xDF, holds the half-width katakana, which are single
// bytes in Shift-JIS and must not swallow the byte after them.
bool IsLead(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

}  // namespace

DecodedReceipt DecodeEscPos(std::string_view bytes) {
  DecodedReceipt out;
  bool kanji = false;
  bool seenJapanese = false;
  std::string run;  // printed bytes since the last command
  auto flush = [&] {
    if (run.empty()) return;
    out.commands.emplace_back("TEXT");
    out.text += kanji ? platform::ShiftJisToUtf8(run) : run;
    run.clear();
  };
  auto command = [&](std::string name) {
    // Flushing first puts the TEXT entry ahead of the command that ended the run.
    flush();
    out.commands.push_back(std::move(name));
  };
  // A command's numeric parameters, checked for being there at all.
  auto params = [&](std::size_t& i, std::size_t count, std::string name) {
    // `i` is the caller's index and is left on the last parameter read, so the main loop's own
    // step lands on the next byte. ESC p followed by a lone 0 gives "ESC p 0 (cut short)".
    for (std::size_t k = 0; k < count; ++k) {
      if (i + 1 >= bytes.size()) return command(name + " (cut short)");
      name += " " + std::to_string(static_cast<unsigned char>(bytes[++i]));
    }
    command(name);
  };
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    const unsigned char next = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0;
    if (b == 0x1B || b == 0x1C || b == 0x1D) {
      const std::string prefix = b == 0x1B ? "ESC " : b == 0x1C ? "FS " : "GS ";
      ++i;
      if (i >= bytes.size()) {
        command(prefix + "(cut short)");
        break;
      }
      const std::string name = prefix + static_cast<char>(next);
      // The commands with one parameter byte: ESC t, ESC d, FS C, FS !, GS !.
      const bool oneParameter = (b == 0x1B && (next == 't' || next == 'd')) ||
                                (b == 0x1C && (next == 'C' || next == '!')) ||
                                (b == 0x1D && next == '!');
      if (b == 0x1B && next == '@') {
        command(name);
      } else if (oneParameter) {
        params(i, 1, name);
      } else if (b == 0x1B && next == 'p') {
        params(i, 3, name);
      } else if (b == 0x1C && next == '&') {
        command(name);
        // The mode changes only after command() has flushed, because the pending run was printed
        // under the old mode.
        kanji = true;
      } else if (b == 0x1C && next == '.') {
        command(name);
        kanji = false;
      } else if (b == 0x1D && next == 'V') {
        // GS V m, and GS V m n for the feeding forms 65 and 66.
        const bool feeds = i + 1 < bytes.size() && (bytes[i + 1] == 65 || bytes[i + 1] == 66);
        // The count includes m itself: 1 reads as "GS V 1", while 66 0 reads as "GS V 66 0".
        params(i, feeds ? 2 : 1, name);
      } else {
        command("BYTE " + Hex(b) + " " + Hex(next));
      }
      continue;
    }
    if (b == '\n') {
      flush();
      out.text += '\n';
      continue;
    }
    if (b >= 0x80) {
      if (!seenJapanese) {
        // Copied before any flush, so ASCII text still waiting in the run is not in this list as
        // TEXT.
        out.commandsBeforeFirstJapanese = out.commands;
        seenJapanese = true;
      }
      if (!kanji) {
        command("BYTE " + Hex(b) + " outside Kanji mode");
        continue;
      }
      // The pair is taken whole because a second byte can lie in the ASCII range: 0x95 0x5C is one
      // character, not a lead byte and a backslash. A lead byte that ends the input goes into the
      // run alone.
      if (IsLead(b) && i + 1 < bytes.size()) {
        run += bytes.substr(i, 2);
        ++i;
        continue;
      }
    } else if (b < 0x20) {
      command("BYTE " + Hex(b));
      continue;
    }
    run += static_cast<char>(b);
  }
  // Text that no line feed or command follows is still waiting in the run here and would otherwise
  // be lost.
  flush();
  return out;
}

}  // namespace zeko::test
