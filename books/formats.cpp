/*
 * Lays journal entries out as CSV for one of three accounting programs and converts the text to
 * code page 932. RowsOf gives each posting a row of its own with cash on the opposite side,
 * FileText writes those rows in the column order of the chosen program, and Encode checks that the
 * result survives the conversion there and back. The rows are the same for every program apart
 * from the names passed in; only FileText and HeaderOf depend on the format. Encode needs the rows
 * as well as the text made from them, so that it can name the offending value.
 */
#include "books/formats.h"

#include <array>
#include <cstdio>

#include "runtime/platform/printer.h"
#include "runtime/utf8.h"

namespace zeko::books {

namespace {

// The 27 names stand in the order in which FileText puts the fields; a column added or moved here
// must change there too.
constexpr std::string_view kMoneyForwardHeader =
    "取引No,取引日,借方勘定科目,借方補助科目,借方部門,借方取引先,借方税区分,借方インボイス,"
    "借方金額(円),借方税額,貸方勘定科目,貸方補助科目,貸方部門,貸方取引先,貸方税区分,"
    "貸方インボイス,貸方金額(円),貸方税額,摘要,仕訳メモ,タグ,MF仕訳タイプ,決算整理仕訳,作成日時,"
    "作成者,最終更新日時,最終更新者";
// These 21 names also follow FileText's order. The comma inside the メモタグ name is the full-width
// "、", so the header needs no quotes.
constexpr std::string_view kFreeeHeader =
    "収支区分,管理番号,発生日,決済期日,取引先コード,取引先,勘定科目,税区分,金額,税計算区分,税額,"
    "備考,品目,部門,メモタグ（複数指定可、カンマ区切り）,セグメント1,セグメント2,セグメント3,"
    "決済日,決済口座,決済金額";

// The search goes on after the inserted text, so a replacement that itself contains the
// placeholder is not expanded again and the loop ends. The placeholder must not be empty, as an
// empty one is found at every position.
std::string Replace(std::string text, std::string_view what, std::string_view with) {
  for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += with.size()) {
    text.replace(at, what.size(), with);
  }
  return text;
}

// "2026-12-01" -> "2026/12/01", as all three programs read it.
std::string Slashed(std::string_view date) {
  std::string out(date);
  for (char& c : out) {
    if (c == '-') c = '/';
  }
  return out;
}

// Only the two taxed kinds carry a rate: with percent 10, each "{税率}" in the shop's name becomes
// "10". Outside leaves the switch and shares the final return.
std::string ClassName(const TaxClass& c, const BooksNames& n) {
  switch (c.kind) {
    case TaxClassKind::Standard:
      return Replace(n.taxStandard, "{税率}", std::to_string(c.percent));
    case TaxClassKind::Reduced:
      return Replace(n.taxReduced, "{税率}", std::to_string(c.percent));
    case TaxClassKind::None:
      return n.taxNone;
    case TaxClassKind::Outside:
      break;
  }
  return n.taxOutside;
}

// Only a receivable gets a sub-account, chosen by the posting's cashless kind. The tax amount is
// copied for every posting, but taxed decides whether it is written.
Side AccountSide(const Posting& p, const BooksNames& n) {
  Side s;
  switch (p.account) {
    case Account::Sales:
      s.account = n.sales;
      break;
    case Account::Receivable:
      s.account = n.receivable;
      s.sub = n.receivableSub(p.kind);
      break;
    case Account::PaidIn:
      s.account = n.paidIn;
      break;
    case Account::PaidOut:
      s.account = n.paidOut;
      break;
    case Account::Surplus:
      s.account = n.surplus;
      break;
    case Account::Shortage:
      s.account = n.shortage;
      break;
  }
  s.taxClass = ClassName(p.taxClass, n);
  s.yen = p.yen;
  s.tax = p.tax;
  s.taxed = p.taxClass.kind == TaxClassKind::Standard || p.taxClass.kind == TaxClassKind::Reduced;
  return s;
}

// One more field after the line's first.
void Field(std::string& out, std::string_view text) {
  out += ',';
  // A comma, quote or line break would split the field or the row, so such a text is quoted and
  // its own quotes doubled: a"b becomes "a""b".
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
    out += text;
    return;
  }
  out += '"';
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

// A taxed side whose tax is zero writes "0"; an untaxed side leaves the column empty.
std::string Tax(const Side& s) {
  return s.taxed ? std::to_string(s.tax) : std::string();
}

// The non-cash side of a row: where freee's 取引 puts its one line.
const Side& Other(const Row& r) {
  return r.income ? r.credit : r.debit;
}

// The first character of `text` the code page cannot hold or would give back as another one;
// "" when every character comes back as it was.
std::string FirstUnwritable(std::string_view text) {
  // Goes character by character, so the refusal can show the exact one. Converting back matters
  // because a conversion can succeed with a lookalike.
  for (const std::string& c : rt::utf8::split(text)) {
    const std::optional<std::string> bytes = platform::ToShiftJis(c);
    if (!bytes || platform::ShiftJisToUtf8(*bytes) != c) return c;
  }
  return "";
}

// Pads to four hex digits, so é gives U+00E9. The 16 bytes hold even eight digits with the prefix
// and the end mark.
std::string CodePointOf(std::string_view c) {
  std::array<char, 16> buffer{};
  std::snprintf(buffer.data(), buffer.size(), "U+%04X",
                static_cast<unsigned>(rt::utf8::codePoint(c)));
  return buffer.data();
}

}  // namespace

