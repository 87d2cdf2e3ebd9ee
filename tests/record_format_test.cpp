// The sales record on its own: the line format, the reader, the day's figures, and the writer's
// files with an injected clock (midnight, numbering across instances, torn lines, lines kept
// while the folder cannot be made).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "record/clock.h"
#include "record/day_file.h"
#include "record/figures.h"
#include "record/line.h"
#include "record/tape.h"
#include "record/writer.h"
#include "runtime/numeric.h"
#include "support/by_name.h"
#include "support/record_lines.h"
#include "support/session.h"

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace zeko::record {

// This overload sits outside the unnamed namespace because GoogleTest finds it by
// argument-dependent lookup in the namespace of Line itself. The discount source is a scoped enum,
// which has no stream operator, so it is cast to int, and the preset number follows it directly.
void PrintTo(const Line& l, std::ostream* os) {
  *os << "{" << KindText(l.kind) << " #" << l.number << " " << l.time << " " << l.instance
      << " keyed " << l.keyed << " qty " << l.quantity << " disc " << l.discountRate << "/"
      << static_cast<int>(l.discountSource) << l.preset << " tax " << l.taxRate << " amount "
      << l.amount << " total " << l.total << " from " << l.fromInstance << " raw " << l.raw << "}";
}

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

// Money counts ten-thousandths in an int64_t, so the largest raw value, 9223372036854775807,
// prints as 922337203685477.5807. The smallest ends in .5808, one step further from zero, so kMin
// is not simply kMax with a minus sign.
const std::string kMax = rt::MoneyToText(rt::Money::fromRaw(std::numeric_limits<int64_t>::max()));
const std::string kMin = rt::MoneyToText(rt::Money::fromRaw(std::numeric_limits<int64_t>::min()));
constexpr const char* kTime = "2026-12-22T10:15:00+09:00";
constexpr const char* kId = "0a1b2c3d";

// What a new day's file begins with. HeaderRow() brings its own line end, so tests append the
// first record line directly behind this.
std::string Header() {
  return std::string(kByteOrderMark) + std::string(HeaderRow());
}

// ---------------------------------------------------------------------------------------------
// The line format

struct FormatRow {
  const char* name;
  // The fields handed to FormatLine, and also what ParseLine must give back when roundTrips is
  // true. A field that a row leaves at its default is compared too.
  Line line;
  std::string text;        // the line as written, with CR LF
  bool roundTrips = true;  // false where writing changes the text (line breaks, formulas)
};

// A row prints as its name; GoogleTest finds this through the row's namespace.
using test::PrintTo;  // NOLINT(misc-unused-using-decls)

class Format : public ::testing::TestWithParam<FormatRow> {};

// Checks both directions from one row: FormatLine must give the text byte for byte, then ParseLine
// must rebuild the Line from it.
TEST_P(Format, WritesTheLineAndReadsItBack) {
  const FormatRow& row = GetParam();
  EXPECT_EQ(FormatLine(row.line), row.text);
  // ParseLine takes a line without its end, so the two bytes of CR LF are cut off first.
  const std::string_view text = std::string_view(row.text).substr(0, row.text.size() - 2);
  const std::optional<Line> back = ParseLine(text);
  // An ASSERT, because reading *back from an empty optional below would be undefined.
  ASSERT_TRUE(back.has_value());
  // A row with roundTrips false must still parse. Only the comparison is left out, since the text
  // that was read differs from the text that was given.
  if (row.roundTrips) {
    EXPECT_EQ(*back, row.line);
  }
}

// A sale with no discount and no tax, numbered 1, quantity 1. Nothing is worked out here: amount
// and total are taken as given, so a row may hold figures that do not add up, as MoneyLimits does.
Line Sale(std::string keyed, std::string amount, std::string total) {
  return Line{.kind = Kind::Sale,
              .time = kTime,
              .number = 1,
              .instance = kId,
              .keyed = std::move(keyed),
              .quantity = "1",
              .amount = std::move(amount),
              .total = std::move(total)};
}

// Works on its own copy and returns it, so a row can start from Sale() and state just the fields
// that differ, all inside one expression.
Line With(Line line, auto change) {
  change(line);
  return line;
}

// Each text has fourteen columns, empty ones included. In EverythingApplied the figures fit
// together: 1000 times 2 is 2000, less 10% is 1800, plus 10% tax is 1980, and on top of an earlier
// 1000 the total is 2980. For the rows that do not round trip, CR and LF turn into one space each,
// so "10\r\n0" becomes "10  0", and "=1+2" gets a leading apostrophe while the negative number -3
// stays bare.
INSTANTIATE_TEST_SUITE_P(
    Record, Format,
    ::testing::Values(
        FormatRow{"PlainSale", Sale("1000", "1000", "1000"),
                  "2026-12-22T10:15:00+09:00,1,0a1b2c3d,売上,1000,1,,,,1000,1000,,,\r\n"},
        FormatRow{"EverythingApplied",
                  With(Sale("1000", "1980", "2980"),
                       [](Line& l) {
                         l.number = 27;
                         l.quantity = "2";
                         l.discountRate = "10";
                         // Preset is written as 固定 with the preset's number right behind it, here
                         // 固定1, so source and preset share one column and have to be set together.
                         l.discountSource = DiscountSource::Preset;
                         l.preset = 1;
                         l.taxRate = "10";
                       }),
                  "2026-12-22T10:15:00+09:00,27,0a1b2c3d,売上,1000,2,10,固定1,10,1980,2980,,,\r\n"},
        FormatRow{"TypedDiscountWithDecimals",
                  With(Sale("899.1", "764.235", "764.235"),
                       [](Line& l) {
                         l.discountRate = "15.5";
                         // Typed is written as 任意 with no number, so preset stays at its default
                         // and still compares equal after reading.
                         l.discountSource = DiscountSource::Typed;
                       }),
                  "2026-12-22T10:15:00+09:00,1,0a1b2c3d,売上,899.1,1,15.5,任意,,764.235,764."
                  "235,,,\r\n"},
        FormatRow{"NegativeAmounts", Sale("-5", "-5", "-12.5"),
                  "2026-12-22T10:15:00+09:00,1,0a1b2c3d,売上,-5,1,,,,-5,-12.5,,,\r\n"},
        FormatRow{"MoneyLimits", Sale(kMax, kMax, kMin),
                  "2026-12-22T10:15:00+09:00,1,0a1b2c3d,売上,922337203685477.5807,1,,,,"
                  "922337203685477.5807,-922337203685477.5808,,,\r\n"},
        FormatRow{"CommaAndQuotesAreQuoted", Sale("say \"1,000\"", "1000", "1000"),
                  "2026-12-22T10:15:00+09:00,1,0a1b2c3d,売上,\"say \"\"1,000\"\"\",1,,,,1000,"
                  "1000,,,\r\n"},
        FormatRow{"LineBreaksBecomeSpaces", Sale("10\r\n0", "100", "100"),
                  "2026-12-22T10:15:00+09:00,1,0a1b2c3d,売上,10  0,1,,,,100,100,,,\r\n", false},
        FormatRow{"FormulaKeptAsText", Sale("=1+2", "-3", "-3"),
                  "2026-12-22T10:15:00+09:00,1,0a1b2c3d,売上,'=1+2,1,,,,-3,-3,,,\r\n", false},
        FormatRow{"Clear",
                  Line{.kind = Kind::Clear,
                       .time = kTime,
                       .number = 4,
                       .instance = kId,
                       .total = "0",
                       .priorTotal = "2700"},
                  "2026-12-22T10:15:00+09:00,4,0a1b2c3d,クリア,,,,,,,0,,,2700\r\n"},
        FormatRow{
            "StartAndEnd",
            Line{.kind = Kind::End, .time = kTime, .number = 9, .instance = kId, .total = "12.5"},
            "2026-12-22T10:15:00+09:00,9,0a1b2c3d,終了,,,,,,,12.5,,,\r\n"},
        FormatRow{"CarryOver",
                  Line{.kind = Kind::CarryOver,
                       .time = "2026-12-22T10:15:00-03:30",
                       .number = 2,
                       .instance = kId,
                       .total = "12345",
                       .fromInstance = "ffff0000",
                       .priorTotal = "12345"},
                  "2026-12-22T10:15:00-03:30,2,0a1b2c3d,引継,,,,,,,12345,ffff0000,,12345\r\n"},
        // The number in 引継元, お預かり in 入力金額, the total beside the other non-sale totals
        // (金額 stays the sales'), a reprint's mark in 税区分.
        FormatRow{"Receipt",
                  Line{.kind = Kind::Receipt,
                       .time = kTime,
                       .number = 5,
                       .instance = kId,
                       .keyed = "3000",
                       .amount = "2180",
                       .total = "2180",
                       .receiptNumber = "20261222-0001"},
                  "2026-12-22T10:15:00+09:00,5,0a1b2c3d,領収書,3000,,,,,,2180,20261222-0001,,"
                  "2180\r\n"},
        FormatRow{"ReceiptReprint",
                  Line{.kind = Kind::Receipt,
                       .time = kTime,
                       .number = 6,
                       .instance = kId,
                       .amount = "500",
                       .total = "0",
                       .receiptNumber = "20261222-0012",
                       .reprint = true},
                  "2026-12-22T10:15:00+09:00,6,0a1b2c3d,領収書,,,,,,,0,20261222-0012,再発行,"
                  "500\r\n"},
        FormatRow{"TornMark", Line{.kind = Kind::Torn, .time = kTime, .number = 3, .instance = kId},
                  "2026-12-22T10:15:00+09:00,3,0a1b2c3d,破損,,,,,,,,,,\r\n"}),
    test::ByName{});

// A row about a bad value keeps a column count that the reader accepts, twelve as in older files
// or fourteen as written today, so the value alone can be the reason for refusal. The first two
// rows after the empty one have eleven and thirteen columns. Keep this in mind when adding a row:
// with a wrong count it would pass without testing its value.
TEST(RecordFormat, RefusesLinesThatAreNoRecord) {
  const std::vector<std::string> bad{
      "",
      "2026-12-22T10:15:00+09:00,1,0a1b2c3d,売上,1000,1,,,,1000,1000",    // a column short
      "2026-12-22T10:15:00+09:00,1,0a1b2c3d,売上,1000,1,,,,1000,1000,,",  // one too many
      "2026-12-22T10:15:00+09:00,1,0a1b2c3d,返品,1000,1,,,,1000,1000,",   // no such kind
      "2026-12-22T10:15:00+09:00,0,0a1b2c3d,売上,1000,1,,,,1000,1000,",   // numbers start at 1
      "2026-12-22T10:15:00+09:00,x,0a1b2c3d,売上,1000,1,,,,1000,1000,",
      ",1,0a1b2c3d,売上,1000,1,,,,1000,1000,",                                // no time
      "2026-12-22T10:15:00+09:00,1,0a1b2c3d,売上,1000,1,10,固定4,,900,900,",  // no fourth preset
      "2026-12-22T10:15:00+09:00,1,0a1b2c3d,売上,\"1000,1,,,,1000,1000,",     // quote not closed
      "2026-12-22T10:15:00+09:00,1,0a1b2c3d,売上,\"10\"0,1,,,,1000,1000,",    // text after a quote
      "2026-12-22T10:15:00+09:00,1,0a1b2c3d,売上,10\"0,1,,,,1000,1000,",      // bare quote
      // 領収書: a number that is none, a mark that is none, a total that is no amount.
      "2026-12-22T10:15:00+09:00,5,0a1b2c3d,領収書,,,,,,,0,2026-1,,100",
      "2026-12-22T10:15:00+09:00,5,0a1b2c3d,領収書,,,,,,,0,20261222-01,,100",
      "2026-12-22T10:15:00+09:00,5,0a1b2c3d,領収書,,,,,,,0,20261222-0001,軽減,100",
      "2026-12-22T10:15:00+09:00,5,0a1b2c3d,領収書,,,,,,,0,20261222-0001,,x",
      "2026-12-22T10:15:00+09:00,5,0a1b2c3d,領収書,x,,,,,,0,20261222-0001,,100",
  };
  // EXPECT rather than ASSERT, so one accepted line does not hide the others, and the text is
  // printed to tell which it was.
  for (const std::string& text : bad) EXPECT_EQ(ParseLine(text), std::nullopt) << text;
}

// ---------------------------------------------------------------------------------------------
// Reading a day

std::string L(std::int64_t number, std::string_view kind, std::string_view amount,
              std::string_view total, std::string_view tax = "", std::string_view id = kId) {
  // Builds one line in today's format through FormatLine, so the days put together below follow
  // any change of the format. The time is the same for each line; order within a day comes from
  // the number and the place in the file.
  Line line{.time = kTime,
            .number = number,
            .instance = std::string(id),
            .taxRate = std::string(tax),
            .amount = std::string(amount),
            .total = std::string(total)};
  // Turns the written kind back into its enum value by comparing with KindText. A text that
  // matches none of these six leaves the default kind of Line in place without any error, so a
  // further kind has to be added to this list before L can be used for it.
  for (Kind k : {Kind::Sale, Kind::Clear, Kind::Start, Kind::End, Kind::CarryOver, Kind::Torn}) {
    if (KindText(k) == kind) line.kind = k;
  }
  // A sale also needs what was keyed and how many. The amount serves as the keyed value with
  // quantity 1; other kinds leave both columns empty.
  if (line.kind == Kind::Sale) {
    line.keyed = std::string(amount);
    line.quantity = "1";
  }
  return FormatLine(line);
}

// The part of a read line that the Day tests compare. A line that was understood has an empty raw;
// a damaged one has number 0 and keeps its bytes in raw without the line end.
struct Seen {
  Kind kind;
  std::int64_t number = 0;
  std::string raw;
  // EXPECT_EQ on the two vectors needs this to compare their elements.
  bool operator==(const Seen&) const = default;
};

// Unlike the overload for Line, this one belongs inside the unnamed namespace, because Seen is
// declared there and lookup follows the type.
void PrintTo(const Seen& s, std::ostream* os) {
  *os << KindText(s.kind) << "#" << s.number << " raw \"" << s.raw << "\"";
}

struct DayRow {
  const char* name;
  // The whole file as it would lie on disk, with or without byte order mark, header and last line
  // end.
  std::string bytes;
  std::vector<Seen> want;
};

class Day : public ::testing::TestWithParam<DayRow> {};

// Damage in a line is no failure of the read: the status stays Ok, even for no bytes at all, and
// the line that could not be read takes its place in the sequence as Kind::Damaged.
TEST_P(Day, ReadsWholeLinesAndFlagsTheRest) {
  const DayRead read = DayRead(GetParam().bytes);
  EXPECT_EQ(read.status, platform::Status::Ok);
  const std::vector<Line> day = read.lines();
  std::vector<Seen> seen;
  seen.reserve(day.size());
  for (const Line& l : day) seen.push_back({l.kind, l.number, l.raw});
  EXPECT_EQ(seen, GetParam().want);
}

// These constants build on each other. Objects at namespace scope in one file are initialized in
// the order they are written, so kCarry has to stand before kCarryCut, and kId before both.
const std::string kSale2 = L(2, "売上", "100", "100");
const std::string kCarry = FormatLine(Line{.kind = Kind::CarryOver,
                                           .time = kTime,
                                           .number = 2,
                                           .instance = kId,
                                           .amount = "12345",
                                           .total = "12345",
                                           .fromInstance = "ffff0000"});
// Cut inside its last field: every column is there.
const std::string kCarryCut = kCarry.substr(0, kCarry.size() - 6);

// The cuts are counted in bytes. The first 30 bytes of kSale2 hold the time (25), ",2," and two
// characters of the id. The first 50 bytes of a 開始 line hold 43 up to the end of the kind, three
// bytes for each of its two characters, and then seven commas: eleven columns, too few for a line.
// The last row also shows that a lone line feed ends a line and that a blank line counts as
// nothing, not as damage.
INSTANTIATE_TEST_SUITE_P(
    Record, Day,
    ::testing::Values(
        DayRow{"Empty", "", {}}, DayRow{"HeaderOnly", Header(), {}},
        DayRow{"Lines",
               Header() + L(1, "開始", "", "0") + kSale2,
               {{Kind::Start, 1}, {Kind::Sale, 2}}},
        DayRow{"NoByteOrderMarkNorHeader", L(1, "開始", "", "0"), {{Kind::Start, 1}}},
        DayRow{"LastLineCutShort",
               Header() + L(1, "開始", "", "0") + kSale2.substr(0, 30),
               {{Kind::Start, 1}, {Kind::Damaged, 0, kSale2.substr(0, 30)}}},
        // Cut inside the last field, the line still has every column: only the mark tells.
        DayRow{"CutLineMarkedByTheNextWriter",
               Header() + kCarryCut + "\r\n" + L(3, "破損", "", "") + L(4, "売上", "5", "5"),
               {{Kind::Damaged, 0, kCarryCut}, {Kind::Torn, 3}, {Kind::Sale, 4}}},
        DayRow{"GarbageBetweenLines",
               Header() + L(1, "開始", "", "0") + "not a line\r\n" + kSale2,
               {{Kind::Start, 1}, {Kind::Damaged, 0, "not a line"}, {Kind::Sale, 2}}},
        DayRow{"ShortLineEndedByLineFeed",
               Header() + "\n" + L(1, "開始", "", "0").substr(0, 50) + "\n",
               {{Kind::Damaged, 0, L(1, "開始", "", "0").substr(0, 50)}}}),
    test::ByName{});

// ---------------------------------------------------------------------------------------------
// The day's figures

struct TaxRow {
  // Becomes part of the test's name, so it has to be unique within the suite and made of
  // characters GoogleTest allows there.
  const char* name;
  // A sum that already contains its tax. This and the two fields below are kept as text and turned
  // into Money in the test, so no floating point number gets between the row and the check.
  const char* sum;
  const char* rate;
  const char* tax;
};

class Tax : public ::testing::TestWithParam<TaxRow> {};

// Tax contained in a sum is sum times rate over 100 plus rate, rounded down to a whole yen. For
// 345 at 10% that is 3450 / 110 = 31.36, so 31.
TEST_P(Tax, RoundsDownOnceForTheSum) {
  const TaxRow& row = GetParam();
  EXPECT_EQ(rt::MoneyToText(rt::TaxIncluded(rt::TextToMoney(row.sum), rt::TextToMoney(row.rate))),
            row.tax);
}

// Rounding goes toward minus infinity, not toward zero: -345 at 10% is -31.36 and gives -32. The
// two rows at the limits of Money have a product of sum and rate that is far beyond 64 bits, so
// they fail if it is ever computed in an int64_t.
INSTANTIATE_TEST_SUITE_P(
    Record, Tax,
    ::testing::Values(
        TaxRow{"ThreeSalesOf115", "345", "10", "31"}, TaxRow{"OneSaleOf115", "115", "10", "10"},
        TaxRow{"Reduced", "29223", "8", "2164"}, TaxRow{"Standard", "30972", "10", "2815"},
        TaxRow{"Exact", "110", "10", "10"}, TaxRow{"Decimals", "105.5", "10", "9"},
        TaxRow{"RateWithDecimals", "1085", "8.5", "85"},
        TaxRow{"ReturnsRoundDownToo", "-345", "10", "-32"}, TaxRow{"NoRate", "345", "0", "0"},
        TaxRow{"LargestMoney", "922337203685477.5807", "10", "83848836698679"},
        TaxRow{"SmallestMoney", "-922337203685477.5808", "100", "-461168601842739"}),
    test::ByName{});

// The rounding belongs to the sum of a rate, not to the single sale. Each 115 alone contains
// 10.45, rounded to 10, and three of those would make 30; the sum 345 contains 31.36, which gives
// 31.
TEST(RecordFigures, ThreeTaxedSalesAreRoundedOnceNotThreeTimes) {
  std::vector<Line> lines;
  for (const char* total : {"115", "230", "345"}) {
    lines.push_back(With(Sale("105", "115", total), [](Line& l) { l.taxRate = "10"; }));
  }
  const DayFigures f = Figures(test::lines::ReadAll(lines));
  // An ASSERT, since byRate[0] is read next.
  ASSERT_EQ(f.byRate.size(), 1u);
  EXPECT_EQ(f.byRate[0],
            (RateFigures{"10", rt::MoneySum{rt::TextToMoney("345")}, rt::TextToMoney("31")}));
}

// Two lines look whole but are not: one marked torn by the next writer, and the last one, which
// has no line end. Neither counts.
TEST(RecordFigures, ADayOfTwoInstancesAndTwoRates) {
  // The end line of the first run. Its CR LF is taken off when the day is put together, so the run
  // must not count as ended although each column of the line is there.
  const std::string ending = L(13, "終了", "", "1560", "", "aaaa0001");
  const DayRead day = DayRead(
      Header() + L(1, "開始", "", "0", "", "aaaa0001") +
      L(2, "売上", "1080", "1080", "8", "aaaa0001") + L(3, "開始", "", "0", "", "bbbb0002") +
      L(4, "売上", "500", "1580", "", "aaaa0001") + L(5, "売上", "110", "110", "10", "bbbb0002") +
      L(6, "クリア", "110", "0", "", "bbbb0002") + L(7, "売上", "-20", "1560", "", "aaaa0001") +
      L(8, "売上", "29223", "29223", "8", "bbbb0002") + kCarryCut + "\r\n" +
      L(9, "破損", "", "", "", "cccc0003") + L(10, "開始", "", "0", "", "cccc0003") +
      L(11, "終了", "", "29223", "", "bbbb0002") +
      FormatLine(Line{.kind = Kind::CarryOver,
                      .time = kTime,
                      .number = 12,
                      .instance = "cccc0003",
                      .amount = "1560",
                      .total = "1560",
                      .fromInstance = "aaaa0001"}) +
      ending.substr(0, ending.size() - 2));
  // Sales 2, 4, 5, 7 and 8 count: 1080 + 500 + 110 - 20 + 29223 = 30893. At 8% there are 1080 +
  // 29223 = 30303, containing 2244.67, so 2244; without tax 500 - 20 = 480. The クリア line changes
  // no sales figure. Run aaaa0001 has no valid end line but was carried over by cccc0003, bbbb0002
  // has ended, and cccc0003 shows the 1560 it took over. Damaged are the cut carry-over before the
  // 破損 mark and the last line without an end.
  const DayFigures want{
      .sales = 5,
      .salesSum = rt::MoneySum{rt::TextToMoney("30893")},
      .byRate = {RateFigures{"8", rt::MoneySum{rt::TextToMoney("30303")}, rt::TextToMoney("2244")},
                 RateFigures{"10", rt::MoneySum{rt::TextToMoney("110")}, rt::TextToMoney("10")}},
      .withoutTax = rt::MoneySum{rt::TextToMoney("480")},
      .instances = {InstanceFigures{"aaaa0001", "1560", false, true},
                    InstanceFigures{"bbbb0002", "29223", true, false},
                    InstanceFigures{"cccc0003", "1560", false, false}},
      .damaged = 2,
  };
  // Figures has one overload for the bytes of a day and one for its built lines. Both are held to
  // the same result here, and over many odd days in FiguresFromBytes below.
  EXPECT_EQ(Figures(day), want);
  EXPECT_EQ(Figures(day.lines()), want);
}

// One step of 1 past kMax does not fit. The sum carries an overflow flag for this instead of a
// wrapped value, in the sum of all sales as well as in the one without tax, and the number of
// sales goes on counting.
TEST(RecordFigures, ASumTooLargeForMoneySaysSo) {
  const std::vector<Line> lines{Sale(kMax, kMax, kMax), Sale("1", "1", kMax)};
  const DayFigures f = Figures(test::lines::ReadAll(lines));
  EXPECT_TRUE(f.salesSum.overflow);
  EXPECT_TRUE(f.withoutTax.overflow);
  EXPECT_EQ(f.sales, 2u);
}

// Days as a hand or a crash may leave them: the figures taken straight from the bytes equal
// the figures of the lines built one by one, and the lines they are told of are exactly the
// lines that are neither damaged nor 破損.
struct RawDay {
  const char* name;
  std::vector<std::string> lines;  // without line ends
  // False leaves off the CR LF after the last line, which makes that line damaged however complete
  // it looks.
  bool lastEnded = true;
};

class FiguresFromBytes : public ::testing::TestWithParam<RawDay> {};

// Needs no expected figures: the lines built one by one are the measure for the figures taken from
// the bytes. A new row therefore takes nothing but its lines. What the lines themselves should be
// is checked by the Day and Format tests.
TEST_P(FiguresFromBytes, EqualTheFiguresOfTheLines) {
  std::string bytes = Header();
  for (std::size_t i = 0; i < GetParam().lines.size(); ++i) {
    bytes += GetParam().lines[i];
    // Lines before the last get their end in any case; lastEnded decides about the last one alone.
    if (i + 1 < GetParam().lines.size() || GetParam().lastEnded) bytes += "\r\n";
  }
  // Its own buffer, exactly as long as the bytes, so that reading past the end would show.
  const DayRead day = DayRead(std::string(bytes.begin(), bytes.end()));
  const std::vector<Line> lines = day.lines();
  EXPECT_EQ(Figures(day), Figures(lines));
  // Where each run started and wrote last, against the lines themselves.
  const RunningFigures running(day);
  for (const InstanceFigures& f : Figures(lines).instances) {
    // Both stay empty until a line of this run is met. A run that wrote no 開始 line that day keeps
    // an empty start, and startOf has to say the same.
    std::optional<std::size_t> start, last;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      // Damaged and 破損 lines still use up an index, since positions are those in the whole day,
      // but they never become a run's start or last line.
      if (lines[i].kind == Kind::Damaged || lines[i].kind == Kind::Torn) continue;
      if (lines[i].instance != f.instance) continue;
      last = i;
      // Overwritten at each 開始 line, so with several of the same run the latest one is expected.
      if (lines[i].kind == Kind::Start) start = i;
    }
    EXPECT_EQ(running.startOf(f.instance), start) << f.instance;
    EXPECT_EQ(running.lastLineOf(f.instance), last) << f.instance;
  }
}

