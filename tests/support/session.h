// A scripted operator session on the real program, headless: a temporary application folder,
// a message-box responder that records every box and answers it from a script, and an
// in-memory clipboard.
#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/program.h"
#include "runtime/services.h"
#include "support/messages.h"
#include "support/temp_folder.h"

namespace zeko::rt {
void PrintTo(const Box& box, std::ostream* os);
}

namespace zeko::test {

// Records each box and answers it: from the script when one is queued, otherwise OK for an
// OK box and Cancel for a question.
class ScriptedBoxes : public rt::MessageBoxes {
 public:
  rt::Answer show(const rt::Box& box) override;
  std::vector<rt::Box> log;
  std::deque<rt::Answer> answers;
};

// Records each question about unwritten lines at the end and answers it from the script; with
// the script empty it ends (as the program did before it asked). A file asked for is the next
// of `files`, or none.
class ScriptedUnwritten : public rt::UnwrittenAtEnd {
 public:
  rt::UnwrittenChoice ask(const rt::Unwritten& unwritten) override {
    asked.push_back(unwritten);
    if (beforeAnswer) beforeAnswer();
    if (answers.empty()) return rt::UnwrittenChoice::EndAnyway;
    const rt::UnwrittenChoice answer = answers.front();
    answers.pop_front();
    return answer;
  }
  std::optional<std::filesystem::path> chooseFile(const std::filesystem::path&) override {
    if (files.empty()) return std::nullopt;
    std::optional<std::filesystem::path> file = files.front();
    files.pop_front();
    return file;
  }
  std::vector<rt::Unwritten> asked;
  std::deque<rt::UnwrittenChoice> answers;
  std::deque<std::optional<std::filesystem::path>> files;
  std::function<void()> beforeAnswer;  // what the operator does while the question is up
};

inline constexpr std::string_view kDefaultFile = "10;20;30;5;\r\n";

// A file's bytes as they are on disk; nullopt when it cannot be read.
std::optional<std::string> ReadFileBytes(const std::filesystem::path& path);

// The program in a temporary folder with scripted boxes: what the headless session and the
// real-window desk share. The operator's hand is theirs.
class Bench {
 public:
  // The services the program runs on; the default is headless, with the in-memory clipboard.
  using MakeServices = std::function<rt::Services(Bench&)>;

  // Writes the settings file (none when nullopt); the program is built but not started.
  explicit Bench(std::optional<std::string_view> prefFile, const MakeServices& services = {});
  Bench(const Bench&) = delete;
  Bench& operator=(const Bench&) = delete;

  TempFolder folder;
  std::shared_ptr<ScriptedBoxes> boxes = std::make_shared<ScriptedBoxes>();
  std::shared_ptr<rt::MemoryClipboard> clipboard = std::make_shared<rt::MemoryClipboard>();
  std::shared_ptr<ScriptedUnwritten> unwritten = std::make_shared<ScriptedUnwritten>();
  Program program;
  rt::Runtime& runtime;
  frmZekoFunc& reg;
  frmWari_Settei& set;

  void start() { program.start(); }
  std::filesystem::path prefPath() const;
  std::string file() const;  // the settings file's bytes; "<missing>" when there is none
  void writeFile(std::string_view bytes) const;
  // The boxes shown since the last call.
  std::vector<rt::Box> takeBoxes();

 private:
  std::size_t taken_ = 0;
};

// The services of a headless run: the bench's scripted boxes, in-memory clipboard and folder.
rt::Services HeadlessServices(Bench& bench);

// The keypad key of the active screen for one character: a digit, "." the point, "<" BACK,
// "C" C, "X" Cut, "~" +/-.
rt::Button& KeypadKey(Bench& bench, char key);

class Session : public Bench {
 public:
  // Writes the settings file (none when nullopt) and starts the program unless told not to; a
  // sale log, when given, hears the register as the sales record would.
  explicit Session(std::optional<std::string_view> prefFile = kDefaultFile, bool start = true,
                   const std::shared_ptr<rt::SaleLog>& saleLog = nullptr);

  Session& press(rt::Button& button);
  // Presses the keypad keys of the active screen, spelled as KeypadKey reads them.
  Session& keypad(std::string_view keys);
  Session& type(std::string_view text);
  Session& key(int code);
  Session& focus(rt::Control& control);
};

}  // namespace zeko::test
