#include "record/escpos.h"

#include <array>
#include <utility>

namespace zeko::record {

namespace {

using namespace std::string_view_literals;

constexpr std::string_view kInit = "\x1B\x40"sv;                        // ESC @
constexpr std::string_view kKatakanaTable = "\x1B\x74\x01"sv;           // ESC t 1
constexpr std::string_view kShiftJis = "\x1C\x43\x01"sv;                // FS C 1
constexpr std::string_view kKanjiOn = "\x1C\x26"sv;                     // FS &
constexpr std::string_view kKanjiOff = "\x1C\x2E"sv;                    // FS .
constexpr std::string_view kLarge = "\x1D\x21\x11\x1C\x21\x0C"sv;       // GS ! 0x11, FS ! 0x0C
constexpr std::string_view kNormal = "\x1D\x21\x00\x1C\x21\x00"sv;      // GS ! 0, FS ! 0
constexpr std::string_view kFeedAndCut = "\x1B\x64\x04\x1D\x56\x01"sv;  // ESC d 4, GS V 1
constexpr std::string_view kDrawerPulse = "\x1B\x70\x00\x19\xFA"sv;     // ESC p 0 25 250

// JIS's code point and code page 932's for the same printed character.
constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kFolds{{
    {"\u2212", "\uFF0D"},  // minus sign
    {"\u301C", "\uFF5E"},  // wave dash
    {"\u2016", "\u2225"},  // double vertical line
    {"\u2014", "\u2015"},  // em dash
    {"\u00A2", "\uFFE0"},  // cent
    {"\u00A3", "\uFFE1"},  // pound
    {"\u00AC", "\uFFE2"},  // not
    {"\u00A5", "\uFFE5"},  // yen: 0x5C prints as a backslash without an international set
}};

std::size_t CharLength(std::string_view s, std::size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  std::size_t n = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
  if (i + n > s.size()) n = 1;
  return n;
}

bool AllAscii(std::string_view s) {
  for (const char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// Whether a character's bytes are ones a receipt printer's Kanji mode prints as that character:
// JIS X 0208 in Shift-JIS, and half-width katakana. Code page 932 has more (NEC's row 13 with
// ① and ㈱ at 87xx, the IBM kanji such as 髙 at FA..FC and ED..EE) that the printer's set lacks;
// sent raw they print as whatever its font holds there.
bool InPrinterSet(std::string_view bytes) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  if (bytes.size() == 1) return lead < 0x80 || (lead >= 0xA1 && lead <= 0xDF);
  if (bytes.size() != 2) return false;
  return (lead >= 0x81 && lead <= 0x84) || (lead >= 0x88 && lead <= 0x9F) ||
         (lead >= 0xE0 && lead <= 0xEA);
}

}  // namespace

std::string FoldForCodePage932(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t n = CharLength(utf8, i);
    const std::string_view c = utf8.substr(i, n);
    std::string_view folded = c;
    for (const auto& [jis, cp932] : kFolds) {
      if (c == jis) folded = cp932;
    }
    out += folded;
    i += n;
  }
  return out;
}

std::string InCodePage(std::string_view utf8, const CodePage& codePage) {
  const std::optional<std::string> mark = codePage(kUnprintableMark);
  const std::string folded = FoldForCodePage932(utf8);
  std::string out;
  for (std::size_t i = 0; i < folded.size();) {
    const std::size_t n = CharLength(folded, i);
    const std::string_view c = std::string_view(folded).substr(i, n);
    if (n == 1 && static_cast<unsigned char>(c[0]) < 0x80) {
      out += c;  // ASCII is the same in every code page a receipt printer speaks
    } else if (const std::optional<std::string> bytes = codePage(c);
               bytes && !bytes->empty() && InPrinterSet(*bytes)) {
      out += *bytes;
    } else {
      out += mark.value_or("?");
    }
    i += n;
  }
  return out;
}

std::string EscPosBytes(std::span<const ReceiptLine> lines, const CodePage& codePage,
                        bool drawerPulse) {
  std::string out;
  out += kInit;
  out += kKatakanaTable;
  out += kShiftJis;
  for (const ReceiptLine& line : lines) {
    const bool large = line.style == ReceiptLine::Style::Large;
    if (large) out += kLarge;
    if (AllAscii(line.text)) {
      out += line.text;
    } else {
      out += kKanjiOn;
      out += InCodePage(line.text, codePage);
      out += kKanjiOff;
    }
    out += '\n';
    if (large) out += kNormal;
  }
  out += kFeedAndCut;
  if (drawerPulse) out += kDrawerPulse;
  return out;
}

}  // namespace zeko::record
