// The shop's details for its receipts, and where receipts go: a small settings file of its own,
// ZekoShop.txt beside the program.
//
// The file is UTF-8 text, one "key=value" per line (CR LF written; LF or CR LF read; a leading
// byte-order mark, empty lines and lines starting with "#" skipped). A value runs to the line's
// end and keeps its spaces. Keys:
//
//   name=さくら商店               the shop's name
//   registration=T1234567890123    the invoice registration number: "T" and 13 digits
//   line=東京都千代田区1-2-3      an address or phone line; repeated, in order
//   closing=ありがとうございました  the receipt's last line
//   output=escpos-network          escpos-network, escpos-device, pdf or printer
//   host=192.168.1.50              escpos-network: the printer's address or name
//   port=9100                      escpos-network: 1 to 65535
//   device=/dev/usb/lp0            escpos-device: a USB printer's or a serial port's device
//   baud=19200                     escpos-device: a serial port's speed; 0 leaves it as it is
//   paper=80                       80 (48 columns) or 58 (32 columns)
//   drawer=on                      on or off: open the cash drawer after each receipt
//   tender=クレジット=カード        a tender the shop takes, as the record names it, and the
//                                  shop's own name for it (optional); repeated, in the order
//                                  of the keys. Without any, every tender the till knows.
//
// Unknown keys are skipped, so a file of a later zeko still reads; a key given twice takes its
// last value (line= excepted). The file goes through rt::ReadWholeFile and rt::ReplaceWholeFile:
// regular files only, at most rt::kMaxFileBytes, replaced atomically under its lock file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/platform/printer.h"

namespace zeko {

inline constexpr std::string_view kShopFileName = "ZekoShop.txt";
inline constexpr std::string_view kDefaultClosing = "ありがとうございました";

enum class ReceiptOutput { Pdf, SystemPrinter, EscPosNetwork, EscPosDevice };
enum class Paper { Mm80, Mm58 };

struct ShopDetails {
  std::string name;
  std::string registration;
  std::vector<std::string> lines;
  std::string closing = std::string(kDefaultClosing);
  ReceiptOutput output = ReceiptOutput::Pdf;
  std::string host;
  std::uint16_t port = 9100;
  std::string device;  // UTF-8
  std::uint32_t baud = 0;
  Paper paper = Paper::Mm80;
  bool drawer = false;
  // The tenders taken: the record's word for each and the shop's name ("" for the word itself).
  std::vector<std::pair<std::string, std::string>> tenders;
  friend bool operator==(const ShopDetails&, const ShopDetails&) = default;
};

// The serial speeds the dialog offers and the platform sets.
inline constexpr std::uint32_t kSerialSpeeds[] = {1200,  2400,  4800,   9600,  19200,
                                                  38400, 57600, 115200, 230400};

int Columns(Paper paper);  // 48 or 32
// The roll's width in millimetres: 80 or 58.
int PaperMillimetres(Paper paper);

// "T" followed by exactly 13 ASCII digits.
bool IsRegistrationNumber(std::string_view text);
// What an operator types, in the number's form: full-width letters and digits made half-width,
// a lower-case "t" upper-case, spaces and hyphens between the digits left out. Anything else is
// kept, so the check still refuses it.
std::string NormalizeRegistration(std::string_view text);
inline constexpr std::string_view kBadRegistration =
    "登録番号は「T」と13桁の数字で入力してください（例: T1234567890123）。";

// What is wrong with the details for the chosen output, each in Japanese; empty when nothing.
// An empty registration number is allowed (a shop not registered for invoices).
std::vector<std::string> CheckShopDetails(const ShopDetails& details);

struct ShopParse {
  ShopDetails details;
  std::vector<std::string> problems;  // "3 行目: ..." for each value that was not taken
};
ShopParse ParseShopDetails(std::string_view bytes);
// The file's bytes. A line break inside a value becomes a space: a value is always one line.
std::string FormatShopDetails(const ShopDetails& details);

// The tenders as one text to edit: "現金、クレジット=カード、QR" (a word, and after "=" the shop's
// name for it), and back; "、" or "," between them. Empty is every tender the till knows.
std::string TendersText(const ShopDetails& details);
std::vector<std::pair<std::string, std::string>> ParseTendersText(std::string_view text);

// Where the chosen ESC/POS output points.
platform::PrinterAddress AddressOf(const ShopDetails& details);

struct ShopLoad {
  ShopDetails details;  // the defaults when the file is missing or cannot be read
  int error = 0;        // 0, or the runtime's error number (53 missing, 75, 76, kFileTooLarge)
  std::vector<std::string> problems;
};
ShopLoad LoadShopDetails(const std::filesystem::path& file);
// 0 when saved, else the runtime's error number; the old file is then untouched.
int SaveShopDetails(const std::filesystem::path& file, const ShopDetails& details);
// The operator's message for a load or save that failed; "" for 0. A missing file is no fault
// on a load (the shop has not been set up yet), so the caller shows nothing for it there.
std::string ShopFileMessage(int error, bool saving);

}  // namespace zeko
