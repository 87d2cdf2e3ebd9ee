// Side services the screens use, behind small interfaces so tests can script them and the Qt
// front end can supply the real ones.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// Which of the register's two tax keys added the tax: 税込 the standard rate, 軽減 the reduced.
enum class TaxKind { None, Standard, Reduced };

// How the record names the kind: "標準", "軽減", or "" when no tax was added.
constexpr std::string_view TaxKindName(TaxKind kind) {
  switch (kind) {
    case TaxKind::Standard:
      return "標準";
    case TaxKind::Reduced:
      return "軽減";
    case TaxKind::None:
      break;
  }
  return "";
}

// What the register tells the sales record about one registration: the screen's own texts.
struct SaleRecordEntry {
  std::string keyed;                // the sales text before quantity, discount or tax changed it
  std::string quantity;             // the quantity applied; "" when none was
  std::string discountRate;         // "" when no discount was applied
  int preset = 0;                   // 1 to 3 for a fixed-rate button, 0 for a typed rate
  std::string taxRate;              // the percentage when a tax key was applied, else ""
  TaxKind taxKind = TaxKind::None;  // which key: the rate taxRate names is standard or reduced
  std::string amount, total;        // the amount registered and 合計金額 after it
};

// Lines of the sales record that are still only in memory: how many, why they could not be
// written ("書き込みが許可されていません"), and where they should have gone.
struct Unwritten {
  std::size_t lines = 0;
  std::string reason;
  std::filesystem::path folder;
  friend bool operator==(const Unwritten&, const Unwritten&) = default;
};

// Hears of each event the sales record keeps. The default hears nothing, so a run without a
// record (the tests, a benchmark) behaves as before.
class SaleLog {
 public:
  virtual ~SaleLog() = default;
  virtual void started() {}
  virtual void registered(const SaleRecordEntry&) {}
  virtual void cleared(std::string_view /*clearedTotal*/) {}
  virtual void ended() {}
  // What the record has to tell the operator once the start-up screen is up (it could not write
  // its first line, lines were saved elsewhere at an earlier end); shown in order.
  virtual std::vector<Box> startNotices() { return {}; }
  // The lines not yet written; retry() tries them again, saveUnwritten() writes them to a file
  // of the operator's choice. Both return whether none are left unwritten.
  virtual Unwritten unwritten() const { return {}; }
  virtual bool retry() { return true; }
  virtual bool saveUnwritten(const std::filesystem::path& /*file*/) { return true; }
};

// What the operator does about unwritten lines when the program is about to end.
enum class UnwrittenChoice { Retry, SaveElsewhere, EndAnyway };

// Asks it: a box with the three choices, then for SaveElsewhere the file to save to (nullopt
// when the operator backed out). Without this service the program ends as it always did, and
// whatever is unwritten is the program's own business at exit.
class UnwrittenAtEnd {
 public:
  virtual ~UnwrittenAtEnd() = default;
  virtual UnwrittenChoice ask(const Unwritten& unwritten) = 0;
  virtual std::optional<std::filesystem::path> chooseFile(
      const std::filesystem::path& suggested) = 0;
};

struct Services {
  std::shared_ptr<MessageBoxes> boxes;
  std::shared_ptr<Clipboard> clipboard = std::make_shared<MemoryClipboard>();
  std::shared_ptr<KeySender> keys = std::make_shared<DefaultKeySender>();
  std::shared_ptr<EventPump> events;  // nullptr: nothing is pending headless
  std::filesystem::path appFolder;    // the folder of the running program
  std::shared_ptr<SaleLog> saleLog = std::make_shared<SaleLog>();
  std::shared_ptr<UnwrittenAtEnd> unwrittenAtEnd;  // nullptr: the end asks nothing
};

}  // namespace zeko::rt
