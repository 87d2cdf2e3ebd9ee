#include "record/record.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>
#include <random>
#include <system_error>

#include "runtime/error.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Lines are built by naming only the fields that are not empty.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace zeko::record {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kColumns = 12;
constexpr std::string_view kHeader =
    "日時,番号,起動ID,種別,入力金額,個数,割引率,割引種別,税率,金額,合計金額,引継元\r\n";

constexpr std::array<std::pair<Kind, std::string_view>, 6> kKinds{{
    {Kind::Sale, "売上"},
    {Kind::Clear, "クリア"},
    {Kind::Start, "開始"},
    {Kind::End, "終了"},
    {Kind::CarryOver, "引継"},
    {Kind::Torn, "破損"},
}};

constexpr std::string_view kTyped = "任意";
constexpr std::string_view kPresetPrefix = "固定";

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

// A text a spreadsheet would run as a formula is kept as text by a leading apostrophe; numbers
// ("-5") stay as they are.
bool LooksLikeFormula(std::string_view text) {
  if (text.empty() || rt::IsNumericText(text)) return false;
  const char c = text.front();
  return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t';
}

void AppendField(std::string& out, std::string_view text) {
  std::string field;
  field.reserve(text.size() + 1);
  if (LooksLikeFormula(text)) field += '\'';
  for (const char c : text) field += (c == '\r' || c == '\n') ? ' ' : c;
  if (field.find_first_of(",\"") == std::string::npos) {
    out += field;
    return;
  }
  out += '"';
  for (const char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

// A line's fields as views into the line, or into `unescaped` for a quoted field with quotes.
struct Fields {
  std::array<std::string_view, kColumns> at;
  std::array<std::string, kColumns> unescaped;
};

// Splits one line into its fields; false when a quote is out of place or a column is missing
// or left over.
bool SplitFields(std::string_view text, Fields& out) {
  std::size_t i = 0;
  for (std::size_t k = 0;; ++k) {
    if (k == kColumns) return false;
    if (i < text.size() && text[i] == '"') {
      const std::size_t begin = ++i;
      bool doubled = false;
      while (true) {
        const std::size_t quote = text.find('"', i);
        if (quote == std::string_view::npos) return false;  // not closed
        if (quote + 1 < text.size() && text[quote + 1] == '"') {
          doubled = true;
          i = quote + 2;
          continue;
        }
        i = quote + 1;
        break;
      }
      const std::string_view inside = text.substr(begin, i - 1 - begin);
      if (doubled) {
        std::string& field = out.unescaped[k];
        field.clear();
        for (std::size_t j = 0; j < inside.size(); ++j) {
          field += inside[j];
          if (inside[j] == '"') ++j;
        }
        out.at[k] = field;
      } else {
        out.at[k] = inside;
      }
      if (i < text.size() && text[i] != ',') return false;
    } else {
      // One pass for the comma and a stray quote: fields are short, calls would cost more.
      std::size_t end = i;
      for (; end < text.size() && text[end] != ','; ++end) {
        if (text[end] == '"') return false;
      }
      out.at[k] = text.substr(i, end - i);
      i = end;
    }
    if (i >= text.size()) return k + 1 == kColumns;
    ++i;  // the comma
  }
}

// The commas and quotes among the 16 bytes at p, one bit per byte.
struct Marks {
  unsigned commas = 0, quotes = 0;
};
Marks MarksAt(const char* p, std::size_t n, bool whole16) {
  Marks m;
#if defined(__SSE2__)
  if (whole16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    m.commas = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(','))));
    m.quotes = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('"'))));
    const unsigned keep = n >= 16 ? 0xFFFFu : (1u << n) - 1u;
    m.commas &= keep;
    m.quotes &= keep;
    return m;
  }
#else
  (void)whole16;
#endif
  for (std::size_t i = 0; i < n && i < 16; ++i) {
    m.commas |= static_cast<unsigned>(p[i] == ',') << i;
    m.quotes |= static_cast<unsigned>(p[i] == '"') << i;
  }
  return m;
}

enum class Split { Plain, Malformed, Quoted };

