/*
 * Keeps the account, tax and memo names for each bookkeeping program, with built-in defaults and a
 * text file of "program.key=value" lines. Loading starts from the defaults and lets each valid
 * line replace one name, so a missing or faulty line leaves the rest intact. Parsing and
 * formatting share one key table and the same program keys, which keeps both sides of the file in
 * step. Saving holds a lock file while it replaces the contents; loading takes no lock.
 */
#include "settings/books_names.h"

#include <algorithm>

#include "runtime/platform/platform.h"

namespace zeko {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Each key with the member it fills; the cashless sub-accounts are keyed by kind apart.
struct Key {
  std::string_view name;
  std::string BooksNames::*member;
};
// The order here is the order of lines in a saved file. An entry added here is both read and
// written without further changes.
constexpr std::array kKeys{
    Key{"cash", &BooksNames::cash},
    Key{"sales", &BooksNames::sales},
    Key{"receivable", &BooksNames::receivable},
    Key{"paid-in", &BooksNames::paidIn},
    Key{"paid-out", &BooksNames::paidOut},
    Key{"surplus", &BooksNames::surplus},
    Key{"shortage", &BooksNames::shortage},
    Key{"tax.standard", &BooksNames::taxStandard},
    Key{"tax.reduced", &BooksNames::taxReduced},
    Key{"tax.none", &BooksNames::taxNone},
    Key{"tax.outside", &BooksNames::taxOutside},
    Key{"memo", &BooksNames::memo},
};
// What follows the prefix is the kind: "receivable.card" names the sub-account for "card".
constexpr std::string_view kSubPrefix = "receivable.";

// A line break inside a value would end its line in the file, and the rest would be read back as a
// line of its own. "\r\n" turns into two spaces.
std::string OneLine(std::string_view value) {
  std::string out(value);
  std::replace(out.begin(), out.end(), '\r', ' ');
  std::replace(out.begin(), out.end(), '\n', ' ');
  return out;
}

// The enum's numeric value is the program's position in a BooksNameSet.
std::size_t IndexOf(BooksProgram program) {
  return static_cast<std::size_t>(program);
}

// The reason put after "cannot read" or "cannot save" in a message. Statuses without a text of
// their own share the general one at the end.
std::string StatusText(platform::Status status) {
  switch (status) {
    case platform::Status::NotRegular:
      return "ファイルではないものがあります";
    case platform::Status::TooLarge:
      return "大きすぎます（" + std::to_string(kBooksFileBytes) + " バイトまで）";
    case platform::Status::Denied:
      return "読み書きの権限がありません";
    case platform::Status::NoFolder:
      return "フォルダーがありません";
    case platform::Status::Busy:
      return "ほかのプログラムが使用中です";
    case platform::Status::Ok:
    case platform::Status::NotFound:
    case platform::Status::Failed:
      break;
  }
  return "読み書きできませんでした";
}

}  // namespace

// The word before the first dot of a line, used for both reading and writing; changing one makes
// existing files' lines for that program unknown.
std::string_view BooksProgramKey(BooksProgram program) {
  switch (program) {
    case BooksProgram::Yayoi:
      return "yayoi";
    case BooksProgram::MoneyForward:
      return "mf";
    case BooksProgram::Freee:
      return "freee";
  }
  return "";
}

std::string_view BooksProgramTitle(BooksProgram program) {
  switch (program) {
    case BooksProgram::Yayoi:
      return "弥生会計";
    case BooksProgram::MoneyForward:
      return "マネーフォワード クラウド会計";
    case BooksProgram::Freee:
      return "freee会計";
  }
  return "";
}

// A kind without an entry of its own is used as the sub-account name itself.
std::string BooksNames::receivableSub(std::string_view kind) const {
  for (const auto& [k, sub] : receivableSubs) {
    if (k == kind) return sub;
  }
  return std::string(kind);
}

BooksNames DefaultBooksNames(BooksProgram program) {
  BooksNames n;
  n.cash = "現金";
  n.sales = "売上高";
  n.receivable = "売掛金";
  n.paidIn = "仮受金";
  n.paidOut = "仮払金";
  n.surplus = "雑収入";
  n.shortage = "雑損失";
  n.taxNone = "対象外";
  n.taxOutside = "対象外";
  // The braces are stored as plain text; nothing here fills them in. The same holds for the tax
  // names below.
  n.memo = "{内容} {単位}";
  switch (program) {
    case BooksProgram::Yayoi:
      // 税込経理; a shop keeping its books 税抜 writes 課税売上内... instead.
      n.taxStandard = "課税売上込{税率}%";
      n.taxReduced = "課税売上込軽減{税率}%";
      break;
    case BooksProgram::MoneyForward:
      n.taxStandard = "課税売上 {税率}%";
      n.taxReduced = "課税売上 (軽){税率}%";
      break;
    case BooksProgram::Freee:
      n.taxStandard = "課税売上{税率}%";
      n.taxReduced = "課税売上{税率}%（軽）";
      break;
  }
  return n;
}

const BooksNames& NamesFor(const BooksNameSet& set, BooksProgram program) {
  return set.at(IndexOf(program));
}

BooksNameSet DefaultBooksNameSet() {
  BooksNameSet set;
  for (const BooksProgram p : kBooksPrograms) set.at(IndexOf(p)) = DefaultBooksNames(p);
  return set;
}

