/*
 * Writes a day-file line as one CSV row and reads such a row back. FormatLine goes from Line to
 * text; the other way, CheckLine screens the text, CheckScannedLine splits it and settles the
 * kind, ReadFields reads the numbers into f.values, and LineOf builds the Line. Several columns
 * change meaning with the kind, so FormatLine, ReadFields and LineOf must agree on each of them.
 * Receipt numbers and references to sales have one accepted spelling each, which their parsers
 * check by formatting the result again.
 */
#include "record/line.h"

#include <algorithm>
#include <charconv>
#include <system_error>
#include <tuple>

#include "runtime/money.h"
#include "runtime/numeric.h"

namespace zeko::record {

namespace {

// The column names stand in the order of the array in FormatLine; a column moved in one must move
// in the other.
constexpr std::string_view kHeader =
    "日時,番号,起動ID,種別,入力金額,個数,割引率,割引種別,税率,金額,合計金額,引継元,税区分,"
    "クリア・引継・入出金額,支払方法,支払額,領収書番号\r\n";

// Searched both ways: by kind when writing, by word when reading. Kind::Damaged has no word, so no
// row can claim it. The size must equal the number of entries: a spare one would have an empty
// word, and a row with an empty 種別 would match it.
constexpr std::array<std::pair<Kind, std::string_view>, 12> kKinds{{
    {Kind::Sale, "売上"},
    {Kind::Clear, "クリア"},
    {Kind::Start, "開始"},
    {Kind::End, "終了"},
    {Kind::CarryOver, "引継"},
    {Kind::Torn, "破損"},
    {Kind::PaidIn, "入金"},
    {Kind::PaidOut, "出金"},
    {Kind::Receipt, "領収書"},
    {Kind::Void, "取消"},
    {Kind::Return, "返品"},
    {Kind::Tender, "支払"},
}};

// For these kinds the 引継元 column carries the reason instead of an instance.
bool HasReason(Kind kind) {
  return kind == Kind::PaidIn || kind == Kind::PaidOut;
}

// Kinds whose amount is no sale: it stands beside the other non-sale totals, so that 金額 sums
// to the sales alone.
bool HasAmountAside(Kind kind) {
  // 支払 is not among them, as its amount has a column of its own; FormatLine blanks 金額 for it
  // separately.
  return HasReason(kind) || kind == Kind::Receipt || kind == Kind::Void || kind == Kind::Return;
}

// For these kinds the 引継元 column carries the reference to the sale taken back.
bool IsCorrection(Kind kind) {
  return kind == Kind::Void || kind == Kind::Return;
}

constexpr std::int64_t kSequenceScale = 1'000'000;  // a day's receipts: up to 999,999

constexpr std::string_view kTyped = "任意";
constexpr std::string_view kPresetPrefix = "固定";

// Preset 2 becomes "固定2". ParseSource reads back presets 1 to 3 only, so any other number would
// make the written row damaged.
std::string SourceText(const Line& line) {
  switch (line.discountSource) {
    case DiscountSource::Preset:
      return std::string(kPresetPrefix) + std::to_string(line.preset);
    case DiscountSource::Typed:
      return std::string(kTyped);
    case DiscountSource::None:
      break;
  }
  return {};
}

// Sets `preset` only for a preset discount, so the caller must give it a value first. False means
// a word that is none of the known forms, such as "固定4" or "固定12".
bool ParseSource(std::string_view text, DiscountSource& source, int& preset) {
  if (text.empty()) {
    source = DiscountSource::None;
  } else if (text == kTyped) {
    source = DiscountSource::Typed;
  } else if (text.size() == kPresetPrefix.size() + 1 && text.starts_with(kPresetPrefix) &&
             text.back() >= '1' && text.back() <= '3') {
    source = DiscountSource::Preset;
    preset = text.back() - '0';
  } else {
    return false;
  }
  return true;
}

void AppendField(std::string& out, std::string_view text) {
  std::string field;
  field.reserve(text.size() + 1);
  // A spreadsheet would run such a text as a formula; the apostrophe makes it plain text. Reading
  // does not take it off again: a reason "=A1" comes back as "'=A1".
  if (LooksLikeFormula(text)) field += '\'';
  // Line breaks and other control characters become spaces: no reader takes them for a line.
  for (const char c : text) {
    // Without the cast, bytes of UTF-8 text above 0x7F would be negative where char is signed, and
    // each would turn into a space.
    field += static_cast<unsigned char>(c) < 0x20 && c != '\t' ? ' ' : c;
  }
  if (field.find_first_of(",\"") == std::string::npos) {
    out += field;
    return;
  }
  out += '"';
  for (const char c : field) {
    // A quote inside a quoted field is written twice: a"b becomes "a""b".
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

// Splits one line into its fields; false when a quote is out of place or the columns are not
// those of a line, new or older.
bool SplitFields(std::string_view text, LineFields& out) {
  // `out` may still hold an earlier line, and an older row has fewer columns, so what it does not
  // fill must be emptied here.
  out.at = {};
  std::size_t i = 0;
  for (std::size_t k = 0;; ++k) {
    // Every column is filled and text is still left: too many fields.
    if (k == kFields) return false;
    if (i < text.size() && text[i] == '"') {
      const std::size_t begin = ++i;
      bool doubled = false;
      while (true) {
        const std::size_t quote = text.find('"', i);
        if (quote == std::string_view::npos) return false;  // not closed
        // Two quotes together are one quote of the text, not the end of the field; the search goes
        // on after both.
        if (quote + 1 < text.size() && text[quote + 1] == '"') {
          doubled = true;
          i = quote + 2;
          continue;
        }
        i = quote + 1;
        break;
      }
      // i is just past the closing quote, hence the 1 taken off. For "ab" at the start of a row,
      // begin is 1 and i is 4, which leaves 2 characters.
      const std::string_view inside = text.substr(begin, i - 1 - begin);
      if (doubled) {
        std::string& field = out.unescaped[k];
        field.clear();
        for (std::size_t j = 0; j < inside.size(); ++j) {
          field += inside[j];
          // Quotes inside come in pairs only, as a single one would have ended the field, so
          // skipping one after each keeps exactly one of the two.
          if (inside[j] == '"') ++j;
        }
        out.at[k] = field;
      } else {
        out.at[k] = inside;
      }
      if (i < text.size() && text[i] != ',') return false;
    } else {
      std::size_t end = i;
      for (; end < text.size() && text[end] != ','; ++end) {
        if (text[end] == '"') return false;  // a quote inside an unquoted field
      }
      out.at[k] = text.substr(i, end - i);
      i = end;
    }
    // The row may end only at one of the three known widths; a row cut short in between is
    // refused.
    if (i >= text.size()) {
      return k + 1 == kFields || k + 1 == kCommonFields || k + 1 == kOlderFields;
    }
    // After a comma at the very end, i equals the size, and the next pass records an empty last
    // field rather than losing the column.
    ++i;  // the comma
  }
}

// A line number: digits of a whole number from 1 that fits 64 bits.
std::optional<std::int64_t> ParseNumber(std::string_view text) {
  // The first character must be a digit because from_chars below would accept a minus sign.
  // Leading zeros pass ("007" is 7); callers that want one spelling compare the text themselves.
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  // 18 digits cannot overflow 64 bits, so this common case needs no overflow check; from_chars
  // reports it for longer texts.
  if (text.size() <= 18) {
    std::int64_t value = 0;
    for (const char c : text) {
      if (c < '0' || c > '9') return std::nullopt;
      value = value * 10 + (c - '0');
    }
    return value >= 1 ? std::optional(value) : std::nullopt;
  }
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size() || value < 1) return std::nullopt;
  return value;
}

// An amount the figures can add: a number that fits Money, read here once for every reader.
bool ReadAmount(std::string_view text, rt::Money& into) {
  const std::optional<rt::Money> amount = rt::MoneyOf(text);
  if (!amount) return false;
  into = *amount;
  return true;
}

bool EmptyOrNumber(std::string_view text) {
  return text.empty() || rt::IsNumericText(text);
}

// An unknown word gives None instead of failing, so the line is still counted, under no kind.
rt::TaxKind TaxKindOf(std::string_view text) {
  for (const rt::TaxKind kind : {rt::TaxKind::Standard, rt::TaxKind::Reduced}) {
    if (text == rt::TaxKindName(kind)) return kind;
  }
  return rt::TaxKind::None;
}

// Every field a kind gives a meaning to must read as what it is; otherwise the line would be
// counted without its amount, and the count and the sum would disagree. What they read as goes
// into f.values.
bool ReadFields(LineFields& f) {
  LineValues& v = f.values;
  // The fields are reused from line to line; a kind that does not set a value must not show the
  // one before.
  v = {};
  switch (f.kind) {
    case Kind::Sale:
      if (!ReadAmount(f[Field::Amount], v.amount) || !ReadAmount(f[Field::Total], v.total) ||
          !EmptyOrNumber(f[Field::Quantity]) || !EmptyOrNumber(f[Field::DiscountRate]) ||
          !EmptyOrNumber(f[Field::TaxRate])) {
        return false;
      }
      // A rate that MoneyOf cannot take leaves taxRate empty without making the line damaged,
      // unlike an amount.
      if (!f[Field::TaxRate].empty()) v.taxRate = rt::MoneyOf(f[Field::TaxRate]);
      v.taxKind = TaxKindOf(f[Field::TaxKind]);
      return true;
    case Kind::Clear:
    case Kind::CarryOver:
      // An older line kept the prior total in 金額.
      return ReadAmount(f[Field::PriorTotal].empty() ? f[Field::Amount] : f[Field::PriorTotal],
                        v.priorTotal) &&
             ReadAmount(f[Field::Total], v.total);
    case Kind::PaidIn:
    case Kind::PaidOut:
      // The window takes only amounts above 0: a negative 入金 (a hand-edited file) would
      // silently lower the cash expected, so it is no line to count.
      return ReadAmount(f[Field::PriorTotal], v.amount) && v.amount.raw > 0 &&
             ReadAmount(f[Field::Total], v.total);
    case Kind::Receipt: {
      if (!ReadAmount(f[Field::PriorTotal], v.amount) || !ReadAmount(f[Field::Total], v.total)) {
        return false;
      }
      // The money handed over is optional, but when it is there it must read as a number.
      if (!f[Field::Keyed].empty()) {
        v.tendered = rt::MoneyOf(f[Field::Keyed]);
        if (!v.tendered) return false;
      }
      const std::optional<std::int64_t> number = ParseReceiptNumber(f[Field::FromInstance]);
      if (!number) return false;
      v.receiptNumber = *number;
      // On a 領収書 row the 税区分 column is the reprint mark, so any other word there is refused.
      return f[Field::TaxKind].empty() || f[Field::TaxKind] == kReprintWord;
    }
    case Kind::Void:
    case Kind::Return:
      // The sale's amount, rate and kind; a 取消 names the 番号 it voids, a 返品 its slip and the
      // sale's place.
      if (!ReadAmount(f[Field::PriorTotal], v.amount) || !ReadAmount(f[Field::Total], v.total) ||
          !EmptyOrNumber(f[Field::TaxRate])) {
        return false;
      }
      if (!f[Field::TaxRate].empty()) v.taxRate = rt::MoneyOf(f[Field::TaxRate]);
      v.taxKind = TaxKindOf(f[Field::TaxKind]);
      if (f.kind == Kind::Void) {
        return f[Field::Keyed].empty() && ParseVoidReference(f[Field::FromInstance]).has_value();
      } else {
        // A 返品 row keeps its slip's number in the 入力金額 column, which FormatLine fills from
        // receiptNumber.
        const std::optional<std::int64_t> slip = ParseReceiptNumber(f[Field::Keyed]);
        if (!slip) return false;
        v.receiptNumber = *slip;
        return ParseReturnReference(f[Field::FromInstance]).has_value();
      }
    case Kind::Tender: {
      v.tender = TenderOfWord(f[Field::Tender]);
      const std::optional<std::int64_t> number = ParseReceiptNumber(f[Field::ReceiptNumber]);
      // A payment of 0 is accepted, a negative one is not; cash paid in or out must be above 0.
      if (!v.tender || !number || !ReadAmount(f[Field::TenderAmount], v.amount) ||
          v.amount.raw < 0 || !ReadAmount(f[Field::Total], v.total)) {
        return false;
      }
      v.receiptNumber = *number;
      if (!f[Field::Keyed].empty()) {
        v.tendered = rt::MoneyOf(f[Field::Keyed]);
        if (!v.tendered) return false;
      }
      return true;
    }
    case Kind::Start:
    case Kind::End:
      return ReadAmount(f[Field::Total], v.total);
    case Kind::Torn:
    case Kind::Damaged:
      break;
  }
  return true;
}

}  // namespace

bool LooksLikeFormula(std::string_view text) {
  // A negative amount such as "-500" starts like a formula but is a number, and must stay one in
  // the file.
  if (text.empty() || rt::IsNumericText(text)) return false;
  const char c = text.front();
  return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t';
}

std::string_view KindText(Kind kind) {
  for (const auto& [k, text] : kKinds) {
    if (k == kind) return text;
  }
  return {};
}

std::string_view HeaderRow() {
  return kHeader;
}

std::string FormatLine(const Line& line) {
  std::string out;
  out.reserve(128);
  // `fields` below only views its texts, so the number and the discount source need names that
  // live until the row is written.
  const std::string number = std::to_string(line.number);
  const std::string source = SourceText(line);
  const std::string_view keyed = line.kind == Kind::Return ? std::string_view(line.receiptNumber)
                                                           : std::string_view(line.keyed);
  const std::string_view from =
      line.kind == Kind::Receipt ? std::string_view(line.receiptNumber)
      : IsCorrection(line.kind)
          ? std::string_view(line.reference)
          : std::string_view(HasReason(line.kind) ? line.reason : line.fromInstance);
  const std::array<std::string_view, kFields> fields{
      line.time, number, line.instance, KindText(line.kind), keyed, line.quantity,
      line.discountRate, source, line.taxRate,
      // 金額 holds sales only, so that its column sums to them: cash paid in or out goes with
      // the other totals that are no sale.
      HasAmountAside(line.kind) || line.kind == Kind::Tender ? std::string_view()
                                                             : std::string_view(line.amount),
      line.total, from,
      line.kind == Kind::Receipt ? (line.reprint ? kReprintWord : std::string_view())
                                 : std::string_view(line.taxKind),
      HasAmountAside(line.kind) ? line.amount : line.priorTotal, line.tender,
      line.kind == Kind::Tender ? std::string_view(line.amount) : std::string_view(),
      line.kind == Kind::Tender ? std::string_view(line.receiptNumber) : std::string_view()};
  // Only a 支払 row has the payment columns; the others end earlier, at a width SplitFields also
  // accepts.
  const std::size_t count = line.kind == Kind::Tender ? kFields : kCommonFields;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) out += ',';
    AppendField(out, fields[i]);
  }
  out += "\r\n";
  return out;
}

