// Journal entries as the rows of an accounting program's import file, with the shop's names, and
// those rows as the file's bytes. Pure.
//
// Where each format's columns come from is in the README ("Journal exports").
//
// - 弥生会計 (弥生インポート形式): 25 columns, no header row; 識別フラグ 2000 for an entry of one
//   row, 2110 / 2100 / 2101 for the first, middle and last rows of a longer one.
// - マネーフォワード クラウド会計 (仕訳帳): 27 columns under a fixed header row; rows of one
//   取引No and 取引日 that balance are one entry.
// - freee会計 (取引): 21 columns under a header row; each row is a 取引 of its own, 収入 or 支出,
//   settled at once from the cash 口座.
//
// Every file is code page 932 (Shift-JIS as Windows has it) with CR LF line ends. A text the code
// page cannot hold, or would give back as another character, is refused with its name: a file
// is written only when it reads back as exactly the text it was made from.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "books/entries.h"
#include "settings/books_names.h"

namespace zeko::books {

struct Side {
  std::string account, sub, taxClass;
  std::int64_t yen = 0;
  std::int64_t tax = 0;
  bool taxed = false;  // the tax amount is written
  friend bool operator==(const Side&, const Side&) = default;
};

// One row: a posting with its names, the posting's account on its side and cash on the other.
struct Row {
  std::int64_t entry = 0;
  std::string date;                 // "2026-12-01"
  std::size_t place = 0, rows = 1;  // the row's place in its entry, and the entry's rows
  bool income = true;               // the posting's account on the credit side (cash comes in)
  Side debit, credit;
  std::string memo;
  friend bool operator==(const Row&, const Row&) = default;
};

std::vector<Row> RowsOf(std::span<const Entry> entries, const BooksNames& names);

// The file's text (UTF-8) of the rows.
std::string FileText(BooksProgram program, std::span<const Row> rows);

struct Encoded {
  std::string bytes;    // the file, in code page 932
  std::string refusal;  // why it cannot be written; "" when `bytes` is the file
};
// Every name and text of the rows is checked first, so that a refusal names the one that the
// code page cannot hold; then the whole file is converted and read back.
Encoded Encode(std::span<const Row> rows, std::string_view text);

// The header row each format writes (none for 弥生), without its line end.
std::string_view HeaderOf(BooksProgram program);

}  // namespace zeko::books
