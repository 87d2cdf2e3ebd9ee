// The keypad's text rules, one table of text -> text per rule.
#include "keypad/keypad_rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zeko {
namespace {

// nullopt in `want`: the digit would make a text that is no number, so the field stays.
struct DigitRow {
  const char* text;
  int digit;
  std::optional<std::string> want;
};

TEST(KeypadRules, AppendDigit) {
  const DigitRow rows[] = {
      {"0", 5, "5"},           // the 5 takes the zero's place
      {"0", 0, "0"},           //
      {"", 0, "0"},            // an empty text takes the 0 as it is
      {"", 5, "5"},            //
      {"12", 0, "120"},        // a 0 after two or more characters is just added
      {"5", 0, "50"},          // read back as a number; here the text is the same
      {"12.", 0, "12.0"},      // a 0 keyed after the point is kept
      {"12.0", 0, "12.00"},    //
      {"12.00", 5, "12.005"},  //
      {"1.50", 3, "1.503"},    //
      {"007", 5, "75"},        // a non-zero digit makes the text a number again
      {"12.50", 0, "12.500"},  // trailing zeros survive a 0
      {"12.50", 1, "12.501"},  //
      {".", 0, "0"},           // a lone point read as a number is 0
      {".", 5, "0.5"},         //
      {"-", 5, "-5"},          //
      {"-", 0, "0"},           // "-0" reads as 0
      {"-0.5", 0, "-0.50"},    //
      {"12a", 0, "12a0"},      // adding a 0 reads nothing
      {"12a", 5, std::nullopt},
      {"-.", 5, "-0.5"},
      {"a", 0, std::nullopt},   // a single letter is read, and is no number
      {"あ", 0, std::nullopt},  // a single character, though three bytes long
      {"あい", 0, "あい0"},
      // Past 15 significant digits a Double only rounds, so more digits are not kept.
      {"123456789012345", 6, "1234567890123460"},
      {"9999999999999999", 9, "100000000000000000"},
  };
  for (const DigitRow& r : rows) {
    EXPECT_EQ(AppendDigit(r.text, r.digit), r.want) << '"' << r.text << "\" + " << r.digit;
  }
}

TEST(KeypadRules, AppendDigitBeyondADoubleLeavesTheField) {
  const std::string huge = "1" + std::string(309, '0');  // 10^309 has no Double
  EXPECT_EQ(AppendDigit(huge, 5), std::nullopt);
  EXPECT_EQ(AppendDigit(huge, 0), huge + "0") << "a plain append converts nothing";
}

struct PointRow {
  const char* text;
  const char* want;
  bool flag;
};

TEST(KeypadRules, AppendPoint) {
  const PointRow rows[] = {
      {"12", "12.", true}, {"12.", "12.", true}, {"1.5", "1.5", true},     {"", "", false},
      {"-", "-.", true},   {".5", ".5", true},   {"1.2.3", "1.2.3", true}, {"あ", "あ.", true},
  };
  for (const PointRow& r : rows) {
    for (const bool before : {false, true}) {
      bool flag = before;  // whatever the flag held, the text decides it
      EXPECT_EQ(AppendPoint(r.text, flag), r.want) << '"' << r.text << '"';
      EXPECT_EQ(flag, r.flag) << '"' << r.text << "\" with the flag " << before << " before";
    }
  }
}

struct TextRow {
  const char* text;
  std::optional<std::string> want;
};

TEST(KeypadRules, DropLastChar) {
  const TextRow rows[] = {
      {"123", "12"}, {"5", ""}, {"", ""}, {"12.", "12"}, {"-", ""}, {"1あ", "1"}, {"あい", "あ"},
  };
  for (const TextRow& r : rows) EXPECT_EQ(DropLastChar(r.text), *r.want) << '"' << r.text << '"';
}

TEST(KeypadRules, CutAtPoint) {
  const TextRow rows[] = {
      {"12.5", "12"}, {"12.", "12"},  {".5", ""},         {"-.5", "-"},   {"120", "120"},
      {"", ""},       {"1.2.3", "1"}, {"-809.1", "-809"}, {"あ.1", "あ"},
  };
  for (const TextRow& r : rows) EXPECT_EQ(CutAtPoint(r.text), *r.want) << '"' << r.text << '"';
}

TEST(KeypadRules, ToggleSign) {
  const TextRow rows[] = {
      {"5", "-5"},
      {"-5", "5"},
      {"1.50", "-1.5"},  // adding the sign rewrites the text as a number
      {"12.", "-12"},
      {"-", ""},
      {"-.", "."},  // taking the sign off leaves the rest as keyed
      {"-1.50", "1.50"},
      {"", ""},
      {"0", "0"},           // "-0" reads as 0
      {".", std::nullopt},  // "-." is no number
      {"abc", std::nullopt},
      {"--5", "-5"},
  };
  for (const TextRow& r : rows) EXPECT_EQ(ToggleSign(r.text), r.want) << '"' << r.text << '"';
}

}  // namespace
}  // namespace zeko