std::string_view HeaderOf(BooksProgram program) {
  switch (program) {
    case BooksProgram::Yayoi:
      return "";
    case BooksProgram::MoneyForward:
      return kMoneyForwardHeader;
    case BooksProgram::Freee:
      return kFreeeHeader;
  }
  return "";
}

std::vector<Row> RowsOf(std::span<const Entry> entries, const BooksNames& names) {
  std::vector<Row> rows;
  for (const Entry& e : entries) {
    for (std::size_t i = 0; i < e.postings.size(); ++i) {
      const Posting& p = e.postings[i];
      Row r;
      r.entry = e.number;
      r.date = e.date;
      r.place = i;
      r.rows = e.postings.size();
      // A debit posting has cash on the credit side, so money goes out; a credit posting brings it
      // in.
      r.income = !p.debit;
      Side cash;
      cash.account = names.cash;
      cash.taxClass = names.taxOutside;
      // Cash carries the posting's full amount, so each row balances by itself. Its taxed flag
      // stays false, which leaves its tax column empty.
      cash.yen = p.yen;
      (p.debit ? r.debit : r.credit) = AccountSide(p, names);
      (p.debit ? r.credit : r.debit) = cash;
      r.memo = Replace(Replace(Replace(names.memo, "{内容}", p.what), "{単位}", e.unit), "{日付}",
                       Slashed(e.date));
      rows.push_back(std::move(r));
    }
  }
  return rows;
}

std::string FileText(BooksProgram program, std::span<const Row> rows) {
  std::string out;
  if (program != BooksProgram::Yayoi) {
    out += HeaderOf(program);
    out += "\r\n";
  }
  for (const Row& r : rows) {
    std::string line;
    auto put = [&line](std::string_view text) { Field(line, text); };
    switch (program) {
      case BooksProgram::Yayoi: {
        // The single row is tested first because its place is also 0. Two rows give 2110 and 2101;
        // three give 2110, 2100 and 2101.
        const char* flag = r.rows == 1             ? "2000"
                           : r.place == 0          ? "2110"
                           : r.place + 1 == r.rows ? "2101"
                                                   : "2100";
        // Field puts a comma before what it adds, so the first column is assigned directly in each
        // format. None of these first values needs quoting.
        line = flag;
        for (const std::string_view f : {"", ""}) put(f);  // 伝票No., 決算
        put(Slashed(r.date));
        for (const Side* s : {&r.debit, &r.credit}) {
          put(s->account);
          put(s->sub);
          put("");  // 部門
          put(s->taxClass);
          put(std::to_string(s->yen));
          put(Tax(*s));
        }
        put(r.memo);
        // 番号, 期日, タイプ (0: 仕訳), 生成元, 仕訳メモ, 付箋1, 付箋2, 調整
        for (const std::string_view f : {"", "", "0", "", "", "0", "0", "no"}) put(f);
        break;
      }
      case BooksProgram::MoneyForward: {
        // Every row of an entry repeats its number, which is what holds them together as one 取引No.
        line = std::to_string(r.entry);
        put(Slashed(r.date));
        for (const Side* s : {&r.debit, &r.credit}) {
          put(s->account);
          put(s->sub);
          put("");  // 部門
          put("");  // 取引先
          put(s->taxClass);
          put("");  // インボイス: the program takes it from the tax class
          put(std::to_string(s->yen));
          put(Tax(*s));
        }
        put(r.memo);
        for (int i = 0; i < 8; ++i) put("");  // 仕訳メモ ... 最終更新者
        break;
      }
      case BooksProgram::Freee: {
        // This format has one amount line per row, so the non-cash side supplies account, tax
        // class and tax, while cash appears only as the settling account.
        const Side& s = Other(r);
        const Side& cash = r.income ? r.debit : r.credit;
        line = r.income ? "収入" : "支出";
        put("");  // 管理番号
        put(Slashed(r.date));
        put("");     // 決済期日
        put("");     // 取引先コード
        put(s.sub);  // 取引先: the cashless kind a 売掛金 is owed by
        put(s.account);
        put(s.taxClass);
        put(std::to_string(s.yen));
        put(s.taxed ? "内税" : "");
        put(Tax(s));
        put(r.memo);
        for (int i = 0; i < 6; ++i) put("");  // 品目, 部門, メモタグ, セグメント1-3
        // Settled on the day it arose and for the full amount, so nothing stays open.
        put(Slashed(r.date));
        put(cash.account);
        put(std::to_string(s.yen));
        break;
      }
    }
    out += line;
    out += "\r\n";
  }
  return out;
}

Encoded Encode(std::span<const Row> rows, std::string_view text) {
  for (const Row& r : rows) {
    for (const std::string* name :
         {&r.debit.account, &r.debit.sub, &r.debit.taxClass, &r.credit.account, &r.credit.sub,
          &r.credit.taxClass, &r.memo}) {
      if (const std::string bad = FirstUnwritable(*name); !bad.empty()) {
        return {"", "「" + *name + "」の「" + bad + "」(" + CodePointOf(bad) +
                        ") は Shift-JIS（CP932）にない文字のため、書き出せません。" +
                        std::string(kBooksFileName) + " の名前か記録の理由を直してください。"};
      }
    }
  }
  // The second check covers what the rows do not hold, such as headers and fixed words, and the
  // text as a whole.
  const std::optional<std::string> bytes = platform::ToShiftJis(text);
  if (!bytes || platform::ShiftJisToUtf8(*bytes) != text) {
    const std::string bad = FirstUnwritable(text);
    return {"",
            "書き出す内容の「" + bad + "」は Shift-JIS（CP932）で書けないため、書き出せません。"};
  }
  return {*bytes, ""};
}

}  // namespace zeko::books