bool CheckLine(std::string_view text, LineFields& out) {
  // Set before any check, so that every early return leaves the fields marked damaged.
  out.kind = Kind::Damaged;
  if (text.size() > kMaxLineBytes || !StartsWithDate(text) || FirstJunkByte(text) != text.size()) {
    return false;
  }
  return CheckScannedLine(text, out);
}

// For a caller that has already done the checks CheckLine makes for length, date and junk bytes;
// they are not repeated here.
bool CheckScannedLine(std::string_view text, LineFields& out) {
  out.kind = Kind::Damaged;
  if (!SplitFields(text, out)) return false;
  const auto kind = std::find_if(kKinds.begin(), kKinds.end(), [&](const auto& entry) {
    return entry.second == out[Field::Kind];
  });
  DiscountSource source = DiscountSource::None;
  int preset = 0;
  const std::optional<std::int64_t> number = ParseNumber(out[Field::Number]);
  if (kind == kKinds.end() || !number || out[Field::Time].empty() ||
      !ParseSource(out[Field::DiscountSource], source, preset)) {
    return false;
  }
  // ReadFields chooses its rules by the kind, so the kind is set first and taken back when the
  // values do not read.
  out.kind = kind->first;
  out.number = *number;
  if (!ReadFields(out)) {
    out.kind = Kind::Damaged;
    return false;
  }
  return true;
}

