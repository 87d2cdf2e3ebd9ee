// The forms runtime: screens, controls, focus, events and the screens' lifecycle.
//
// What the screens do depends on the order their handlers run in, so that order is decided here
// and only here. The screens and the tests lean on these habits of the runtime:
//
// A press takes the focus first. Pressing a button moves the focus onto it before anything else,
// so the field being left runs its LostFocus check; only then does the button's Click run.
//
// A warning uses the press up. If a message box appears while the focus moves to a pressed
// button, the operator has answered a question instead of pressing: Click is skipped.
//
// Keys go where the focus is. Enter and Space click a focused button; every other key reaches
// the focused text box's KeyPress, and printable characters then replace its selection.
//
// Esc stays where it is. Esc clicks the screen's cancel button but leaves the focus alone, so no
// LostFocus check runs on the way.
//
// Code changes run their events at once. setFocus() runs LostFocus and GotFocus, and setText()
// with a new value runs Change, before they return; the same text again runs nothing. Enabling,
// captions and read-only never raise an event. When a handler disables the control it is
// focused on, the focus moves to the next one in tab order once the handler is done.
//
// Touching a screen loads it. Any use of a control whose screen is closed first brings that screen
// in, unseen, with its Load; show() does the same when needed, then Activate as it comes up.
//
// Closing forgets the controls, not the screen. close() runs Unload and puts every control back
// to its design state; the screen object and its members stay for the next load.
//
// The last window out ends the program, even with hidden screens still loaded.
//
// One event at a time. Handlers never overlap: what a handler causes runs nested inside it, a
// box blocks until answered, and input that arrives while a handler is running is dropped.
//
// end() stops at once: it throws ProgramEnded through every running handler up to the dispatch
// boundary. An error no trap caught travels to the same boundary, where unhandledError reports
// it and the program ends.
//
// The front end (runtime/qt) only reports what the operator did (press(), key(), type(), edit(),
// focus(), close()) and draws what View tells it; it makes no decision of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/error.h"
#include "runtime/files.h"
#include "runtime/services.h"

namespace zeko::rt {

class Runtime;
class Screen;
class Frame;

// Places and sizes are in twips (15 twips make one pixel at 96 DPI).
struct Rect {
  int left = 0, top = 0, width = 0, height = 0;
};

struct Font {
  std::string family;  // empty: the screen's default font
  double points = 0;   // 0: the screen's default size
};

struct Color {
  std::uint8_t red = 0, green = 0, blue = 0;
  friend bool operator==(Color, Color) = default;
};

enum class ControlKind { Frame, Label, TextBox, Button };

// Key codes as the KeyPress handlers see them.
enum KeyCode : int { kKeyBack = 8, kKeyTab = 9, kKeyEnter = 13, kKeyEsc = 27, kKeySpace = 32 };

// What a control looks like and holds; put back to its design value when the screen closes.
struct ControlState {
  std::string caption;  // frames, labels and buttons
  std::string text;     // text boxes
  bool enabled = true;
  bool readOnly = false;
  int selStart = 0;  // caret position, in characters
  int selLength = 0;
};

class Control {
 public:
  Control(Screen& screen, ControlKind kind, std::string name, int index = -1);
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;
  virtual ~Control() = default;

  Screen& screen() const { return screen_; }
  ControlKind kind() const { return kind_; }
  const std::string& name() const { return name_; }
  int index() const { return index_; }  // -1 outside a control array

  // Design properties, set once by the screen's layout.
  Rect place;                  // relative to the container
  Frame* container = nullptr;  // nullptr: the screen
  Font font;
  int tabIndex = 0;
  bool tabStop = true;
  std::optional<Color> foreColor, backColor;
  bool wordWrap = false, alignRight = false, autoSize = false;
  // What a screen reader says for the control; a field is named by the label beside it.
  std::string accessibleName;

  bool canTakeFocus() const;  // a text box or button, enabled, tab stop ignored

  bool enabled() const;
  void setEnabled(bool on);

  // Design value of the state; the layout writes it, the runtime restores it on close.
  ControlState& design() { return design_; }

 protected:
  friend class Runtime;
  friend class Screen;
  Runtime& runtime() const;
  void touch() const;  // touching a screen loads it

  Screen& screen_;
  ControlKind kind_;
  std::string name_;
  int index_;
  ControlState design_, state_;
};

class Frame : public Control {
 public:
  Frame(Screen& screen, std::string name, std::string caption);
  const std::string& caption() const;
};

class Label : public Control {
 public:
  Label(Screen& screen, std::string name, std::string caption, int index = -1);
  const std::string& caption() const;
};

class Button : public Control {
 public:
  Button(Screen& screen, std::string name, std::string caption, int index = -1);
  const std::string& caption() const;  // "&" marks the access key
  void setCaption(std::string caption);
  char accessKey() const;  // the character after "&", upper case; 0 if none

  std::function<void()> Click;
  bool isCancel = false;  // the screen's cancel button, pressed by Esc
};

class TextBox : public Control {
 public:
  TextBox(Screen& screen, std::string name, int index = -1);

  const std::string& text() const;
  void setText(std::string text);  // runs Change when it differs; the caret goes to the end
  bool readOnly() const;
  void setReadOnly(bool on);
  int selStart() const;
  int selLength() const;
  void setSelStart(int start);
  void setSelLength(int length);
  std::string selectedText() const;
  int length() const;  // in characters

