// Side services the screens use, behind small interfaces so tests can script them and the Qt
// front end can supply the real ones.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace zeko::rt {

enum class Icon { None, Warning, Error, Information };
enum class Buttons { Ok, YesNoCancel };
// The values are the toolkit's own (Yes = 6).
enum class Answer : int { Ok = 1, Cancel = 2, Yes = 6, No = 7 };

struct Box {
  std::string text, title;
  Icon icon = Icon::None;
  Buttons buttons = Buttons::Ok;
  friend bool operator==(const Box&, const Box&) = default;
};

class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  virtual Answer show(const Box& box) = 0;  // blocks until answered
};

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  virtual void setText(const std::string& text) = 0;
  virtual std::string text() const = 0;
};

class Runtime;

// Sends keystrokes in the toolkit's notation ("^C" is Ctrl+C) to the focused control and waits
// until they are handled. The default copies a focused text box's selection on "^C".
class KeySender {
 public:
  virtual ~KeySender() = default;
  virtual void send(Runtime& runtime, std::string_view keys) = 0;
};

class EventPump {
 public:
  virtual ~EventPump() = default;
  virtual void doEvents() = 0;  // handles pending events other than operator input
};

// In-memory clipboard for headless runs.
class MemoryClipboard : public Clipboard {
 public:
  void setText(const std::string& text) override { text_ = text; }
  std::string text() const override { return text_; }

 private:
  std::string text_;
};

class DefaultKeySender : public KeySender {
 public:
  void send(Runtime& runtime, std::string_view keys) override;
};

struct Services {
  std::shared_ptr<MessageBoxes> boxes;
  std::shared_ptr<Clipboard> clipboard = std::make_shared<MemoryClipboard>();
  std::shared_ptr<KeySender> keys = std::make_shared<DefaultKeySender>();
  std::shared_ptr<EventPump> events;  // nullptr: nothing is pending headless
  std::filesystem::path appFolder;    // the folder of the running program
};

}  // namespace zeko::rt
