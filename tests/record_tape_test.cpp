// The tape as the record's window shows it: rows, copies, running figures, carry-over, change
// due and the tax rates, on values alone.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "record/clock.h"
#include "record/day_file.h"
#include "record/figures.h"
#include "record/line.h"
#include "record/tape.h"
#include "record/tax_rates.h"
#include "record/writer.h"
#include "support/by_name.h"
#include "support/record_lines.h"

namespace zeko::record {

// Checks what the record makes of a day's lines: tape rows and their copied text, sales figures
// per tax rate, carry-over offers, change due, the total's breakdown and the tax rates in force.
// Most tests build Line values with small helpers, and many turn them into the bytes of a day's
// file and read those back through DayRead before working out rows or figures, so formatting and
// parsing are exercised on the way. BusyDay is shared by several tests that address its lines by
// index, so inserting or reordering a line there shifts what they pick out. ByHand works out a
// day's figures separately, and RunningFigures is compared with it both while a file grows and
// when it is read at once.
void PrintTo(const FigureLine& line, std::ostream* os) {
  *os << '{' << line.caption << ", " << line.value << '}';
}

namespace {

using ::testing::ElementsAre;

// --- a day's lines, as the writer makes them ---

using namespace test::lines;

// A busy morning: two instances, the first killed mid-line, two tax rates, every kind of line.
std::vector<Line> BusyDay() {
  // The helpers take the minute after ten, the line's number and the run's instance first. The
  // totals follow from line to line: 1,890 + 115 = 2,005, + 1,500 = 3,505, back to zero at the
  // clear, then 2,125, which the second run carries over and raises by 116 to 2,241. Index 6 is
  // the second start, which tests cut short, and the Torn line right after it is what the next
  // writer leaves behind such a cut. Keep that pair adjacent.
  return {
      Start(0, 1, "aaaa0001"),
      Sale(1, 2, "aaaa0001", {"1000", "2", "10", DiscountSource::Preset, 1, "5", "1890", "1890"}),
      Sale(2, 3, "aaaa0001", {"105", "", "", DiscountSource::None, 0, "10", "115", "2005"}),
      Sale(3, 4, "aaaa0001", {"500", "3", "", DiscountSource::None, 0, "", "1500", "3505"}),
      Clear(4, 5, "aaaa0001", "3505"),
      Sale(5, 6, "aaaa0001", {"2500.5", "", "15", DiscountSource::Typed, 0, "", "2125", "2125"}),
      Start(6, 7, "bbbb0002"),
      Torn(6, 8, "bbbb0002"),
      Carry(7, 9, "bbbb0002", "aaaa0001", "2125"),
      Sale(8, 10, "bbbb0002", {"108", "", "", DiscountSource::None, 0, "8", "116", "2241"}),
      End(9, 11, "bbbb0002", "2241"),
  };
}

// The day as it is read back, with one line cut short by a kill; the next writer ended it.
std::vector<Line> ReadBack(const std::vector<Line>& lines, std::size_t tornAt) {
  // The lines make the full trip through text because a Damaged line is something the parser
  // concludes from the bytes; the helpers here do not build one directly.
  std::string bytes = std::string(kByteOrderMark) + std::string(HeaderRow());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string text = FormatLine(lines[i]);
    // Thirty characters end inside the instance column. For the second start of BusyDay that is 25
    // for the time, its comma, "7," and the first two letters of the instance. The cut falls
    // before the kind, so the line cannot be recognised, and before any multi-byte character, so
    // no character is split. A number of two digits would move the cut by one but leave it in the
    // same column.
    if (i == tornAt) text = text.substr(0, 30) + "\r\n";
    bytes += text;
  }
  // The result is a vector of its own, so it outlives the DayRead, which is a temporary.
  return DayRead(bytes).lines();
}

// --- amounts and times ---

struct TextRow {
  // The name becomes part of the GoogleTest name, so it has to be unique within its suite and hold
  // just letters, digits and underscores. The same holds for the names in the other row types
  // below.
  std::string name, in, out;
};
// A row prints as its name; GoogleTest finds this through the row's namespace.
using test::PrintTo;  // NOLINT(misc-unused-using-decls)

class ClockTime : public ::testing::TestWithParam<TextRow> {};
// The time is taken as written and not converted: 00:00:59 at -05:00 stays 00:00:59. Text that is
// no time comes back unchanged, so a damaged value remains visible on the tape, and an empty one
// stays empty.
TEST_P(ClockTime, ShowsTheTimeOfDay) {
  EXPECT_EQ(TimeOfDay(GetParam().in), GetParam().out);
}
INSTANTIATE_TEST_SUITE_P(
    Times, ClockTime,
    ::testing::Values(TextRow{"with_offset", "2026-12-22T19:20:05+09:00", "19:20:05"},
                      TextRow{"negative_offset", "2026-12-22T00:00:59-05:00", "00:00:59"},
                      TextRow{"not_a_time", "yesterday", "yesterday"}, TextRow{"empty", "", ""}),
    [](const auto& row) { return row.param.name; });

// --- rows ---

TEST(Tape, ADayWithEveryKindOfLineReadsAtAGlance) {
  // After the trip through bytes, index 6 is Damaged and has lost its time, number and instance,
  // while the Torn line at index 7 still has its own number 8 and instance. Both show as 破損 rows,
  // but with different words.
  const std::vector<Line> lines = ReadBack(BusyDay(), 6);  // the second start, cut short
  std::vector<std::pair<RowKind, std::array<std::string, kColumns>>> rows;
  for (const Line& line : lines) {
    TapeRow row = ToRow(line);
    rows.emplace_back(row.kind, row.cells);
  }
  using R = RowKind;
  // Must cut at the same length as ReadBack, since the damaged row quotes the unreadable text as
  // it stands, without its line end.
  const std::string torn = FormatLine(BusyDay()[6]).substr(0, 30);
  // The cells run time, number, kind, words, amount, total, instance. Lines that are not sales
  // leave the amount empty. A clear puts the amount it removed, 3,505, into its words and shows 0
  // as the total, so the total column always reads as the register stood after that line.
  EXPECT_THAT(
      rows,
      ElementsAre(
          std::pair{R::StartEnd, std::array<std::string, kColumns>{"10:00:00", "1", "開始", "起動",
                                                                   "", "0", "aaaa0001"}},
          std::pair{R::Sale, std::array<std::string, kColumns>{"10:01:00", "2", "売上",
                                                               "1,000 × 2  −10%(固定1)  税込5%",
                                                               "1,890", "1,890", "aaaa0001"}},
          std::pair{R::Sale,
                    std::array<std::string, kColumns>{"10:02:00", "3", "売上", "105  税込10%",
                                                      "115", "2,005", "aaaa0001"}},
          std::pair{R::Sale, std::array<std::string, kColumns>{"10:03:00", "4", "売上", "500 × 3",
                                                               "1,500", "3,505", "aaaa0001"}},
          std::pair{R::Clear,
                    std::array<std::string, kColumns>{
                        "10:04:00", "5", "クリア", "合計金額 3,505 をクリア", "", "0", "aaaa0001"}},
          std::pair{R::Sale, std::array<std::string, kColumns>{"10:05:00", "6", "売上",
                                                               "2,500.5  −15%(任意)", "2,125",
                                                               "2,125", "aaaa0001"}},
          std::pair{
              R::Damaged,
              std::array<std::string, kColumns>{"", "", "破損", "読めない行: " + torn, "", "", ""}},
          std::pair{R::Damaged,
                    std::array<std::string, kColumns>{"10:06:00", "8", "破損",
                                                      "前の行は書き込みの途中で途切れています", "",
                                                      "", "bbbb0002"}},
          std::pair{R::CarryOver,
                    std::array<std::string, kColumns>{"10:07:00", "9", "引継",
                                                      "起動 aaaa0001 の合計金額 2,125 を引き継ぎ",
                                                      "", "2,125", "bbbb0002"}},
          std::pair{R::Sale,
                    std::array<std::string, kColumns>{"10:08:00", "10", "売上", "108  税込8%",
                                                      "116", "2,241", "bbbb0002"}},
          std::pair{R::StartEnd,
                    std::array<std::string, kColumns>{"10:09:00", "11", "終了", "正常終了", "",
                                                      "2,241", "bbbb0002"}}));
}

// The sale lists amount keyed, quantity, discount percent, where the discount came from, preset
// number, tax rate, amount registered, total and, where given, the kind of tax. The kind may be
// left off, as in lines that do not say which key was used.
struct WordsRow {
  std::string name;
  SaleSpec sale;
  std::string words;
};
class Words : public ::testing::TestWithParam<WordsRow> {};
// The minute, number and instance passed to Sale are fillers; the words depend on the sale's own
// fields.
TEST_P(Words, SayWhatWasKeyedAndApplied) {
  EXPECT_EQ(SaleWords(Sale(0, 1, "x", GetParam().sale)), GetParam().words);
}
// The words give what went into the price, not the result: 1,000 × 2 less 10 % is 1,800, and 5 %
// tax makes 1,890, yet 1,890 is not in them. Parts that change nothing are dropped: a quantity of
// 1, and a typed discount of 0, even though that one cut 99.5 to 99. The standard key reads 税込
// just as a sale without a kind does, so the reduced key alone changes the wording.
INSTANTIATE_TEST_SUITE_P(
    Sales, Words,
    ::testing::Values(
        WordsRow{"plain", {"1200", "", "", DiscountSource::None, 0, "", "1200", "1200"}, "1,200"},
        WordsRow{"quantity_one_is_no_news",
                 {"1200", "1", "", DiscountSource::None, 0, "", "1200", "1200"},
                 "1,200"},
        WordsRow{"everything",
                 {"1000", "2", "10", DiscountSource::Preset, 1, "5", "1890", "1890"},
                 "1,000 × 2  −10%(固定1)  税込5%"},
        WordsRow{"preset_three",
                 {"899", "", "30", DiscountSource::Preset, 3, "", "629", "629"},
                 "899  −30%(固定3)"},
        WordsRow{"typed_zero_cuts_only",
                 {"99.5", "", "0", DiscountSource::Typed, 0, "", "99", "99"},
                 "99.5"},
        WordsRow{"negative_keyed",
                 {"-5000", "", "", DiscountSource::None, 0, "10", "-5500", "-5500"},
                 "-5,000  税込10%"},
        WordsRow{"decimal_quantity",
                 {"1000", "1.5", "", DiscountSource::None, 0, "", "1500", "1500"},
                 "1,000 × 1.5"},
        WordsRow{"standard_key",
                 {"1000", "", "", DiscountSource::None, 0, "10", "1100", "1100", "標準"},
                 "1,000  税込10%"},
        WordsRow{"reduced_key",
                 {"1000", "2", "10", DiscountSource::Preset, 1, "8", "1944", "1944", "軽減"},
                 "1,000 × 2  −10%(固定1)  軽減8%"},
        // A kind without a rate is no tax: nothing to name.
        WordsRow{"reduced_kind_without_rate",
                 {"1000", "", "", DiscountSource::None, 0, "", "1000", "1000", "軽減"},
                 "1,000"}),
    [](const auto& row) { return row.param.name; });

TEST(Tape, CopiesRowsAsTabSeparatedTextForASpreadsheet) {
  std::vector<Line> lines = BusyDay();
  lines[2].keyed = "10\t5";  // a tab inside a cell must not start a new cell
  // Rows are indexes into the lines counted from zero, copied in the order given and not in file
  // order. 99 lies past the eleven lines and is left out without an error, so a selection that no
  // longer fits still copies what it can.
  const std::vector<std::size_t> rows = {4, 2, 99};
  EXPECT_EQ(TabSeparated(lines, rows),
            "時刻\t番号\t種別\t内容\t金額\t合計金額\t起動\r\n"
            "10:04:00\t5\tクリア\t合計金額 3,505 をクリア\t\t0\taaaa0001\r\n"
            "10:02:00\t3\t売上\t10 5  税込10%\t115\t2,005\taaaa0001\r\n");
  // Without a list of rows the whole day is copied.
  const std::string all = TabSeparated(BusyDay());
  EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 12);  // the header and eleven rows
  EXPECT_TRUE(all.ends_with("10:09:00\t11\t終了\t正常終了\t\t2,241\tbbbb0002\r\n"));
}