// Compares the recorded texts and leaves out `values`. A field added to Line must be added here
// too, or lines that differ only in it count as equal.
bool operator==(const Line& a, const Line& b) {
  auto texts = [](const Line& l) {
    return std::tie(l.kind, l.time, l.number, l.instance, l.keyed, l.quantity, l.discountRate,
                    l.discountSource, l.preset, l.taxRate, l.taxKind, l.amount, l.total,
                    l.fromInstance, l.priorTotal, l.reason, l.receiptNumber, l.reprint, l.reference,
                    l.tender, l.raw);
  };
  return texts(a) == texts(b);
}

// Day 20261222 and sequence 7 give 20261222000007. A sequence above 999,999 would run over into
// the day.
std::int64_t ReceiptNumber(std::int32_t dateKey, std::int64_t sequence) {
  return static_cast<std::int64_t>(dateKey) * kSequenceScale + sequence;
}

// 0 means the number carries no day. The bounds keep the day at eight digits; they do not check
// that it is a real date.
std::int32_t ReceiptNumberDay(std::int64_t number) {
  const std::int64_t day = number / kSequenceScale;
  return day >= 10000101 && day <= 99991231 ? static_cast<std::int32_t>(day) : 0;
}

std::int64_t ReceiptNumberSequence(std::int64_t number) {
  return ReceiptNumberDay(number) != 0 ? number % kSequenceScale : number;
}

