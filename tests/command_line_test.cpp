// The command line: zeko's own options, Qt's passed on, everything else refused.
#include "app/command_line.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zeko::app {
namespace {

using ::testing::HasSubstr;

// One command line with the whole reading expected of it. The arguments come without the program's
// name, so index 0 in `qt` is the first thing typed after it.
struct Row {
  const char* name;
  std::vector<std::string> arguments;
  std::vector<ChosenOption> chosen;
  std::vector<std::size_t> qt;
  std::string refusal;  // empty: accepted
};

// GoogleTest prints a parameter through this when a case fails; without it the message would show
// the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const Row& row) {
  return out << row.name;
}

class CommandLineRows : public ::testing::TestWithParam<Row> {};

// Comparing all three results in every case pins down refusals too: "unknown_after_good" starts
// with a valid -platform xcb, yet nothing may be left in `chosen` or `qt` once --bogus is refused.
TEST_P(CommandLineRows, ReadsAsTheTableSays) {
  const Row& row = GetParam();
  const CommandLine line = ParseCommandLine(row.arguments);
  EXPECT_EQ(line.refusal, row.refusal);
  EXPECT_EQ(line.chosen, row.chosen);
  EXPECT_EQ(line.qtIndices, row.qt);
}

const OptionAction kHelp = OptionAction::Help;
const OptionAction kVersion = OptionAction::Version;

// A Qt option that takes a value claims two positions: in "head_office_with_qt" --head-office is
// at 0 and stays with the program, while -platform and xcb go on as 1 and 2. Written with "=",
// option and value are one position. A long name of the program's own needs both dashes, so
// -version is refused.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineRows,
    ::testing::Values(
        Row{"nothing", {}, {}, {}, ""},
        Row{"long_version", {"--version"}, {{kVersion, ""}}, {}, ""},
        Row{"short_forms", {"-v", "-h"}, {{kVersion, ""}, {kHelp, ""}}, {}, ""},
        Row{"qt_option_and_value", {"-platform", "offscreen"}, {}, {0, 1}, ""},
        Row{"qt_option_two_dashes", {"--style=fusion", "-reverse"}, {}, {0, 1}, ""},
        Row{"qt_and_own_mixed", {"-style", "fusion", "--help"}, {{kHelp, ""}}, {0, 1}, ""},
        Row{"double_dash_alone", {"--"}, {}, {}, ""},
        Row{"head_office", {"--head-office"}, {{OptionAction::HeadOffice, ""}}, {}, ""},
        Row{"head_office_with_qt",
            {"--head-office", "-platform", "xcb"},
            {{OptionAction::HeadOffice, ""}},
            {1, 2},
            ""},
        Row{"unknown_long", {"--bogus"}, {}, {}, "unknown option '--bogus'"},
        Row{"unknown_after_good",
            {"-platform", "xcb", "--bogus"},
            {},
            {},
            "unknown option '--bogus'"},
        Row{"unknown_short", {"-x"}, {}, {}, "unknown option '-x'"},
        Row{"long_own_name_with_one_dash", {"-version"}, {}, {}, "unknown option '-version'"},
        Row{"value_on_a_flag", {"--help=yes"}, {}, {}, "the option '--help=yes' takes no value"},
        Row{"qt_value_missing", {"-platform"}, {}, {}, "the option '-platform' needs a value"},
        Row{"qt_flag_with_value", {"-reverse=1"}, {}, {}, "the option '-reverse=1' takes no value"},
        Row{"a_word", {"bogus"}, {}, {}, "unexpected argument 'bogus'"},
        Row{"a_lone_dash", {"-"}, {}, {}, "unexpected argument '-'"},
        Row{"a_word_after_double_dash", {"--", "x"}, {}, {}, "unexpected argument 'x'"}),
    [](const ::testing::TestParamInfo<Row>& row) { return std::string(row.param.name); });

// The loop runs over kOptions itself, so an option added there is checked here without touching
// the test.
TEST(CommandLineHelp, ListsEveryOptionOfTheTable) {
  const std::string help = HelpText("zeko");
  EXPECT_THAT(help, ::testing::StartsWith("Usage: zeko [options]\n"));
  for (const OptionRow& row : kOptions) {
    EXPECT_THAT(help, HasSubstr("--" + std::string(row.name))) << row.name;
    EXPECT_THAT(help, HasSubstr(std::string(row.help))) << row.name;
  }
  // The loop looks for long names alone; this covers how a short form is set beside its long one.
  EXPECT_THAT(help, HasSubstr("-v, --version"));
}

}  // namespace
}  // namespace zeko::app
