/*
 * Turns the program's arguments into a CommandLine and builds the help text, both from the option
 * tables. Parsing walks the arguments once, left to right, and looks each option up among zeko's
 * own first, then among Qt's; the first argument that fits neither ends the walk with a refusal.
 * Nothing is printed or started here: the caller checks the refusal before it acts on the chosen
 * options or hands the Qt indices on.
 */
#include "app/command_line.h"

#include <algorithm>
#include <optional>

#include "books/command.h"

namespace zeko::app {

namespace {

const OptionRow* OwnByName(std::string_view name) {
  for (const OptionRow& row : kOptions) {
    if (row.name == name) return &row;
  }
  return nullptr;
}

const OptionRow* OwnByLetter(char letter) {
  for (const OptionRow& row : kOptions) {
    // A row without a letter holds '\0', so it must be skipped or a NUL character in an argument
    // would match it.
    if (row.letter != '\0' && row.letter == letter) return &row;
  }
  return nullptr;
}

const QtOptionRow* QtByName(std::string_view name) {
  for (const QtOptionRow& row : kQtOptions) {
    if (row.name == name) return &row;
  }
  return nullptr;
}

std::string Quoted(std::string_view argument) {
  return "'" + std::string(argument) + "'";
}

}  // namespace

bool CommandLine::has(OptionAction action) const {
  return std::any_of(chosen.begin(), chosen.end(),
                     [action](const ChosenOption& c) { return c.action == action; });
}

CommandLine ParseCommandLine(std::span<const std::string> arguments) {
  CommandLine line;
  // Both lists are emptied, so a refused line carries no half-read options and has() is false for
  // every action.
  auto refuse = [&line](std::string why) {
    line.refusal = std::move(why);
    line.chosen.clear();
    line.qtIndices.clear();
    return line;
  };
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    // The size test comes first: an empty argument has no first character to read, and a lone "-"
    // is refused too.
    if (argument.size() < 2 || argument[0] != '-') {
      return refuse("unexpected argument " + Quoted(argument));
    }
    if (argument == "--") {
      if (i + 1 < arguments.size())
        return refuse("unexpected argument " + Quoted(arguments[i + 1]));
      break;
    }
    const bool twoDashes = argument.starts_with("--");
    std::string_view body = argument.substr(twoDashes ? 2 : 1);
    std::optional<std::string_view> inlineValue;
    // Only the first '=' splits: "--style=a=b" gives "style" and "a=b". "--style=" gives a value
    // that is present but empty, which the optional keeps apart from none.
    if (const auto eq = body.find('='); eq != std::string_view::npos) {
      inlineValue = body.substr(eq + 1);
      body = body.substr(0, eq);
    }
    const OptionRow* own = nullptr;
    if (twoDashes) {
      own = OwnByName(body);
    } else if (body.size() == 1) {
      // Letters are not bundled: "-hv" is looked up whole among Qt's names and refused.
      own = OwnByLetter(body[0]);
    }
    if (own) {
      ChosenOption chosen{own->action, {}};
      if (own->valueName.empty()) {
        if (inlineValue) return refuse("the option " + Quoted(argument) + " takes no value");
      } else if (inlineValue) {
        chosen.value = std::string(*inlineValue);
      } else if (i + 1 < arguments.size()) {
        // The next argument is taken as it stands, even if it begins with a dash.
        chosen.value = arguments[++i];
      } else {
        return refuse("the option " + Quoted(argument) + " needs a value (" +
                      std::string(own->valueName) + ")");
      }
      line.chosen.push_back(std::move(chosen));
      continue;
    }
    // Qt reads its own options with one dash or two.
    if (const QtOptionRow* qt = QtByName(body)) {
      line.qtIndices.push_back(i);
      if (qt->takesValue && !inlineValue) {
        if (i + 1 >= arguments.size()) {
          return refuse("the option " + Quoted(argument) + " needs a value");
        }
        // Option and value stay adjacent for Qt: "-platform offscreen -v" records 0 and 1, and the
        // loop resumes at "-v".
        line.qtIndices.push_back(++i);
      } else if (!qt->takesValue && inlineValue) {
        return refuse("the option " + Quoted(argument) + " takes no value");
      }
      continue;
    }
    return refuse("unknown option " + Quoted(argument));
  }
  return line;
}

std::string HelpText(std::string_view program) {
  std::string text = "Usage: " + std::string(program) + " [options]\n";
  text +=
      "zeko (ゼコ機能): a cash-register calculator. It keeps its settings (ZekoPref.txt) and\n"
      "its sales record (records/) in the folder it is in. Qt's own options, such as\n"
      "-platform and -style, are passed on to Qt.\n";
  // The journal export reads its own arguments (books/command.h), before this table.
  text += "zeko " + std::string(books::kExportUsage) +
          "\nwrites the closed days' journal entries for the accounting program, without a "
          "window.\n\nOptions:\n";
  std::vector<std::string> heads;
  std::size_t widest = 0;
  for (const OptionRow& row : kOptions) {
    std::string head = row.letter != '\0' ? std::string("-") + row.letter + ", " : "    ";
    head += "--" + std::string(row.name);
    if (!row.valueName.empty()) head += "=" + std::string(row.valueName);
    widest = std::max(widest, head.size());
    heads.push_back(std::move(head));
  }
  for (std::size_t i = 0; i < heads.size(); ++i) {
    // widest is the maximum, so the subtraction cannot wrap: "-h, --help" is 10 long against 17
    // for head-office, giving 9 spaces.
    text += "  " + heads[i] + std::string(widest - heads[i].size() + 2, ' ') +
            std::string(kOptions[i].help) + "\n";
  }
  return text;
}

}  // namespace zeko::app