// Reduced-rate sales end in the receipt's mark, on the tape and in its copy; the other sales,
// older files' among them, read as before.
TEST(Tape, MarksReducedRateSalesAndTheCopyKeepsTheMark) {
  // The mark follows the kind and needs a rate beside it. The third sale is taxed at 8 % but does
  // not say which key was used, so it gets no mark; the fourth says 軽減 but has no rate, so it
  // counts as untaxed and shows the bare amount.
  const std::vector<Line> lines = {
      Sale(1, 1, "a", {"1000", "", "", DiscountSource::None, 0, "8", "1080", "1080", "軽減"}),
      Sale(2, 2, "a", {"1000", "", "", DiscountSource::None, 0, "10", "1100", "2180", "標準"}),
      Sale(3, 3, "a", {"500", "", "", DiscountSource::None, 0, "8", "540", "2720"}),
      Sale(4, 4, "a", {"300", "", "", DiscountSource::None, 0, "", "300", "3020", "軽減"})};
  std::vector<std::string> what;
  what.reserve(lines.size());
  // Cell 3 is the 内容 column, which holds the sale's words.
  for (const Line& line : lines) what.push_back(ToRow(line).cells[3]);
  EXPECT_THAT(what, ElementsAre("1,000  軽減8%※", "1,000  税込10%", "500  税込8%", "300"));
  EXPECT_EQ(TabSeparated(lines, std::vector<std::size_t>{0}),
            "時刻\t番号\t種別\t内容\t金額\t合計金額\t起動\r\n"
            "10:01:00\t1\t売上\t1,000  軽減8%※\t1,080\t1,080\ta\r\n");
}