  std::function<void()> GotFocus, LostFocus, Change;
  std::function<void(int code)> KeyPress;
};

// How logs, tests and the front end's object names spell a control: "btnNUM(6)" for an element
// of a control array, the bare name otherwise.
std::string ControlName(const Control& control);

// A control array: one name, an index from First to Last; one handler serves the whole array.
template <class T, int First, int Last>
class ControlArray {
 public:
  template <class Make>
  explicit ControlArray(Make make) {
    items_.reserve(Last - First + 1);
    for (int i = First; i <= Last; ++i) items_.push_back(make(i));
  }
  T& operator[](int index) {
    if (index < First || index > Last) throw Error(kSubscriptOutOfRange);
    return *items_[static_cast<std::size_t>(index - First)];
  }
  static constexpr int first() { return First; }
  static constexpr int last() { return Last; }
  auto begin() { return items_.begin(); }
  auto end() { return items_.end(); }

 private:
  std::vector<std::unique_ptr<T>> items_;
};

class Screen {
 public:
  Screen(Runtime& runtime, std::string name, std::string caption, Rect client);
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;
  virtual ~Screen() = default;

  Runtime& runtime() const { return runtime_; }
  const std::string& name() const { return name_; }
  const std::string& caption() const { return caption_; }
  const Rect& client() const { return client_; }  // design position and client-area size
  Font defaultFont;

  bool loaded() const { return loaded_; }
  bool visible() const { return visible_; }
  void load();   // hidden; nothing if already loaded
  void show();   // loads when needed, then Activate
  void close();  // Unload; may end the program; nothing if not loaded

  Control* activeControl() const { return active_; }
  const std::vector<Control*>& controls() const { return controls_; }
  std::vector<Control*> tabOrder() const;  // controls sorted by tab index

  std::function<void()> Load, Activate, Unload;

 private:
  friend class Control;
  friend class Runtime;
  Runtime& runtime_;
  std::string name_, caption_;
  Rect client_;
  bool loaded_ = false, visible_ = false;
  Control* active_ = nullptr;
  std::vector<Control*> controls_;
};

// What the front end is told. The runtime calls render() after each input it dispatched and
// before each message box, so the windows show the state the operator must answer.
class View {
 public:
  virtual ~View() = default;
  virtual void screenShown(Screen& screen) = 0;
  virtual void screenClosed(Screen& screen) = 0;
  virtual void render() = 0;
  virtual void programEnded() = 0;
  // A screen asks for the window the program keeps beside it (the sales record), which the
  // screens do not know; a view without one does nothing.
  virtual void sideWindowRequested(Screen& /*screen*/) {}
};

struct ProgramEnded {};

class Runtime {
 public:
  explicit Runtime(Services services);
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // --- input from the operator (the front end or a test script) ---
  void start(const std::function<void()>& startUp);  // runs the start-up as the first event
  void press(Button& button);                        // takes the focus first
  void key(int code, bool shift = false);            // Tab and Shift+Tab move the focus
  void accessKey(char letter);       // Alt+letter presses the button with that access key
  void type(std::string_view text);  // characters typed into the focused text box
  void edit(TextBox& box, std::string text, int caret);  // an edit made by the widget itself
  void select(TextBox& box, int start, int length);      // the operator moved caret or selection
  void focus(Control& control);  // a click into a field, or focus from the window system
  void close(Screen& screen);    // the window's close box
  // An event of the program's own from outside the screens (another window's request), under
  // the same rules as the operator's input; false when it could not run (a handler is running,
  // or the program has ended).
  bool deliver(const std::function<void()>& event);

  // --- operations for the handlers ---
  void setFocus(Control& control);  // raises 5 for a control that cannot take the focus
  Answer msgBox(std::string_view text, std::string_view title, Icon icon,
                Buttons buttons = Buttons::Ok);
  [[noreturn]] void end();
  void sendKeys(std::string_view keys);  // "^C": Ctrl+C to the focused control, waits
  void openSideWindow(Screen& screen);   // the view's window beside the screen, if it has one
  void doEvents();
  std::filesystem::path appFolder() const;
  Files& files() { return files_; }
  Clipboard& clipboard() { return *services_.clipboard; }
  SaleLog& saleLog() { return *services_.saleLog; }

  // --- state ---
  bool ended() const { return ended_; }
  Screen* activeScreen() const { return activeScreen_; }
  Control* focused() const;
  std::uint64_t boxesShown() const { return boxesShown_; }
  const std::vector<Screen*>& screens() const { return screens_; }
  // The screen of that name, so that screens can show each other without knowing each other's
  // class. Raises 5 when there is none.
  Screen& screen(std::string_view name) const;

  void setView(View* view) { view_ = view; }
  // Reports an error no trap caught; the program ends after it.
  std::function<void(int number)> unhandledError;

 private:
  friend class Screen;
  friend class Control;
  void dispatch(const std::function<void()>& event);
  void keyInto(TextBox& box, int code, std::string_view ch);
  void moveFocus(Control* target);
  void focusNextAfter(Control& from, bool backwards = false);
  void passFocusFromDisabled();
  void settleUnwritten();

  Services services_;
  Files files_;
  View* view_ = nullptr;
  std::vector<Screen*> screens_;
  Screen* activeScreen_ = nullptr;
  bool ended_ = false, dispatching_ = false;
  std::uint64_t boxesShown_ = 0;
};

}  // namespace zeko::rt
