#include "record/receipt.h"

#include <algorithm>

#include "runtime/money_text.h"

namespace zeko::record {

namespace {

// The code point of the UTF-8 character starting at s[i]; enough to tell its width.
char32_t CodePointAt(std::string_view s, std::size_t i, std::size_t& length) {
  const auto b = static_cast<unsigned char>(s[i]);
  length = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
  if (i + length > s.size()) length = 1;
  if (length == 1) return b;
  char32_t c = b & (0x3F >> (length - 1));
  for (std::size_t k = 1; k < length; ++k) {
    c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  }
  return c;
}

int WidthOf(char32_t c) {
  if (c < 0x80) return 1;
  if (c >= 0xFF61 && c <= 0xFF9F) return 1;  // half-width katakana: one byte in code page 932
  return 2;
}

std::string Spaces(int n) {
  return std::string(static_cast<std::size_t>(std::max(n, 0)), ' ');
}

// On paper an overflowed sum is set apart in brackets.
std::string Amount(const rt::MoneySum& sum) {
  return sum.overflow ? "（" + std::string(rt::kOverflowWord) + "）" : rt::AmountText(sum.value);
}

// Control characters (a tab from a hand-edited file) would move the printer's head: spaces.
std::string Printable(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  return out;
}

class Builder {
 public:
  explicit Builder(int columns) : columns_(std::max(columns, kMinColumns)) {}

  void centred(std::string_view text, ReceiptLine::Style style = ReceiptLine::Style::Normal) {
    const int width = style == ReceiptLine::Style::Large ? columns_ / 2 : columns_;
    for (const std::string& piece : Wrap(Printable(text), width)) {
      lines_.push_back({style, Spaces((width - DisplayWidth(piece)) / 2) + piece});
    }
  }
  void left(std::string_view text) {
    for (std::string& piece : Wrap(Printable(text), columns_, 2)) {
      lines_.push_back({ReceiptLine::Style::Normal, std::move(piece)});
    }
  }
  // A caption on the left and a figure on the right; the caption wraps, keeping clear of the
  // figure on the first line. A figure too wide for any caption beside it gets its own line.
  void row(std::string_view caption, std::string_view figure) {
    const int figureWidth = DisplayWidth(figure);
    const int room = columns_ - figureWidth - 1;
    if (room < 6) {
      left(caption);
      lines_.push_back(
          {ReceiptLine::Style::Normal, Spaces(columns_ - figureWidth) + std::string(figure)});
      return;
    }
    std::vector<std::string> pieces = Wrap(Printable(caption), room, 2);
    if (pieces.empty()) pieces.emplace_back();
    lines_.push_back({ReceiptLine::Style::Normal,
                      pieces[0] + Spaces(columns_ - DisplayWidth(pieces[0]) - figureWidth) +
                          std::string(figure)});
    for (std::size_t i = 1; i < pieces.size(); ++i) {
      lines_.push_back({ReceiptLine::Style::Normal, std::move(pieces[i])});
    }
  }
  // The place for the stamp, centred as a title is.
  void stamp() {
    const std::string text = "［" + std::string(kStampWords) + "］";
    lines_.push_back(
        {ReceiptLine::Style::Stamp, Spaces((columns_ - DisplayWidth(text)) / 2) + text});
  }
  void rule() {
    lines_.push_back(
        {ReceiptLine::Style::Normal, std::string(static_cast<std::size_t>(columns_), '-')});
  }
  std::vector<ReceiptLine> take() { return std::move(lines_); }

