// The settings file and its loader: what each file gives the shared state and the screens, and
// how each failure ends.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/by_name.h"
#include "support/describe.h"
#include "support/register_helpers.h"
#include "support/session.h"

namespace zeko::test {
namespace {

// A row prints as its name; GoogleTest finds this through the row's namespace.
using test::PrintTo;  // NOLINT(misc-unused-using-decls)

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The first line of a row's file gives the values in order: with "10;20;30;5;" three discount
// rates land in elements 1 to 3 and the tax percentage in element 4.
struct LoadCase {
  const char* name;
  const char* file;
  // Element 0 has no counterpart in the file and stays 0 in all rows, so the first value of a line
  // belongs to element 1.
  std::array<std::int16_t, 5> rates;  // the shared state after start-up
  const char* captions;               // of the three preset buttons
};

class GoodFiles : public ::testing::TestWithParam<LoadCase> {};

// Session writes the row's bytes as the settings file and starts the program, so the checks below
// see the result of start-up alone, with no key or button pressed. The same values are then looked
// for in the shared array, the tax rate, the button captions and the settings screen's fields.
TEST_P(GoodFiles, StartUpReadsTheValues) {
  const LoadCase& c = GetParam();
  Session s(c.file);
  EXPECT_THAT(s.boxes->log, IsEmpty());
  EXPECT_FALSE(s.runtime.ended());
  EXPECT_EQ(s.program.module.int固定割引率と消費税, c.rates);
  // The array keeps the tax as a percentage and this variable as a fraction: 5 becomes 0.05.
  EXPECT_DOUBLE_EQ(s.program.module.dbl消費税率, c.rates[4] / 100.0);
  EXPECT_EQ(Snapshot(s).captions, c.captions);
  // The text fields count from 1 like the array, so j serves both; they are filled although the
  // settings screen has not been opened.
  for (int j = 1; j <= 4; ++j) {
    EXPECT_EQ(s.set.txt固定割引率と消費税[j].text(),
              rt::IntegerToText(c.rates[static_cast<std::size_t>(j)]));
  }
  EXPECT_EQ(s.file(), c.file) << "a load never writes";
}

// A value counts once its semicolon is read, so "10;20;30;5" leaves the tax at 0. A comma starts
// the line's reading afresh: "10,20;30;5;" drops the 10 and shifts the rest down to {0, 20, 30, 5,
// 0}. A later line replaces an earlier one as a whole, even when it is empty, and 12.5 gives 12,
// not 13.
INSTANTIATE_TEST_SUITE_P(
    Settings, GoodFiles,
    ::testing::Values(
        LoadCase{"DefaultLine", "10;20;30;5;\r\n", {0, 10, 20, 30, 5}, "10 20 30"},
        LoadCase{"OtherRates", "5;15;25;8;\r\n", {0, 5, 15, 25, 8}, "5 15 25"},
        LoadCase{"TrailingTextIgnored", "10;20;30;5;x\r\n", {0, 10, 20, 30, 5}, "10 20 30"},
        LoadCase{"NoFinalSemicolonKeepsTax", "10;20;30;5", {0, 10, 20, 30, 0}, "10 20 30"},
        LoadCase{"TwoValuesOnly", "10;20;", {0, 10, 20, 0, 0}, "10 20 0"},
        LoadCase{"NoLineEnd", "10;20;30;5;", {0, 10, 20, 30, 5}, "10 20 30"},
        LoadCase{"LastLineCounts", "1;2;3;4;\r\n10;20;30;5;\r\n", {0, 10, 20, 30, 5}, "10 20 30"},
        LoadCase{"CommaSplitsFields", "10,20;30;5;\r\n", {0, 20, 30, 5, 0}, "20 30 5"},
        LoadCase{"EmptyLastLine", "10;20;30;5;\r\n\r\n", {0, 0, 0, 0, 0}, "0 0 0"},
        LoadCase{"EmptyFile", "", {0, 0, 0, 0, 0}, "0 0 0"},
        LoadCase{"LfOnly", "10;20;30;5;\n", {0, 10, 20, 30, 5}, "10 20 30"},
        LoadCase{"FractionRoundsToWhole", "12.5;20;30;5;\r\n", {0, 12, 20, 30, 5}, "12 20 30"},
        LoadCase{
            "NegativeAndLarge", "-5;150;32767;5;\r\n", {0, -5, 150, 32767, 5}, "-5 150 32767"}),
    ByName{});

// The number is the one shown in the error box that start-up ends with.
struct BadCase {
  const char* name;
  const char* file;
  int number;
};

class BadFiles : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadFiles, EndTheProgramWithTheErrorNumber) {
  const BadCase& c = GetParam();
  Session s(c.file);
  EXPECT_THAT(s.boxes->log, ElementsAre(TrapBox(c.number)));
  EXPECT_TRUE(s.runtime.ended());
  EXPECT_EQ(s.file(), c.file) << "nothing is written back";
}

// A fifth value would go to element 5 of an array that ends at 4. Text after the last semicolon is
// ignored, but between semicolons it must be a number, so an empty value fails. The byte order
// mark becomes part of the first value. Its literal is split because "\xBF10" would be read as one
// long hex escape.
INSTANTIATE_TEST_SUITE_P(Settings, BadFiles,
                         ::testing::Values(BadCase{"FifthValue", "10;20;30;5;8;\r\n", 9},
                                           BadCase{"TenthValueFailsTheRegisterLoad",
                                                   "1;2;3;4;5;6;7;8;9;10;\r\n", 9},
                                           BadCase{"EmptyValue", "10;;30;5;\r\n", 13},
                                           BadCase{"NotANumber", "10;abc;30;5;\r\n", 13},
                                           BadCase{"ByteOrderMark",
                                                   "\xEF\xBB\xBF"
                                                   "10;20;30;5;\r\n",
                                                   13},
                                           BadCase{"OutOfIntegerRange", "10;20;40000;5;\r\n", 6}),
                         ByName{});

TEST(SettingsFile, UnexpectedErrorMessageHasThreeLines) {
  EXPECT_EQ(UnexpectedErrorMessage(9),
            "予期せぬエラーです。プログラムを終了します。\r\n"
            "プログラム作成者に エラー番号 を報告してください\r\n"
            "（エラー番号： 9）");
}

// Exactly one box may be logged: once the defaults are on disk, nothing later in the same start-up
// may announce them again.
TEST(SettingsFile, MissingFileIsCreatedWithTheDefaultsOnce) {
  Session s(std::nullopt);
  EXPECT_THAT(s.boxes->log,
              ElementsAre(ErrorBox(pref_text::kCreatingDefault, pref_text::kCreatingDefaultTitle)));
  EXPECT_EQ(s.file(), "10;20;30;5;\r\n");
  EXPECT_EQ(Snapshot(s).captions, "10 20 30");
  // The settings form is described by name here because the register is the visible screen; that
  // is also why no control of the form has the focus.
  EXPECT_EQ(Describe(s, s.set), "[10] [20] [30] [5] sel 0 edited | focus none");
  EXPECT_DOUBLE_EQ(s.program.module.dbl消費税率, 0.05);
  EXPECT_FALSE(s.runtime.ended());
  EXPECT_TRUE(s.reg.visible());
}

TEST(SettingsFile, MissingFolderEndsWithThePathBox) {
  // Passing false holds the start back, so the folder can be taken away before the program first
  // looks for its file.
  Session s(std::nullopt, false);
  std::filesystem::remove_all(s.folder.path());
  s.start();
  EXPECT_THAT(s.boxes->log, ElementsAre(BadPathBox()));
  EXPECT_TRUE(s.runtime.ended());
}

TEST(SettingsFile, AFolderInPlaceOfTheFileEnds) {
  Session s(std::nullopt, false);
  // The path exists but is no file, so the program must end with an error and not go on to create
  // the defaults.
  std::filesystem::create_directory(s.prefPath());
  s.start();
  EXPECT_THAT(s.boxes->log, ElementsAre(TrapBox(75)));
  EXPECT_TRUE(s.runtime.ended());
}

// The default file cannot be created: the error passes out of the traps and still ends in a
// box and a clean end.
TEST(SettingsFile, UnwritableFolderEndsWithABoxNotACrash) {
  Session s(std::nullopt, false);
  // Root writes into any folder, so a folder where the save's lock file must go stands for one
  // that cannot be written.
  const std::filesystem::path lock = rt::LockFileFor(s.prefPath());
  std::filesystem::create_directory(lock);
  // The content keeps the lock folder in place, since removing a path by an ordinary remove works
  // on an empty folder only.
  std::filesystem::create_directory(lock / "x");
  s.start();
  // Stops here on a wrong count, because the next lines index both boxes.
  ASSERT_EQ(s.boxes->log.size(), 2u);
  EXPECT_EQ(s.boxes->log[0].title, "デフォルトファイル作成");
  EXPECT_EQ(s.boxes->log[1], TrapBox(75));
  EXPECT_TRUE(s.runtime.ended());
  EXPECT_EQ(s.file(), "<missing>");
}

}  // namespace
}  // namespace zeko::test