// A cell a spreadsheet would run as a formula is copied as text, as the file keeps it; amounts
// with separators stay numbers.
TEST(Tape, CopiesAFormulaAsText) {
  std::vector<Line> lines = BusyDay();
  // Two cells that start with a character a spreadsheet may read as a formula. The instance must
  // be turned into text, while the negative amount has to stay a number that can still be summed.
  lines[2].instance = "=HYPERLINK(\"x\")";
  lines[3].amount = "-1500";
  const std::vector<std::size_t> rows = {2, 3};
  const std::string copied = TabSeparated(lines, rows);
  // The tab in each search text ties it to the start of a cell. Finding the quoted form is not
  // enough by itself, so the second check makes sure the bare form appears nowhere.
  EXPECT_NE(copied.find("\t'=HYPERLINK"), std::string::npos) << copied;
  EXPECT_EQ(copied.find("\t=HYPERLINK"), std::string::npos) << copied;
  EXPECT_NE(copied.find("\t-1,500\t"), std::string::npos) << copied;
}

// Every field a line's kind reads must read, or the line is damaged: a sale is never counted
// without its amount.
TEST(Figures, AnUnreadableFieldMakesTheLineDamagedSoCountAndSumAgree) {
  const std::string t = "2026-12-22T10:15:00+09:00,";
  // Each text breaks one field of an otherwise complete line: a letter O inside the amount, a
  // total that is no number, an empty amount, markup as the tax rate, a quantity of x, an amount
  // too large to be held as money. A clear, a start and a carry-over follow, each with a field its
  // kind needs unreadable or empty. Counting such a sale while leaving its amount out would make
  // the count disagree with the sum.
  for (const std::string& text :
       {t + "1,a,売上,1000,1,,,,1O00,1000,", t + "1,a,売上,1000,1,,,,1000,x,",
        t + "1,a,売上,1000,1,,,,,1000,", t + "1,a,売上,1000,1,,,<b>10</b>,1000,1000,",
        t + "1,a,売上,1000,x,,,,1000,1000,", t + "1,a,売上,1000,1,,,,9223372036854775807,1,",
        t + "1,a,クリア,,,,,,abc,0,", t + "1,a,開始,,,,,,,zero,", t + "1,a,引継,,,,,,5,,b"}) {
    LineFields f;
    EXPECT_FALSE(CheckLine(text, f)) << text;
    const DayFigures figures = Figures(DayRead(text + "\r\n"));
    EXPECT_EQ(figures.sales, 0u) << text;
    EXPECT_EQ(figures.damaged, 1u) << text;
  }
  // The same shape with nothing broken must pass. Without this, a CheckLine that refused
  // everything, or one that rejected lines of this many columns, would satisfy the loop above.
  LineFields f;
  EXPECT_TRUE(CheckLine(t + "1,a,売上,1000,1,,,,1000,1000,", f));
}

// --- figures ---

struct DayRow {
  std::string name;
  std::vector<Line> lines;
};
// The lines are written as a day's file and parsed again, so a line with an unreadable field
// reaches the figures as Damaged, as it would in use. The DayRead is gone when this returns; the
// figures must hold what they need by themselves.
RunningFigures RunningOver(std::span<const Line> lines) {
  return RunningFigures(DayRead(DayFile(lines)));
}

// The days run through both parameterized tests below. They are registered as Days/Running, which
// keeps them apart from the plain tests that also use the name Running but not this fixture.
class Running : public ::testing::TestWithParam<DayRow> {};

// The figures of lines worked out the plain way, apart from the record's own counting.
DayFigures ByHand(std::span<const Line> lines) {
  // Rates are collected under the pair of rate text and kind in order of appearance, and sorted
  // and taxed only at the end, once the sums are complete.
  DayFigures f;
  std::vector<std::pair<std::pair<std::string, std::string>, rt::MoneySum>> rates;
  for (const Line& line : lines) {
    // A damaged line counts as unreadable and contributes nothing else. A Torn line is skipped
    // without being counted: it only reports that the line before it was cut, and that line has
    // been counted already. So one kill in mid-line gives 1 unreadable line, not 2.
    if (line.kind == Kind::Damaged) ++f.damaged;
    if (line.kind == Kind::Damaged || line.kind == Kind::Torn) continue;
    // Finds a run or adds it at the end, which keeps the runs in order of first mention. The
    // reference is used at once at each call, because adding another run may move the ones already
    // there.
    auto run = [&f](const std::string& id) -> InstanceFigures& {
      for (InstanceFigures& i : f.instances) {
        if (i.instance == id) return i;
      }
      InstanceFigures& added = f.instances.emplace_back();
      added.instance = id;
      return added;
    };
    // The run carried from is known from then on, even with no line of its own that day.
    if (line.kind == Kind::CarryOver) run(line.fromInstance).carriedOver = true;
    // Each line overwrites the run's total, so the last readable one stands. That is what a later
    // carry-over would start from.
    run(line.instance).lastTotal = line.total;
    // True only while an end is the run's latest line; any line of the same run after it makes
    // this false again.
    run(line.instance).endedNormally = line.kind == Kind::End;
    if (line.kind != Kind::Sale) continue;
    ++f.sales;
    if (!rt::IsNumericText(line.amount)) continue;
    const rt::Money amount = rt::TextToMoney(line.amount);
    f.salesSum.add(amount);
    // The empty rate decides, whatever the kind says: a sale of 50 marked 軽減 with no rate is
    // summed as untaxed.
    if (line.taxRate.empty()) {
      f.withoutTax.add(amount);
      continue;
    }
    // Each key's sales apart: the two words the register writes; any other says nothing.
    const std::string kind = line.taxKind == "標準" || line.taxKind == "軽減" ? line.taxKind : "";
    auto rate = std::find_if(rates.begin(), rates.end(), [&](const auto& r) {
      return r.first.first == line.taxRate && r.first.second == kind;
    });
    // The first sale at a rate and kind opens a sum of its own. The iterator returned by insert
    // has to be taken, since growing the vector invalidates the one that was searched with.
    if (rate == rates.end()) rate = rates.insert(rates.end(), {{line.taxRate, kind}, {}});
    rate->second.add(amount);
  }
  // Lowest rate first; at one rate, unsaid, then standard, then reduced.
  auto kindOrder = [](const std::string& kind) {
    // The kind has been reduced to empty, 標準 or 軽減 by now, so the last value stands for 軽減 alone.
    return kind.empty() ? 0 : kind == "標準" ? 1 : 2;
  };
  // Rates compare as numbers, so 3, 8 and 10 come in that order; compared as text, 10 would lead.
  // A rate that is no number goes after those that are. Two spellings of one value, such as 8 and
  // 8.0, remain separate groups and are ordered by their text, and the kind decides last. The
  // steps must stay in this order for std::sort to get a consistent ordering.
  std::sort(rates.begin(), rates.end(), [&](const auto& a, const auto& b) {
    const std::string &ra = a.first.first, &rb = b.first.first;
    const bool x = rt::IsNumericText(ra), y = rt::IsNumericText(rb);
    if (x && y && rt::TextToMoney(ra) != rt::TextToMoney(rb)) {
      return rt::TextToMoney(ra).raw < rt::TextToMoney(rb).raw;
    }
    if (x != y) return x;
    if (ra != rb) return ra < rb;
    return kindOrder(a.first.second) < kindOrder(b.first.second);
  });
  for (const auto& [key, sum] : rates) {
    const auto& [rate, kind] = key;
    const bool number = rt::IsNumericText(rate);
    // The tax is worked out here, once from the group's finished sum: 1,890 including 5 % holds
    // 1,890 × 5 / 105 = 90. With a rate that is no number, or a sum that overflowed, there is
    // nothing to take it from and it stays zero.
    f.byRate.push_back(
        {rate, sum,
         number && !sum.overflow ? rt::TaxIncluded(sum.value, rt::TextToMoney(rate)) : rt::Money{},
         kind});
  }
  return f;
}