// SplitFields for a line without quotes, 16 bytes at a time: Plain with the fields in `at`,
// Malformed when it has not exactly kColumns fields, Quoted (nothing decided) when a quote or a
// comma too many means only SplitFields can tell. The bytes up to `readable` may be read,
// though only the line's own count.
Split SplitPlain(std::string_view text, const char* readable,
                 std::array<std::string_view, kColumns>& at) {
  const char* const end = text.data() + text.size();
  if (text.size() <= 128) {
    // A line as the writer writes it: the marks of the whole line first, then its commas taken
    // one by one, as many as a line has, so that no branch depends on where they fall.
    std::uint64_t commas[2] = {0, 0};
    unsigned quotes = 0;
    for (std::size_t off = 0; off < text.size(); off += 16) {
      const char* p = text.data() + off;
      const Marks m = MarksAt(p, text.size() - off, readable - p >= 16);
      commas[off / 64] |= std::uint64_t{m.commas} << (off % 64);
      quotes |= m.quotes;
    }
    if (quotes != 0) return Split::Quoted;
    const char* field = text.data();
    for (std::size_t k = 0; k + 1 < kColumns; ++k) {
      if ((commas[0] | commas[1]) == 0) return Split::Malformed;  // a column short
      const bool low = commas[0] != 0;
      const std::uint64_t word = low ? commas[0] : commas[1];
      const char* comma = text.data() + (low ? 0 : 64) + std::countr_zero(word);
      (low ? commas[0] : commas[1]) = word & (word - 1);
      at[k] = std::string_view(field, static_cast<std::size_t>(comma - field));
      field = comma + 1;
    }
    if ((commas[0] | commas[1]) != 0) return Split::Quoted;  // a comma too many
    at[kColumns - 1] = std::string_view(field, static_cast<std::size_t>(end - field));
    return Split::Plain;
  }
  const char* field = text.data();
  std::size_t k = 0;
  for (const char* p = text.data(); p < end; p += 16) {
    const auto n = static_cast<std::size_t>(end - p);
    const Marks m = MarksAt(p, n, readable - p >= 16);
    if (m.quotes != 0) return Split::Quoted;
    for (unsigned commas = m.commas; commas != 0; commas &= commas - 1) {
      if (k + 1 == kColumns) return Split::Quoted;  // a comma too many, unless quoted
      const char* comma = p + std::countr_zero(commas);
      at[k++] = std::string_view(field, static_cast<std::size_t>(comma - field));
      field = comma + 1;
    }
  }
  if (k + 1 != kColumns) return Split::Malformed;
  at[k] = std::string_view(field, static_cast<std::size_t>(end - field));
  return Split::Plain;
}

std::optional<std::int64_t> ParseNumber(std::string_view text) {
  // Plain digits that cannot overflow need no library call; anything else goes through one.
  if (!text.empty() && text.size() <= 18) {
    std::int64_t plain = 0;
    bool digits = true;
    for (const char c : text) {
      if (c < '0' || c > '9') {
        digits = false;
        break;
      }
      plain = plain * 10 + (c - '0');
    }
    if (digits) return plain >= 1 ? std::optional(plain) : std::nullopt;
  }
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size() || value < 1) return std::nullopt;
  return value;
}

std::optional<rt::Money> MoneyOf(std::string_view text) {
  try {
    return rt::TextToMoney(text);
  } catch (const rt::Error&) {
    return std::nullopt;
  }
}

// MoneyOf for the amounts the register writes, whole yen of up to 14 digits, worked out here
// (they cannot overflow); any other text is left to the runtime's conversion.
std::optional<rt::Money> AmountOf(std::string_view text) {
  const bool negative = !text.empty() && text.front() == '-';
  const std::string_view digits = text.substr(negative ? 1 : 0);
  if (digits.empty() || digits.size() > 14) return MoneyOf(text);
  std::int64_t yen = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return MoneyOf(text);
    yen = yen * 10 + (c - '0');
  }
  return rt::Money::fromRaw((negative ? -yen : yen) * rt::Money::kScale);
}

// Floor division for a positive divisor.
__extension__ using Wide = __int128;
Wide FloorDiv(Wide a, Wide b) {
  Wide q = a / b;
  if ((a % b != 0) && (a < 0)) --q;
  return q;
}

