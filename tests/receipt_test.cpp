// Receipts as data, their layout, their ESC/POS bytes, and code page 932 on this system (this
// file runs in the Windows suite as well, so the Win32 conversion is checked under Wine).
#include "record/receipt.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "record/escpos.h"
#include "runtime/platform/printer.h"
#include "support/by_name.h"
#include "support/escpos_decoder.h"

namespace zeko::test {
namespace {

// A row prints as its name; GoogleTest finds this through the row's namespace.
using test::PrintTo;  // NOLINT(misc-unused-using-decls)

using record::Receipt;
using record::ReceiptItem;
using ::testing::ElementsAre;

// Takes text so that rows can give fractions and negative amounts, such as "999.5" and "-550".
rt::Money Yen(std::string_view text) {
  return rt::TextToMoney(text);
}

// In order: the name, the registration number, the address lines, and the closing message printed
// under the last rule. The layout rows spell these out again, so a change here changes their
// expected text.
const record::ReceiptShop kShop{"さくら商店",
                                "T1234567890123",
                                {"東京都千代田区1-2-3", "TEL 03-1234-5678"},
                                "ありがとうございました"};

// 1,000 at 8 % (reduced) and 1,000 at 10 %, 3,000 tendered: the receipt the shop must be able
// to hand over.
Receipt TwoRates() {
  Receipt r;
  r.shop = kShop;
  r.time = {2026, 12, 24, 10, 15, 0, 540};
  r.number = 17;
  // Amounts already include their tax: 1,080 holds 80 and 1,100 holds 100. The rate used for the
  // sums is the third value, not the one written in the description; the flag puts ※ before the
  // item and brings in the legend line.
  r.items = {{"1,000  税込8%", Yen("1080"), "8", true},
             {"1,000  税込10%", Yen("1100"), "10", false}};
  // Against a total of 2,180 this leaves 820 of change.
  r.tendered = Yen("3000");
  return r;
}

// Gives nothing when the text has a character the code page lacks; InCodePage then puts the 〓 mark
// in its place.
std::optional<std::string> Cp932(std::string_view utf8) {
  return platform::ToShiftJis(utf8);
}

// ---------------------------------------------------------------------------------------------
// Figures

struct FiguresCase {
  std::string name;
  std::vector<ReceiptItem> items;
  // No value means the receipt never had a tender, which is different from one too small to cover
  // the total.
  std::optional<std::string> tendered;
  // rate, sum, tax for each rate; then untaxed, total, tendered and change ("" for none)
  std::vector<std::array<std::string, 3>> rates;
  // What FiguresOf reports, which can differ from what the row put in: 2,000 tendered against
  // 2,180 shows neither tender nor change.
  std::string untaxed, total, tendered_shown, change;
};

class ReceiptFigures : public ::testing::TestWithParam<FiguresCase> {};

TEST_P(ReceiptFigures, SumsAndTaxRoundedOncePerRate) {
  const FiguresCase& c = GetParam();
  Receipt r;
  r.items = c.items;
  if (c.tendered) r.tendered = Yen(*c.tendered);
  const record::ReceiptFigures f = record::FiguresOf(r);
  std::vector<std::array<std::string, 3>> rates;
  for (const auto& rate : f.byRate) {
    // Flattened in the order FiguresOf gives, so the comparison also checks the sorting of the
    // rates and that no rate is missing or extra.
    rates.push_back({rate.rate, rt::MoneyToText(rate.sum.value), rt::MoneyToText(rate.tax)});
  }
  EXPECT_EQ(rates, c.rates);
  EXPECT_EQ(rt::MoneyToText(f.untaxed.value), c.untaxed);
  EXPECT_EQ(rt::MoneyToText(f.total.value), c.total);
  // An absent value becomes empty text, so it cannot be mistaken for a real amount of 0.
  EXPECT_EQ(f.tendered ? rt::MoneyToText(*f.tendered) : "", c.tendered_shown);
  EXPECT_EQ(f.change ? rt::MoneyToText(*f.change) : "", c.change);
}

// Tax is taken out of the tax-inclusive sum and rounded down: 1,080 × 8 / 108 is 80, 216 × 8 / 108
// is 16, and 999.5 × 10 / 110 is 90.86, so 90. Untaxed items join the total but no rate: 1,100 +
// 500 + 216 is 1,816, and 2,000 leaves 184. With 999.5 due, 1,000 gives back 1, as only 999 is
// asked for.
std::vector<FiguresCase> FiguresTable() {
  return {
      {"TwoRatesTendered",
       TwoRates().items,
       "3000",
       {{"8", "1080", "80"}, {"10", "1100", "100"}},
       "0",
       "2180",
       "3000",
       "820"},
      // Three items of 105 at 8 %: each holds 7.78 of tax, 7 rounded alone (21 in all); their
      // sum of 315 holds 23.33, so 23.
      {"RoundedOnceNotPerItem",
       {{"a", Yen("105"), "8", true}, {"b", Yen("105"), "8", true}, {"c", Yen("105"), "8", true}},
       std::nullopt,
       {{"8", "315", "23"}},
       "0",
       "315",
       "",
       ""},
      {"RatesSortedLowestFirstAndUntaxedApart",
       {{"a", Yen("1100"), "10", false},
        {"b", Yen("500"), "", false},
        {"c", Yen("216"), "8", true}},
       "2000",
       {{"8", "216", "16"}, {"10", "1100", "100"}},
       "500",
       "1816",
       "2000",
       "184"},
      // The change panel's rule: the fraction of a yen is not due.
      {"FractionOfAYenNotDue",
       {{"a", Yen("999.5"), "10", false}},
       "1000",
       {{"10", "999.5", "90"}},
       "0",
       "999.5",
       "1000",
       "1"},
      {"ShortTenderShowsNoChange",
       TwoRates().items,
       "2000",
       {{"8", "1080", "80"}, {"10", "1100", "100"}},
       "0",
       "2180",
       "",
       ""},
      {"DiscountBelowZeroStillSums",
       {{"a", Yen("1100"), "10", false}, {"refund", Yen("-550"), "10", false}},
       std::nullopt,
       {{"10", "550", "50"}},
       "0",
       "550",
       "",
       ""},
  };
}

INSTANTIATE_TEST_SUITE_P(Receipts, ReceiptFigures, ::testing::ValuesIn(FiguresTable()), ByName{});

// ---------------------------------------------------------------------------------------------
// Layout

TEST(ReceiptWidth, FullWidthCountsTwoHalfWidthKanaOne) {
  // Nine ASCII characters, one column each, the blank and the comma included.
  EXPECT_EQ(record::DisplayWidth("abc 1,000"), 9);
  EXPECT_EQ(record::DisplayWidth("領収書"), 6);
  // Three columns although each kana takes three bytes in UTF-8: width follows the character, not
  // its length in bytes.
  EXPECT_EQ(record::DisplayWidth("ｱｲｳ"), 3);
  // Signs that a Japanese printer sets at full width count two columns each, or amounts beside
  // them would be out of line.
  EXPECT_EQ(record::DisplayWidth("※×−"), 6);
  // The printer cannot show it, but the 〓 printed instead is two columns wide, so the layout is
  // right for what reaches the paper.
  EXPECT_EQ(record::DisplayWidth("😀"), 2);
}

TEST(ReceiptWrap, NeverCutsAndNeverPassesTheWidth) {
  const std::string text = "とても長い商品の説明 abc defghijklmnopqrstuvwxyz ｱｲｳｴｵ 12,345 × 3";
  // Two columns is the least that holds one full-width character.
  for (int width = 2; width <= 40; ++width) {
    const std::vector<std::string> pieces = record::Wrap(text, width, 2);
    std::string joined;
    for (const std::string& p : pieces) {
      EXPECT_LE(record::DisplayWidth(p), std::max(width, 2)) << width << ": " << p;
      joined += p;
    }
    // Blanks are left out of the comparison because wrapping may drop them at a break or add them
    // as an indent, as in the wrapped items of the layout table. The copy by value leaves the
    // original text alone.
    auto squeeze = [](std::string s) {
      std::erase(s, ' ');
      return s;
    };
    // Every other character must come through once and in its order, at each width.
    EXPECT_EQ(squeeze(joined), squeeze(text)) << "width " << width;
  }
}

struct LayoutCase {
  std::string name;
  Receipt receipt;
  int columns;
  std::string text;
};

class ReceiptLayout : public ::testing::TestWithParam<LayoutCase> {};

// Compares the whole text, blanks included, so a change of one column anywhere shows. The title is
// centred here at single width: on 48 columns, (48 − 6) / 2 gives its 21 blanks.
TEST_P(ReceiptLayout, WholeText) {
  EXPECT_EQ(record::ReceiptText(GetParam().receipt, GetParam().columns), GetParam().text);
}

// The wrapped row shows how an item shares its line with the amount. Of 32 columns, 36,664 takes
// six and a blank one, leaving 25: twelve full-width characters fill 24 and a thirteenth would
// need 26, so the text goes on below, indented by two. The amount stays on the item's first line.
std::vector<LayoutCase> LayoutTable() {
  Receipt reprint = TwoRates();
  reprint.reprint = true;
  // Without a tender the two lines for money received and change are left out, and the total is
  // followed by the rule.
  reprint.tendered.reset();
  reprint.shop.lines.clear();
  Receipt mixed;
  mixed.shop = {"Cafe ｻｸﾗ", "", {}, ""};
  // Month, day, hour and minute of one digit are there to show the padding: 04月01日 09:05.
  mixed.time = {2027, 4, 1, 9, 5, 0, 540};
  mixed.number = 123456;
  // The 10 % item comes first, yet the 8 % line is printed first. The taxes round down from 72.96
  // to 72 and from 3,333.09 to 3,333, and the item without a rate gets a line of its own.
  mixed.items = {
      {"とても長い商品の説明がここに入りますがプリンターの幅を超えます 12,345 × 3  −10%(固定1)  "
       "税込10%",
       Yen("36664"), "10", false},
      {"480 × 2  −5%(任意)  税込8%", Yen("985"), "8", true},
      {"50", Yen("50"), "", false},
  };
  // 36,664 + 985 + 50 is 37,699, which leaves 2,301 of change.
  mixed.tendered = Yen("40000");
  return {
      {"TwoRates80mm", TwoRates(), record::kColumns80mm,
       "                     領収書\n"
       "                   さくら商店\n"
       "              東京都千代田区1-2-3\n"
       "                TEL 03-1234-5678\n"
       "            登録番号 T1234567890123\n"
       "2026年12月24日 10:15                       No.17\n"
       "------------------------------------------------\n"
       "※1,000  税込8%                            1,080\n"
       "1,000  税込10%                             1,100\n"
       "※は軽減税率対象\n"
       "------------------------------------------------\n"
       "8%対象 1,080 (内消費税 80)\n"
       "10%対象 1,100 (内消費税 100)\n"
       "合計                                       2,180\n"
       "お預かり                                   3,000\n"
       "お釣り                                       820\n"
       "------------------------------------------------\n"
       "             ありがとうございました\n"},
      {"ReprintWithoutTender58mm", reprint, record::kColumns58mm,
       "             領収書\n"
       "           【再発行】\n"
       "           さくら商店\n"
       "    登録番号 T1234567890123\n"
       "2026年12月24日 10:15       No.17\n"
       "--------------------------------\n"
       "※1,000  税込8%            1,080\n"
       "1,000  税込10%             1,100\n"
       "※は軽減税率対象\n"
       "--------------------------------\n"
       "8%対象 1,080 (内消費税 80)\n"
       "10%対象 1,100 (内消費税 100)\n"
       "合計                       2,180\n"
       "--------------------------------\n"
       "     ありがとうございました\n"},
      {"LongWordsDiscountsQuantities58mm", mixed, record::kColumns58mm,
       "             領収書\n"
       "            Cafe ｻｸﾗ\n"
       "2027年04月01日 09:05   No.123456\n"
       "--------------------------------\n"
       "とても長い商品の説明がこ  36,664\n"
       "  こに入りますがプリンタ\n"
       "  ーの幅を超えます 12,345\n"
       "  × 3  −10%(固定1)\n"
       "  税込10%\n"
       "※480 × 2  −5%(任意)       985\n"
       "  税込8%\n"
       "50                            50\n"
       "※は軽減税率対象\n"
       "--------------------------------\n"
       "8%対象 985 (内消費税 72)\n"
       "10%対象 36,664 (内消費税 3,333)\n"
       "税率指定なし 50\n"
       "合計                      37,699\n"
       "お預かり                  40,000\n"
       "お釣り                     2,301\n"},
  };
}

INSTANTIATE_TEST_SUITE_P(Receipts, ReceiptLayout, ::testing::ValuesIn(LayoutTable()), ByName{});

TEST(ReceiptLayoutLines, NoLineWiderThanThePaper) {
  // Taken by position: the row with the long description must stay third in the table, or this
  // test loses its wrapped item.
  Receipt r = LayoutTable()[2].receipt;
  // Thirty columns of W and thirty of Japanese make 60, more than either paper holds, so the name
  // has to be broken.
  r.shop.name = std::string(30, 'W') + "とても長い店名がここに入ります";
  // Fifteen full-width characters are 30 columns, but 60 when printed large.
  r.title = "とても長い題名がここに入ります";
  for (const int columns : {record::kColumns58mm, record::kColumns80mm, 5}) {
    // LayOut is held to kMinColumns when asked for less, so a request for 5 is measured against
    // that minimum.
    const int paper = std::max(columns, record::kMinColumns);
    for (const record::ReceiptLine& line : record::LayOut(r, columns)) {
      // A large line prints at double width, so its text may fill only half of the paper's
      // columns.
      const int factor = line.style == record::ReceiptLine::Style::Large ? 2 : 1;
      EXPECT_LE(record::DisplayWidth(line.text) * factor, paper) << line.text;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Code page 932 on this system

struct CodePageCase {
  std::string name;
  std::string utf8;
  // No value means the whole text is refused: one character without a place in the code page is
  // enough.
  std::optional<std::string> bytes;
};

class CodePage932 : public ::testing::TestWithParam<CodePageCase> {};

// Rows with bytes are also converted back, so the two directions must agree. Rows without bytes
// have nothing to convert back.
TEST_P(CodePage932, ConvertsOrSaysItCannot) {
  EXPECT_EQ(platform::ToShiftJis(GetParam().utf8), GetParam().bytes);
  if (GetParam().bytes) {
    EXPECT_EQ(platform::ShiftJisToUtf8(*GetParam().bytes), GetParam().utf8);
  }
}

// ① and 髙 are vendor extensions that code page 932 has and plain JIS X 0208 lacks, so a stricter
// Shift_JIS converter would fail these rows. The last row ends two bytes into a three-byte UTF-8
// character.
INSTANTIATE_TEST_SUITE_P(Receipts, CodePage932,
                         ::testing::ValuesIn(std::vector<CodePageCase>{
                             {"Ascii", "No.17 1,080", "No.17 1,080"},
                             {"Kanji", "領収書", "\x97\xCC\x8E\xFB\x8F\x91"},
                             {"Kana", "あア", "\x82\xA0\x83\x41"},
                             {"HalfWidthKana", "ｻｸﾗ", "\xBB\xB8\xD7"},
                             {"MarkAndLegend", "※は", "\x81\xA6\x82\xCD"},
                             {"Geta", "〓", "\x81\xAC"},
                             {"FullWidthMinus", "－", "\x81\x7C"},
                             {"NecCircledDigit", "①", "\x87\x40"},
                             {"IbmExtension", "髙", "\xFB\xFC"},
                             {"Emoji", "😀", std::nullopt},
                             {"LatinAccent", "é", std::nullopt},
                             {"Hangul", "한", std::nullopt},
                             {"BrokenUtf8", "\xE3\x81", std::nullopt},
                         }),
                         ByName{});

TEST(CodePage932Back, UndefinedBytesBecomeReplacementCharacters) {
  // Only the lead byte is replaced; the second, 0x40, is read again on its own as @.
  EXPECT_EQ(platform::ShiftJisToUtf8("\x85\x40"), "\uFFFD@");  // a hole in the table
  EXPECT_EQ(platform::ShiftJisToUtf8("a\x82"), "a\uFFFD");     // a lead byte cut short
  EXPECT_EQ(platform::ShiftJisToUtf8(""), "");
}

// ---------------------------------------------------------------------------------------------
// ESC/POS

TEST(EscPos, TheWholeByteStreamOfASmallReceipt) {
  // One large line and two normal ones, so the stream shows the size being set and then put back.
  // The é is missing from the table below and must come out as 〓.
  const std::vector<record::ReceiptLine> lines{
      {record::ReceiptLine::Style::Large, "  領収書"},
      {record::ReceiptLine::Style::Normal, "No.17"},
      {record::ReceiptLine::Style::Normal, "※é"},
  };
  // A code page of three characters, so the bytes are the test's own.
  const std::map<std::string, std::string, std::less<>> table{{"領", "\x97\xCC"},
                                                              {"収", "\x8E\xFB"},
                                                              {"書", "\x8F\x91"},
                                                              {"※", "\x81\xA6"},
                                                              {"〓", "\x81\xAC"}};
  // Answers for single characters only, as the table's keys are. ASCII is not in it, yet "No.17"
  // is expected unchanged, so plain text must not depend on the code page.
  const record::CodePage fake = [&](std::string_view c) -> std::optional<std::string> {
    const auto it = table.find(c);
    return it == table.end() ? std::nullopt : std::optional<std::string>(it->second);
  };
  using namespace std::string_literals;
  // The s suffix keeps the zero bytes that would otherwise end the literal. C and d are written as
  // \x43 and \x64 because a hex escape swallows any hex digit after it. Kanji mode is switched on
  // and off around each Japanese run, and the large size is undone before the next line.
  EXPECT_EQ(record::EscPosBytes(lines, fake, false),
            "\x1B@\x1Bt\x01\x1C\x43\x01"
            "\x1D!\x11\x1C!\x0C\x1C&  \x97\xCC\x8E\xFB\x8F\x91\x1C.\n\x1D!\x00\x1C!\x00"s
            "No.17\n"
            "\x1C&\x81\xA6\x81\xAC\x1C.\n"
            "\x1B\x64\x04\x1DV\x01"s);
  // With no lines there is still the set-up, the feed and the cut. The last argument adds the
  // drawer pulse, ESC p, after the cut.
  EXPECT_EQ(record::EscPosBytes({}, fake, true),
            "\x1B@\x1Bt\x01\x1C\x43\x01\x1B\x64\x04\x1DV\x01\x1Bp\x00\x19\xFA"s);
}

// The bytes are turned back into UTF-8 so that a failure can be read. The minus comes back as the
// full-width －, not as the character that went in.
TEST(EscPos, UnprintableCharactersBecomeTheVisibleMarkNeverDropped) {
  // Each character the code page lacks is one mark of the same two columns.
  EXPECT_EQ(platform::ShiftJisToUtf8(record::InCodePage("A😀éB한", Cp932)), "A〓〓B〓");
  // JIS's minus and wave dash print as code page 932's.
  EXPECT_EQ(platform::ShiftJisToUtf8(record::InCodePage("−10%〜", Cp932)), "－10%～");
  // A code page without the mark itself still shows something.
  const record::CodePage none = [](std::string_view) { return std::nullopt; };
  // The last resort is a plain question mark; ASCII on both sides is kept even though this code
  // page refuses everything.
  EXPECT_EQ(record::InCodePage("a漢b", none), "a?b");
}

// The acceptance receipt decoded as the printer reads it.
TEST(EscPos, TwoRatesDecodeToTheReceiptWithKanjiModeFirst) {
  const Receipt r = TwoRates();
  const std::string bytes =
      record::EscPosBytes(record::LayOut(r, record::kColumns80mm), Cp932, false);
  const DecodedReceipt d = DecodeEscPos(bytes);
  // Built from LayOut rather than ReceiptText, whose title is centred at single width.
  std::string paper;  // the title as the printer spaces it, in its double-width columns
  for (const record::ReceiptLine& line : record::LayOut(r, record::kColumns80mm)) {
    paper += line.text + "\n";
  }
  EXPECT_EQ(d.text, paper);
  for (const char* expected : {"T1234567890123", "2026年12月24日", "※1,000", "※は軽減税率対象",
                               "8%対象 1,080 (内消費税 80)", "10%対象 1,100 (内消費税 100)",
                               "2,180\n", "3,000\n", "820\n"}) {
    EXPECT_NE(d.text.find(expected), std::string::npos) << expected;
  }
  // Kanji mode, FS &, has to come before the first two-byte character, or the printer would take
  // its bytes as single characters. The size commands stand between because the title is the first
  // line.
  EXPECT_THAT(d.commandsBeforeFirstJapanese,
              ElementsAre("ESC @", "ESC t 1", "FS C 1", "GS ! 17", "FS ! 12", "FS &"));
  EXPECT_THAT(std::vector<std::string>(d.commands.end() - 2, d.commands.end()),
              ElementsAre("ESC d 4", "GS V 1"));
  for (const std::string& c : d.commands) EXPECT_EQ(c.find("BYTE"), std::string::npos) << c;
}

// Follows unprintable characters through layout and conversion together: widths are counted before
// the marks are put in, so both steps must agree on them.
TEST(EscPos, FullWidthAndUnprintableItemsKeepTheirColumns) {
  Receipt r = TwoRates();
  r.items = {{"Café 😀 ﾊﾟﾝ ＡＢＣ", Yen("500"), "8", true}};
  const std::string bytes =
      record::EscPosBytes(record::LayOut(r, record::kColumns58mm), Cp932, true);
  const DecodedReceipt d = DecodeEscPos(bytes);
  // ※Caf〓 takes 7 columns, a blank and 〓 bring it to 10, a blank and ﾊﾟﾝ to 14, a blank and ＡＢＣ to
  // 21; eight blanks and 500 fill the 32.
  EXPECT_NE(d.text.find("※Caf〓 〓 ﾊﾟﾝ ＡＢＣ        500\n"), std::string::npos) << d.text;
  // The drawer pulse comes last, after the cut.
  EXPECT_EQ(d.commands.back(), "ESC p 0 25 250");
}

}  // namespace
}  // namespace zeko::test