// The day's file growing by a few bytes at a time, as another writer's appends would make it:
// after each piece the running figures are those of the lines so far.
TEST_P(Running, FollowingTheFileAsItGrowsComesToTheFiguresOfItsLines) {
  const std::string bytes = DayFile(GetParam().lines);
  // Pieces of one byte split the byte order mark, the multi-byte kinds and the CR LF pair; seven
  // bytes drift across the field borders; a hundred can finish one line and begin the next in a
  // single step.
  for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{100}}) {
    DayRead day(std::string{});
    // Built from a day that is still empty, so whatever the figures come to has arrived through
    // follow. Each extend is followed by one follow, before the figures are compared.
    RunningFigures running(day);
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
      day.extend(std::string_view(bytes).substr(at, piece));
      running.follow(day);
      // This compares with the lines of the same growing DayRead, including the moments when its
      // last line is unfinished.
      EXPECT_EQ(running.figures(), ByHand(day.lines())) << "piece " << piece << " at " << at;
    }
    // The checks in the loop would still agree if reading piece by piece had produced wrong lines,
    // since both sides use them. This one compares with the lines of a DayRead given all the bytes
    // at once.
    EXPECT_EQ(running.figures(), ByHand(DayRead(bytes).lines())) << "piece " << piece;
  }
}
// A day opened from its file gives the same figures and the same places as its lines one by one.
TEST_P(Running, FromTheFileAsFromTheLines) {
  const std::vector<Line>& lines = GetParam().lines;
  std::string bytes = std::string(kByteOrderMark) + std::string(HeaderRow());
  for (const Line& line : lines) bytes += FormatLine(line);
  const DayRead day = DayRead(bytes);
  // The figures come from the constructor alone, without a follow.
  EXPECT_EQ(RunningFigures(day).figures(), ByHand(day.lines()));
}

// A line that names a kind but is no record line (a hand-edited number, a column short) is
// damaged: it places no start and no last line, from the file as from the lines.
TEST(Running, ADamagedLineMarksNoPlaceInTheFile) {
  std::string bytes = std::string(kByteOrderMark) + std::string(HeaderRow());
  bytes += FormatLine(Start(0, 1, "aaaa0001"));
  // This line has all its columns but x as its number. The next has a proper number but stops
  // after the total, one column short. Both name a kind, so a reader that looked only at the kind
  // would take them for a start and an end.
  bytes += "2026-12-22T10:01:00+09:00,x,bbbb0002,開始,,,,,,,0,\r\n";
  bytes += "2026-12-22T10:02:00+09:00,3,aaaa0001,終了,,,,,,,0\r\n";
  bytes += FormatLine(Start(3, 4, "cccc0003"));
  const DayRead day = DayRead(bytes);
  const RunningFigures fromFile(day);
  EXPECT_EQ(fromFile.figures(), ByHand(day.lines()));
  EXPECT_EQ(fromFile.figures().damaged, 2u);
  // Places are indexes into the day's lines, and damaged lines keep theirs, which is why the start
  // of cccc0003 is at 3 and not at 1. The broken end at index 2 must not count as the last line of
  // aaaa0001, which stays at 0; otherwise that run would appear to have ended.
  EXPECT_EQ(fromFile.startOf("bbbb0002"), std::nullopt);
  EXPECT_EQ(fromFile.lastLineOf("aaaa0001"), 0u);
  EXPECT_EQ(fromFile.startOf("cccc0003"), 3u);
}

// The run a carry-over came from is known by name only: it has no place of its own that day.
TEST(Running, ARunKnownOnlyAsCarriedFromHasNoPlace) {
  // The carry-over names two runs but belongs to the one that took the total, so it is the last
  // line of cccc0003, at index 1, and gives gone0000 no place.
  const RunningFigures running = RunningOver(
      std::vector<Line>{Start(0, 1, "cccc0003"), Carry(1, 2, "cccc0003", "gone0000", "500")});
  EXPECT_EQ(running.lastLineOf("gone0000"), std::nullopt);
  EXPECT_EQ(running.startOf("gone0000"), std::nullopt);
  EXPECT_EQ(running.lastLineOf("cccc0003"), 1u);
}

// In torn_lines the cut falls on the sale of 1,500, so its amount leaves the sums. In
// kinds_of_one_rate the unknown kind 他 joins the sale that gives none, making 216 + 108 = 324 at 8
// %, beside 1,080 for each of the two keys. The untaxed 50 joins none of them in spite of its
// kind.
INSTANTIATE_TEST_SUITE_P(
    Days, Running,
    ::testing::Values(
        DayRow{"busy_day", BusyDay()}, DayRow{"torn_lines", ReadBack(BusyDay(), 3)},
        DayRow{"carried_from_another_day",
               {Start(0, 1, "cccc0003"), Carry(1, 2, "cccc0003", "gone0000", "500")}},
        DayRow{"rates_out_of_order",
               {Sale(0, 1, "a", {"110", "", "", DiscountSource::None, 0, "10", "121", "121"}),
                Sale(1, 2, "a", {"100", "", "", DiscountSource::None, 0, "8", "108", "229"}),
                Sale(2, 3, "a", {"100", "", "", DiscountSource::None, 0, "x", "100", "329"}),
                Sale(3, 4, "a", {"100", "", "", DiscountSource::None, 0, "3", "103", "432"})}},
        DayRow{
            "kinds_of_one_rate",
            {Sale(0, 1, "a",
                  {"1000", "", "", DiscountSource::None, 0, "8", "1080", "1080", "軽減"}),
             Sale(1, 2, "a",
                  {"1000", "", "", DiscountSource::None, 0, "8", "1080", "2160", "標準"}),
             Sale(2, 3, "a", {"500", "", "", DiscountSource::None, 0, "10", "550", "2710", "標準"}),
             Sale(3, 4, "a", {"200", "", "", DiscountSource::None, 0, "8", "216", "2926"}),
             Sale(4, 5, "a", {"100", "", "", DiscountSource::None, 0, "8", "108", "3034", "他"}),
             Sale(5, 6, "a", {"300", "", "", DiscountSource::None, 0, "10", "330", "3364", "軽減"}),
             Sale(6, 7, "a", {"50", "", "", DiscountSource::None, 0, "", "50", "3414", "軽減"})}},
        DayRow{"amount_no_number",
               {Sale(0, 1, "a", {"1", "", "", DiscountSource::None, 0, "10", "?", "?"})}}),
    [](const auto& row) { return row.param.name; });