std::string Two(int v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

bool IsDayFileName(std::string_view name) {
  if (name.size() != 14 || !name.ends_with(".csv")) return false;
  for (std::size_t i = 0; i < 10; ++i) {
    const bool dash = i == 4 || i == 7;
    if (dash ? name[i] != '-' : (name[i] < '0' || name[i] > '9')) return false;
  }
  return true;
}

// Paths as UTF-8 for messages and names, whatever the system's own encoding of them.
std::string Utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::string_view Reason(platform::Status status) {
  switch (status) {
    case platform::Status::NotFound:
    case platform::Status::NoFolder:
      return "記録フォルダを作れません";
    case platform::Status::NotRegular:
      return "記録フォルダかファイルの場所に別のものがあります";
    case platform::Status::Denied:
      return "書き込みが許可されていません";
    case platform::Status::TooLarge:
    case platform::Status::Failed:
      return "書き込めません（ディスクの空きがないか、装置のエラーです）";
    case platform::Status::Ok:
      break;
  }
  return {};
}

// The highest line number in a day's file: 0 when it has none, nullopt when it cannot be read.
std::optional<std::int64_t> LastNumber(const fs::path& file) {
  // Each number is one more than the file's last when it is written, so the last whole line
  // holds the highest.
  const DayRead day = ReadDay(file);
  if (day.status != platform::Status::Ok) return std::nullopt;
  for (std::size_t i = day.size(); i-- > 0;) {
    if (const std::optional<Line> line = ParseLine(day.text(i))) return line->number;
  }
  return 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Lines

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
  const std::string number = std::to_string(line.number);
  const std::string source = SourceText(line);
  const std::array<std::string_view, kColumns> fields{
      line.time,         number, line.instance, KindText(line.kind), line.keyed, line.quantity,
      line.discountRate, source, line.taxRate,  line.amount,         line.total, line.fromInstance};
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += ',';
    AppendField(out, fields[i]);
  }
  out += "\r\n";
  return out;
}

namespace {

// The kind of a well-formed line whose fields are in `f`; nullopt for any other line.
std::optional<Kind> CheckFields(std::string_view text, Fields& f, Line* sourceInto) {
  if (!SplitFields(text, f)) return std::nullopt;
  const auto kind = std::find_if(kKinds.begin(), kKinds.end(),
                                 [&](const auto& entry) { return entry.second == f.at[3]; });
  DiscountSource source = DiscountSource::None;
  int preset = 0;
  if (kind == kKinds.end() || !ParseNumber(f.at[1]) || f.at[0].empty() ||
      !ParseSource(f.at[7], source, preset)) {
    return std::nullopt;
  }
  if (sourceInto) {
    sourceInto->discountSource = source;
    sourceInto->preset = preset;
  }
  return kind->first;
}

// ParseNumber(text).has_value(), without working out the number: up to 18 digits that are
// not all 0 cannot overflow.
bool IsLineNumber(std::string_view text) {
  if (text.empty() || text.size() > 18) return ParseNumber(text).has_value();
  unsigned notDigit = 0, nonZero = 0;
  for (const char c : text) {
    notDigit |= static_cast<unsigned>(static_cast<unsigned char>(c - '0') > 9);
    nonZero |= static_cast<unsigned>(c != '0');
  }
  return notDigit == 0 && nonZero != 0;
}

// One line as the figures read it: its kind (nullopt when it is not a record line) and its
// fields, as views into the line or, for a line with quotes, into `slow`.
struct Checked {
  std::optional<Kind> kind;
  std::array<std::string_view, kColumns> plain;
  Fields slow;
  const std::array<std::string_view, kColumns>* at = &plain;
};

// CheckFields, without a copy or a second look for the lines the writer writes plainly.
void QuickCheck(std::string_view text, const char* readable, Checked& out) {
  out.at = &out.plain;
  out.kind.reset();
  switch (SplitPlain(text, readable, out.plain)) {
    case Split::Malformed:
      return;
    case Split::Quoted:
      out.at = &out.slow.at;
      out.kind = CheckFields(text, out.slow, nullptr);
      return;
    case Split::Plain:
      break;
  }
  const auto& f = out.plain;
  const auto kind = std::find_if(kKinds.begin(), kKinds.end(),
                                 [&](const auto& entry) { return entry.second == f[3]; });
  DiscountSource source = DiscountSource::None;
  int preset = 0;
  if (kind == kKinds.end() || !IsLineNumber(f[1]) || f[0].empty() ||
      !ParseSource(f[7], source, preset)) {
    return;
  }
  out.kind = kind->first;
}

}  // namespace

