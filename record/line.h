// One line of the sales record: its kinds, its CSV text and the one check that decides whether a
// text is a record line.
//
// The file is UTF-8 with a byte-order mark, CR LF line ends and a header row; a field is quoted
// as in RFC 4180 only where it holds a comma or a quote. Amounts are the texts the screens show
// (rt::MoneyToText), so the record says exactly what the operator saw.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "record/tenders.h"
#include "runtime/numeric.h"
#include "runtime/services.h"

namespace zeko::record {

enum class Kind {
  Sale,       // 売上: an amount registered into the total
  Clear,      // クリア: the total set to 0 (answered Yes)
  Start,      // 開始: the program started
  End,        // 終了: the program ended normally
  CarryOver,  // 引継: the last total of an instance that did not end put into the register
  Torn,       // 破損: written by a writer that found the line before it cut short
  PaidIn,  // 入金: cash put into the drawer (金額), with its reason (in the 引継元 column)
  PaidOut,  // 出金: cash taken out of the drawer (金額), with its reason (in the 引継元 column)
  Receipt,  // 領収書: a receipt given out, its number in 引継元 and its total beside the other
            // totals
  Void,     // 取消: a sale of the customer at the counter taken back out of the total
  Return,   // 返品: an item of an earlier sale taken back, its money paid back in cash
  Tender,   // 支払: what one tender took of a customer's total, tied to the customer's receipt
  Damaged,  // never written: a line the reader cannot take (cut short, or not a record line)
};

// "売上", "クリア", "開始", "終了", "引継", "破損", "入金", "出金", "領収書", "取消", "返品"; ""
// for Damaged.
std::string_view KindText(Kind kind);

enum class DiscountSource {
  None,    // no discount applied
  Preset,  // one of the three fixed-rate buttons (Line::preset says which)
  Typed,   // the rate typed into the discount field
};

// What a line's fields read as, worked out once by the one check (CheckLine): the readers take
// these and never read the texts again. A line made to be written has only its texts.
struct LineValues {
  rt::Money amount;      // 売上, 入金, 出金, 領収書, 取消, 返品: the amount
  rt::Money total;       // 合計金額 after the line
  rt::Money priorTotal;  // クリア, 引継: the total cleared or carried over
  // 売上 (and the 取消 or 返品 of one): the tax rate applied, in percent; nullopt without one (or
  // one too large to be a rate).
  std::optional<rt::Money> taxRate;
  // 売上: which key added the tax; None in older files, which did not say, and for any other word.
  rt::TaxKind taxKind = rt::TaxKind::None;
  std::optional<rt::Money> tendered;  // 領収書: お預かり, when one was entered
  std::int64_t receiptNumber = 0;     // 領収書, 支払: ParseReceiptNumber of its number
  // 支払: the tender (amount is what it took of the total, tendered what was handed over).
  std::optional<record::Tender> tender;
  friend bool operator==(const LineValues&, const LineValues&) = default;
};

struct Line {
  Kind kind = Kind::Damaged;
  std::string time;         // local, "2026-12-22T19:20:05+09:00"
  std::int64_t number = 0;  // counts the lines of a day's file from 1
  std::string instance;     // the running program that wrote it
  // 売上 only: what was keyed and what was applied to it.
  std::string keyed;         // the sales text before quantity, discount or tax changed it
  std::string quantity;      // the quantity applied; "" when none was
  std::string discountRate;  // "" when no discount was applied
  DiscountSource discountSource = DiscountSource::None;
  int preset = 0;       // 1 to 3 for a preset discount
  std::string taxRate;  // the percentage ("10") when 税込 was applied, else ""
  std::string taxKind;  // which rate: "標準" or "軽減"; "" without tax or in older files
  std::string amount;   // 売上: the amount registered (only sales, so the column sums to them)
  std::string total;    // 合計金額 after the line ("0" after a クリア)
  std::string fromInstance;  // 引継: the instance whose total was carried over
  // クリア: the total cleared; 引継: the total carried over. Older files kept it in 金額.
  std::string priorTotal;
  // 入金/出金: why the cash went in or out, kept in 引継元, which these kinds leave unused.
  std::string reason;
  // 領収書: the receipt's number (ReceiptNumberText), kept in 引継元; its total is `amount` and
  // お預かり, when one was entered, `keyed`. A reprint says 再発行 in 税区分.
  std::string receiptNumber;
  bool reprint = false;
  // 取消: the 番号 of the sale it takes back, in the day's file; 返品: the sale it takes back as
  // ReturnReference writes it ("2026-12-22.csv#12"). Both kept in 引継元. Their amount (the
  // sale's) stands beside the other totals and their 税率 and 税区分 are the sale's; a 返品's
  // slip number (receiptNumber) is kept in 入力金額.
  std::string reference;
  // 支払: the tender's word (TenderRow::name), in 支払方法; what it took of the total is `amount`
  // (in 支払額), what was handed over `keyed`, and the receipt's number `receiptNumber` (in
  // 領収書番号).
  std::string tender;
  std::string raw;    // Damaged: the line's text as found (without its line end)
  LineValues values;  // filled by ParseLine
  // Lines are equal by what they say: a line read back equals the one written.
  friend bool operator==(const Line& a, const Line& b);
};

// The columns of a line, in file order.
enum class Field : std::size_t {
  Time,
  Number,
  Instance,
  Kind,
  Keyed,
  Quantity,
  DiscountRate,
  DiscountSource,
  TaxRate,
  Amount,
  Total,
  FromInstance,
  TaxKind,
  PriorTotal,
  // Only the kinds that need them write these: every other line ends after PriorTotal.
  Tender,
  TenderAmount,
  ReceiptNumber,
};
inline constexpr std::size_t kFields = 17;
// Lines of the kinds that do not pay end here.
inline constexpr std::size_t kCommonFields = 14;
// Files written before the rate's kind and the prior total had columns of their own end after
// 引継元; their lines still read.
inline constexpr std::size_t kOlderFields = 12;

// The header row, with its CR LF (the byte-order mark is written before it, once per file).
std::string_view HeaderRow();
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A text a spreadsheet would run as a formula; the file and the copy keep it as text by a
// leading apostrophe. Numbers ("-5") are no formula.
bool LooksLikeFormula(std::string_view text);

// One record line with its CR LF. Line breaks inside a text become spaces: a record line is
// always one line of the file.
std::string FormatLine(const Line& line);

// A line's fields as views into its text, or into `unescaped` for a quoted field with quotes.
// The columns an older line does not have are empty.
struct LineFields {
  Kind kind = Kind::Damaged;
  std::int64_t number = 0;
  LineValues values;
  std::array<std::string_view, kFields> at;
  std::array<std::string, kFields> unescaped;
  std::string_view operator[](Field f) const { return at[static_cast<std::size_t>(f)]; }
};

// No record line is longer (a whole sale is about 100 bytes, a reason at most 40 characters):
// anything longer is junk, skipped as damaged without being parsed.
inline constexpr std::size_t kMaxLineBytes = 4u << 10;

// Where the first byte no record line holds stands (a control character other than a tab: a
// NUL, a stray CR, binary junk); text.size() when there is none.
inline std::size_t FirstJunkByte(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 && c != '\t') return i;
  }
  return text.size();
}