// The clear at 3,505 does not reset the day: 1,890 + 115 + 1,500 + 2,125 + 116 = 5,746. The tax in
// each rate is cut to whole yen: 116 × 8 / 108 is 8.59 and gives 8, 115 × 10 / 110 is 10.45 and
// gives 10. The untaxed rest is 1,500 + 2,125 = 3,625, so the groups add up to the sum. The line
// for unreadable lines is listed here because there is one; days without any do not show it.
TEST(Figures, ListCountSumEachRateWithItsTaxAndTheSumWithoutTax) {
  EXPECT_THAT(FigureLines(RunningOver(ReadBack(BusyDay(), 6)).figures()),
              ElementsAre(FigureLine{"売上件数", "5 件"}, FigureLine{"売上合計", "5,746"},
                          FigureLine{"税込 5% 対象", "1,890（うち消費税 90）"},
                          FigureLine{"税込 8% 対象", "116（うち消費税 8）"},
                          FigureLine{"税込 10% 対象", "115（うち消費税 10）"},
                          FigureLine{"税率指定なし", "3,625"}, FigureLine{"読めない行", "1 行"}));
}

// Three sales of 115 make 345, and 345 × 10 / 110 is 31.36, so 31. Rounding each sale would give
// 10 three times, 30 in all, and the figures would be one yen short.
TEST(Figures, TaxIsRoundedDownOncePerRate) {
  std::vector<Line> lines;
  lines.reserve(3);
  for (int i = 0; i < 3; ++i) {
    lines.push_back(
        Sale(i, i + 1, "a",
             {"105", "", "", DiscountSource::None, 0, "10", "115", std::to_string(115 * (i + 1))}));
  }
  const DayFigures f = RunningOver(lines).figures();
  EXPECT_THAT(FigureLines(f),
              ElementsAre(FigureLine{"売上件数", "3 件"}, FigureLine{"売上合計", "345"},
                          FigureLine{"税込 10% 対象", "345（うち消費税 31）"},
                          FigureLine{"税率指定なし", "0"}));
}

// Each key's rate is summed apart, a standard and a reduced rate of one percentage too; lines
// that do not say (older files, a kind edited by hand) keep the older caption. The close takes
// one percentage's groups together.
TEST(Figures, SumEachRateOfEachKindApart) {
  using S = DiscountSource;
  // These come to five groups and an untaxed 77. The reduced 8 % holds 1,080 + 540 = 1,620. The
  // unknown kind 他 joins the sale that gives none: 110 + 220 = 330. At one percentage the unsaid
  // group comes before the standard one, and the standard before the reduced.
  const std::vector<Line> lines = {
      Sale(0, 1, "a", {"1000", "", "", S::None, 0, "10", "1100", "1100", "標準"}),
      Sale(1, 2, "a", {"1000", "", "", S::None, 0, "8", "1080", "2180", "軽減"}),
      Sale(2, 3, "a", {"500", "", "", S::None, 0, "8", "540", "2720", "軽減"}),
      Sale(3, 4, "a", {"100", "", "", S::None, 0, "10", "110", "2830"}),
      Sale(4, 5, "a", {"200", "", "", S::None, 0, "10", "220", "3050", "他"}),
      Sale(5, 6, "a", {"100", "", "", S::None, 0, "8", "108", "3158", "標準"}),
      Sale(6, 7, "a", {"77", "", "", S::None, 0, "", "77", "3235", "軽減"})};
  const DayFigures f = RunningOver(lines).figures();
  // Figures taken straight from the lines must equal those that went through the file's bytes, so
  // both ways apply the same grouping.
  EXPECT_EQ(f, Figures(lines));
  EXPECT_THAT(FigureLines(f),
              ElementsAre(FigureLine{"売上件数", "7 件"}, FigureLine{"売上合計", "3,235"},
                          FigureLine{"標準 8% 対象", "108（うち消費税 8）"},
                          FigureLine{"軽減 8% 対象", "1,620（うち消費税 120）"},
                          FigureLine{"税込 10% 対象", "330（うち消費税 30）"},
                          FigureLine{"標準 10% 対象", "1,100（うち消費税 100）"},
                          FigureLine{"税率指定なし", "77"}));
  EXPECT_TRUE(HasReducedSales(f));
  // The fourth sale alone: taxed at 10 % with no kind given, so no reduced sale is among them.
  EXPECT_FALSE(HasReducedSales(Figures(std::span(lines).subspan(3, 1))));
  // Groups of one percentage are merged first and the tax is taken from the merged sum: 108 +
  // 1,620 = 1,728 holds 1,728 × 8 / 108 = 128, and 330 + 1,100 = 1,430 holds 130. The kind is left
  // empty in the result.
  const std::vector<RateFigures> alone = ByRateAlone(f.byRate);
  ASSERT_EQ(alone.size(), 2u);
  EXPECT_EQ(alone[0], (RateFigures{"8", rt::MoneySum{rt::TextToMoney("1728")},
                                   rt::TextToMoney("128")}));  // not 8 + 120
  EXPECT_EQ(alone[1],
            (RateFigures{"10", rt::MoneySum{rt::TextToMoney("1430")}, rt::TextToMoney("130")}));
}

TEST(Figures, CopyAsTheWindowListsThem) {
  // The third entry is made up to reach the copying rule: a caption starting with = gets an
  // apostrophe in front, while the negative value beside it is copied as it is.
  const std::vector<FigureLine> lines = {
      {"売上件数", "2 件"}, {"軽減 8% 対象", "1,080（うち消費税 80）"}, {"=x", "-1,000"}};
  EXPECT_EQ(FiguresText("2026-12-22", lines),
            "集計\t2026-12-22\r\n"
            "売上件数\t2 件\r\n"
            "軽減 8% 対象\t1,080（うち消費税 80）\r\n"
            "'=x\t-1,000\r\n");
}