std::optional<Line> ParseLine(std::string_view text) {
  Fields f;
  Line line;
  const std::optional<Kind> kind = CheckFields(text, f, &line);
  if (!kind) return std::nullopt;
  line.kind = *kind;
  line.time = f.at[0];
  line.number = *ParseNumber(f.at[1]);
  line.instance = f.at[2];
  line.keyed = f.at[4];
  line.quantity = f.at[5];
  line.discountRate = f.at[6];
  line.taxRate = f.at[8];
  line.amount = f.at[9];
  line.total = f.at[10];
  line.fromInstance = f.at[11];
  return line;
}

// ---------------------------------------------------------------------------------------------
// Reading

DayRead::DayRead(std::string bytes) : status(platform::Status::Ok), bytes_(std::move(bytes)) {
  const char* const data = bytes_.data();
  const char* const end = data + bytes_.size();
  const char* p = data;
  if (std::string_view(bytes_).starts_with(kByteOrderMark)) p += kByteOrderMark.size();
  spans_.reserve(bytes_.size() / 64 + 1);
  // The header is left out where it is the first line.
  const std::string_view header = kHeader.substr(0, kHeader.size() - 2);
  if (const std::size_t rest = static_cast<std::size_t>(end - p);
      rest > header.size() && std::string_view(p, header.size()) == header &&
      (p[header.size()] == '\n' ||
       (p[header.size()] == '\r' && rest > header.size() + 1 && p[header.size() + 1] == '\n'))) {
    p += header.size() + (p[header.size()] == '\r' ? 2 : 1);
  }
  while (p < end) {
    const auto* lf =
        static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    if (!lf) {
      spans_.push_back(
          Span{static_cast<std::uint32_t>(p - data), static_cast<std::uint32_t>(end - p)});
      lastEnded_ = false;
      break;
    }
    const char* stop = lf > p && lf[-1] == '\r' ? lf - 1 : lf;
    if (stop > p) {  // an empty line is no line
      spans_.push_back(
          Span{static_cast<std::uint32_t>(p - data), static_cast<std::uint32_t>(stop - p)});
    }
    p = lf + 1;
  }
}

std::string_view DayRead::text(std::size_t i) const {
  const Span span = spans_.at(i);
  return std::string_view(bytes_).substr(span.begin, span.length);
}

bool DayRead::damagedAt(std::size_t i, bool parsed) const {
  if (!parsed || (i + 1 == spans_.size() && !lastEnded_)) return true;
  if (i + 1 >= spans_.size()) return false;
  // The writer of the next line found this one cut short.
  Fields f;
  return CheckFields(text(i + 1), f, nullptr) == Kind::Torn;
}

Line DayRead::line(std::size_t i) const {
  std::optional<Line> parsed = ParseLine(text(i));
  if (damagedAt(i, parsed.has_value())) return Line{.raw = std::string(text(i))};
  return std::move(*parsed);
}

std::vector<Line> DayRead::lines() const {
  std::vector<Line> out;
  out.reserve(size());
  for (std::size_t i = 0; i < size(); ++i) out.push_back(line(i));
  return out;
}

DayRead ParseDay(std::string bytes) {
  return DayRead(std::move(bytes));
}

DayRead ReadDay(const fs::path& file) {
  platform::ReadResult read = platform::ReadRegularFile(file, kMaxFileBytes);
  if (read.status != platform::Status::Ok) return DayRead(read.status);
  return DayRead(std::move(read.bytes));
}

std::string DayFileName(std::string_view date) {
  return std::string(date) + ".csv";
}

std::vector<std::string> RecordedDays(const fs::path& folder) {
  std::vector<std::string> days;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = Utf8(it->path().filename());
    if (IsDayFileName(name) && it->is_regular_file(ec)) days.push_back(name.substr(0, 10));
  }
  std::sort(days.begin(), days.end());
  return days;
}

// ---------------------------------------------------------------------------------------------
// Figures

void Sum::add(rt::Money amount) {
  if (overflow) return;
  if (__builtin_add_overflow(value.raw, amount.raw, &value.raw)) {
    overflow = true;
    value = {};
  }
}