std::string ReceiptNumberText(std::int64_t number) {
  const std::int32_t day = ReceiptNumberDay(number);
  if (day == 0) return std::to_string(number);
  std::string sequence = std::to_string(number % kSequenceScale);
  // At least four digits: 7 gives "20261222-0007", while 12345 stays "20261222-12345".
  if (sequence.size() < 4) sequence.insert(0, 4 - sequence.size(), '0');
  return std::to_string(day) + "-" + sequence;
}

std::optional<std::int64_t> ParseReceiptNumber(std::string_view text) {
  const auto digits = [](std::string_view t) {
    return !t.empty() &&
           std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  const std::size_t dash = text.find('-');
  if (dash == std::string_view::npos) {
    if (!digits(text) || text.size() > 18) return std::nullopt;
    const auto n = ParseNumber(text);
    // Refuses leading zeros, and also "20261222000007": that number holds a day, so its only text
    // is "20261222-0007".
    if (!n || ReceiptNumberText(*n) != text) return std::nullopt;
    return n;
  }
  const std::string_view day = text.substr(0, dash), sequence = text.substr(dash + 1);
  if (day.size() != 8 || !digits(day) || sequence.size() < 4 || sequence.size() > 6 ||
      !digits(sequence)) {
    return std::nullopt;
  }
  const auto d = ParseNumber(day);
  const auto n = ParseNumber(sequence);
  // A sequence of "0000" ends here, as ParseNumber takes nothing below 1.
  if (!d || !n) return std::nullopt;
  const std::int64_t number = ReceiptNumber(static_cast<std::int32_t>(*d), *n);
  // Only the text ReceiptNumberText gives back: one number, one text.
  if (ReceiptNumberText(number) != text) return std::nullopt;
  return number;
}

// Gives for example "2026-12-22.csv#15". The date is not written apart, since ParseReturnReference
// takes it from the file's name.
std::string ReturnReference(const SaleReference& sale) {
  return sale.file + "#" + std::to_string(sale.number);
}

std::optional<SaleReference> ParseReturnReference(std::string_view text) {
  const std::size_t hash = text.rfind('#');
  if (hash == std::string_view::npos) return std::nullopt;
  const std::string_view file = text.substr(0, hash);
  const auto number = ParseNumber(text.substr(hash + 1));
  if (!number || !StartsWithDate(file) || !file.ends_with(".csv")) return std::nullopt;
  const std::string date(file.substr(0, 10));
  // Only the names a day's files take: "2026-12-22.csv", "2026-12-22-2.csv", ...
  const std::string_view part = file.substr(10, file.size() - 10 - 4);
  // The day's first file has no suffix. For "2026-12-22-2.csv" the part between date and ".csv" is
  // "-2", so n becomes 2; "-1" and "-02" are refused, which leaves each file one name.
  std::size_t n = 1;
  if (!part.empty()) {
    if (part.size() < 2 || part.front() != '-') return std::nullopt;
    const auto p = ParseNumber(part.substr(1));
    if (!p || *p < 2 || std::to_string(*p) != part.substr(1)) return std::nullopt;
    n = static_cast<std::size_t>(*p);
  }
  if (std::string(file) != date + (n == 1 ? "" : "-" + std::to_string(n)) + ".csv") {
    return std::nullopt;
  }
  return SaleReference{date, std::string(file), *number};
}

std::optional<std::int64_t> ParseVoidReference(std::string_view text) {
  const auto number = ParseNumber(text);
  // Refuses leading zeros, so a 番号 has only one text and references can be compared as texts.
  if (!number || std::to_string(*number) != text) return std::nullopt;
  return number;
}

void AppendCsvField(std::string& out, std::string_view text) {
  AppendField(out, text);
}

std::optional<Line> ParseLine(std::string_view text) {
  LineFields f;
  if (!CheckLine(text, f)) return std::nullopt;
  return LineOf(f);
}

// Expects fields that passed CheckLine or CheckScannedLine. Each column is first copied to its
// usual member, then the kinds that use it otherwise move it to the right one.
Line LineOf(const LineFields& f) {
  Line line;
  line.kind = f.kind;
  line.time = f[Field::Time];
  line.number = f.number;
  line.values = f.values;
  line.instance = f[Field::Instance];
  line.keyed = f[Field::Keyed];
  line.quantity = f[Field::Quantity];
  line.discountRate = f[Field::DiscountRate];
  // The result can be ignored: CheckScannedLine refuses a row whose discount source does not read.
  ParseSource(f[Field::DiscountSource], line.discountSource, line.preset);
  line.taxRate = f[Field::TaxRate];
  line.amount = f[Field::Amount];
  line.total = f[Field::Total];
  (HasReason(line.kind) ? line.reason : line.fromInstance) = f[Field::FromInstance];
  line.taxKind = f[Field::TaxKind];
  if (line.kind == Kind::Receipt) {
    line.receiptNumber = std::move(line.fromInstance);
    // A moved-from string may hold anything, so it is cleared to leave the member truly empty.
    line.fromInstance.clear();
    // Must be read before taxKind is cleared, as both come from the same column.
    line.reprint = line.taxKind == kReprintWord;
    line.taxKind.clear();
  }
  if (IsCorrection(line.kind)) {
    line.reference = std::move(line.fromInstance);
    line.fromInstance.clear();
    if (line.kind == Kind::Return) {
      line.receiptNumber = std::move(line.keyed);
      line.keyed.clear();
    }
  }
  line.priorTotal = f[Field::PriorTotal];
  if (line.kind == Kind::Tender) {
    line.tender = f[Field::Tender];
    // Replaces what was copied from 金額, which FormatLine leaves empty on a 支払 row.
    line.amount = f[Field::TenderAmount];
    line.receiptNumber = f[Field::ReceiptNumber];
  }
  // An older クリア or 引継 line kept the prior total in 金額.
  if ((line.kind == Kind::Clear || line.kind == Kind::CarryOver) && line.priorTotal.empty()) {
    line.priorTotal = std::move(line.amount);
    line.amount.clear();
  }
  // The reverse of FormatLine, which put these kinds' amount in the prior total's column. It has
  // to come after priorTotal is filled.
  if (HasAmountAside(line.kind)) {
    line.amount = std::move(line.priorTotal);
    line.priorTotal.clear();
  }
  return line;
}

}  // namespace zeko::record
