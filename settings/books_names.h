// The names a journal export writes, per accounting program: accounts, tax classes and the
// pattern of the 摘要. A settings file of its own, ZekoBooks.txt beside the program, so that a
// shop matches them to its own books; every name it does not give is the program's default,
// the name that accounting program ships with.
//
// The file is UTF-8 text, one "program.key=value" per line (CR LF written; LF or CR LF read; a
// leading byte-order mark, empty lines and lines starting with "#" skipped). Programs: yayoi
// (弥生会計), mf (マネーフォワード クラウド会計), freee. Keys:
//
//   cash=現金                        the cash account (freee: the 決済口座)
//   sales=売上高                     the sales account
//   receivable=売掛金                what cashless takings are owed on
//   receivable.クレジットカード=...  the sub-account for one cashless kind (default: its name)
//   paid-in=仮受金, paid-out=仮払金   the other side of 入金 and 出金
//   surplus=雑収入, shortage=雑損失   過不足: cash over, cash short
//   tax.standard=課税売上込{税率}%    the tax class of sales at the standard rate
//   tax.reduced=課税売上込軽減{税率}% the same at the reduced rate
//   tax.none=対象外                  sales registered without a rate
//   tax.outside=対象外               every line that is no sale (cash, 売掛金, 入金, ...)
//   memo={内容} {単位}               the 摘要: {内容} what the line is, {単位} 精算No.n or 日計,
//                                    {日付} the entry's date
//
// {税率} is the rate in force on the day of the sale. Unknown keys are reported and skipped; a
// key given twice takes its last value. Read as a regular file of at most kBooksFileBytes, and
// never written by a read; a save replaces it atomically under ZekoBooks.txt.lock.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zeko {

inline constexpr std::string_view kBooksFileName = "ZekoBooks.txt";
inline constexpr std::size_t kBooksFileBytes = 16u << 10;

enum class BooksProgram { Yayoi, MoneyForward, Freee };
inline constexpr std::array<BooksProgram, 3> kBooksPrograms{
    BooksProgram::Yayoi, BooksProgram::MoneyForward, BooksProgram::Freee};
// "yayoi", "mf", "freee": the file's prefix and the command line's name.
std::string_view BooksProgramKey(BooksProgram program);
// "弥生会計", "マネーフォワード クラウド会計", "freee会計".
std::string_view BooksProgramTitle(BooksProgram program);

struct BooksNames {
  std::string cash, sales, receivable;
  std::vector<std::pair<std::string, std::string>> receivableSubs;  // kind, its sub-account
  std::string paidIn, paidOut, surplus, shortage;
  std::string taxStandard, taxReduced, taxNone, taxOutside;
  std::string memo;
  // The sub-account of a cashless kind: the file's, or the kind's own name.
  std::string receivableSub(std::string_view kind) const;
  friend bool operator==(const BooksNames&, const BooksNames&) = default;
};

// The names each program ships with.
BooksNames DefaultBooksNames(BooksProgram program);

using BooksNameSet = std::array<BooksNames, kBooksPrograms.size()>;
const BooksNames& NamesFor(const BooksNameSet& set, BooksProgram program);
BooksNameSet DefaultBooksNameSet();

struct BooksNamesParse {
  BooksNameSet names;
  std::vector<std::string> problems;  // "3 行目: ..." for each line that was not taken
};
BooksNamesParse ParseBooksNames(std::string_view bytes);
// The file's bytes with every name written out, for a shop to edit.
std::string FormatBooksNames(const BooksNameSet& names);

struct BooksNamesLoad {
  BooksNameSet names;   // the defaults where the file gives none, or cannot be read
  bool found = false;   // the file was there and read
  std::string problem;  // why it could not be read; "" when it could, or was not there
  std::vector<std::string> problems;
};
BooksNamesLoad LoadBooksNames(const std::filesystem::path& file);
// "" when saved, else why not (the old file is then untouched).
std::string SaveBooksNames(const std::filesystem::path& file, const BooksNameSet& names);

}  // namespace zeko