rt::Money TaxIncluded(rt::Money sum, rt::Money ratePercent) {
  if (ratePercent.raw <= 0) return {};
  // sum and rate are both in ten-thousandths: yen = sum × r / (10000 × (100 × 10000 + r)).
  const Wide r = ratePercent.raw;
  const Wide divisor = Wide{rt::Money::kScale} * (Wide{100} * rt::Money::kScale + r);
  const Wide yen = FloorDiv(Wide{sum.raw} * r, divisor);
  return rt::Money::fromRaw(static_cast<std::int64_t>(yen * rt::Money::kScale));
}

namespace {

// What the figures take from a line.
struct Facts {
  Kind kind;
  std::string_view instance, taxRate, amount, total, fromInstance;
};

class FigureBuilder {
 public:
  FigureBuilder() = default;
  // Goes on counting from figures already worked out.
  explicit FigureBuilder(DayFigures resumed) : out_(std::move(resumed)) {
    for (RateFigures& r : out_.byRate) byRate_.emplace_back(std::move(r.rate), r.amounts);
    out_.byRate.clear();
    lastTotals_.resize(out_.instances.size());
  }

  // lasting: the texts of `line` stay valid until finish(), so the last total of a run is kept
  // as a view and copied once at the end instead of at every line.
  void add(const Facts& line, bool lasting = false) {
    switch (line.kind) {
      case Kind::Damaged:
        ++out_.damaged;
        return;
      case Kind::Torn:
        return;
      case Kind::Sale:
        ++out_.sales;
        if (const auto amount = AmountOf(line.amount)) {
          out_.salesSum.add(*amount);
          if (line.taxRate.empty()) {
            out_.withoutTax.add(*amount);
          } else {
            rate(line.taxRate).add(*amount);
          }
        }
        break;
      case Kind::CarryOver:
        instance(line.fromInstance).carriedOver = true;
        break;
      case Kind::Clear:
      case Kind::Start:
      case Kind::End:
        break;
    }
    InstanceFigures& f = instance(line.instance);
    if (lasting) {
      lastTotals_[last_] = line.total;
    } else {
      f.lastTotal = line.total;
      lastTotals_[last_].reset();
    }
    f.endedNormally = line.kind == Kind::End;
  }

  DayFigures finish() {
    for (std::size_t i = 0; i < lastTotals_.size(); ++i) {
      if (lastTotals_[i]) out_.instances[i].lastTotal = *lastTotals_[i];
    }
    // In the order of their texts first, so that rates of equal value keep one order.
    std::sort(byRate_.begin(), byRate_.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [rate, sum] : byRate_) {
      const auto r = MoneyOf(rate);
      out_.byRate.push_back(
          RateFigures{rate, sum, sum.overflow || !r ? rt::Money{} : TaxIncluded(sum.value, *r)});
    }
    // Lowest rate first; a rate that is no number last.
    std::stable_sort(out_.byRate.begin(), out_.byRate.end(), [](const auto& a, const auto& b) {
      const auto x = MoneyOf(a.rate), y = MoneyOf(b.rate);
      if (x && y) return x->raw < y->raw;
      return x.has_value() && !y.has_value();
    });
    return std::move(out_);
  }

 private:
  InstanceFigures& instance(std::string_view id) {
    // The last one asked for is nearly always the one asked for again.
    if (last_ < out_.instances.size() && out_.instances[last_].instance == id) {
      return out_.instances[last_];
    }
    for (last_ = 0; last_ < out_.instances.size(); ++last_) {
      if (out_.instances[last_].instance == id) return out_.instances[last_];
    }
    lastTotals_.emplace_back();
    return out_.instances.emplace_back(InstanceFigures{.instance = std::string(id)});
  }

  // A day has a rate or two: a short list beats a map.
  Sum& rate(std::string_view text) {
    for (auto& [r, sum] : byRate_) {
      if (r == text) return sum;
    }
    return byRate_.emplace_back(std::string(text), Sum{}).second;
  }

  DayFigures out_;
  std::vector<std::pair<std::string, Sum>> byRate_;
  std::vector<std::optional<std::string_view>> lastTotals_;  // by instance, while lasting
  std::size_t last_ = 0;
};

}  // namespace

DayFigures Figures(std::span<const Line> lines) {
  FigureBuilder b;
  for (const Line& l : lines) {
    b.add(Facts{l.kind, l.instance, l.taxRate, l.amount, l.total, l.fromInstance}, true);
  }
  return b.finish();
}

