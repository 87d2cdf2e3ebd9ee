#include "runtime/numeric.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "runtime/error.h"

namespace zeko::rt {
namespace {

// __extension__ keeps -Wpedantic quiet: the 128-bit type is what makes Money products exact.
__extension__ using Int128 = __int128;
__extension__ using UInt128 = unsigned __int128;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// A number's text split into its parts, digits kept as written.
struct DecimalText {
  bool negative = false;
  std::string_view integer;   // digits before the point, may be empty
  std::string_view fraction;  // digits after the point, may be empty
};

// Splits text in the accepted grammar; nothing for anything else. The one definition of a number.
std::optional<DecimalText> SplitDecimal(std::string_view text) {
  DecimalText d;
  if (!text.empty() && text.front() == '-') {
    d.negative = true;
    text.remove_prefix(1);
  }
  const std::size_t point = text.find('.');
  d.integer = text.substr(0, point);
  if (point != std::string_view::npos) d.fraction = text.substr(point + 1);
  auto all_digits = [](std::string_view s) {
    for (char c : s)
      if (!IsDigit(c)) return false;
    return true;
  };
  // A second point lands in the fraction and fails the digit check there.
  if (d.integer.empty() && d.fraction.empty()) return std::nullopt;
  if (!all_digits(d.integer) || !all_digits(d.fraction)) return std::nullopt;
  return d;
}

DecimalText ParseDecimal(std::string_view text) {
  const std::optional<DecimalText> d = SplitDecimal(text);
  if (!d) throw Error(kTypeMismatch);
  return *d;
}

// |value| scaled by 10^places and rounded half to even, computed from the digits. Returns false
// when the magnitude exceeds limit.
bool ScaledMagnitude(const DecimalText& d, int places, UInt128 limit, UInt128& out) {
  std::string_view integer = d.integer;
  while (!integer.empty() && integer.front() == '0') integer.remove_prefix(1);
  // 30 digits stay far inside 128 bits even after scaling; every caller's limit is below that.
  if (integer.size() > 30) return false;
  UInt128 m = 0;
  for (char c : integer) m = m * 10 + static_cast<unsigned>(c - '0');
  const auto places_n = static_cast<std::size_t>(places);
  for (std::size_t i = 0; i < places_n; ++i) {
    const char c = i < d.fraction.size() ? d.fraction[i] : '0';
    m = m * 10 + static_cast<unsigned>(c - '0');
  }
  if (d.fraction.size() > places_n) {
    const char first = d.fraction[places_n];
    bool beyond_half = false;
    for (char c : d.fraction.substr(places_n + 1))
      if (c != '0') beyond_half = true;
    if (first > '5' || (first == '5' && (beyond_half || m % 2 == 1))) ++m;
  }
  if (m > limit) return false;
  out = m;
  return true;
}

// Exact signed whole number (after scaling) within [min, max]; 13 for bad text, 6 out of range.
std::int64_t TextToScaled(std::string_view text, int places, std::int64_t min, std::int64_t max) {
  const DecimalText d = ParseDecimal(text);
  // The negative limit is written as 0 - min in unsigned arithmetic so INT64_MIN is representable.
  const UInt128 limit = d.negative ? UInt128{0} - static_cast<UInt128>(static_cast<Int128>(min))
                                   : static_cast<UInt128>(max);
  UInt128 m = 0;
  if (!ScaledMagnitude(d, places, limit, m)) throw Error(kOverflow);
  const Int128 signed_m = d.negative ? -static_cast<Int128>(m) : static_cast<Int128>(m);
  return static_cast<std::int64_t>(signed_m);
}

// Joins digits and a decimal exponent: digits are d0.d1d2... times 10^exponent, no trailing zeros.
std::string PlainNotation(bool negative, std::string_view digits, int exponent) {
  std::string out = negative ? "-" : "";
  if (exponent < 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-exponent - 1), '0');
    out += digits;
    return out;
  }
  const auto whole = static_cast<std::size_t>(exponent) + 1;
  if (digits.size() <= whole) {
    out += digits;
    out.append(whole - digits.size(), '0');
  } else {
    out += digits.substr(0, whole);
    out += '.';
    out += digits.substr(whole);
  }
  return out;
}

}  // namespace

bool IsNumericText(std::string_view text) {
  return SplitDecimal(text).has_value();
}