// Never stops at a faulty line: it notes the problem with its line number and goes on. When a name
// occurs twice, the later line wins.
BooksNamesParse ParseBooksNames(std::string_view bytes) {
  BooksNamesParse parse{DefaultBooksNameSet(), {}};
  // Left in place, the mark would become part of the first line, and a leading "#" would no longer
  // be seen.
  if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
  int number = 0;
  while (!bytes.empty()) {
    // Blank and comment lines count too, so the number matches what a text editor shows.
    ++number;
    const std::size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    // The last line may lack a line break; then the whole rest is the line and nothing remains.
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    auto problem = [&](const std::string& what) {
      parse.problems.push_back(std::to_string(number) + " 行目: " + what);
    };
    const std::size_t eq = line.find('=');
    const std::size_t dot = line.find('.');
    // The dot that ends the program must come before the "=". In "yayoi.cash=現金" the dot is at 5
    // and the "=" at 10, so the key is the 4 characters from 6. Later dots belong to the key
    // ("tax.standard") or the value. Spaces are not trimmed.
    if (eq == std::string_view::npos || dot == std::string_view::npos || dot > eq) {
      problem("「会計ソフト.名前=値」の形ではありません");
      continue;
    }
    const std::string_view program = line.substr(0, dot);
    const std::string_view key = line.substr(dot + 1, eq - dot - 1);
    const std::string_view value = line.substr(eq + 1);
    const auto* p = std::find_if(kBooksPrograms.begin(), kBooksPrograms.end(),
                                 [&](BooksProgram b) { return BooksProgramKey(b) == program; });
    if (p == kBooksPrograms.end()) {
      problem("会計ソフト " + std::string(program) + " は知りません（yayoi, mf, freee）");
      continue;
    }
    BooksNames& names = parse.names.at(IndexOf(*p));
    // An empty value is reported and leaves the name as it was.
    if (value.empty()) {
      problem(std::string(key) + " が空です");
      continue;
    }
    // A bare "receivable." has no kind, so it falls through to the table and is reported as
    // unknown.
    if (key.starts_with(kSubPrefix) && key.size() > kSubPrefix.size()) {
      const std::string kind(key.substr(kSubPrefix.size()));
      auto& subs = names.receivableSubs;
      const auto it =
          std::find_if(subs.begin(), subs.end(), [&](const auto& s) { return s.first == kind; });
      if (it == subs.end()) {
        subs.emplace_back(kind, value);
      } else {
        // Replacing in place keeps each kind once, in the order of first appearance.
        it->second = value;
      }
      continue;
    }
    const auto* k =
        std::find_if(kKeys.begin(), kKeys.end(), [&](const Key& each) { return each.name == key; });
    if (k == kKeys.end()) {
      problem("名前 " + std::string(key) + " は知りません");
      continue;
    }
    names.*(k->member) = value;
  }
  return parse;
}

// Headings start with "#", so ParseBooksNames skips them.
std::string FormatBooksNames(const BooksNameSet& names) {
  std::string out = "# zeko: 仕訳エクスポートの勘定科目・税区分・摘要 (UTF-8)\r\n";
  for (const BooksProgram p : kBooksPrograms) {
    const BooksNames& these = NamesFor(names, p);
    out += "\r\n# ";
    out += BooksProgramTitle(p);
    out += "\r\n";
    auto put = [&](std::string_view key, std::string_view value) {
      out += BooksProgramKey(p);
      out += '.';
      out += key;
      out += '=';
      out += OneLine(value);
      out += "\r\n";
    };
    for (const Key& k : kKeys) {
      put(k.name, these.*(k.member));
      // Sub-accounts follow directly after their parent account.
      if (k.name == "receivable") {
        for (const auto& [kind, sub] : these.receivableSubs) {
          put(std::string(kSubPrefix) + kind, sub);
        }
      }
    }
  }
  return out;
}

BooksNamesLoad LoadBooksNames(const std::filesystem::path& file) {
  BooksNamesLoad load;
  load.names = DefaultBooksNameSet();
  // Read without its lock: a save replaces the file in one rename, so this sees one whole
  // file, and a read creates nothing (not even the lock file) in the program's folder.
  const platform::ReadResult read = platform::ReadRegularFile(file, kBooksFileBytes);
  // A file that does not exist is no problem: the defaults are returned without a message.
  if (read.status == platform::Status::NotFound) return load;
  if (read.status != platform::Status::Ok) {
    load.problem = std::string(kBooksFileName) + " を読めません: " + StatusText(read.status);
    return load;
  }
  BooksNamesParse parse = ParseBooksNames(read.bytes);
  load.found = true;
  load.names = std::move(parse.names);
  load.problems = std::move(parse.problems);
  return load;
}

// Returns "" on success, otherwise a message for the operator.
std::string SaveBooksNames(const std::filesystem::path& file, const BooksNameSet& names) {
  const std::string bytes = FormatBooksNames(names);
  // LoadBooksNames reads with the same limit, so a larger file could be written but not loaded
  // again. Checking first leaves the existing file untouched.
  if (bytes.size() > kBooksFileBytes) {
    return std::string(kBooksFileName) +
           " を保存できません: " + StatusText(platform::Status::TooLarge);
  }
  platform::Status status = platform::Status::Failed;
  std::filesystem::path lockFile = file;
  // Appends to the full file name, extension included: "a.txt" gives "a.txt.lock".
  lockFile += ".lock";
  // The lock object lives to the end of the function, so it still covers the replacement. If it is
  // not obtained, nothing is written and status supplies the reason.
  const platform::Lock lock = platform::Lock::acquire(lockFile, status);
  if (lock) status = platform::ReplaceContents(file, bytes);
  if (status != platform::Status::Ok) {
    return std::string(kBooksFileName) + " を保存できません: " + StatusText(status);
  }
  return "";
}

}  // namespace zeko