// Every record line starts with its date ("2026-12-22T..."); a text that does not is no line
// of any writer, whatever else it holds.
inline bool StartsWithDate(std::string_view text) {
  if (text.size() < 10) return false;
  for (std::size_t i = 0; i < 10; ++i) {
    const bool dash = i == 4 || i == 7;
    if (dash ? text[i] != '-' : (text[i] < '0' || text[i] > '9')) return false;
  }
  return true;
}

// The one check of a record line: true when `text` (without its line end) is a well-formed
// line whose every field reads as what its kind makes of it (amounts and totals that fit Money,
// rates and quantities that are numbers or empty), its kind and fields then in `out`. A text
// over kMaxLineBytes, not starting with a date, or with a control character other than a tab,
// is no line. Its numbers are then in out.number and out.values. Readers that only look use it
// without building a Line.
bool CheckLine(std::string_view text, LineFields& out);
// The same for a text a reader has already found to be no junk (DayRead's scan: within
// kMaxLineBytes, starting with a date, no control character), so its bytes are not looked at twice.
bool CheckScannedLine(std::string_view text, LineFields& out);

// Appends one CSV field as FormatLine writes it (formula guard, line breaks as spaces, quotes
// where needed): for other files kept by the same rules, such as the closes.
void AppendCsvField(std::string& out, std::string_view text);

// A receipt's number as the record and the receipt show it. Numbers are given per day:
// ReceiptNumber(20261224, 1) is "20261224-0001". Any other number is its plain digits.
std::int64_t ReceiptNumber(std::int32_t dateKey, std::int64_t sequence);
std::string ReceiptNumberText(std::int64_t number);
// The number of such a text; nullopt for any other text.
std::optional<std::int64_t> ParseReceiptNumber(std::string_view text);
// The day and the sequence of a per-day number; 0 and the number itself for any other.
std::int32_t ReceiptNumberDay(std::int64_t number);
std::int64_t ReceiptNumberSequence(std::int64_t number);
inline constexpr std::string_view kReprintWord = "再発行";

// Where a 返品 line says its sale stands: the day's file by name and the sale's 番号 in it.
struct SaleReference {
  std::string date;  // "2026-12-22"
  std::string file;  // "2026-12-22.csv", "2026-12-22-2.csv"
  std::int64_t number = 0;
  friend bool operator==(const SaleReference&, const SaleReference&) = default;
};
// "2026-12-22.csv#12"
std::string ReturnReference(const SaleReference& sale);
// The reference of such a text; nullopt for any other text (a file that is no day's file name).
std::optional<SaleReference> ParseReturnReference(std::string_view text);
// The 番号 a 取消 line names; nullopt for any other text.
std::optional<std::int64_t> ParseVoidReference(std::string_view text);

// The Line of a text that passes CheckLine; nullopt for any other text.
std::optional<Line> ParseLine(std::string_view text);
// The Line of fields that passed the check.
Line LineOf(const LineFields& f);

}  // namespace zeko::record