double TextToDouble(std::string_view text) {
  const DecimalText d = ParseDecimal(text);
  double value = 0;
  const std::errc ec = std::from_chars(text.data(), text.data() + text.size(), value).ec;
  if (ec == std::errc::result_out_of_range) {
    // Out of range at or above 1 is too large; below 1 it is too small and rounds to zero.
    for (char c : d.integer)
      if (c != '0') throw Error(kOverflow);
    return d.negative ? -0.0 : 0.0;
  }
  if (ec != std::errc{}) throw Error(kTypeMismatch);
  return value;
}

std::string DoubleToText(double value) {
  if (!std::isfinite(value)) throw Error(kOverflow);
  if (value == 0) return "0";  // also negative zero
  // Scientific with 14 digits after the point is exactly 15 significant digits, correctly rounded.
  char buf[32];
  const auto res =
      std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 14);
  const std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
  const std::size_t e = sci.find('e');
  std::string digits;
  digits += sci[0];
  digits += sci.substr(2, e - 2);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  int exponent = 0;
  std::from_chars(sci.data() + e + (sci[e + 1] == '+' ? 2 : 1), sci.data() + sci.size(), exponent);
  return PlainNotation(value < 0, digits, exponent);
}

Money TextToMoney(std::string_view text) {
  return Money::fromRaw(TextToScaled(text, 4, std::numeric_limits<std::int64_t>::min(),
                                     std::numeric_limits<std::int64_t>::max()));
}

std::string MoneyToText(Money value) {
  // Unsigned negation keeps INT64_MIN exact.
  const std::uint64_t magnitude = value.raw < 0
                                      ? std::uint64_t{0} - static_cast<std::uint64_t>(value.raw)
                                      : static_cast<std::uint64_t>(value.raw);
  const auto scale = static_cast<std::uint64_t>(Money::kScale);
  std::string out = value.raw < 0 ? "-" : "";
  out += std::to_string(magnitude / scale);
  std::string fraction = std::to_string(magnitude % scale + scale).substr(1);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  if (!fraction.empty()) out += "." + fraction;
  return out;
}

Money DoubleToMoney(double value) {
  if (!std::isfinite(value)) throw Error(kOverflow);
  // nearbyint honours the default round-to-nearest-even mode.
  const double scaled = std::nearbyint(value * static_cast<double>(Money::kScale));
  // 2^63 is exact as a double; anything at or past it (or below -2^63) does not fit.
  constexpr double kLimit = 9223372036854775808.0;
  if (!(scaled >= -kLimit && scaled < kLimit)) throw Error(kOverflow);
  return Money::fromRaw(static_cast<std::int64_t>(scaled));
}

double MoneyToDouble(Money value) {
  // Through the exact decimal text so that even raw values beyond 2^53 round only once.
  return TextToDouble(MoneyToText(value));
}

Money LongToMoney(std::int32_t value) {
  return Money::fromRaw(value * Money::kScale);
}

Money IntegerToMoney(std::int16_t value) {
  return Money::fromRaw(value * Money::kScale);
}

std::int32_t TextToLong(std::string_view text) {
  return static_cast<std::int32_t>(TextToScaled(text, 0, std::numeric_limits<std::int32_t>::min(),
                                                std::numeric_limits<std::int32_t>::max()));
}

std::int16_t TextToInteger(std::string_view text) {
  return static_cast<std::int16_t>(TextToScaled(text, 0, std::numeric_limits<std::int16_t>::min(),
                                                std::numeric_limits<std::int16_t>::max()));
}

std::string IntegerToText(std::int16_t value) {
  return std::to_string(value);
}

std::string LongToText(std::int32_t value) {
  return std::to_string(value);
}

Money MoneyAdd(Money a, Money b) {
  std::int64_t sum = 0;
  if (__builtin_add_overflow(a.raw, b.raw, &sum)) throw Error(kOverflow);
  return Money::fromRaw(sum);
}

Money MoneyMul(Money a, Money b) {
  // Both factors carry four places, so the product carries eight; drop four, half to even.
  const Int128 product = static_cast<Int128>(a.raw) * b.raw;
  Int128 quotient = product / Money::kScale;
  const Int128 remainder = product % Money::kScale;  // same sign as product
  const Int128 twice = remainder < 0 ? -2 * remainder : 2 * remainder;
  if (twice > Money::kScale || (twice == Money::kScale && quotient % 2 != 0))
    quotient += product < 0 ? -1 : 1;
  if (quotient < std::numeric_limits<std::int64_t>::min() ||
      quotient > std::numeric_limits<std::int64_t>::max())
    throw Error(kOverflow);
  return Money::fromRaw(static_cast<std::int64_t>(quotient));
}

}  // namespace zeko::rt
