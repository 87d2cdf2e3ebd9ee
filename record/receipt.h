// A customer's receipt as data, its figures, and its layout as lines of a roll's width. Pure:
// what a printer, a PDF or the clipboard receives is made from these lines alone.
//
// The receipt holds what a simplified invoice must show: the shop's name and registration
// number, the date, each item with reduced-rate items marked, and per rate the sum and the tax
// it includes, rounded once per rate. Widths count columns as a Japanese receipt printer does in
// its Kanji mode: a character of one byte in code page 932 (ASCII, half-width katakana) takes
// one column, every other character two.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "record/clock.h"
#include "record/figures.h"
#include "record/line.h"
#include "record/tenders.h"
#include "runtime/money.h"
#include "runtime/numeric.h"

namespace zeko::record {

inline constexpr std::string_view kReceiptTitle = "領収書";
inline constexpr std::string_view kReducedMark = "※";
inline constexpr std::string_view kReducedLegend = "※は軽減税率対象";
inline constexpr std::string_view kReprintMark = "【再発行】";
inline constexpr std::string_view kReturnTitle = "返品";
inline constexpr std::string_view kQualifiedReturnTitle = "適格返還請求書";
// A receipt for money of this much or more (tax stated apart excluded) needs a revenue stamp; one
// paid by credit card is no receipt of money and says so instead.
inline constexpr std::int64_t kStampYen = 50'000;
inline constexpr std::string_view kCardPaidWords = "クレジットカード利用";
inline constexpr std::string_view kStampWords = "収入印紙";
inline constexpr std::string_view kStampLine = "この領収書には収入印紙が必要です";
inline constexpr std::string_view kVoucherNoChange = "商品券のおつりは出ません";

// What an item keyed without a tax key is: outside consumption tax, or at the standard or the
// reduced rate with its tax included (the shop's setting).
enum class UnratedItems { Exempt, Standard, Reduced };

// The shop as its receipts show it (settings keep it; the caller copies it in).
struct ReceiptShop {
  std::string name;
  std::string registration;        // "T" and 13 digits
  std::vector<std::string> lines;  // address, phone: as many as the shop gives
  std::string closing;             // "ありがとうございました"
  UnratedItems unrated = UnratedItems::Exempt;
  friend bool operator==(const ReceiptShop&, const ReceiptShop&) = default;
};

struct ReceiptItem {
  std::string words;     // what was keyed and applied, as the tape words it
  rt::Money amount;      // as registered
  std::string taxRate;   // the percentage applied ("8"); "" when no tax was applied
  bool reduced = false;  // at the reduced rate: marked with kReducedMark
  friend bool operator==(const ReceiptItem&, const ReceiptItem&) = default;
};

// A return's slip: what was returned refers to a sale of an earlier day or customer.
struct ReturnOf {
  std::string saleDate;                    // the original sale's day, "2026-12-22"
  std::vector<std::int64_t> saleNumbers;   // the returned sales' 番号 in that day's record
  std::vector<std::int64_t> saleReceipts;  // the receipts given for them; none when none was
  // From ¥10,000 including tax the slip is a qualified return invoice: the shop's registration
  // number, both dates and numbers, and the amount and tax per rate. Below it, a plain slip.
  bool qualified = false;
  friend bool operator==(const ReturnOf&, const ReturnOf&) = default;
};

// One tender as the customer paid it, with the name the shop gives it.
struct ReceiptTender {
  Tender tender = Tender::Cash;
  std::string name;
  rt::Money amount;  // as handed over: the cash before change, a voucher's face value
  friend bool operator==(const ReceiptTender&, const ReceiptTender&) = default;
};

struct Receipt {
  std::string title = std::string(kReceiptTitle);
  ReceiptShop shop;
  LocalTime time;
  std::int64_t number = 0;  // given once; a retry or a reprint shows the same number
  std::vector<ReceiptItem> items;
  std::optional<rt::Money> tendered;  // お預かり, when the operator entered one
  // How the customer paid, when the tenders were keyed; tendered is then unused.
  std::vector<ReceiptTender> tenders;
  bool reprint = false;
  // The rates in the settings when it was made ("10", "8"), for items keyed without a tax key
  // where the shop counts them at one of them; "" when unknown (they then stay without a rate).
  std::string standardRate, reducedRate;
  std::optional<ReturnOf> returnOf;  // set for a return's slip: money paid back, not taken
};

struct ReceiptRate {
  std::string rate;  // "8"
  bool reduced = false;
  rt::MoneySum sum;
  rt::Money tax;  // TaxIncluded(sum, rate), once for the whole rate; 0 on overflow
  friend bool operator==(const ReceiptRate&, const ReceiptRate&) = default;
};

struct ReceiptFigures {
  std::vector<ReceiptRate> byRate;  // lowest rate first
  rt::MoneySum untaxed;             // items no tax was applied to
  rt::MoneySum total;
  // Shown only when the tender covers the total cut to whole yen: a receipt never shows a
  // negative change.
  std::optional<rt::Money> tendered, change;
  rt::Money forfeited;  // what vouchers paid beyond the total: not given back
  bool byCard = false;  // part of it was paid by credit card
  bool needsStamp = false;
  friend bool operator==(const ReceiptFigures&, const ReceiptFigures&) = default;
};
ReceiptFigures FiguresOf(const Receipt& receipt);

// Columns of the two common rolls in the printer's standard font.
inline constexpr int kColumns80mm = 48;
inline constexpr int kColumns58mm = 32;
inline constexpr int kMinColumns = 16;  // narrower is taken as this

struct ReceiptLine {
  enum class Style {
    Normal,
    Large,  // double width and height: its text is laid out in half the columns
    Stamp,  // the place for a revenue stamp: a box on a page, a marked line on a roll
  };
  Style style = Style::Normal;
  std::string text;  // padded with spaces for its place; no line end
  friend bool operator==(const ReceiptLine&, const ReceiptLine&) = default;
};

// Columns a text takes on the printer (see the top of this file).
int DisplayWidth(std::string_view utf8);
// The text in lines of at most `width` columns, broken after a space where one is near, else
// between characters; nothing is ever cut off. Continuation lines get `indent` spaces.
std::vector<std::string> Wrap(std::string_view utf8, int width, int indent = 0);

std::vector<ReceiptLine> LayOut(const Receipt& receipt, int columns);
// The receipt as plain text for a PDF, a system printer or the clipboard: the layout's lines,
// the large ones centred at normal width, each ended by "\n".
std::string ReceiptText(const Receipt& receipt, int columns);

}  // namespace zeko::record
