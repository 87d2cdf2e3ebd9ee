// The runtime's side services on Qt: message boxes, the system clipboard, keystrokes to the
// focused widget and the pending-event pump.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "runtime/services.h"

namespace zeko::qt {

class QtFrontEnd;

// Application-modal QMessageBox with Qt's standard buttons in Japanese (translations.h).
class QtMessageBoxes final : public rt::MessageBoxes {
 public:
  rt::Answer show(const rt::Box& box) override;
};

// 終了 with record lines unwritten: a warning box with 再試行, 別の場所に保存… and 終了する, and
// a save dialog for the second.
class QtUnwrittenAtEnd final : public rt::UnwrittenAtEnd {
 public:
  rt::UnwrittenChoice ask(const rt::Unwritten& unwritten) override;
  std::optional<std::filesystem::path> chooseFile(const std::filesystem::path& suggested) override;
};

class QtClipboard final : public rt::Clipboard {
 public:
  void setText(const std::string& text) override;
  std::string text() const override;
};

// Sends real key events to the widget of the runtime's focused control, synchronously, so the
// widget's own handling runs ("^C" copies a line edit's selection). Keys are characters, each
// optionally after "^" (Ctrl), "+" (Shift) or "%" (Alt). Keys that the runtime itself handles
// (typing, Enter, Tab) arrive while the calling handler runs, and the runtime ignores those.
class QtKeySender final : public rt::KeySender {
 public:
  // The front end whose widgets get the keys; until then nothing is sent.
  void attach(QtFrontEnd& frontEnd) { frontEnd_ = &frontEnd; }
  void send(rt::Runtime& runtime, std::string_view keys) override;

 private:
  QtFrontEnd* frontEnd_ = nullptr;
};

class QtEventPump final : public rt::EventPump {
 public:
  void doEvents() override;
};

// All of the above, for a program in appFolder.
rt::Services QtServices(std::filesystem::path appFolder, std::shared_ptr<QtKeySender> keys);

}  // namespace zeko::qt