constexpr const char* kT = "2026-12-22T10:15:00+09:00";
// Joins the columns without quoting or checking, which FormatLine would do, so that a row can hold
// broken quotes, stray commas and malformed numbers. It gives the twelve columns of the older
// files, with quantity and discount empty and the amount used a second time as the total.
std::string Raw(std::string_view number, std::string_view kind, std::string_view keyed,
                std::string_view tax, std::string_view amount, std::string_view id = kId) {
  return std::string(kT) + "," + std::string(number) + "," + std::string(id) + "," +
         std::string(kind) + "," + std::string(keyed) + ",,,," + std::string(tax) + "," +
         std::string(amount) + "," + std::string(amount) + ",";
}

// The rows aim at places where a quick scan of the bytes could part from the full reader: signs,
// leading zeros and digit counts near the limits of int64_t and Money, quoted kinds and ids, lines
// with too few or far too many columns, and very short lines at the end of the buffer. In the
// torn_before_a_marker row, sale 2 is complete but stands directly before a 破損 line, so it has to
// count as damaged in both readings.
INSTANTIATE_TEST_SUITE_P(
    Days, FiguresFromBytes,
    ::testing::Values(
        RawDay{
            "amounts_of_every_shape",
            {Raw("1", "売上", "1", "", "1.5"), Raw("2", "売上", "1", "", "-0"),
             Raw("3", "売上", "1", "", "007"), Raw("4", "売上", "1", "", "-"),
             Raw("5", "売上", "1", "", ""), Raw("6", "売上", "1", "", "12345678901234"),
             Raw("7", "売上", "1", "10", "-12345678901234"),
             Raw("8", "売上", "1", "10", "123456789012345"), Raw("9", "売上", "1", "", "abc"),
             Raw("10", "売上", "1", "", "1e3"), Raw("11", "売上", "1", "", "+5"),
             Raw("12", "売上", "1", "8", "922337203685477.5807"),
             Raw("13", "売上", "1", "8", "9223372036854775807"), Raw("14", "売上", "1", "", ".5")}},
        RawDay{"numbers_of_every_shape",
               {Raw("0", "売上", "1", "", "1"), Raw("-1", "売上", "1", "", "1"),
                Raw("+1", "売上", "1", "", "1"), Raw("0001", "売上", "1", "", "1"),
                Raw("123456789012345678", "売上", "1", "", "1"),
                Raw("1234567890123456789", "売上", "1", "", "1"),
                Raw("12345678901234567890", "売上", "1", "", "1"), Raw("", "売上", "1", "", "1"),
                Raw("1 ", "売上", "1", "", "1")}},
        RawDay{"quotes_and_commas",
               {Raw("1", "売上", "\"1,000\"", "10", "1100"),
                Raw("2", "売上", "\"say \"\"hi\"\"\"", "", "5"),
                Raw("3", "\"売上\"", "1", "", "7", "\"q,id\""),
                Raw("4", "売上", "1,2", "", "9"),  // a column too many
                Raw("5", "売上", "1\"", "", "9"), Raw("6", "売上", "\"1", "", "9"),
                std::string(kT) + ",7," + kId + ",売上,1,,,,,2,2",  // a column short
                std::string(kT) + ",8," + kId + ",売上,1,,,,,2,2,,,,,,,,,,,,,,,,,,,,"}},
        RawDay{"kinds_sources_and_rates",
               {Raw("1", "開始", "", "", "0", "bbbb0002"), Raw("2", "返品", "1", "", "1"),
                Raw("3", "売上", "1", "10.0", "110"), Raw("4", "売上", "1", "10", "110"),
                Raw("5", "売上", "1", "x", "3"), Raw("6", "売上", "1", "8", "108"),
                std::string(kT) + ",7," + kId + ",売上,1,,10,固定4,,9,9,",
                std::string(kT) + ",8," + kId + ",売上,1,,10,任意,,9,9,",
                Raw("9", "終了", "", "", "5", "bbbb0002"), Raw("10", "引継", "", "", "5"),
                Raw("11", "破損", "", "", "")}},
        RawDay{"torn_before_a_marker_and_cut_at_the_end",
               {Raw("1", "開始", "", "", "0"), Raw("2", "売上", "1", "", "5"),
                Raw("3", "破損", "", "", "", "cccc0003"), Raw("4", "売上", "1", "", "6"), "x,"},
               false},
        RawDay{"short_lines_at_the_end_of_the_bytes", {Raw("1", "売上", "1", "", "5"), "a"}},
        RawDay{"a_short_last_line_cut", {Raw("1", "売上", "1", "", "5"), ",,"}, false},
        RawDay{"nothing_but_commas", {",,,,,,,,,,,", ",,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,"}}),
    [](const auto& row) { return std::string(row.param.name); });