TEST(Figures, AnOverflowingSumIsShownAsSuch) {
  // Either amount can be held alone, which is why both sales count and none is damaged, but their
  // sum of 1,800,000,000,000,000 cannot. The second total repeats the amount, because a true
  // running total would not be readable either. The overflow has to show in words in both sums and
  // not as a wrong number.
  const std::string big = "900000000000000";
  const std::vector<Line> lines = {
      Sale(0, 1, "a", {big, "", "", DiscountSource::None, 0, "", big, big}),
      Sale(1, 2, "a", {big, "", "", DiscountSource::None, 0, "", big, big})};
  EXPECT_THAT(FigureLines(RunningOver(lines).figures()),
              ElementsAre(FigureLine{"売上件数", "2 件"}, FigureLine{"売上合計", "桁あふれ"},
                          FigureLine{"税率指定なし", "桁あふれ"}));
}

// --- carry-over ---

struct CarryRow {
  // An empty offer means that nothing may be offered. The two lists at the end have defaults so
  // that most rows can leave them out; live comes before dayBefore, so a row that needs only the
  // day before still has to pass an empty list for live.
  std::string name;
  std::vector<Line> lines;
  std::string self;
  std::optional<CarryOverOffer> offer;
  std::vector<std::string> live = {};  // instances that hold their run lock
  std::vector<Line> dayBefore = {};    // the last recorded day before
};
// The amount is fixed at 100 and does not add up to the totals given. These rows look only at the
// last total of a run, so it is the total that matters.
Line SaleTo(int minute, std::int64_t n, std::string inst, std::string total) {
  return Sale(minute, n, std::move(inst),
              {"100", "", "", DiscountSource::None, 0, "", "100", std::move(total)});
}
class CarryOver : public ::testing::TestWithParam<CarryRow> {};
TEST_P(CarryOver, IsOfferedOnlyForATotalLostInACrash) {
  const CarryRow& row = GetParam();
  // Built even when there is no day before, so that it lives through the call below. An empty day
  // before is then passed as a null pointer, which is how its absence is told.
  const RunningFigures before = RunningOver(row.dayBefore);
  const auto live = [&row](std::string_view id) {
    return std::find(row.live.begin(), row.live.end(), id) != row.live.end();
  };
  EXPECT_EQ(FindCarryOver(RunningOver(row.lines), row.self, live,
                          row.dayBefore.empty() ? nullptr : &before),
            row.offer);
}
// The candidate is the run with the latest line before our own start. In two_crashed run one wrote
// 300 after run two wrote 200, so one is offered. When that latest run ended normally, the search
// does not go further back: the 100 of run one stays unoffered. A run that writes after our start
// is not taken for lost, nor is one holding its lock. The day before is used when today has no
// earlier run, and a carry-over recorded today settles it.
INSTANTIATE_TEST_SUITE_P(
    Days, CarryOver,
    ::testing::Values(
        CarryRow{"crashed_with_a_total",
                 {Start(0, 1, "old"), SaleTo(1, 2, "old", "12345"), Start(2, 3, "new")},
                 "new",
                 CarryOverOffer{"old", "12345"}},
        CarryRow{"crashed_at_zero",
                 {Start(0, 1, "old"), SaleTo(1, 2, "old", "500"), Clear(2, 3, "old", "500"),
                  Start(3, 4, "new")},
                 "new",
                 std::nullopt},
        CarryRow{"ended_normally",
                 {Start(0, 1, "old"), SaleTo(1, 2, "old", "500"), End(2, 3, "old", "500"),
                  Start(3, 4, "new")},
                 "new",
                 std::nullopt},
        CarryRow{"already_carried",
                 {Start(0, 1, "old"), SaleTo(1, 2, "old", "500"), Start(2, 3, "mid"),
                  Carry(3, 4, "mid", "old", "500"), End(4, 5, "mid", "500"), Start(5, 6, "new")},
                 "new",
                 std::nullopt},
        CarryRow{"still_running_beside_us",
                 {Start(0, 1, "other"), Start(1, 2, "new"), SaleTo(2, 3, "other", "700")},
                 "new",
                 std::nullopt},
        CarryRow{"crashed_after_we_started_is_not_known_lost",
                 {Start(0, 1, "new"), Start(1, 2, "other"), SaleTo(2, 3, "other", "700")},
                 "new",
                 std::nullopt},
        CarryRow{"our_start_not_in_the_file",
                 {Start(0, 1, "old"), SaleTo(1, 2, "old", "900")},
                 "new",
                 std::nullopt},
        CarryRow{
            "not_our_own", {Start(0, 1, "new"), SaleTo(1, 2, "new", "900")}, "new", std::nullopt},
        CarryRow{"two_crashed_the_later_is_the_previous_run",
                 {Start(0, 1, "one"), SaleTo(1, 2, "one", "100"), Start(2, 3, "two"),
                  SaleTo(3, 4, "two", "200"), SaleTo(4, 5, "one", "300"), Start(5, 6, "new")},
                 "new",
                 CarryOverOffer{"one", "300"}},
        CarryRow{"only_the_previous_run_counts",
                 {Start(0, 1, "one"), SaleTo(1, 2, "one", "100"), Start(2, 3, "two"),
                  SaleTo(3, 4, "two", "200"), End(4, 5, "two", "200"), Start(5, 6, "new")},
                 "new",
                 std::nullopt},
        CarryRow{"torn_last_line_keeps_the_total_before",
                 ReadBack({Start(0, 1, "old"), SaleTo(1, 2, "old", "800"),
                           SaleTo(2, 3, "old", "1600"), Start(3, 4, "new")},
                          2),
                 "new", CarryOverOffer{"old", "800"}},
        CarryRow{"live_run_is_never_offered",
                 {Start(0, 1, "other"), SaleTo(1, 2, "other", "700"), Start(2, 3, "new")},
                 "new",
                 std::nullopt,
                 {"other"}},
        CarryRow{"crashed_before_midnight_from_the_day_before",
                 {Start(0, 1, "new")},
                 "new",
                 CarryOverOffer{"old", "5000"},
                 {},
                 {Start(50, 1, "old"), SaleTo(59, 2, "old", "5000")}},
        CarryRow{"day_before_ended_normally",
                 {Start(0, 1, "new")},
                 "new",
                 std::nullopt,
                 {},
                 {Start(50, 1, "old"), SaleTo(58, 2, "old", "5000"), End(59, 3, "old", "5000")}},
        CarryRow{"day_before_already_carried_today",
                 {Start(0, 1, "mid"), Carry(1, 2, "mid", "old", "5000"), End(2, 3, "mid", "5000"),
                  Start(3, 4, "new")},
                 "new",
                 std::nullopt,
                 {},
                 {Start(50, 1, "old"), SaleTo(59, 2, "old", "5000")}},
        CarryRow{"day_before_still_running",
                 {Start(0, 1, "new")},
                 "new",
                 std::nullopt,
                 {"old"},
                 {Start(50, 1, "old"), SaleTo(59, 2, "old", "5000")}}),
    [](const auto& row) { return row.param.name; });

