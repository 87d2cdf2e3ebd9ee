/*
 * Turns the shop's receipt settings into key=value text and back, checks them, and loads and saves
 * them. Loading parses the file line by line over a default ShopDetails and collects a problem
 * text for a refused value instead of stopping; saving formats the struct and replaces the file.
 * The parser and the formatter share kOutputs and must agree on the keys, since one reads back
 * what the other writes. CheckShopDetails judges a filled struct for its chosen output, and
 * neither loading nor saving calls it. Runtime file errors come back as numbers, which
 * ShopFileMessage turns into text for the operator.
 */
#include "settings/shop_details.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "runtime/error.h"
#include "runtime/files.h"

namespace zeko {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Read in both directions, by OutputName when writing and by the parser when reading, so a new
// output needs a row here to survive a save and a load.
constexpr std::pair<ReceiptOutput, std::string_view> kOutputs[] = {
    {ReceiptOutput::Pdf, "pdf"},
    {ReceiptOutput::SystemPrinter, "printer"},
    {ReceiptOutput::EscPosNetwork, "escpos-network"},
    {ReceiptOutput::EscPosDevice, "escpos-device"},
};

std::string_view OutputName(ReceiptOutput output) {
  for (const auto& [o, name] : kOutputs) {
    if (o == output) return name;
  }
  return "pdf";
}

template <typename T>
bool ParseNumber(std::string_view text, T& out) {
  // The whole text must be one number that fits T: "9100 " stops before the space and fails, and
  // "70000" overflows a 16-bit port.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

// A break left in a value would make its tail a line of its own when the file is read back. Each
// character is replaced singly, so CR LF becomes two spaces.
std::string OneLine(std::string_view value) {
  std::string out(value);
  std::replace(out.begin(), out.end(), '\r', ' ');
  std::replace(out.begin(), out.end(), '\n', ' ');
  return out;
}

// 0 is not in the list, so callers that allow it test for it themselves.
bool KnownSpeed(std::uint32_t baud) {
  return std::find(std::begin(kSerialSpeeds), std::end(kSerialSpeeds), baud) !=
         std::end(kSerialSpeeds);
}

}  // namespace

int Columns(Paper paper) {
  return paper == Paper::Mm58 ? 32 : 48;
}

int PaperMillimetres(Paper paper) {
  return paper == Paper::Mm58 ? 58 : 80;
}

bool IsRegistrationNumber(std::string_view text) {
  // The size test comes first, so an empty text never reaches text[0].
  return text.size() == 14 && text[0] == 'T' &&
         std::all_of(text.begin() + 1, text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Works in two passes: widths first, then separators and the "t", so a full-width hyphen or "ｔ" is
// already ASCII when the second pass looks for it.
std::string NormalizeRegistration(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    // Full-width forms U+FF01..U+FF5E are EF BC 81..EF BD 9E; the ideographic space E3 80 80.
    if (text.substr(i, 3) == "\xE3\x80\x80") {
      i += 3;
      continue;
    }
    if (i + 3 <= text.size() && static_cast<unsigned char>(text[i]) == 0xEF &&
        (static_cast<unsigned char>(text[i + 1]) == 0xBC ||
         static_cast<unsigned char>(text[i + 1]) == 0xBD)) {
      // Full-width "Ｔ" is EF BC B4: 0 * 64 + 0x34 = 0x34, and adding 0x20 gives 0x54, "T". With BD
      // as the second byte the code starts at 64, so EF BD 94 gives 0x54 and then 0x74, "t".
      const unsigned code = (static_cast<unsigned char>(text[i + 1]) - 0xBC) * 64u +
                            (static_cast<unsigned char>(text[i + 2]) - 0x80u);
      // U+FF00 + code; U+FF01..U+FF5E are ASCII 0x21..0x7E.
      if (code >= 1 && code <= 0x5E) {
        out += static_cast<char>(code + 0x20);
        i += 3;
        continue;
      }
    }
    // Other characters are copied byte by byte; half-width katakana, from code 0x61 up, also end
    // here unchanged.
    out += text[i];
    ++i;
  }
  std::string kept;
  for (const char c : out) {
    if (c == ' ' || c == '-') continue;
    kept += c == 't' ? 'T' : c;
  }
  return kept;
}

std::vector<std::string> CheckShopDetails(const ShopDetails& details) {
  std::vector<std::string> problems;
  if (!details.registration.empty() && !IsRegistrationNumber(details.registration)) {
    problems.emplace_back(kBadRegistration);
  }
  // Only the chosen output's fields are checked, so an empty host does not matter while receipts
  // go to PDF.
  if (details.output == ReceiptOutput::EscPosNetwork) {
    if (details.host.empty()) problems.emplace_back("プリンターのアドレスを入力してください。");
    if (details.port == 0) problems.emplace_back("ポート番号は 1 から 65535 で入力してください。");
  }
  if (details.output == ReceiptOutput::EscPosDevice) {
    if (details.device.empty()) problems.emplace_back("プリンターの装置を入力してください。");
    if (details.baud != 0 && !KnownSpeed(details.baud)) {
      problems.emplace_back("通信速度 " + std::to_string(details.baud) + " は使えません。");
    }
  }
  return problems;
}

ShopParse ParseShopDetails(std::string_view bytes) {
  ShopParse parse;
  ShopDetails& d = parse.details;
  if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    bytes.remove_prefix(kByteOrderMark.size());
  }
  // Counts skipped lines too, so the number in a problem matches the line in a text editor.
  int number = 0;
  while (!bytes.empty()) {
    ++number;
    const std::size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    // The last line may lack a line feed. Then end is npos, and end + 1 would wrap to 0, remove
    // nothing and loop forever.
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    // Splits at the first "=" only, so a value may hold more of them, as a tender with a shop name
    // does.
    const std::size_t eq = line.find('=');
    auto problem = [&](std::string_view what) {
      parse.problems.push_back(std::to_string(number) + " 行目: " + std::string(what));
    };
    if (eq == std::string_view::npos) {
      problem("「名前=値」の形ではありません");
      continue;
    }
    const std::string_view key = line.substr(0, eq);
    const std::string_view value = line.substr(eq + 1);
    if (key == "name") {
      d.name = value;
    } else if (key == "registration") {
      // Kept even when malformed, unlike a bad port or speed, so CheckShopDetails reports it
      // again.
      d.registration = value;
      if (!value.empty() && !IsRegistrationNumber(value)) problem(kBadRegistration);
    } else if (key == "line") {
      d.lines.emplace_back(value);
    } else if (key == "closing") {
      d.closing = value;
    } else if (key == "output") {
      const auto* it = std::find_if(std::begin(kOutputs), std::end(kOutputs),
                                    [&](const auto& o) { return o.second == value; });
      if (it == std::end(kOutputs)) {
        problem("出力先 " + std::string(value) + " は使えません");
      } else {
        d.output = it->first;
      }
    } else if (key == "host") {
      d.host = value;
    } else if (key == "port") {
      // Parsed into a local, so a refused value leaves the port as it was: the default or an
      // earlier line's.
      std::uint16_t port = 0;
      if (!ParseNumber(value, port) || port == 0) {
        problem("ポート番号 " + std::string(value) + " は使えません");
      } else {
        d.port = port;
      }
    } else if (key == "device") {
      d.device = value;
    } else if (key == "baud") {
      std::uint32_t baud = 0;
      if (!ParseNumber(value, baud) || (baud != 0 && !KnownSpeed(baud))) {
        problem("通信速度 " + std::string(value) + " は使えません");
      } else {
        d.baud = baud;
      }
    } else if (key == "paper") {
      if (value == "80" || value == "58") {
        d.paper = value == "58" ? Paper::Mm58 : Paper::Mm80;
      } else {
        problem("用紙幅 " + std::string(value) + " は使えません（80 か 58）");
      }
    } else if (key == "tender") {
      // A second split, inside the value: "クレジット=カード" gives the word and the shop's name. Without
      // an "=", named is npos, the word is the whole value and the name is empty.
      const std::size_t named = value.find('=');
      const std::string_view word = value.substr(0, named);
      if (word.empty()) {
        problem("支払方法の名前がありません");
      } else {
        d.tenders.emplace_back(
            word, named == std::string_view::npos ? std::string_view() : value.substr(named + 1));
      }
    } else if (key == "drawer") {
      if (value == "on" || value == "off") {
        d.drawer = value == "on";
      } else {
        problem("drawer は on か off です");
      }
    }
  }
  return parse;
}

namespace {

// A tender as the file and the dialog write it: its word, and "=" and the shop's name if it has
// one.
std::string TenderText(const std::pair<std::string, std::string>& tender) {
  std::string text = tender.first;
  if (!tender.second.empty()) {
    text += '=';
    text += tender.second;
  }
  return text;
}

}  // namespace

// Empty values are written too. An emptied closing line must appear as "closing=", or the next
// load would bring back the default text.
std::string FormatShopDetails(const ShopDetails& d) {
  std::string out;
  auto put = [&out](std::string_view key, std::string_view value) {
    out += key;
    out += '=';
    out += OneLine(value);
    out += "\r\n";
  };
  out += "# zeko: 店舗情報とレシートの出力先 (UTF-8)\r\n";
  put("name", d.name);
  put("registration", d.registration);
  // One line per entry, in vector order; the parser appends them in the same order.
  for (const std::string& line : d.lines) put("line", line);
  put("closing", d.closing);
  put("output", OutputName(d.output));
  put("host", d.host);
  put("port", std::to_string(d.port));
  put("device", d.device);
  put("baud", std::to_string(d.baud));
  put("paper", d.paper == Paper::Mm58 ? "58" : "80");
  put("drawer", d.drawer ? "on" : "off");
  for (const auto& tender : d.tenders) put("tender", TenderText(tender));
  return out;
}

std::string TendersText(const ShopDetails& d) {
  std::string out;
  for (const auto& tender : d.tenders) {
    if (!out.empty()) out += "、";
    out += TenderText(tender);
  }
  return out;
}

std::vector<std::pair<std::string, std::string>> ParseTendersText(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> tenders;
  auto trimmed = [](std::string_view t) {
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    return t;
  };
  constexpr std::string_view kComma = "、";
  while (!text.empty()) {
    // A separator that is absent gives npos, the largest value, so the minimum is the nearer one,
    // or npos when neither is left.
    const std::size_t comma = std::min(text.find(','), text.find(kComma));
    const std::string_view item = trimmed(text.substr(0, comma));
    // Skips the item and its separator, which is three bytes for "、" and one for ",": "A、B" drops
    // 4 bytes, "A,B" drops 2.
    text.remove_prefix(comma == std::string_view::npos
                           ? text.size()
                           : comma + (text.substr(comma).starts_with(kComma) ? kComma.size() : 1));
    // Doubled or trailing separators leave blank items, which add no tender.
    if (item.empty()) continue;
    const std::size_t named = item.find('=');
    tenders.emplace_back(trimmed(item.substr(0, named)), named == std::string_view::npos
                                                             ? std::string_view()
                                                             : trimmed(item.substr(named + 1)));
  }
  return tenders;
}

// Meant for the two ESC/POS outputs: anything but EscPosDevice, PDF included, yields a network
// address.
platform::PrinterAddress AddressOf(const ShopDetails& d) {
  platform::PrinterAddress a;
  if (d.output == ReceiptOutput::EscPosDevice) {
    a.kind = platform::PrinterAddress::Kind::Device;
    // Going through u8string makes the path read the bytes as UTF-8; a plain string would be taken
    // in the platform's own narrow encoding.
    a.device = std::filesystem::path(std::u8string(d.device.begin(), d.device.end()));
    a.baud = d.baud;
  } else {
    a.kind = platform::PrinterAddress::Kind::Network;
    a.host = d.host;
    a.port = d.port;
  }
  return a;
}

// A file that was read but holds bad values gives error 0 with problems filled, so callers need to
// look at both.
ShopLoad LoadShopDetails(const std::filesystem::path& file) {
  ShopLoad load;
  try {
    // If reading throws, load.details has not been touched yet and still holds the defaults.
    ShopParse parse = ParseShopDetails(rt::ReadWholeFile(file));
    load.details = std::move(parse.details);
    load.problems = std::move(parse.problems);
  } catch (const rt::Error& e) {
    load.error = e.number();
  }
  return load;
}

// Writes the details as given; a caller that wants them valid runs CheckShopDetails first.
int SaveShopDetails(const std::filesystem::path& file, const ShopDetails& details) {
  try {
    rt::ReplaceWholeFile(file, FormatShopDetails(details));
  } catch (const rt::Error& e) {
    return e.number();
  }
  return 0;
}

std::string ShopFileMessage(int error, bool saving) {
  const std::string file(kShopFileName);
  const std::string verb = saving ? "保存できませんでした" : "読み込めませんでした";
  switch (error) {
    case 0:
      return "";
    // This text does not use the verb, so it reads the same for a load and a save.
    case rt::kFileNotFound:
      return "店舗情報のファイル " + file + " がありません。";
    case rt::kPathNotFound:
      return "店舗情報のファイル " + file + " の場所がありません。" + verb + "。";
    case rt::kFileTooLarge:
      return "店舗情報のファイル " + file + " が大きすぎるため" + verb + "（" +
             std::to_string(rt::kMaxFileBytes) + " バイトまで）。";
    default:
      return "店舗情報のファイル " + file + " を" + verb + "（エラー番号： " +
             std::to_string(error) + "）。";
  }
}

}  // namespace zeko
