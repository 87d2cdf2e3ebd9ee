#include "support/session.h"

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <random>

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

TempFolder::TempFolder() {
  std::random_device rd;
  const fs::path base = fs::temp_directory_path();
  for (;;) {
    path_ = base / ("zeko-test-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
    if (fs::create_directory(path_)) break;
  }
}

TempFolder::~TempFolder() {
  std::error_code ec;
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

rt::Box Warning(std::string_view text) {
  return rt::Box{std::string(text), "エラー", rt::Icon::Warning, rt::Buttons::Ok};
}

rt::Box ErrorBox(std::string_view text, std::string_view title) {
  return rt::Box{std::string(text), std::string(title), rt::Icon::Error, rt::Buttons::Ok};
}

namespace {

rt::Services makeServices(const std::shared_ptr<ScriptedBoxes>& boxes,
                          const std::shared_ptr<rt::MemoryClipboard>& clipboard,
                          const fs::path& folder, std::shared_ptr<rt::SaleLog> saleLog) {
  rt::Services s;
  if (saleLog) s.saleLog = std::move(saleLog);
  s.boxes = boxes;
  s.clipboard = clipboard;
  s.appFolder = folder;
  return s;
}

}  // namespace

Session::Session(std::optional<std::string_view> prefFile, bool startNow,
                 std::shared_ptr<rt::SaleLog> saleLog)
    : program(makeServices(boxes, clipboard, folder.path(), std::move(saleLog))),
      runtime(program.runtime),
      reg(program.frmZekoFunc),
      set(program.frmWari_Settei) {
  if (prefFile) writeFile(*prefFile);
  if (startNow) start();
}

Session& Session::press(rt::Button& button) {
  runtime.press(button);
  return *this;
}

Session& Session::keypad(std::string_view keys) {
  for (const char k : keys) {
    const bool onSettings = runtime.activeScreen() == &set;
    if (k == '.') {
      press(onSettings ? set.keypad.btnDot : reg.keypad.btnDot);
    } else {
      const int d = k - '0';
      press(onSettings ? set.keypad.btnNUM[d] : reg.keypad.btnNUM[d]);
    }
  }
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

fs::path Session::prefPath() const {
  return folder.path() / "ZekoPref.txt";
}

std::optional<std::string> ReadFileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Session::file() const {
  return ReadFileBytes(prefPath()).value_or("<missing>");
}

void Session::writeFile(std::string_view bytes) const {
  std::ofstream out(prefPath(), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<rt::Box> Session::takeBoxes() {
  std::vector<rt::Box> out(boxes->log.begin() + static_cast<std::ptrdiff_t>(taken_),
                           boxes->log.end());
  taken_ = boxes->log.size();
  return out;
}

}  // namespace zeko::test

namespace zeko::rt {
// Readable failure output for box logs.
void PrintTo(const Box& box, std::ostream* os) {
  *os << "{\"" << box.text << "\", \"" << box.title << "\", icon " << static_cast<int>(box.icon)
      << ", buttons " << static_cast<int>(box.buttons) << "}";
}
}  // namespace zeko::rt