DayFigures Figures(const DayRead& day) {
  return Figures(day, {});
}

void AddToFigures(DayFigures& figures, const Line& line) {
  FigureBuilder b(std::move(figures));
  b.add(Facts{line.kind, line.instance, line.taxRate, line.amount, line.total, line.fromInstance});
  figures = b.finish();
}

DayFigures Figures(const DayRead& day,
                   const std::function<void(std::size_t, std::string_view, Kind)>& each) {
  FigureBuilder b;
  const std::size_t n = day.size();
  if (n == 0) return b.finish();
  // The fast split may read on past a line's end, never past the last line's.
  const std::string_view last = day.text(n - 1);
  const char* const readable = last.data() + last.size();
  // Each line is kept until the next line has said whether it marks this one torn.
  Checked lines[2];
  QuickCheck(day.text(0), readable, lines[0]);
  for (std::size_t i = 0; i < n; ++i) {
    Checked& cur = lines[i % 2];
    Checked& next = lines[1 - i % 2];
    next.kind.reset();
    if (i + 1 < n) QuickCheck(day.text(i + 1), readable, next);
    const bool lastCut = i + 1 == n && !day.lastLineEnded();
    if (!cur.kind || lastCut || next.kind == Kind::Torn) {
      b.add(Facts{Kind::Damaged, {}, {}, {}, {}, {}});
      continue;
    }
    const auto& f = *cur.at;
    // The plain fields are views into the day's bytes; a quoted line's go with its slot.
    b.add(Facts{*cur.kind, f[2], f[8], f[9], f[10], f[11]}, cur.at == &cur.plain);
    if (each && *cur.kind != Kind::Torn) each(i, f[2], *cur.kind);
  }
  return b.finish();
}

// ---------------------------------------------------------------------------------------------
// Time

namespace {
std::int64_t DaysFromCivil(int y, int m, int d) {
  using namespace std::chrono;
  return sys_days{year{y} / month{static_cast<unsigned>(m)} / day{static_cast<unsigned>(d)}}
      .time_since_epoch()
      .count();
}
}  // namespace

LocalTime SystemNow() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  if (const std::tm* local = std::localtime(&now)) tm = *local;
  LocalTime t{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, 0};
  const std::int64_t localSeconds = DaysFromCivil(t.year, t.month, t.day) * 86400 +
                                    std::int64_t{t.hour} * 3600 + std::int64_t{t.minute} * 60 +
                                    std::min(t.second, 59);
  t.offsetMinutes = static_cast<int>((localSeconds - static_cast<std::int64_t>(now)) / 60);
  return t;
}

std::string DateText(const LocalTime& t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", t.year, t.month, t.day);
  return buf;
}

std::string TimeText(const LocalTime& t) {
  const int offset = t.offsetMinutes < 0 ? -t.offsetMinutes : t.offsetMinutes;
  return DateText(t) + "T" + Two(t.hour) + ":" + Two(t.minute) + ":" + Two(t.second) +
         (t.offsetMinutes < 0 ? "-" : "+") + Two(offset / 60) + ":" + Two(offset % 60);
}

std::string NewInstanceId() {
  std::random_device device;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%08x", static_cast<unsigned>(device()));
  return buf;
}

// ---------------------------------------------------------------------------------------------
// Writing

Writer::Writer(fs::path folder, Clock clock, std::string instance)
    : folder_(std::move(folder)), clock_(std::move(clock)), instance_(std::move(instance)) {}

void Writer::started() {
  total_ = "0";
  add(Line{.kind = Kind::Start, .total = total_});
}

void Writer::registered(const rt::SaleRecordEntry& sale) {
  total_ = sale.total;
  Line line{.kind = Kind::Sale,
            .keyed = sale.keyed,
            .quantity = sale.quantity,
            .discountRate = sale.discountRate,
            .taxRate = sale.taxRate,
            .amount = sale.amount,
            .total = sale.total};
  if (!sale.discountRate.empty()) {
    line.discountSource = sale.preset > 0 ? DiscountSource::Preset : DiscountSource::Typed;
    line.preset = sale.preset;
  }
  add(std::move(line));
}

void Writer::cleared(std::string_view clearedTotal) {
  total_ = "0";
  add(Line{.kind = Kind::Clear, .amount = std::string(clearedTotal), .total = total_});
}

