/*
 * Runs the real program for tests without windows: it builds the program over scripted services,
 * then passes the operator's actions to its runtime. Constructing a bench writes the settings
 * file, makes the services and builds the program, in that order; starting is a separate step.
 * From then on message boxes land in a shared log, which tests read whole or through a cursor that
 * returns only the new ones. The session's input methods return the session itself, so that steps
 * can be chained.
 */
#include "support/session.h"

#include <cerrno>
#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "settings/module_zeko.h"

namespace zeko::test {

namespace fs = std::filesystem;

rt::Answer ScriptedBoxes::show(const rt::Box& box) {
  log.push_back(box);
  if (!answers.empty()) {
    const rt::Answer a = answers.front();
    answers.pop_front();
    return a;
  }
  return box.buttons == rt::Buttons::Ok ? rt::Answer::Ok : rt::Answer::Cancel;
}

rt::Services HeadlessServices(Bench& bench) {
  rt::Services s;
  s.boxes = bench.boxes;
  s.clipboard = bench.clipboard;
  s.unwrittenAtEnd = bench.unwritten;
  s.appFolder = bench.folder.path();
  return s;
}

namespace {

// The file goes in before the program is built, whatever the services.
rt::Services Prepared(Bench& bench, std::optional<std::string_view> prefFile,
                      const Bench::MakeServices& services) {
  if (prefFile) bench.writeFile(*prefFile);
  return services ? services(bench) : HeadlessServices(bench);
}

}  // namespace

// Prepared runs while `program` is being initialized. The folder, boxes, clipboard and unwritten
// script are declared before it and so exist already; `runtime`, `reg` and `set` are not bound
// yet, so a MakeServices function must not use them.
Bench::Bench(std::optional<std::string_view> prefFile, const MakeServices& services)
    : program(Prepared(*this, prefFile, services)),
      runtime(program.runtime),
      reg(program.frmZekoFunc),
      set(program.frmWari_Settei) {}

fs::path Bench::prefPath() const {
  return folder.path() / kPrefFileName;
}

std::optional<std::string> ReadFileBytes(const fs::path& path) {
  // Under Wine on a busy machine an open now and then fails for a moment with "too many open
  // files" in a process that holds a few: no answer about the file, so it is tried again.
  for (int attempt = 0;; ++attempt) {
    // Cleared so that an EMFILE left by an earlier call is not taken for this open's failure.
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (in)
      return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Any other error gives up at once. With 10 ms between tries, 200 retries wait at least two
    // seconds in all.
    if ((errno != EMFILE && errno != ENFILE) || attempt == 200) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

std::string Bench::file() const {
  return ReadFileBytes(prefPath()).value_or("<missing>");
}

// Binary mode keeps "\r\n" as given, and the stream closes on return, so the bytes are written out
// before the program is built.
void Bench::writeFile(std::string_view bytes) const {
  std::ofstream out(prefPath(), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// `taken_` indexes into the log, so the log must not be shortened between calls: with three boxes
// and `taken_` at 1, the last two are returned and `taken_` becomes 3.
std::vector<rt::Box> Bench::takeBoxes() {
  std::vector<rt::Box> out(boxes->log.begin() + static_cast<std::ptrdiff_t>(taken_),
                           boxes->log.end());
  taken_ = boxes->log.size();
  return out;
}

rt::Button& KeypadKey(Bench& bench, char key) {
  const bool onSettings = bench.runtime.activeScreen() == &bench.set;
  auto pick = [&](rt::Button& onRegister, rt::Button& onSettingsScreen) -> rt::Button& {
    return onSettings ? onSettingsScreen : onRegister;
  };
  switch (key) {
    case '.':
      return pick(bench.reg.keypad.btnDot, bench.set.keypad.btnDot);
    case '<':
      return pick(bench.reg.keypad.btnBackSpace, bench.set.keypad.btnBackSpace);
    case 'C':
      return pick(bench.reg.keypad.btnClear, bench.set.keypad.btnClear);
    case 'X':
      return pick(bench.reg.keypad.btnCut, bench.set.keypad.btnCut);
    case '~':
      return pick(bench.reg.keypad.btnSymbol, bench.set.keypad.btnSymbol);
    // Only digits may arrive here: '7' gives index 7, and nothing checks the range.
    default:
      return pick(bench.reg.keypad.btnNUM[key - '0'], bench.set.keypad.btnNUM[key - '0']);
  }
}

Session::Session(std::optional<std::string_view> prefFile, bool startNow,
                 const std::shared_ptr<rt::SaleLog>& saleLog)
    : Bench(prefFile, [saleLog](Bench& bench) {
        rt::Services services = HeadlessServices(bench);
        if (saleLog) services.saleLog = saleLog;
        return services;
      }) {
  // Without the start, a caller can first finish what needs the folder, as Recorded does with its
  // writer.
  if (startNow) start();
}

Session& Session::press(rt::Button& button) {
  runtime.press(button);
  return *this;
}

Session& Session::keypad(std::string_view keys) {
  // The key is looked up anew for each character, so if a press changes the active screen, the
  // next goes to the new one.
  for (const char k : keys) press(KeypadKey(*this, k));
  return *this;
}

Session& Session::type(std::string_view text) {
  runtime.type(text);
  return *this;
}

Session& Session::key(int code) {
  runtime.key(code);
  return *this;
}

Session& Session::focus(rt::Control& control) {
  runtime.focus(control);
  return *this;
}

}  // namespace zeko::test

namespace zeko::rt {
// Readable failure output for box logs.
void PrintTo(const Box& box, std::ostream* os) {
  *os << "{\"" << box.text << "\", \"" << box.title << "\", icon " << static_cast<int>(box.icon)
      << ", buttons " << static_cast<int>(box.buttons) << "}";
}
}  // namespace zeko::rt