TEST(CarryOver, SaysWhatWasLost) {
  EXPECT_EQ(CarryOverText({"old", "12345"}),
            "前回は正常に終了していません。最後の合計金額: 12,345");
}

TEST(CarryOver, GoesInOnlyWhileTheRegisterShowsZero) {
  // An empty result means the carry-over may go ahead. Half a yen counts as not zero and is not
  // rounded away. An empty argument means the register screen is not there to ask, which is
  // refused with its own message.
  EXPECT_EQ(CarryOverRefusal(std::string("0")), std::nullopt);
  EXPECT_EQ(CarryOverRefusal(std::string("1500")),
            "合計金額が 0 ではないため、引き継げません（いまの合計金額: 1,500）。");
  EXPECT_EQ(CarryOverRefusal(std::string("0.5")),
            "合計金額が 0 ではないため、引き継げません（いまの合計金額: 0.5）。");
  EXPECT_EQ(CarryOverRefusal(std::nullopt),
            "レジ画面（ゼコ機能）が表示されていないため、引き継げません。");
}

// --- change due ---

struct ChangeRow {
  // The yen are never negative: 200 too little is 200 with the state Short, and the state alone
  // tells the direction. The states without a difference, Exact, Empty and NotANumber, have 0.
  std::string name, tendered, total;
  ChangeDue::State state;
  std::int64_t yen;
  std::string text;
};
class Change : public ::testing::TestWithParam<ChangeRow> {};
TEST_P(Change, IsWorkedOutInWholeYen) {
  const ChangeRow& r = GetParam();
  EXPECT_EQ(ChangeFor(r.tendered, r.total), (ChangeDue{r.state, r.yen, r.text}));
}
using S = ChangeDue::State;
// The total loses its fraction before the subtraction: 99.9 is charged as 99, so 100 gives 1 back.
// The amount tendered is held to whole yen instead; 100.5 is refused, not cut, while thousands
// separators are accepted. No tender at all is not an error and gives no text, but an empty total
// is one. Sixteen digits are refused as no number.
INSTANTIATE_TEST_SUITE_P(
    Counter, Change,
    ::testing::Values(
        ChangeRow{"over", "10000", "8500", S::Change, 1500, "お釣り 1,500 円"},
        ChangeRow{"exact", "5000", "5000", S::Exact, 0, "お釣りなし（ちょうど）"},
        ChangeRow{"short", "1000", "1200", S::Short, 200, "不足 200 円"},
        ChangeRow{"grouped_tender", "10,000", "123", S::Change, 9877, "お釣り 9,877 円"},
        ChangeRow{"fraction_of_a_yen_is_not_charged", "100", "99.9", S::Change, 1, "お釣り 1 円"},
        ChangeRow{"big_change", "1000000", "1", S::Change, 999999, "お釣り 999,999 円"},
        ChangeRow{"nothing_tendered", "", "500", S::Empty, 0, ""},
        ChangeRow{"tender_with_decimals", "100.5", "50", S::NotANumber, 0,
                  "お預かり金額は円単位の数字で入力してください"},
        ChangeRow{"tender_letters", "abc", "50", S::NotANumber, 0,
                  "お預かり金額は円単位の数字で入力してください"},
        ChangeRow{"tender_negative", "-100", "50", S::NotANumber, 0,
                  "お預かり金額は円単位の数字で入力してください"},
        ChangeRow{"tender_too_long", "1234567890123456", "50", S::NotANumber, 0,
                  "お預かり金額は円単位の数字で入力してください"},
        ChangeRow{"total_not_a_number", "1000", "", S::NotANumber, 0,
                  "合計金額が数字ではありません"}),
    [](const auto& row) { return row.param.name; });

// --- the total with its breakdown ---

struct BreakdownRow {
  // registerTotal is the total to explain. With Problem::None the breakdown's text is what gets
  // copied; with any other problem it is the message saying why nothing is.
  std::string name;
  std::vector<Line> lines;
  std::string registerTotal;
  TotalBreakdown breakdown;
};
class Breakdown : public ::testing::TestWithParam<BreakdownRow> {};
// The run asked about is fixed as self, so a row's own lines must use that name; other names stand
// for runs beside it.
TEST_P(Breakdown, OfThisRunsSalesSinceItsLastClear) {
  EXPECT_EQ(BreakdownOf(DayRead(DayFile(GetParam().lines)), "self", GetParam().registerTotal),
            GetParam().breakdown);
}

// The amounts are passed in already taxed and are not computed here, so a row has to keep keyed
// amount, amount and total in agreement: 1,000 keyed at 8 % is 1,080.
Line Reduced(int minute, std::int64_t n, std::string inst, std::string keyed, std::string amount,
             std::string total) {
  return Sale(minute, n, std::move(inst),
              {std::move(keyed), "", "", DiscountSource::None, 0, "8", std::move(amount),
               std::move(total), "軽減"});
}
Line Standard(int minute, std::int64_t n, std::string inst, std::string keyed, std::string amount,
              std::string total) {
  return Sale(minute, n, std::move(inst),
              {std::move(keyed), "", "", DiscountSource::None, 0, "10", std::move(amount),
               std::move(total), "標準"});
}

using P = TotalBreakdown::Problem;
// Shared by two rows, the second of which adds lines that must leave no trace. The lower rate
// comes first, CR LF stands between the lines and none follows the last.
const std::string kOneOfEach =
    "合計 2,180円\r\n（8%対象 1,080円 内消費税 80円）\r\n（10%対象 1,100円 内消費税 100円）";