void Writer::carriedOver(std::string_view from, std::string_view total) {
  total_ = std::string(total);
  add(Line{.kind = Kind::CarryOver,
           .amount = total_,
           .total = total_,
           .fromInstance = std::string(from)});
}

void Writer::ended() {
  if (ended_) return;
  ended_ = true;
  add(Line{.kind = Kind::End, .total = total_});
}

bool Writer::flush() {
  return writeAll();
}

void Writer::add(Line line) {
  const LocalTime now = clock_();
  line.time = TimeText(now);
  line.instance = instance_;
  pending_.push_back(Pending{DateText(now), std::move(line)});
  writeAll();
}

bool Writer::writeAll() {
  while (!pending_.empty()) {
    const std::string date = pending_.front().date;
    const fs::path path = fileFor(date);
    platform::Status status = platform::Status::Ok;
    std::optional<platform::AppendFile> file = platform::AppendFile::Open(path, status);
    if (!file && (status == platform::Status::NoFolder || status == platform::Status::NotFound)) {
      status = platform::MakeFolder(folder_);
      if (status == platform::Status::Ok) file = platform::AppendFile::Open(path, status);
    }
    if (!file) {
      fail(status);
      return false;
    }
    // Every line of this date that waits goes in while the file is held.
    while (!pending_.empty() && pending_.front().date == date) {
      status = writeOne(*file, pending_.front(), date);
      if (status != platform::Status::Ok) {
        fail(status);
        return false;
      }
      const Line written = std::move(pending_.front().line);
      pending_.pop_front();
      failure_.unwritten = pending_.size();
      if (listener_) listener_(written);
    }
  }
  if (failure_.status != platform::Status::Ok) {
    std::cerr << "zeko: 売上記録: 書き込めなかった行をすべて書き込みました\n";
    failure_ = {};
    if (failureListener_) failureListener_(failure_);
  }
  return true;
}

// Appends the line, after the header for a new file and a 破損 line where the file's last line
// was cut short. Bytes that reached the file are never written again: after a failed append the
// file's size tells whether the line went in whole.
platform::Status Writer::writeOne(platform::AppendFile& file, Pending& pending,
                                  const std::string& date) {
  // The file is locked while it is open, so only this writer's appends change its size.
  std::uint64_t size = file.Size();
  auto append = [&file, &size](std::string_view bytes) {
    const platform::Status status = file.Append(bytes);
    if (status != platform::Status::Ok) {
      const std::uint64_t now = file.Size();
      // Written whole but not confirmed on disk: it is in the file, so it stays written.
      if (now != size + bytes.size()) return status;
      std::cerr << "zeko: 売上記録: 書き込んだ行をディスクに確定できませんでした\n";
    }
    size += bytes.size();
    return platform::Status::Ok;
  };
  if (size == 0) {
    number_ = 0;
    const platform::Status status = append(std::string(kByteOrderMark) + std::string(kHeader));
    if (status != platform::Status::Ok) return status;
  } else if (date != date_ || size != size_) {
    // Someone else wrote since this writer's last line (or this is its first line there).
    // A file too large to read: count on from this writer's own last number.
    const std::optional<std::int64_t> last = LastNumber(fileFor(date));
    number_ = last ? *last : (date == date_ ? number_ : 0);
    if (file.LastByte() != '\n') {
      Line torn{.kind = Kind::Torn,
                .time = pending.line.time,
                .number = number_ + 1,
                .instance = instance_};
      const platform::Status status = append("\r\n" + FormatLine(torn));
      if (status != platform::Status::Ok) return status;
      ++number_;
    }
  }
  pending.line.number = number_ + 1;
  const platform::Status status = append(FormatLine(pending.line));
  if (status != platform::Status::Ok) return status;
  ++number_;
  date_ = date;
  size_ = size;
  return platform::Status::Ok;
}

void Writer::fail(platform::Status status) {
  failure_.unwritten = pending_.size();
  failure_.status = status;
  failure_.reason = std::string(Reason(status));
  std::cerr << "zeko: 売上記録: " << failure_.unwritten
            << " 行を書き込めません: " << failure_.reason << " (" << Utf8(folder_) << ")\n";
  if (failureListener_) failureListener_(failure_);
}

}  // namespace zeko::record
