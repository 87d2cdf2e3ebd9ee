// The program's command line, read by one pure function over a table of options. zeko's own
// options answer or choose what the start does; Qt's own (-platform, -style, ...) are passed on
// to QApplication; anything else is refused, so a mistyped option never starts a register.
//
// To add an option, add a row to kOptions with an Action of its own and handle that action in
// app/main.cpp; the help text and the parsing follow from the row. The journal export
// (--export ..., books/command.h) has a grammar of its own and is read before this table.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zeko::app {

enum class OptionAction { Help, Version, HeadOffice };

struct OptionRow {
  std::string_view name;       // without its "--"
  char letter;                 // "-v"; '\0' for none
  std::string_view valueName;  // empty: takes no value; else shown in the help ("--x=FILE")
  OptionAction action;
  std::string_view help;
};

inline constexpr OptionRow kOptions[] = {
    {"help", 'h', "", OptionAction::Help, "Shows these options and ends."},
    {"version", 'v', "", OptionAction::Version, "Shows the version and ends."},
    {"head-office", '\0', "", OptionAction::HeadOffice,
     "Opens only 本部集計: every register's figures on head office's server (ZekoHeadOffice.txt or "
     "ZekoServer.txt beside the program)."},
};

// Qt's own options, which QApplication reads; given with one dash or two, a value after a space
// or an "=".
struct QtOptionRow {
  std::string_view name;
  bool takesValue;
};

inline constexpr QtOptionRow kQtOptions[] = {
    {"platform", true},      {"platformpluginpath", true},
    {"platformtheme", true}, {"plugin", true},
    {"qmljsdebugger", true}, {"qwindowgeometry", true},
    {"qwindowicon", true},   {"qwindowtitle", true},
    {"reverse", false},      {"session", true},
    {"style", true},         {"stylesheet", true},
    {"widgetcount", false},  {"display", true},
    {"geometry", true},      {"name", true},
    {"title", true},         {"icon", true},
    {"visual", true},        {"ncols", true},
    {"cmap", false},         {"nograb", false},
    {"dograb", false},       {"sync", false},
};

struct ChosenOption {
  OptionAction action;
  std::string value;  // empty for an option without one
  bool operator==(const ChosenOption&) const = default;
};

struct CommandLine {
  std::vector<ChosenOption> chosen;    // zeko's own, in the order given
  std::vector<std::size_t> qtIndices;  // the arguments (indices into the input) that go to Qt
  std::string refusal;                 // not empty: why the command line is refused
  bool has(OptionAction action) const;
};

// `arguments` without the program's name (argv[1] ... argv[argc - 1]).
CommandLine ParseCommandLine(std::span<const std::string> arguments);

// The usage text --help prints, from the table.
std::string HelpText(std::string_view program);

}  // namespace zeko::app