// A text is given only when the recorded sales come to the register's total. In the third row 300
// × 3 less 10 % is 810, with 8 % tax 874.8, so 874; with 108 more that is 982, holding 72.7 and so
// 72 of tax. A carried 5,000 is reported as such, although the recorded sales of 1,080 also differ
// from 6,080: that reason goes first. After a clear with no sale the sums would agree at 0, but
// there is nothing to break down.
INSTANTIATE_TEST_SUITE_P(
    Total, Breakdown,
    ::testing::Values(
        BreakdownRow{"one_at_each_rate",
                     {Start(0, 1, "self"), Reduced(1, 2, "self", "1000", "1080", "1080"),
                      Standard(2, 3, "self", "1000", "1100", "2180")},
                     "2180",
                     {P::None, kOneOfEach}},
        // Before the last クリア, and another run's sales in between, are no part of it.
        BreakdownRow{"since_the_last_clear_and_only_its_own",
                     {Start(0, 1, "self"), Standard(1, 2, "self", "5000", "5500", "5500"),
                      Clear(2, 3, "self", "5500"), Start(3, 4, "other"),
                      Reduced(4, 5, "self", "1000", "1080", "1080"),
                      Standard(5, 6, "other", "300", "330", "330"),
                      Standard(6, 7, "self", "1000", "1100", "2180")},
                     "2180",
                     {P::None, kOneOfEach}},
        BreakdownRow{
            "quantities_discounts_and_no_tax",
            {Start(0, 1, "self"),
             Sale(1, 2, "self",
                  {"300", "3", "10", DiscountSource::Preset, 1, "8", "874", "874", "軽減"}),
             Reduced(2, 3, "self", "100", "108", "982"),
             Sale(3, 4, "self", {"1200", "", "", DiscountSource::None, 0, "", "1200", "2182"})},
            "2182",
            {P::None,
             "合計 2,182円\r\n（8%対象 982円 内消費税 72円）\r\n（税率指定なし 1,200円）"}},
        // Both keys at one percentage: each line says which key it was.
        BreakdownRow{"both_keys_at_one_rate",
                     {Start(0, 1, "self"), Reduced(1, 2, "self", "100", "108", "108"),
                      Sale(2, 3, "self",
                           {"100", "", "", DiscountSource::None, 0, "8", "108", "216", "標準"})},
                     "216",
                     {P::None,
                      "合計 216円\r\n（標準 8%対象 108円 内消費税 8円）\r\n"
                      "（軽減 8%対象 108円 内消費税 8円）"}},
        BreakdownRow{"a_carried_total",
                     {Start(0, 1, "self"), Carry(1, 2, "self", "lost", "5000"),
                      Reduced(2, 3, "self", "1000", "1080", "6080")},
                     "6080",
                     {P::CarriedOver,
                      "合計金額に引き継いだ金額が含まれるため、内訳付きではコピーできません。"}},
        // A sale the file does not show (unwritten, or a start before midnight).
        BreakdownRow{"the_record_falls_short",
                     {Start(0, 1, "self"), Reduced(1, 2, "self", "1000", "1080", "1080")},
                     "2180",
                     {P::Differs,
                      "記録の売上 1,080 円が合計金額 2,180 円と合わないため、"
                      "内訳付きではコピーできません。"}},
        BreakdownRow{"nothing_since_the_clear",
                     {Start(0, 1, "self"), Reduced(1, 2, "self", "1000", "1080", "1080"),
                      Clear(2, 3, "self", "1080")},
                     "0",
                     {P::NoSales, "クリアのあとの売上がありません。"}}),
    [](const auto& row) { return row.param.name; });

// --- tax rates ---

struct RateRow {
  std::string name;
  int percent;
  std::int32_t date;
  bool current;
};
class Rates : public ::testing::TestWithParam<RateRow> {};
TEST_P(Rates, AreInForceFromTheirDate) {
  EXPECT_EQ(IsCurrentRate(GetParam().percent, GetParam().date), GetParam().current);
}
// A rate holds from its first day through its last, so the dates are picked on both sides of each
// change. 8 % is in force before 2019-10-01 as the one rate and after it as the reduced one, so
// the percentage alone does not tell which it is.
INSTANTIATE_TEST_SUITE_P(
    Japan, Rates,
    ::testing::Values(RateRow{"standard_today", 10, DateKey(2026, 12, 22), true},
                      RateRow{"reduced_today", 8, DateKey(2026, 12, 22), true},
                      RateRow{"five_today", 5, DateKey(2026, 12, 22), false},
                      RateRow{"zero_today", 0, DateKey(2026, 12, 22), false},
                      RateRow{"ten_the_day_before", 10, DateKey(2019, 9, 30), false},
                      RateRow{"ten_on_its_first_day", 10, DateKey(2019, 10, 1), true},
                      RateRow{"eight_before_the_split", 8, DateKey(2019, 9, 30), true},
                      RateRow{"eight_from_2014", 8, DateKey(2014, 4, 1), true},
                      RateRow{"five_its_last_day", 5, DateKey(2014, 3, 31), true},
                      RateRow{"five_from_1997", 5, DateKey(1997, 4, 1), true},
                      RateRow{"three_its_last_day", 3, DateKey(1997, 3, 31), true},
                      RateRow{"three_from_1989", 3, DateKey(1989, 4, 1), true},
                      RateRow{"none_before_1989", 3, DateKey(1989, 3, 31), false}),
    [](const auto& row) { return row.param.name; });

TEST(Rates, HintNamesTheSettingsThatDifferAndTheRatesInForce) {
  // The second date lies in a time with the single rate of 5 %, where the hint names one rate in
  // place of the pair.
  const std::int32_t today = DateKey(2026, 12, 22), before = DateKey(2010, 1, 1);
  const std::string now = "（標準税率 10%・軽減税率 8%）。";
  // The two settings are checked each against its own rate, so 8 as standard and 10 as reduced are
  // both wrong although both numbers are in force. One wrong setting gets a sentence naming its
  // kind, two share one sentence, and none gives an empty hint.
  for (const auto& [standard, reduced, date, hint] :
       std::vector<std::tuple<int, int, std::int32_t, std::string>>{
           {10, 8, today, ""},
           {5, 8, today, "設定の消費税率 5% は、いまの消費税率ではありません" + now},
           // 8 % is a rate in force, but not the standard one.
           {8, 8, today, "設定の消費税率 8% は、いまの消費税率ではありません" + now},
           {10, 10, today, "設定の軽減税率 10% は、いまの軽減税率ではありません" + now},
           {10, 0, today, "設定の軽減税率 0% は、いまの軽減税率ではありません" + now},
           {8, 10, today, "設定の消費税率 8%・軽減税率 10% は、いまの税率ではありません" + now},
           // No reduced rate in law then: whatever the setting, it is none in force.
           {5, 8, before, "設定の軽減税率 8% は、いまの軽減税率ではありません（消費税 5%）。"},
           {10, 8, before,
            "設定の消費税率 10%・軽減税率 8% は、いまの税率ではありません（消費税 5%）。"}}) {
    // The settings are added to the message because a failure in this loop would not show which
    // row it came from.
    EXPECT_EQ(TaxRateHint(standard, reduced, date), hint) << standard << "/" << reduced;
  }
}

TEST(Rates, DateKeysComeFromTheRecordsDates) {
  // The key is year × 10,000 + month × 100 + day, so comparing keys as numbers compares the dates.
  // Text that is not a date in this exact form, with hyphens, digits throughout and a possible
  // month, gives 0, which sorts before the dates used here.
  EXPECT_EQ(DateKeyOf("2026-12-22"), 20261222);
  EXPECT_EQ(DateKeyOf("2026-13-01"), 0);
  EXPECT_EQ(DateKeyOf("2026/12/22"), 0);
  EXPECT_EQ(DateKeyOf("2026-12-2x"), 0);
  EXPECT_EQ(DateKeyOf(""), 0);
}

}  // namespace
}  // namespace zeko::record