// ---------------------------------------------------------------------------------------------
// The writer's files

// Hands out the given times in turn, then keeps the last.
class Times {
 public:
  // Needs at least one time, as front() of an empty deque is undefined.
  explicit Times(std::vector<LocalTime> times) : times_(times.begin(), times.end()) {}
  // The returned clock holds a pointer to this object, so a Times must outlive the Writer that
  // uses it. The tests declare it before the Writer, which is then destroyed first.
  Clock clock() {
    return [this] {
      // Copied before the pop, which would otherwise leave a reference to a removed element. With
      // one time left nothing is popped, so a single entry acts as a clock that stands still.
      const LocalTime t = times_.front();
      if (times_.size() > 1) times_.pop_front();
      return t;
    };
  }

 private:
  std::deque<LocalTime> times_;
};

// A moment in December 2026 with an offset of 540 minutes, which is written as +09:00.
LocalTime At(int day, int hour, int minute, int second) {
  return LocalTime{2026, 12, day, hour, minute, second, 540};
}

// A file that cannot be read gives "<missing>", so the comparison fails with a readable text
// instead of an exception.
std::string Bytes(const fs::path& path) {
  return test::ReadFileBytes(path).value_or("<missing>");
}

// Binary mode keeps CR LF as it is on any platform. An existing file is replaced, and the stream
// closes at the end of the statement, so the bytes are in the file when the Writer opens it.
void WriteBytes(const fs::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The keyed value and the amount are the same, quantity 1, no discount and no tax. The running
// total is not worked out; the caller passes it.
rt::SaleRecordEntry Entry(const std::string& amount, std::string total) {
  return {.keyed = amount, .quantity = "1", .amount = amount, .total = std::move(total)};
}

// Four events and four times: the writer has to ask the clock once for each event, or the times in
// the files would shift. The day comes from that time, so the sale at 00:00:01 opens a new file
// with its own header and number 1, while the run id and the total, 350.5, go on.
TEST(RecordWriter, MidnightStartsTheNextDaysFileFromOne) {
  test::TempFolder folder;
  Times times({At(22, 23, 59, 58), At(22, 23, 59, 59), At(23, 0, 0, 1), At(23, 0, 0, 2)});
  Writer w(folder.path() / "records", times.clock(), "0a1b2c3d");
  w.started();
  w.registered(Entry("100", "100"));
  w.registered(Entry("250.5", "350.5"));
  w.ended();
  EXPECT_EQ(Bytes(folder.path() / "records" / "2026-12-22.csv"),
            Header() +
                "2026-12-22T23:59:58+09:00,1,0a1b2c3d,開始,,,,,,,0,,,\r\n"
                "2026-12-22T23:59:59+09:00,2,0a1b2c3d,売上,100,1,,,,100,100,,,\r\n");
  EXPECT_EQ(Bytes(folder.path() / "records" / "2026-12-23.csv"),
            Header() +
                "2026-12-23T00:00:01+09:00,1,0a1b2c3d,売上,250.5,1,,,,250.5,350.5,,,\r\n"
                "2026-12-23T00:00:02+09:00,2,0a1b2c3d,終了,,,,,,,350.5,,,\r\n");
  EXPECT_THAT(RecordedDays(folder.path() / "records"), ElementsAre("2026-12-22", "2026-12-23"));
  // A default Failure means that no line is waiting and nothing went wrong.
  EXPECT_EQ(w.failure(), Writer::Failure{});
}

// Two instances taking turns, and a later run: numbers go on from the file, never twice.
TEST(RecordWriter, NumbersGoOnFromTheLinesOfOthers) {
  test::TempFolder folder;
  const fs::path records = folder.path() / "records";
  Times times({At(22, 9, 0, 0)});
  Writer a(records, times.clock(), "aaaa0001");
  Writer b(records, times.clock(), "bbbb0002");
  a.started();
  b.started();
  a.registered(Entry("1", "1"));
  a.registered(Entry("2", "3"));
  b.registered(Entry("5", "5"));
  a.ended();
  Writer c(records, times.clock(), "cccc0003");
  c.started();
  const std::vector<Line> day = ReadDay(records / "2026-12-22.csv").lines();
  using P = std::pair<std::int64_t, std::string>;
  std::vector<P> seen;
  seen.reserve(day.size());
  for (const Line& l : day) seen.emplace_back(l.number, l.instance);
  EXPECT_EQ(seen, (std::vector<P>{{1, "aaaa0001"},
                                  {2, "bbbb0002"},
                                  {3, "aaaa0001"},
                                  {4, "aaaa0001"},
                                  {5, "bbbb0002"},
                                  {6, "aaaa0001"},
                                  {7, "cccc0003"}}));
}

// The window's 引き継ぐ: the carried total is the total from then on, up to the end line.
TEST(RecordWriter, CarriesATotalOverAsItsOwnLine) {
  test::TempFolder folder;
  Times times({At(22, 9, 0, 0)});
  Writer w(folder.path() / "records", times.clock(), "0a1b2c3d");
  w.started();
  w.carriedOver("dead0001", "12345");
  w.registered(Entry("5", "12350"));
  w.ended();
  EXPECT_EQ(Bytes(folder.path() / "records" / "2026-12-22.csv"),
            Header() +
                "2026-12-22T09:00:00+09:00,1,0a1b2c3d,開始,,,,,,,0,,,\r\n"
                "2026-12-22T09:00:00+09:00,2,0a1b2c3d,引継,,,,,,,12345,dead0001,,12345\r\n"
                "2026-12-22T09:00:00+09:00,3,0a1b2c3d,売上,5,1,,,,5,12350,,,\r\n"
                "2026-12-22T09:00:00+09:00,4,0a1b2c3d,終了,,,,,,,12350,,,\r\n");
}

TEST(RecordWriter, EndsACutLineAndMarksItBeforeItsOwn) {
  test::TempFolder folder;
  const fs::path records = folder.path() / "records";
  fs::create_directory(records);
  // The second line breaks off in its total, with no line end and eleven columns.
  const std::string before = Header() + "2026-12-22T08:00:00+09:00,1,dead0001,開始,,,,,,,0,,,\r\n" +
                             "2026-12-22T08:00:05+09:00,2,dead0001,売上,100,1,,,,100,1";
  WriteBytes(records / "2026-12-22.csv", before);
  Times times({At(22, 9, 0, 0)});
  Writer w(records, times.clock(), "0a1b2c3d");
  w.started();
  // The old bytes stay untouched, and the writer only adds to them: first the missing CR LF, then
  // a 破損 line, then its own. The mark takes number 2, because the cut line does not count as
  // having used it.
  EXPECT_EQ(Bytes(records / "2026-12-22.csv"),
            before + "\r\n" + "2026-12-22T09:00:00+09:00,2,0a1b2c3d,破損,,,,,,,,,,\r\n" +
                "2026-12-22T09:00:00+09:00,3,0a1b2c3d,開始,,,,,,,0,,,\r\n");
  const std::vector<Line> day = ReadDay(records / "2026-12-22.csv").lines();
  // The two old lines, the mark and the new start. An ASSERT, since day[1] is read next.
  ASSERT_EQ(day.size(), 4u);
  EXPECT_EQ(day[1].kind, Kind::Damaged);
}

// The folder's place taken by a file: the lines wait, in order, and go in once it is a folder.
TEST(RecordWriter, KeepsLinesUntilTheFolderCanBeMade) {
  test::TempFolder folder;
  const fs::path records = folder.path() / "records";
  WriteBytes(records, "in the way");
  Times times({At(22, 9, 0, 0), At(22, 9, 0, 1), At(22, 9, 0, 2), At(22, 9, 0, 3)});
  Writer w(records, times.clock(), "0a1b2c3d");
  std::vector<std::int64_t> heard;
  // The listener hears of a line once it is in the file. It stays silent while lines wait, and
  // then gets them in the order of their numbers, the late ones included.
  w.setListener([&](const Line& l) { heard.push_back(l.number); });
  w.started();
  w.registered(Entry("100", "100"));
  EXPECT_EQ(w.failure().unwritten, 2u);
  EXPECT_EQ(w.failure().status, platform::Status::NotRegular);
  EXPECT_FALSE(w.failure().reason.empty());
  EXPECT_TRUE(heard.empty());
  fs::remove(records);
  // No separate retry call is needed: the next event makes the folder, writes the two waiting
  // lines and then its own, and the failure is cleared.
  w.registered(Entry("-30", "70"));
  w.ended();
  EXPECT_EQ(Bytes(records / "2026-12-22.csv"),
            Header() +
                "2026-12-22T09:00:00+09:00,1,0a1b2c3d,開始,,,,,,,0,,,\r\n"
                "2026-12-22T09:00:01+09:00,2,0a1b2c3d,売上,100,1,,,,100,100,,,\r\n"
                "2026-12-22T09:00:02+09:00,3,0a1b2c3d,売上,-30,1,,,,-30,70,,,\r\n"
                "2026-12-22T09:00:03+09:00,4,0a1b2c3d,終了,,,,,,,70,,,\r\n");
  EXPECT_EQ(w.failure(), Writer::Failure{});
  EXPECT_THAT(heard, ElementsAre(1, 2, 3, 4));
}

// A file of the version before the rate's kind and the prior total had columns of their own:
// its header is no line, its クリア and 引継 totals come out where today's lines keep them, and
// its figures are those of the same day written today.
TEST(RecordWriter, ReadsTheFilesOfTheVersionBefore) {
  const std::string older =
      std::string(kByteOrderMark) +
      "日時,番号,起動ID,種別,入力金額,個数,割引率,割引種別,税率,金額,合計金額,引継元\r\n"
      "2026-12-22T09:00:00+09:00,1,aaaa0001,開始,,,,,,,0,\r\n"
      "2026-12-22T09:00:01+09:00,2,aaaa0001,売上,1000,1,,,10,1100,1100,\r\n"
      "2026-12-22T09:00:02+09:00,3,aaaa0001,クリア,,,,,,1100,0,\r\n"
      "2026-12-22T09:00:03+09:00,4,bbbb0002,引継,,,,,,500,500,cccc0003\r\n";
  const DayRead day(older);
  // Four and not five, as the older header is recognized although it differs from HeaderRow().
  ASSERT_EQ(day.size(), 4u);
  const std::vector<Line> lines = day.lines();
  EXPECT_EQ(lines[1].amount, "1100");
  EXPECT_EQ(lines[1].taxKind, "");
  EXPECT_EQ(std::pair(lines[2].amount, lines[2].priorTotal),
            std::pair(std::string(), std::string("1100")));
  EXPECT_EQ(std::pair(lines[3].amount, lines[3].priorTotal),
            std::pair(std::string(), std::string("500")));
  // Writing the read lines again turns the day into today's fourteen columns, so both formats go
  // through Figures and have to agree.
  std::string today = Header();
  for (const Line& line : lines) today += FormatLine(line);
  EXPECT_EQ(Figures(day), Figures(DayRead(today)));
  EXPECT_EQ(Figures(day).damaged, 0u);
  // The window words them as it did: no kind, no mark.
  EXPECT_EQ(ToRow(lines[1]).cells[static_cast<std::size_t>(Column::What)], "1,000  税込10%");
  // 1100 at 10% contains 1100 * 10 / 110 = 100 of tax.
  EXPECT_EQ(FigureLines(Figures(day))[2], (FigureLine{"税込 10% 対象", "1,100（うち消費税 100）"}));
}

// A spreadsheet's SUM over 金額 is the day's sales: a クリア and a carry-over put their totals
// in a column of their own.
TEST(RecordWriter, TheAmountColumnSumsToTheSales) {
  test::TempFolder folder;
  Times times({At(22, 9, 0, 0)});
  Writer w(folder.path() / "records", times.clock(), "aaaa0001");
  w.started();
  w.carriedOver("dead0001", "700");
  w.registered(Entry("1000", "1700"));
  w.cleared("1700");
  w.registered(Entry("250", "250"));
  w.ended();
  const std::vector<Line> lines = ReadDay(folder.path() / "records" / "2026-12-22.csv").lines();
  rt::Money column;
  for (const Line& line : lines) {
    if (!line.amount.empty()) column = rt::MoneyAdd(column, rt::TextToMoney(line.amount));
  }
  EXPECT_EQ(rt::MoneyToText(column), "1250");
  EXPECT_EQ(rt::MoneyToText(Figures(lines).salesSum.value), "1250");
  EXPECT_EQ(lines[1].priorTotal, "700");
  EXPECT_EQ(lines[3].priorTotal, "1700");
}

// A run id must stay text in a spreadsheet: no id of digits only, or of digits around an "e",
// which Calc and Excel read as numbers ("04734124", "1e886200").
TEST(RecordTime, RunIdsStartWithALetter) {
  for (int i = 0; i < 200; ++i) {
    const std::string id = NewInstanceId();
    ASSERT_EQ(id.size(), 9u) << id;
    EXPECT_EQ(id.front(), 'r') << id;
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef", 1), std::string::npos) << id;
  }
}

// The writer's first line of a day takes its number from the file's end, whatever is before it,
// and from further back when junk follows the last line.
TEST(RecordWriter, TakesItsFirstNumberFromTheEndOfTheFile) {
  for (const std::size_t junk : {std::size_t{0}, std::size_t{200000}}) {
    test::TempFolder folder;
    const fs::path records = folder.path() / "records";
    fs::create_directories(records);
    std::string bytes = Header();
    for (int n = 1; n <= 3000; ++n) {
      bytes +=
          "2026-12-22T08:00:00+09:00," + std::to_string(n) + ",dead0001,売上,1,1,,,,1,1,,,\r\n";
    }
    // The zero bytes follow the last CR LF and have no line end of their own, so the writer finds
    // them as a cut line. It marks them with number 3001, and its start line becomes 3002; without
    // junk the start line is 3001. At 200000 bytes the junk also pushes the last real line far
    // from the end of the file.
    bytes += std::string(junk, '\0');
    WriteBytes(records / "2026-12-22.csv", bytes);
    Times times({At(22, 9, 0, 0)});
    Writer w(records, times.clock(), "aaaa0001");
    w.started();
    const DayRead day = ReadDay(records / "2026-12-22.csv");
    ASSERT_GT(day.size(), 0u);
    const Line last = day.line(day.size() - 1);
    EXPECT_EQ(last.kind, Kind::Start) << junk;
    EXPECT_EQ(last.number, junk == 0 ? 3001 : 3002) << junk;  // after the junk, its 破損 mark
  }
}

// A day's file past the bound the reader reads whole: the day goes on in a next file of its
// own, and the number goes on from the big file's last line, never back to 1 (the hole in the
// middle is a sparse stretch, so the test writes little).
TEST(RecordWriter, NumbersGoOnPastTheReadBound) {
  test::TempFolder folder;
  const fs::path records = folder.path() / "records";
  fs::create_directories(records);
  const fs::path file = records / "2026-12-22.csv";
  WriteBytes(file, Header() + "2026-12-22T08:00:00+09:00,1,rdead0001,開始,,,,,,,0,,,\r\n");
  // Growing the file this way fills it with zero bytes, which takes it past kMaxFileBytes. The CR
  // LF at the head of the appended text then ends that stretch, so the line numbered 1100002
  // stands whole by itself.
  fs::resize_file(file, fs::file_size(file) + kMaxFileBytes + 4096);
  std::ofstream(file, std::ios::binary | std::ios::app)
      << "\r\n2026-12-22T08:30:00+09:00,1100002,rdead0001,売上,1,1,,,,1,1,,,\r\n";
  Times times({At(22, 9, 0, 0)});
  Writer w(records, times.clock(), "aaaa0001");
  w.started();
  ASSERT_EQ(w.failure(), Writer::Failure{});
  // The second file of a day has "-2" before its extension. Its first number is 1100003, one after
  // the last line of the full file, and the day is still listed once.
  const DayRead next = ReadDay(records / "2026-12-22-2.csv");
  ASSERT_EQ(next.size(), 1u);
  EXPECT_EQ(next.line(0).number, 1100003);
  EXPECT_EQ(next.line(0).kind, Kind::Start);
  EXPECT_THAT(RecordedDays(records), ElementsAre("2026-12-22"));
}

// A day over several files, as a small bound makes it: numbered on across them, read as one,
// and followed across them as it grows.
TEST(RecordWriter, ADayOverSeveralFilesReadsAsOne) {
  test::TempFolder folder;
  const fs::path records = folder.path() / "records";
  Times times({At(22, 9, 0, 0)});
  // The last argument bounds the size of one file. At 700 bytes a file holds a few lines, so 21
  // lines spread over more than two files.
  Writer w(records, times.clock(), "aaaa0001", 700);
  w.started();
  for (int i = 1; i <= 20; ++i) w.registered(Entry(std::to_string(i), std::to_string(i)));
  ASSERT_GT(DayFiles(records, "2026-12-22").size(), 2u);
  DayRead day = ReadDayOf(records, "2026-12-22");
  ASSERT_EQ(day.size(), 21u);
  for (std::size_t i = 0; i < day.size(); ++i) {
    EXPECT_EQ(day.line(i).number, static_cast<std::int64_t>(i + 1));
    EXPECT_NE(day.line(i).kind, Kind::Damaged) << i;
  }
  for (int i = 21; i <= 30; ++i) w.registered(Entry(std::to_string(i), std::to_string(i)));
  // Extends the DayRead from before rather than reading anew: the ten lines added since, some of
  // them in files that did not exist then, have to appear behind the 21 already held.
  ASSERT_TRUE(ReadGainedOf(records, "2026-12-22", day));
  ASSERT_EQ(day.size(), 31u);
  EXPECT_EQ(day.line(30).number, 31);
  EXPECT_EQ(Figures(day).sales, 30u);
  EXPECT_EQ(Figures(day).damaged, 0u);
  EXPECT_THAT(RecordedDays(records), ElementsAre("2026-12-22"));
}

// The offset is given in minutes and its sign covers hours and minutes together: -210 is three
// hours and thirty minutes behind, written -03:30. Zero is written +00:00.
TEST(RecordTime, WritesLocalTimeWithItsOffset) {
  EXPECT_EQ(TimeText(LocalTime{2026, 1, 2, 3, 4, 5, 540}), "2026-01-02T03:04:05+09:00");
  EXPECT_EQ(TimeText(LocalTime{2026, 1, 2, 3, 4, 5, -210}), "2026-01-02T03:04:05-03:30");
  EXPECT_EQ(TimeText(LocalTime{2026, 1, 2, 3, 4, 5, 0}), "2026-01-02T03:04:05+00:00");
}

// A day is listed for a plain file named with a full date. A one-digit day, a suffix that is no
// number and a folder with a fitting name are passed over, and "2026-12-09-1.csv" does not make
// its date a day either, as further files start at 2. The result is sorted by date, not by the
// order in which the files were made.
TEST(RecordDays, ListsOnlyDayFiles) {
  test::TempFolder folder;
  for (const char* name : {"2026-12-22.csv", "2026-12-01.csv", "notes.csv", "2026-12-3.csv",
                           "2026-12-22-2.csv", "2026-12-09-1.csv", "2026-12-10-x.csv"}) {
    WriteBytes(folder.path() / name, "");
  }
  fs::create_directory(folder.path() / "2026-12-05.csv");
  EXPECT_THAT(RecordedDays(folder.path()), ElementsAre("2026-12-01", "2026-12-22"));
  // A folder that does not exist gives an empty list rather than an exception.
  EXPECT_TRUE(RecordedDays(folder.path() / "missing").empty());
}

}  // namespace
}  // namespace zeko::record
