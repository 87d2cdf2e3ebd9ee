// The numeric text conversions on any bytes:
//  - IsNumericText says true exactly when TextToDouble and TextToMoney can read the text (a
//    readable text may still overflow with 6, an unreadable one raises 13, nothing else);
//  - DoubleToText writes every finite Double in plain notation that reads back, and whole
//    values below 10^15 digit for digit, exactly;
//  - MoneyToText and TextToMoney round-trip every Money.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "runtime/error.h"
#include "runtime/numeric.h"

namespace {

using zeko::fuzz::Require;
namespace rt = zeko::rt;

// The error number a conversion raised, 0 for none.
template <class F>
int ErrorOf(F&& convert) {
  try {
    convert();
    return 0;
  } catch (const rt::Error& e) {
    return e.number();
  }
}

// The form DoubleToText promises: optional "-", no leading zeros but a lone "0" before the
// point, no trailing zeros after it, no point for whole values, no exponent.
bool PlainForm(std::string_view t) {
  if (t == "0") return true;
  if (!t.empty() && t.front() == '-') t.remove_prefix(1);
  const std::size_t point = t.find('.');
  const std::string_view whole = t.substr(0, point);
  if (whole.empty() || (whole.size() > 1 && whole.front() == '0')) return false;
  if (whole.find_first_not_of("0123456789") != std::string_view::npos) return false;
  if (point == std::string_view::npos) return whole != "0";  // no "-0"
  const std::string_view fraction = t.substr(point + 1);
  return !fraction.empty() && fraction.back() != '0' &&
         fraction.find_first_not_of("0123456789") == std::string_view::npos;
}

std::uint64_t Bits(const std::uint8_t* data, std::size_t size) {
  std::uint64_t v = 0;
  std::memcpy(&v, data, size < sizeof v ? size : sizeof v);
  return v;
}

void TextProperties(std::string_view text) {
  const bool numeric = rt::IsNumericText(text);
  const int asDouble = ErrorOf([&] { static_cast<void>(rt::TextToDouble(text)); });
  const int asMoney = ErrorOf([&] { static_cast<void>(rt::TextToMoney(text)); });
  if (numeric) {
    Require(asDouble == 0 || asDouble == rt::kOverflow, "numeric text TextToDouble", text);
    Require(asMoney == 0 || asMoney == rt::kOverflow, "numeric text TextToMoney", text);
  } else {
    Require(asDouble == rt::kTypeMismatch, "non-numeric text TextToDouble raises 13", text);
    Require(asMoney == rt::kTypeMismatch, "non-numeric text TextToMoney raises 13", text);
  }
  if (numeric && asDouble == 0) {
    const std::string again = rt::DoubleToText(rt::TextToDouble(text));
    Require(rt::IsNumericText(again) && PlainForm(again), "DoubleToText(TextToDouble) form", text);
  }
}

void BitsProperties(const std::uint8_t* data, std::size_t size, std::string_view input) {
  const std::uint64_t bits = Bits(data, size);

  // Any Money, INT64_MIN and INT64_MAX included.
  const rt::Money money = rt::Money::fromRaw(static_cast<std::int64_t>(bits));
  const std::string moneyText = rt::MoneyToText(money);
  Require(PlainForm(moneyText), "MoneyToText form", input);
  Require(rt::TextToMoney(moneyText) == money, "MoneyToText/TextToMoney round trip", input);

  // A whole value below 10^15 in magnitude.
  constexpr std::int64_t kLimit = 1'000'000'000'000'000;
  const auto whole = static_cast<std::int64_t>(bits % (2 * kLimit - 1)) - (kLimit - 1);
  const std::string wholeText = rt::DoubleToText(static_cast<double>(whole));
  Require(wholeText == std::to_string(whole), "DoubleToText of a whole value digit for digit",
          input);
  Require(rt::TextToDouble(wholeText) == static_cast<double>(whole), "whole value round trip",
          input);

  // Any Double: plain notation that reads back within the 15 digits written, or 6.
  double d = 0;
  std::memcpy(&d, &bits, sizeof d);
  if (!std::isfinite(d)) {
    Require(ErrorOf([&] { static_cast<void>(rt::DoubleToText(d)); }) == rt::kOverflow,
            "non-finite DoubleToText raises 6", input);
    return;
  }
  const std::string text = rt::DoubleToText(d);
  Require(PlainForm(text), "DoubleToText form", input);
  // Fifteen digits of the largest Doubles round past the largest Double, and read back as 6.
  if (std::fabs(d) > 1.797693134862315e308) {
    Require(ErrorOf([&] { static_cast<void>(rt::TextToDouble(text)); }) != rt::kTypeMismatch,
            "DoubleToText of a huge value is a number", input);
    return;
  }
  const double back = rt::TextToDouble(text);
  // Subnormals carry fewer digits than 15, and may read back as 0.
  Require(std::fabs(back - d) <= std::fabs(d) * 1e-14 || std::fabs(d) < 1e-300,
          "DoubleToText reads back within 15 digits", input);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  TextProperties(input);
  BitsProperties(data, size, input);
  return 0;
}
