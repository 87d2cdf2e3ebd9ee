// Money as the till writes it for people, and numbers as an operator types them.
#include "runtime/money_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "support/by_name.h"

namespace zeko::rt {
namespace {

// The name doubles as the suffix of the generated test's name, so it must be unique within its
// suite and made of letters, digits and underscores.
struct TextRow {
  std::string name, in, out;
};
// A row prints as its name; GoogleTest finds this through the row's namespace.
using test::PrintTo;  // NOLINT(misc-unused-using-decls)

class Thousands : public ::testing::TestWithParam<TextRow> {};
TEST_P(Thousands, GroupsTheWholePartKeepingSignAndDecimals) {
  EXPECT_EQ(WithThousands(GetParam().in), GetParam().out);
}
// Grouping touches only the digits before the point: "12345.6789" keeps its four decimals without
// a separator. Surplus zeros in front go first, so "01200" gives "1,200" and "-00.5" gives "-0.5",
// but ".5" gains no zero. A text that is no plain number, such as "12a4" or "1,000", comes back
// unchanged.
INSTANTIATE_TEST_SUITE_P(
    Amounts, Thousands,
    ::testing::Values(
        TextRow{"zero", "0", "0"}, TextRow{"three_digits", "999", "999"},
        TextRow{"four_digits", "1000", "1,000"}, TextRow{"seven_digits", "1234567", "1,234,567"},
        TextRow{"negative", "-1000", "-1,000"}, TextRow{"negative_three", "-100", "-100"},
        TextRow{"decimals_kept", "12345.6789", "12,345.6789"}, TextRow{"point_first", ".5", ".5"},
        TextRow{"trailing_point", "1000.", "1,000."},
        TextRow{"money_limit", "-922337203685477.5808", "-922,337,203,685,477.5808"},
        TextRow{"empty_stays", "", ""}, TextRow{"not_a_number", "12a4", "12a4"},
        TextRow{"already_grouped", "1,000", "1,000"},
        TextRow{"typed_over_the_zero", "01200", "1,200"},
        TextRow{"zeros_before_the_point", "-00.5", "-0.5"}),
    [](const auto& row) { return row.param.name; });

TEST(AmountText, MoneyAndSumsWithSeparatorsAndTheOverflowWord) {
  EXPECT_EQ(AmountText(TextToMoney("1234567.5")), "1,234,567.5");
  EXPECT_EQ(AmountText(std::int64_t{-10000}), "-10,000");
  MoneySum sum;
  sum.add(TextToMoney("2500"));
  EXPECT_EQ(SumText(sum), "2,500");
  // With 2500 already in the sum, adding the largest Money goes past what Money can hold. The add
  // raises nothing; the excess shows only when SumText answers with a word in place of digits.
  sum.add(Money::fromRaw(std::numeric_limits<std::int64_t>::max()));
  EXPECT_EQ(SumText(sum), "桁あふれ");
}

// The characters in `skipped` are passed over wherever they stand in the text, and nullopt in
// `value` means the text is refused.
struct TypedRow {
  std::string name, text;
  std::size_t maxDigits;
  std::string skipped;
  std::optional<std::int64_t> value;
};
class Typed : public ::testing::TestWithParam<TypedRow> {};
TEST_P(Typed, DigitsWithSeparatorsUpToTheirCount) {
  const TypedRow& r = GetParam();
  EXPECT_EQ(TypedWhole(r.text, r.maxDigits, r.skipped), r.value);
}
// The limit counts digits, not characters or size. "999,999,999,999" has 15 characters but 12
// digits and passes, while "0000001" is only 1 yet has seven digits against a limit of six and is
// refused. With no digits at all the value is 0.
INSTANTIATE_TEST_SUITE_P(
    Fields, Typed,
    ::testing::Values(TypedRow{"plain", "1500", 12, ",", 1500},
                      TypedRow{"separators_anywhere", "1,50,0", 12, ",", 1500},
                      TypedRow{"empty_is_zero", "", 12, ",", 0},
                      TypedRow{"only_separators", ",,", 12, ",", 0},
                      TypedRow{"space_refused_unless_skipped", "1 500", 12, ",", std::nullopt},
                      TypedRow{"space_skipped", "1 500", 12, ", ", 1500},
                      TypedRow{"minus_refused", "-5", 12, ",", std::nullopt},
                      TypedRow{"point_refused", "5.0", 12, ",", std::nullopt},
                      TypedRow{"at_the_limit", "999,999,999,999", 12, ",", 999999999999},
                      TypedRow{"over_the_limit", "1,000,000,000,000", 12, ",", std::nullopt},
                      TypedRow{"leading_zeros_count", "0000001", 6, ",", std::nullopt}),
    [](const auto& row) { return row.param.name; });

TEST(YenMoney, WholeYenUpToWhatMoneyHolds) {
  EXPECT_EQ(YenMoney(1500), TextToMoney("1500"));
  // Money counts ten-thousandths in 64 bits, so this amount becomes 9223372036854770000, just
  // under the maximum of 9223372036854775807. One yen more gives 9223372036854780000, which no
  // longer fits.
  EXPECT_EQ(YenMoney(922337203685477), TextToMoney("922337203685477"));
  EXPECT_EQ(YenMoney(922337203685478), std::nullopt);
}

}  // namespace
}  // namespace zeko::rt
