/*
 * Checks the conversions between text, doubles, money and whole numbers, and the arithmetic on
 * money, mostly through tables of cases run as parameterized tests. Money is a signed 64-bit count
 * of ten-thousandths, so the tables give expected amounts as raw counts: 12.5 is 125000. Failures
 * are compared as error numbers through one helper, where 0 stands for a normal return, so one row
 * can describe either outcome. Fixed tables pin down the rounding ties and range ends, and seeded
 * random loops cover the values between them.
 */
#include "runtime/numeric.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

#include "runtime/error.h"
#include "support/by_name.h"

namespace zeko::rt {
namespace {

// A row prints as its name; GoogleTest finds this through the row's namespace.
using test::PrintTo;  // NOLINT(misc-unused-using-decls)

// The error number a call raises, or 0 when it returns normally.
template <typename F>
int ErrorOf(F&& f) {
  // Only the runtime's own Error is turned into a number; another exception type passes through
  // and fails the test. What the call returns is dropped, so a test that needs the value assigns
  // it inside the lambda.
  try {
    f();
  } catch (const Error& e) {
    return e.number();
  }
  return 0;
}

// As money these are 922337203685477.5807 and -922337203685477.5808. The negative side reaches one
// step further, which several range cases below depend on.
constexpr std::int64_t kMaxRaw = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMinRaw = std::numeric_limits<std::int64_t>::min();

// ---- Grammar: every text parser agrees with IsNumericText. ----

struct GrammarCase {
  const char* name;
  const char* text;
  bool numeric;
};

class GrammarTest : public ::testing::TestWithParam<GrammarCase> {};

TEST_P(GrammarTest, AllParsersAgree) {
  const GrammarCase& c = GetParam();
  EXPECT_EQ(IsNumericText(c.text), c.numeric);
  // One expectation serves all four parsers because the numeric texts in the table are small. A
  // row such as "40000" would be numeric and still raise kOverflow in TextToInteger, so it belongs
  // in the whole-number table instead.
  const int expected = c.numeric ? 0 : kTypeMismatch;
  EXPECT_EQ(ErrorOf([&] { TextToDouble(c.text); }), expected);
  EXPECT_EQ(ErrorOf([&] { TextToMoney(c.text); }), expected);
  EXPECT_EQ(ErrorOf([&] { TextToLong(c.text); }), expected);
  EXPECT_EQ(ErrorOf([&] { TextToInteger(c.text); }), expected);
}

// The accepted form is an optional leading minus, then digits with at most one point and at least
// one digit on either side of it. So "12." and ".5" pass while "." and "-." do not. Signs of plus,
// exponents, spaces and group separators are refused.
const GrammarCase kGrammarCases[] = {
    {"Whole", "12", true},
    {"Negative", "-5", true},
    {"Fraction", "12.5", true},
    {"TrailingPoint", "12.", true},
    {"LeadingPoint", ".5", true},
    {"NegativeLeadingPoint", "-.5", true},
    {"LeadingZeros", "007", true},
    {"Zero", "0", true},
    {"NegativeZero", "-0", true},
    {"Empty", "", false},
    {"PointOnly", ".", false},
    {"MinusOnly", "-", false},
    {"MinusPoint", "-.", false},
    {"Plus", "+5", false},
    {"TwoPoints", "1.2.3", false},
    {"TwoMinus", "--5", false},
    {"TrailingMinus", "5-", false},
    {"InnerMinus", "1-2", false},
    {"Exponent", "1e5", false},
    {"UpperExponent", "1E5", false},
    {"LeadingSpace", " 5", false},
    {"TrailingSpace", "5 ", false},
    {"InnerSpace", "1 2", false},
    {"Letters", "abc", false},
    {"Hex", "0x10", false},
    {"Grouping", "1,000", false},
    {"Infinity", "inf", false},
    {"NotANumber", "nan", false},
    {"FullWidthDigit", "\xEF\xBC\x91", false},  // U+FF11
};

INSTANTIATE_TEST_SUITE_P(Numeric, GrammarTest, ::testing::ValuesIn(kGrammarCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(IsNumericText, EmbeddedNulIsRejectedByLength) {
  // string_view carries its length, so a NUL inside is a character, not the end.
  EXPECT_FALSE(IsNumericText(std::string_view("1\0", 2)));
  EXPECT_EQ(ErrorOf([] { TextToMoney(std::string_view("1\0", 2)); }), kTypeMismatch);
}

// ---- TextToDouble ----

TEST(TextToDouble, CorrectlyRoundedAndRange) {
  struct Case {
    const char* text;
    double expected;
  };
  const Case cases[] = {
      {"12", 12.0},
      {"-.5", -0.5},
      {"12.", 12.0},
      {"0.1", 0.1},
      {"007", 7.0},
      // 2^53 + 1 is a tie between 2^53 and 2^53 + 2: even wins, one digit further decides.
      {"9007199254740993", 9007199254740992.0},
      {"9007199254740993.0000000000000000001", 9007199254740994.0},
      {"179769313486231570000000000000000000000000000000000000000000000000000000000000000000000000"
       "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "000000000000000000000000000000000000000",
       std::numeric_limits<double>::max()},
  };
  // The comparison is exact, with no tolerance, so a result one step away from the nearest double
  // fails.
  for (const Case& c : cases) EXPECT_EQ(TextToDouble(c.text), c.expected) << c.text;

  // This is 10^400, while the largest double is about 1.8 * 10^308. Too large raises an error for
  // both signs instead of giving infinity.
  const std::string huge = "1" + std::string(400, '0');
  EXPECT_EQ(ErrorOf([&] { TextToDouble(huge); }), kOverflow);
  EXPECT_EQ(ErrorOf([&] { TextToDouble("-" + huge); }), kOverflow);

  // Too small is not an error: 10^-401 lies far below half the smallest subnormal and rounds to
  // zero. The negative case also equals 0.0, because -0.0 compares equal to it, so the sign of
  // that zero is not checked.
  const std::string tiny = "0." + std::string(400, '0') + "1";
  EXPECT_EQ(TextToDouble(tiny), 0.0);
  EXPECT_EQ(TextToDouble("-" + tiny), 0.0);
  // The smallest subnormal still comes through rather than collapsing to zero.
  EXPECT_EQ(TextToDouble("0." + std::string(323, '0') + "5"),
            std::numeric_limits<double>::denorm_min());
}

// ---- DoubleToText ----

struct DoubleTextCase {
  const char* name;
  double value;
  const char* text;
};

class DoubleToTextTest : public ::testing::TestWithParam<DoubleTextCase> {};

TEST_P(DoubleToTextTest, Formats) {
  EXPECT_EQ(DoubleToText(GetParam().value), GetParam().text);
}

// The text carries at most 15 significant digits, rounded and written without an exponent. So
// 1.234567890123456, with 16 digits, ends in 46, and sixteen nines carry all the way up to a 1
// with sixteen zeros. Places left of the point beyond the fifteenth digit are filled with zeros,
// as in 123456789012346000.
const DoubleTextCase kDoubleTextCases[] = {
    {"Zero", 0.0, "0"},
    {"NegativeZero", -0.0, "0"},
    {"HundredTimesPointNine", 100 * 0.9, "90"},
    {"PlainFraction", 899.1, "899.1"},
    {"RoundsAwayBinaryNoise", 899 * 0.9, "809.1"},
    {"Half", 0.5, "0.5"},
    {"NegativeHalf", -0.5, "-0.5"},
    {"PointOneTimesThree", 0.1 * 3, "0.3"},
    {"NegativeWhole", -3.0, "-3"},
    {"LargestExactWhole", 999999999999999.0, "999999999999999"},
    {"FifteenDigitFraction", 1.23456789012345, "1.23456789012345"},
    {"SixteenthDigitRoundsUp", 1.234567890123456, "1.23456789012346"},
    {"RoundsUpToNextPower", 9999999999999999.0, "10000000000000000"},
    {"TenToTheFifteen", 1e15, "1000000000000000"},
    {"TenToTheTwenty", 1e20, "100000000000000000000"},
    {"BigWithFraction", 123456789012345678.0, "123456789012346000"},
    {"TenToTheMinusSeven", 1e-7, "0.0000001"},
    {"NegativeTiny", -1.5e-10, "-0.00000000015"},
    {"PointZeroOne", 0.01, "0.01"},
    {"SmallFraction", 0.000123456789012345678, "0.000123456789012346"},
};

INSTANTIATE_TEST_SUITE_P(Numeric, DoubleToTextTest, ::testing::ValuesIn(kDoubleTextCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(DoubleToText, ExtremesArePlain) {
  // Rounding to 15 digits gives 1.79769313486232 * 10^308, slightly above the largest double.
  // TextToDouble would overflow on this text, so only its form is checked, not a round trip.
  const std::string max = DoubleToText(std::numeric_limits<double>::max());
  EXPECT_EQ(max, "17976931348623200" + std::string(292, '0'));
  // The smallest subnormal is about 4.94 * 10^-324, hence 323 zeros between the point and the
  // first significant digit.
  const std::string min = DoubleToText(std::numeric_limits<double>::denorm_min());
  EXPECT_EQ(min, "0." + std::string(323, '0') + "494065645841247");
  EXPECT_EQ(DoubleToText(-std::numeric_limits<double>::max()), "-" + max);
}

TEST(DoubleToText, NonFiniteIsOverflow) {
  EXPECT_EQ(ErrorOf([] { DoubleToText(std::numeric_limits<double>::infinity()); }), kOverflow);
  EXPECT_EQ(ErrorOf([] { DoubleToText(-std::numeric_limits<double>::infinity()); }), kOverflow);
  // NaN is no number too large, yet it reports the same error as the infinities, not a type
  // mismatch.
  EXPECT_EQ(ErrorOf([] { DoubleToText(std::numeric_limits<double>::quiet_NaN()); }), kOverflow);
}

// Against the C library's %.15g over many magnitudes: same value, but never an exponent, no
// trailing zeros, and exactly one zero before the point below 1.
TEST(DoubleToText, AgreesWithFifteenDigitPrintf) {
  // The seed is fixed, so a failing value turns up again on the next run with the same standard
  // library.
  std::mt19937_64 rng(20240611);
  std::uniform_real_distribution<double> mantissa(1.0, 10.0);
  // With a mantissa below 10 the values stay under 10^308, where rounding to 15 digits cannot push
  // the text out of range for TextToDouble. The low end goes down into the subnormals.
  std::uniform_int_distribution<int> exponent(-320, 307);
  for (int i = 0; i < 20000; ++i) {
    double v = mantissa(rng) * std::pow(10.0, exponent(rng));
    if (i % 2 == 1) v = -v;
    if (!std::isfinite(v) || v == 0) continue;
    // Ample room: the longest form is a sign, 15 digits, a point and an exponent of up to five
    // characters.
    char ref[64];
    std::snprintf(ref, sizeof ref, "%.15g", v);
    const std::string text = DoubleToText(v);
    // Catches an exponent, since neither 'e' nor '+' is in the allowed set.
    ASSERT_EQ(text.find_first_not_of("-0123456789."), std::string::npos) << text;
    // The reference may be in exponent form, so the two texts are compared by the doubles they
    // read as, not character by character.
    ASSERT_EQ(TextToDouble(text), std::strtod(ref, nullptr)) << ref << " vs " << text;
    const std::size_t point = text.find('.');
    // A whole number may rightly end in 0, as 100 does, so the check for trailing zeros applies
    // only after a point.
    if (point != std::string::npos) {
      ASSERT_NE(text.back(), '0') << text;
    }
    // Steps over the minus so that the next check looks at the first digit.
    const std::size_t first = text[0] == '-' ? 1 : 0;
    if (text[first] == '0') {
      // A leading zero must be followed directly by the point: "0.05" passes, "00.5" or "05" would
      // not.
      ASSERT_EQ(point, first + 1) << text;
    }
  }
}

// ---- Round trips ----

TEST(RoundTrip, CanonicalTextsSurvive) {
  // These texts are already in the form the writer produces: no surplus zeros, and few enough
  // significant digits for nothing to be rounded away.
  const char* doubles[] = {"0",   "7",     "-7",        "123456789012345",      "-999999999999999",
                           "0.5", "12.25", "0.0000001", "100000000000000000000"};
  for (const char* t : doubles) EXPECT_EQ(DoubleToText(TextToDouble(t)), t);

  const char* money[] = {"0",
                         "1250",
                         "-3",
                         "12.5",
                         "0.0001",
                         "-0.5",
                         "-0.0001",
                         "922337203685477.5807",
                         "-922337203685477.5808"};
  for (const char* t : money) EXPECT_EQ(MoneyToText(TextToMoney(t)), t);

  // Other spellings of a number are not preserved; they come back in the short form, and a
  // negative zero loses its sign.
  EXPECT_EQ(DoubleToText(TextToDouble("007")), "7");
  EXPECT_EQ(DoubleToText(TextToDouble("1.50")), "1.5");
  EXPECT_EQ(MoneyToText(TextToMoney("-0.00")), "0");
  EXPECT_EQ(MoneyToText(TextToMoney("0012.5000")), "12.5");

  std::mt19937_64 rng(7);
  for (int i = 0; i < 10000; ++i) {
    // Any 64-bit pattern is a valid raw amount, so the draw needs no range. Four decimals hold a
    // raw count in full, and the trip must return exactly the same one.
    const auto raw = static_cast<std::int64_t>(rng());
    EXPECT_EQ(TextToMoney(MoneyToText(Money::fromRaw(raw))).raw, raw);
  }
  // Fifteen nines: the longest whole numbers that 15 significant digits show in full. They also
  // lie below 2^53, so the cast to double below is exact.
  const std::int64_t whole_limit = 999999999999999;
  std::uniform_int_distribution<std::int64_t> whole(-whole_limit, whole_limit);
  for (int i = 0; i < 10000; ++i) {
    const std::int64_t n = whole(rng);
    EXPECT_EQ(DoubleToText(static_cast<double>(n)), std::to_string(n));
  }
}

TEST(MoneyToText, ExtremeRawValues) {
  // The magnitude of this value, 2^63, has no positive 64-bit counterpart, so simply negating it
  // before writing the digits would overflow.
  EXPECT_EQ(MoneyToText(Money::fromRaw(kMinRaw)), "-922337203685477.5808");
  EXPECT_EQ(MoneyToText(Money::fromRaw(kMaxRaw)), "922337203685477.5807");
  EXPECT_EQ(MoneyToText(Money::fromRaw(1)), "0.0001");
  // Ten ten-thousandths are 0.0010, and the final zero is dropped.
  EXPECT_EQ(MoneyToText(Money::fromRaw(-10)), "-0.001");
  EXPECT_EQ(MoneyToText(Money::fromRaw(12500000)), "1250");
}

// ---- TextToMoney ----

struct MoneyTextCase {
  const char* name;
  const char* text;
  std::int64_t raw;
  int error;
};

class TextToMoneyTest : public ::testing::TestWithParam<MoneyTextCase> {};

TEST_P(TextToMoneyTest, ReadsExactly) {
  const MoneyTextCase& c = GetParam();
  // Stays at its default when the call raises, which is why the raw count is compared only in rows
  // that expect no error.
  Money m;
  EXPECT_EQ(ErrorOf([&] { m = TextToMoney(c.text); }), c.error);
  if (c.error == 0) {
    EXPECT_EQ(m.raw, c.raw);
  }
}

// The fifth decimal and those after it decide the rounding, with ties going to the even count.
// 0.00005 is half a count and falls to 0, 0.00015 is one and a half and rises to 2, but a single
// non-zero digit far behind a tie lifts it. The range applies to the rounded count:
// 922337203685477.58075 ties upward to 2^63 and overflows, though it is below the next full step.
const MoneyTextCase kMoneyTextCases[] = {
    {"FourPlaces", "12.3456", 123456, 0},
    {"TieRoundsDownToEven", "0.00005", 0, 0},
    {"TieRoundsUpToEven", "0.00015", 2, 0},
    {"BelowTie", "0.000049999", 0, 0},
    {"AboveTieFarDigit", "0.0000500000000000000000001", 1, 0},
    {"NegativeTieToEven", "-0.00025", -2, 0},
    {"NegativeAboveTie", "-0.00025000001", -3, 0},
    {"CarryIntoWhole", "9.99995", 100000, 0},
    // Nineteen significant digits: more than a double holds, so this fails if read through one.
    {"MoreDigitsThanDouble", "123456789012345.6789", 1234567890123456789, 0},
    {"Max", "922337203685477.5807", kMaxRaw, 0},
    {"MaxWithTieKeepsEven", "922337203685477.58065", 9223372036854775806, 0},
    {"MaxPlusOne", "922337203685477.5808", 0, kOverflow},
    {"RoundsPastMax", "922337203685477.58075", 0, kOverflow},
    {"Min", "-922337203685477.5808", kMinRaw, 0},
    {"MinMinusOne", "-922337203685477.5809", 0, kOverflow},
    {"ManyLeadingZeros", "0000000000000000000000000000000000000001.5", 15000, 0},
    {"HugeWhole", "1000000000000000000000000000000000000000", 0, kOverflow},
    // 2^128 + 5: must not wrap around to 5 in a 128-bit accumulator.
    {"WrapsPast128Bits", "340282366920938463463374607431768211461", 0, kOverflow},
    {"NotANumber", "12a", 0, kTypeMismatch},
};

INSTANTIATE_TEST_SUITE_P(Numeric, TextToMoneyTest, ::testing::ValuesIn(kMoneyTextCases),
                         [](const auto& row) { return std::string(row.param.name); });

// ---- TextToLong / TextToInteger ----

struct WholeCase {
  const char* name;
  const char* text;
  // Wider than both results, so one value can serve a row where only TextToInteger overflows:
  // "32767.5" is 32768 as a Long. It is ignored for a parser whose error is not 0.
  std::int64_t value;
  int long_error;
  int integer_error;
};

class WholeNumberTest : public ::testing::TestWithParam<WholeCase> {};

TEST_P(WholeNumberTest, RoundsHalfToEvenWithinRange) {
  const WholeCase& c = GetParam();
  std::int32_t l = 0;
  std::int16_t i = 0;
  EXPECT_EQ(ErrorOf([&] { l = TextToLong(c.text); }), c.long_error);
  EXPECT_EQ(ErrorOf([&] { i = TextToInteger(c.text); }), c.integer_error);
  if (c.long_error == 0) {
    EXPECT_EQ(l, c.value);
  }
  if (c.integer_error == 0) {
    EXPECT_EQ(i, c.value);
  }
}

// Rounding comes before the range check, and ties go to even. So "32767.5" becomes 32768 and is
// too large for an Integer, while "-32768.5" becomes -32768 and still fits. Digits far behind the
// point count too: "2.5000000000000000001" is no longer a tie and gives 3.
const WholeCase kWholeCases[] = {
    {"TieDownToEven", "2.5", 2, 0, 0},
    {"TieUpToEven", "3.5", 4, 0, 0},
    {"JustAboveTie", "2.5000000000000000001", 3, 0, 0},
    {"JustBelowTie", "2.4999999999999999999", 2, 0, 0},
    {"NegativeTie", "-2.5", -2, 0, 0},
    {"NegativeOddTie", "-3.5", -4, 0, 0},
    {"NegativeSmallIsZero", "-0.4", 0, 0, 0},
    {"HalfIsZero", ".5", 0, 0, 0},
    {"ThreeQuarters", "0.75", 1, 0, 0},
    {"TrailingPoint", "41.", 41, 0, 0},
    {"IntegerMax", "32767", 32767, 0, 0},
    {"IntegerMaxTie", "32767.5", 32768, 0, kOverflow},
    {"IntegerMaxBelowTie", "32767.4999", 32767, 0, 0},
    {"IntegerMin", "-32768", -32768, 0, 0},
    {"IntegerMinTieKeepsEven", "-32768.5", -32768, 0, 0},
    {"IntegerMinPastTie", "-32768.51", -32769, 0, kOverflow},
    {"FortyThousand", "40000", 40000, 0, kOverflow},
    {"LongMax", "2147483647", 2147483647, 0, kOverflow},
    {"LongMaxPlusOne", "2147483648", 0, kOverflow, kOverflow},
    {"LongMin", "-2147483648", -2147483648LL, 0, kOverflow},
    {"LongMinMinusOne", "-2147483649", 0, kOverflow, kOverflow},
    {"ElevenDigits", "99999999999", 0, kOverflow, kOverflow},
    {"WrapsPast128Bits", "340282366920938463463374607431768211461", 0, kOverflow, kOverflow},
    {"LeadingZerosLong", "000000000000000000000000000000000000000012", 12, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Numeric, WholeNumberTest, ::testing::ValuesIn(kWholeCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(WholeToText, Decimal) {
  // The lowest value of the type, whose magnitude 32768 does not fit in 16 bits.
  EXPECT_EQ(IntegerToText(std::numeric_limits<std::int16_t>::min()), "-32768");
  EXPECT_EQ(IntegerToText(0), "0");
  EXPECT_EQ(LongToText(std::numeric_limits<std::int32_t>::max()), "2147483647");
  EXPECT_EQ(LongToText(-42), "-42");
}

// ---- Money arithmetic and conversions ----

struct MulCase {
  const char* name;
  // All three amounts are raw counts. Multiplying two of them gives eight decimal places, so the
  // result is divided by 10000 and rounded: 30000 * 40000 is 1200000000, which becomes 120000, or
  // 12.
  std::int64_t a;
  std::int64_t b;
  std::int64_t product;
  int error;
};

class MoneyMulTest : public ::testing::TestWithParam<MulCase> {};

TEST_P(MoneyMulTest, RoundsToFourPlaces) {
  const MulCase& c = GetParam();
  Money p;
  EXPECT_EQ(ErrorOf([&] { p = MoneyMul(Money::fromRaw(c.a), Money::fromRaw(c.b)); }), c.error);
  if (c.error == 0) {
    EXPECT_EQ(p.raw, c.product);
  }
  // Multiplication commutes, rounding included.
  Money q;
  EXPECT_EQ(ErrorOf([&] { q = MoneyMul(Money::fromRaw(c.b), Money::fromRaw(c.a)); }), c.error);
  if (c.error == 0) {
    EXPECT_EQ(q.raw, c.product);
  }
}

// Ties go to the even count here as well: 5 * 5000 / 10000 is 2.5 and gives 2, while 15 * 5000 /
// 10000 is 7.5 and gives 8. The largest raw value is odd, so half of it is a true tie, ending in
// 903.5 and rounding to 904. The lowest value times -1 would be 2^63, one more than fits.
const MulCase kMulCases[] = {
    {"Whole", 30000, 40000, 120000, 0},                  // 3 * 4
    {"PriceTimesRate", 8990000, 9000, 8091000, 0},       // 899 * 0.9 = 809.1 exactly
    {"TieDownToEven", 5, 10000 / 2, 2, 0},               // 0.0005 * 0.5 = 0.00025
    {"TieUpToEven", 15, 5000, 8, 0},                     // 0.0015 * 0.5 = 0.00075
    {"AboveTie", 5001, 5001, 2501, 0},                   // 0.5001^2 = 0.25010001
    {"BelowTie", 4999, 10001, 4999, 0},                  // 0.4999 * 1.0001 = 0.49994999
    {"NegativeTieToEven", -5, 5000, -2, 0},              // -0.00025
    {"NegativeOddTie", -15, 5000, -8, 0},                // -0.00075
    {"NegativeTimesNegative", -25000, -4000, 10000, 0},  // -2.5 * -0.4
    {"TinyVanishes", 1, 1, 0, 0},                        // 0.0001^2
    {"MaxTimesOne", kMaxRaw, 10000, kMaxRaw, 0},
    {"MinTimesOne", kMinRaw, 10000, kMinRaw, 0},
    {"MinTimesMinusOne", kMinRaw, -10000, 0, kOverflow},
    {"MaxTimesTwo", kMaxRaw, 20000, 0, kOverflow},
    {"MinSquared", kMinRaw, kMinRaw, 0, kOverflow},
    // The eight-place product is far beyond 64 bits before it is scaled back.
    {"MaxTimesHalfTie", kMaxRaw, 5000, 4611686018427387904, 0},
    {"MaxTimesHalfMinusTie", kMaxRaw - 2, 5000, 4611686018427387902, 0},
};

INSTANTIATE_TEST_SUITE_P(Numeric, MoneyMulTest, ::testing::ValuesIn(kMulCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(MoneyAdd, ExactWithOverflow) {
  // Exact because the counts 1000 and 2000 are added as integers; the same sum in doubles does not
  // equal 0.3.
  EXPECT_EQ(MoneyAdd(TextToMoney("0.1"), TextToMoney("0.2")), TextToMoney("0.3"));
  // The two extremes cancel to -1, so large operands alone are no overflow; only the sum counts.
  EXPECT_EQ(MoneyAdd(Money::fromRaw(kMaxRaw), Money::fromRaw(kMinRaw)).raw, -1);
  EXPECT_EQ(MoneyAdd(Money::fromRaw(kMaxRaw - 1), Money::fromRaw(1)).raw, kMaxRaw);
  EXPECT_EQ(ErrorOf([] { MoneyAdd(Money::fromRaw(kMaxRaw), Money::fromRaw(1)); }), kOverflow);
  EXPECT_EQ(ErrorOf([] { MoneyAdd(Money::fromRaw(kMinRaw), Money::fromRaw(-1)); }), kOverflow);
}

TEST(DoubleToMoney, NearestTenThousandthHalfToEven) {
  struct Case {
    double value;
    std::int64_t raw;
  };
  // The value is scaled by 10000 and then rounded to a whole count. 0.00006 scales to about 0.6
  // and gives 1, and the binary noise in 899 * 0.9 disappears in the rounding to 8091000.
  const Case cases[] = {
      {0.0, 0},
      {-0.0, 0},
      {12.5, 125000},
      {0.1, 1000},
      {-0.1, -1000},
      {0.00006, 1},
      {899 * 0.9, 8091000},
      {9e14, 9000000000000000000},
      // 1/32 and 3/32 are exact in binary and scale to exact halves: 312.5 and 937.5.
      {0.03125, 312},
      {0.09375, 938},
      {-0.03125, -312},
      // These scale to exactly 0.5 and 2.5 once multiplied, so they round to even as well.
      {0.00005, 0},
      {0.00025, 2},
      {-0.00025, -2},
  };
  for (const Case& c : cases) EXPECT_EQ(DoubleToMoney(c.value).raw, c.raw) << c.value;

  // Scaled, this is 10^19, above the 64-bit limit of about 9.22 * 10^18, whereas 9e14 in the table
  // still fits.
  EXPECT_EQ(ErrorOf([] { DoubleToMoney(1e15); }), kOverflow);
  EXPECT_EQ(ErrorOf([] { DoubleToMoney(-1e15); }), kOverflow);
  EXPECT_EQ(ErrorOf([] { DoubleToMoney(std::numeric_limits<double>::infinity()); }), kOverflow);
  EXPECT_EQ(ErrorOf([] { DoubleToMoney(std::numeric_limits<double>::quiet_NaN()); }), kOverflow);
  EXPECT_EQ(ErrorOf([] { DoubleToMoney(922337203685478.0); }), kOverflow);
  // Scales to exactly 2^63, one past the largest raw value.
  EXPECT_EQ(ErrorOf([] { DoubleToMoney(std::ldexp(1.0, 63) / 10000); }), kOverflow);
  // The range is not symmetric: -2^63 is the lowest raw value and is accepted, though its positive
  // twin is refused.
  EXPECT_EQ(DoubleToMoney(-std::ldexp(1.0, 63) / 10000).raw, kMinRaw);
  EXPECT_EQ(ErrorOf([] { DoubleToMoney(-922337203685478.0); }), kOverflow);
}

TEST(MoneyConversions, ExactWherePossible) {
  EXPECT_EQ(MoneyToDouble(TextToMoney("12.5")), 12.5);
  // The literal is the double nearest to -0.0001, so this asks for the correctly rounded result,
  // not just a close one.
  EXPECT_EQ(MoneyToDouble(TextToMoney("-0.0001")), -0.0001);
  EXPECT_EQ(MoneyToDouble(TextToMoney("0.1")), 0.1);
  // Beyond 2^53 the raw value itself is inexact as a double; the result must still be the double
  // nearest the decimal, as if read from its text.
  EXPECT_EQ(MoneyToDouble(Money::fromRaw(kMaxRaw)), 922337203685477.5807);
  EXPECT_EQ(MoneyToDouble(Money::fromRaw(kMinRaw)), -922337203685477.5808);
  // Here converting the raw count first and then dividing rounds twice and lands one step off.
  EXPECT_EQ(MoneyToDouble(Money::fromRaw(900719925474099392)), 90071992547409.9392);

  // The scaling by 10000 has to happen in 64 bits; the product is far outside the 32-bit range of
  // the argument.
  EXPECT_EQ(LongToMoney(std::numeric_limits<std::int32_t>::min()).raw, -21474836480000);
  EXPECT_EQ(LongToMoney(7).raw, 70000);
  // For a 16-bit argument, too, the count outgrows the source type: 32767 * 10000 is 327670000.
  EXPECT_EQ(IntegerToMoney(std::numeric_limits<std::int16_t>::max()).raw, 327670000);
  EXPECT_EQ(IntegerToMoney(-1).raw, -10000);
}

}  // namespace
}  // namespace zeko::rt