 private:
  int columns_;
  std::vector<ReceiptLine> lines_;
};

std::string DateTimeWords(const LocalTime& t) {
  auto two = [](int n) { return (n < 10 ? "0" : "") + std::to_string(n); };
  return std::to_string(t.year) + "年" + two(t.month) + "月" + two(t.day) + "日 " + two(t.hour) +
         ":" + two(t.minute);
}

// An item keyed without a tax key, as the shop counts it: the rate ("10") and whether it is the
// reduced one; nullopt for an item outside consumption tax (or one that has its own rate).
struct CountedAs {
  std::string rate;
  bool reduced = false;
};
std::optional<CountedAs> UnratedAs(const Receipt& receipt, const ReceiptItem& item) {
  if (!item.taxRate.empty() && rt::IsNumericText(item.taxRate)) return std::nullopt;
  const bool reduced = receipt.shop.unrated == UnratedItems::Reduced;
  if (receipt.shop.unrated == UnratedItems::Exempt) return std::nullopt;
  std::string rate = reduced ? receipt.reducedRate : receipt.standardRate;
  if (rate.empty() || !rt::IsNumericText(rate)) return std::nullopt;
  return CountedAs{std::move(rate), reduced};
}

bool Unrated(const ReceiptItem& item) {
  return item.taxRate.empty() || !rt::IsNumericText(item.taxRate);
}

constexpr std::string_view kUnrated = "税率指定なし";
// What is due in coins: the total cut at the decimal point, as the change panel counts it.
rt::Money Due(const rt::MoneySum& total) {
  const std::int64_t scale = rt::Money::kScale;
  return rt::Money::fromRaw(total.value.raw / scale * scale);
}

// The change, a voucher's excess and the stamp of a receipt whose tenders were keyed.
void TenderFiguresOf(const Receipt& receipt, ReceiptFigures& f) {
  Payment payment{Due(f.total), {}};
  rt::Money byCard;
  for (const ReceiptTender& t : receipt.tenders) {
    payment.parts.push_back({t.tender, t.amount});
    if (t.tender == Tender::Credit) byCard = rt::Money::fromRaw(byCard.raw + t.amount.raw);
  }
  const PaymentFigures paid = FiguresOf(payment);
  f.change = paid.change;
  f.forfeited = paid.forfeited;
  f.byCard = byCard.raw > 0;
}

// A receipt of money needs a stamp from kStampYen. What a card paid is no money received. With
// no card in it the tax the receipt states apart does not count; with one, the whole rest does,
// to be safe. A receipt without keyed tenders was paid in cash.
bool NeedsStamp(const Receipt& receipt, const ReceiptFigures& f) {
  if (f.total.overflow) return false;
  std::int64_t byCard = 0;
  for (const ReceiptTender& t : receipt.tenders) {
    if (t.tender == Tender::Credit) byCard += t.amount.raw;
  }
  const std::int64_t due = Due(f.total).raw;
  std::int64_t received = due - std::min(byCard, due);
  if (byCard == 0) {
    for (const ReceiptRate& r : f.byRate) received -= r.tax.raw;
  }
  return received >= kStampYen * rt::Money::kScale;
}

}  // namespace

int DisplayWidth(std::string_view utf8) {
  int width = 0;
  for (std::size_t i = 0, n = 0; i < utf8.size(); i += n) width += WidthOf(CodePointAt(utf8, i, n));
  return width;
}

std::vector<std::string> Wrap(std::string_view utf8, int width, int indent) {
  std::vector<std::string> out;
  width = std::max(width, 2);  // room for one character of two columns
  indent = std::clamp(indent, 0, width - 2);
  std::size_t i = 0;
  while (i < utf8.size()) {
    const int room = out.empty() ? width : width - indent;
    // Take characters while they fit; remember the last space to break after.
    std::size_t end = i, lastSpace = std::string_view::npos;
    int used = 0;
    while (end < utf8.size()) {
      std::size_t n = 0;
      const int w = WidthOf(CodePointAt(utf8, end, n));
      if (used + w > room) break;
      used += w;
      if (utf8[end] == ' ') lastSpace = end;
      end += n;
    }
    // Break at a space in the line's latter half, so a long word still fills the line.
    if (end < utf8.size() && utf8[end] != ' ' && lastSpace != std::string_view::npos &&
        DisplayWidth(utf8.substr(i, lastSpace - i)) * 2 >= room) {
      end = lastSpace;
    }
    std::string piece(utf8.substr(i, end - i));
    while (!piece.empty() && piece.back() == ' ') piece.pop_back();
    out.push_back((out.empty() ? std::string() : Spaces(indent)) + piece);
    i = end;
    while (i < utf8.size() && utf8[i] == ' ') ++i;
  }
  return out;
}

ReceiptFigures FiguresOf(const Receipt& receipt) {
  ReceiptFigures f;
  for (const ReceiptItem& item : receipt.items) {
    f.total.add(item.amount);
    std::string rate = item.taxRate;
    bool reduced = item.reduced;
    if (Unrated(item)) {
      const std::optional<CountedAs> as = UnratedAs(receipt, item);
      if (!as) {
        f.untaxed.add(item.amount);
        continue;
      }
      rate = as->rate;
      reduced = as->reduced;
    }
    auto it = std::find_if(f.byRate.begin(), f.byRate.end(),
                           [&](const ReceiptRate& r) { return r.rate == rate; });
    if (it == f.byRate.end()) {
      f.byRate.push_back({rate, false, {}, {}});
      it = std::prev(f.byRate.end());
    }
    it->reduced = it->reduced || reduced;
    it->sum.add(item.amount);
  }
  for (ReceiptRate& r : f.byRate) {
    r.tax = r.sum.overflow ? rt::Money{} : rt::TaxIncluded(r.sum.value, rt::TextToMoney(r.rate));
  }
  std::sort(f.byRate.begin(), f.byRate.end(), [](const ReceiptRate& a, const ReceiptRate& b) {
    return rt::TextToMoney(a.rate).raw < rt::TextToMoney(b.rate).raw;
  });
  if (!receipt.tenders.empty() && !f.total.overflow) {
    TenderFiguresOf(receipt, f);
  } else if (receipt.tendered && !f.total.overflow) {
    const rt::Money due = Due(f.total);
    if (receipt.tendered->raw >= due.raw) {
      f.tendered = receipt.tendered;
      f.change = rt::Money::fromRaw(receipt.tendered->raw - due.raw);
    }
  }
  f.needsStamp = NeedsStamp(receipt, f);
  return f;
}

namespace {

// "2026-12-22" -> "2026年12月22日"; any other text as it is.
std::string DateWords(std::string_view date) {
  if (date.size() != 10 || date[4] != '-' || date[7] != '-') return std::string(date);
  return std::string(date.substr(0, 4)) + "年" + std::string(date.substr(5, 2)) + "月" +
         std::string(date.substr(8, 2)) + "日";
}

template <typename T, typename Words>
std::string Listed(const std::vector<T>& values, Words words) {
  std::string out;
  for (const T& v : values) out += (out.empty() ? "" : ", ") + words(v);
  return out;
}

// A return's slip: what went back and the money paid back. A qualified one names the shop's
// registration, the original sale's day and numbers and the tax per rate.
std::vector<ReceiptLine> LayOutReturn(const Receipt& slip, const ReturnOf& of, int columns) {
  Builder b(columns);
  const ReceiptFigures f = FiguresOf(slip);
  b.centred(slip.title, ReceiptLine::Style::Large);
  if (of.qualified) b.centred(kQualifiedReturnTitle);
  if (slip.reprint) b.centred(kReprintMark);
  b.centred(slip.shop.name);
  if (of.qualified) {
    for (const std::string& line : slip.shop.lines) b.centred(line);
    if (!slip.shop.registration.empty()) b.centred("登録番号 " + slip.shop.registration);
  }
  b.left("返品日 " + DateTimeWords(slip.time));
  b.row("返品番号", "No." + ReceiptNumberText(slip.number));
  if (of.qualified) {
    b.left("元の売上日 " + DateWords(of.saleDate));
    if (!of.saleReceipts.empty()) {
      b.left("元の領収書 " +
             Listed(of.saleReceipts, [](std::int64_t n) { return "No." + ReceiptNumberText(n); }));
    }
    b.left("元の記録 " +
           Listed(of.saleNumbers, [](std::int64_t n) { return "No." + std::to_string(n); }));
  }
  b.rule();
  bool anyReduced = false;
  for (const ReceiptItem& item : slip.items) {
    anyReduced = anyReduced || item.reduced;
    const bool marked = of.qualified && item.reduced;
    b.row(marked ? std::string(kReducedMark) + item.words : item.words,
          rt::AmountText(item.amount));
  }
  if (of.qualified && anyReduced) b.left(kReducedLegend);
  b.rule();
  if (of.qualified) {
    for (const ReceiptRate& r : f.byRate) {
      b.left(r.rate + "%対象 " + Amount(r.sum) + " (内消費税 " + rt::AmountText(r.tax) + ")");
    }
    if (f.untaxed.value.raw != 0 || f.untaxed.overflow) {
      b.left("税率指定なし " + Amount(f.untaxed));
    }
  }
  b.row("返金額", Amount(f.total));
  if (!slip.shop.closing.empty()) {
    b.rule();
    b.centred(slip.shop.closing);
  }
  return b.take();
}

}  // namespace

std::vector<ReceiptLine> LayOut(const Receipt& receipt, int columns) {
  if (receipt.returnOf) return LayOutReturn(receipt, *receipt.returnOf, columns);
  Builder b(columns);
  const ReceiptFigures f = FiguresOf(receipt);
  b.centred(receipt.title, ReceiptLine::Style::Large);
  if (receipt.reprint) b.centred(kReprintMark);
  b.centred(receipt.shop.name);
  for (const std::string& line : receipt.shop.lines) b.centred(line);
  if (!receipt.shop.registration.empty()) b.centred("登録番号 " + receipt.shop.registration);
  b.row(DateTimeWords(receipt.time), "No." + ReceiptNumberText(receipt.number));
  b.rule();
  bool anyReduced = false, anyUnrated = false;
  std::optional<CountedAs> unratedAs;
  for (const ReceiptItem& item : receipt.items) {
    // An item keyed without a tax key says so on its own line, whatever the shop counts it as.
    std::string words = item.words;
    bool reduced = item.reduced;
    if (Unrated(item)) {
      anyUnrated = true;
      unratedAs = UnratedAs(receipt, item);
      reduced = unratedAs && unratedAs->reduced;
      words += "（" + std::string(kUnrated) + "）";
    }
    anyReduced = anyReduced || reduced;
    b.row(reduced ? std::string(kReducedMark) + words : words, rt::AmountText(item.amount));
  }
  if (anyReduced) b.left(kReducedLegend);
  if (anyUnrated) {
    b.left(unratedAs ? std::string(kUnrated) + "は" + unratedAs->rate + "%（税込）で計算"
                     : std::string(kUnrated) + "は消費税の対象外");
  }
  b.rule();
  for (const ReceiptRate& r : f.byRate) {
    b.left(r.rate + "%対象 " + Amount(r.sum) + " (内消費税 " + rt::AmountText(r.tax) + ")");
  }
  if (f.untaxed.value.raw != 0 || f.untaxed.overflow) b.left("税率指定なし " + Amount(f.untaxed));
  b.row("合計", Amount(f.total));
  if (f.tendered && f.change) {
    b.row("お預かり", rt::AmountText(*f.tendered));
    b.row("お釣り", rt::AmountText(*f.change));
  }
  if (!receipt.tenders.empty()) {
    for (const ReceiptTender& t : receipt.tenders) b.row(t.name, rt::AmountText(t.amount));
    b.row("お釣り", rt::AmountText(f.change.value_or(rt::Money{})));
    if (f.forfeited.raw > 0) b.left(kVoucherNoChange);
    if (f.byCard && f.total.value.raw >= kStampYen * rt::Money::kScale) b.left(kCardPaidWords);
  }
  if (f.needsStamp) {
    b.left(kStampLine);
    b.stamp();
  }
  if (!receipt.shop.closing.empty()) {
    b.rule();
    b.centred(receipt.shop.closing);
  }
  return b.take();
}

std::string ReceiptText(const Receipt& receipt, int columns) {
  const int width = std::max(columns, kMinColumns);
  std::string out;
  for (const ReceiptLine& line : LayOut(receipt, columns)) {
    std::string text = line.text;
    if (line.style == ReceiptLine::Style::Large) {
      text.erase(0, text.find_first_not_of(' '));
      text.insert(0, Spaces((width - DisplayWidth(text)) / 2));
    }
    out += text;
    out += '\n';
  }
  return out;
}

}  // namespace zeko::record
