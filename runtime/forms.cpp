/*
 * Keeps the state of screens and controls and turns operator input into focus changes, text edits
 * and handler calls. Screens enter the runtime's list and controls their screen's list as raw
 * pointers on construction, and nothing here takes them out again, so those objects must live as
 * long as the lists are used. Input passes through dispatch, which runs one event, settles the
 * focus, ends the program on an uncaught Error and then renders; select alone bypasses it.
 * Handlers call back into screens and controls from inside that event, so after a handler returns
 * the focus or the loaded state may differ.
 */
#include "runtime/forms.h"

#include <algorithm>

#include "runtime/utf8.h"

namespace zeko::rt {

// ---------------------------------------------------------------------------------------------
// Controls

Control::Control(Screen& screen, ControlKind kind, std::string name, int index)
    : screen_(screen), kind_(kind), name_(std::move(name)), index_(index) {
  // Construction order is kept: it breaks ties between equal tab indexes and decides which button
  // Esc or an access key finds first.
  screen_.controls_.push_back(this);
}

Runtime& Control::runtime() const {
  return screen_.runtime();
}

// Const here does not mean free of effects: on a closed screen even a getter runs the Load
// handler. Once the screen is loaded this returns at once.
void Control::touch() const {
  screen_.load();
}

// Reads the state without touching, so asking never loads a screen. A control on a hidden or
// closed screen answers false.
bool Control::canTakeFocus() const {
  return (kind_ == ControlKind::TextBox || kind_ == ControlKind::Button) && state_.enabled &&
         screen_.visible_;
}

bool Control::enabled() const {
  touch();
  return state_.enabled;
}

void Control::setEnabled(bool on) {
  touch();
  if (state_.enabled == on) return;
  state_.enabled = on;
}

Frame::Frame(Screen& screen, std::string name, std::string caption)
    : Control(screen, ControlKind::Frame, std::move(name)) {
  design_.caption = std::move(caption);
  // The state starts as a copy of the design, so caption(), which does not load the screen, has
  // the text from the start.
  state_ = design_;
  tabStop = false;
}

const std::string& Frame::caption() const {
  return state_.caption;
}

Label::Label(Screen& screen, std::string name, std::string caption, int index)
    : Control(screen, ControlKind::Label, std::move(name), index) {
  design_.caption = std::move(caption);
  state_ = design_;
  tabStop = false;
}

const std::string& Label::caption() const {
  return state_.caption;
}

Button::Button(Screen& screen, std::string name, std::string caption, int index)
    : Control(screen, ControlKind::Button, std::move(name), index) {
  design_.caption = std::move(caption);
  state_ = design_;
}

const std::string& Button::caption() const {
  touch();
  return state_.caption;
}

void Button::setCaption(std::string caption) {
  touch();
  if (state_.caption == caption) return;
  state_.caption = std::move(caption);
}

char Button::accessKey() const {
  const auto& c = state_.caption;
  // Stopping one short of the end keeps c[i + 1] inside the text, also for an empty caption or a
  // final "&". For "E&xit" the match is at i = 1 and the result is 'X'.
  for (std::size_t i = 0; i + 1 < c.size(); ++i) {
    if (c[i] == '&' && c[i + 1] != '&') {
      const char k = c[i + 1];
      return (k >= 'a' && k <= 'z') ? static_cast<char>(k - 'a' + 'A') : k;
    }
  }
  return 0;
}

TextBox::TextBox(Screen& screen, std::string name, int index)
    : Control(screen, ControlKind::TextBox, std::move(name), index) {
  alignRight = true;
}

const std::string& TextBox::text() const {
  touch();
  return state_.text;
}

void TextBox::setText(std::string text) {
  touch();
  // The same text also leaves the caret and selection alone. A Change handler that sets the text
  // again therefore stops nesting once the value settles.
  if (state_.text == text) return;
  state_.text = std::move(text);
  // The caret is placed before Change runs, so the handler sees the new text with a valid caret
  // and may move it.
  state_.selStart = utf8::length(state_.text);
  state_.selLength = 0;
  if (Change) Change();
}

bool TextBox::readOnly() const {
  touch();
  return state_.readOnly;
}

void TextBox::setReadOnly(bool on) {
  touch();
  if (state_.readOnly == on) return;
  state_.readOnly = on;
}

int TextBox::selStart() const {
  touch();
  return state_.selStart;
}

int TextBox::selLength() const {
  touch();
  return state_.selLength;
}

void TextBox::setSelStart(int start) {
  touch();
  state_.selStart = std::clamp(start, 0, utf8::length(state_.text));
  // Setting the start drops the selection, so callers set the start first and the length second.
  state_.selLength = 0;
}

void TextBox::setSelLength(int length) {
  touch();
  // Keeps the selection inside the text: with five characters and the start at 3, a length of 10
  // becomes 2.
  state_.selLength = std::clamp(length, 0, utf8::length(state_.text) - state_.selStart);
}

std::string TextBox::selectedText() const {
  touch();
  return utf8::substr(state_.text, state_.selStart, state_.selLength);
}

int TextBox::length() const {
  return utf8::length(text());
}

std::string ControlName(const Control& control) {
  if (control.index() < 0) return control.name();
  return control.name() + "(" + std::to_string(control.index()) + ")";
}

// ---------------------------------------------------------------------------------------------
// Screens

Screen::Screen(Runtime& runtime, std::string name, std::string caption, Rect client)
    : runtime_(runtime), name_(std::move(name)), caption_(std::move(caption)), client_(client) {
  runtime_.screens_.push_back(this);
}

std::vector<Control*> Screen::tabOrder() const {
  std::vector<Control*> order = controls_;
  std::stable_sort(order.begin(), order.end(),
                   [](const Control* a, const Control* b) { return a->tabIndex < b->tabIndex; });
  return order;
}

void Screen::load() {
  if (loaded_) return;
  // Marked first: the Load handler uses the screen's own controls.
  loaded_ = true;
  // Copied before Load runs, so the handler's own changes are laid over the design values and not
  // wiped by them.
  for (Control* c : controls_) c->state_ = c->design_;
  if (Load) Load();
}

void Screen::show() {
  load();
  // A screen already in front gets no second Activate.
  if (visible_ && runtime_.activeScreen_ == this) return;
  const bool wasVisible = visible_;
  // Must precede the focus search below, since canTakeFocus() refuses controls of a screen that is
  // not visible.
  visible_ = true;
  runtime_.activeScreen_ = this;
  if (!wasVisible && runtime_.view_) runtime_.view_->screenShown(*this);
  // A screen that still has an active control keeps it. Otherwise the first tab stop able to take
  // the focus gets it, and its GotFocus runs before Activate.
  if (!active_) {
    for (Control* c : tabOrder()) {
      if (c->tabStop && c->canTakeFocus()) {
        runtime_.setFocus(*c);
        break;
      }
    }
  }
  if (Activate) Activate();
}

void Screen::close() {
  if (!loaded_) return;
  // Runs while the screen still counts as loaded, so the handler can read the fields. After
  // loaded_ is cleared, touching a control would load the screen again.
  if (Unload) Unload();
  const bool wasVisible = visible_;
  loaded_ = visible_ = false;
  active_ = nullptr;
  for (Control* c : controls_) c->state_ = c->design_;
  if (runtime_.activeScreen_ == this) {
    runtime_.activeScreen_ = nullptr;
    for (Screen* s : runtime_.screens_) {
      // No break: with several visible screens, the one constructed last becomes active.
      if (s->visible_) runtime_.activeScreen_ = s;
    }
  }
  if (wasVisible && runtime_.view_) runtime_.view_->screenClosed(*this);
  const bool anyVisible = std::any_of(runtime_.screens_.begin(), runtime_.screens_.end(),
                                      [](const Screen* s) { return s->visible_; });
  if (!anyVisible) {
    runtime_.services_.saleLog->ended();  // the one normal end: errors end without it
    runtime_.settleUnwritten();
    // Throws ProgramEnded, so close() does not return to its caller when the last visible screen
    // goes.
    runtime_.end();
  }
}

// ---------------------------------------------------------------------------------------------
// Runtime

Runtime::Runtime(Services services) : services_(std::move(services)) {}

Control* Runtime::focused() const {
  return activeScreen_ ? activeScreen_->active_ : nullptr;
}

Screen& Runtime::screen(std::string_view name) const {
  for (Screen* s : screens_) {
    if (s->name() == name) return *s;
  }
  throw Error(kInvalidCall);
}

std::filesystem::path Runtime::appFolder() const {
  return services_.appFolder;
}

void Runtime::dispatch(const std::function<void()>& event) {
  if (ended_ || dispatching_) return;
  dispatching_ = true;
  try {
    // The inner try is needed because end(), called in the Error handler, throws ProgramEnded; a
    // catch clause beside that handler would not receive it.
    try {
      event();
      // Inside the try because passing the focus on runs LostFocus and GotFocus handlers, which
      // can throw as well.
      passFocusFromDisabled();
    } catch (const Error& e) {
      if (unhandledError) unhandledError(e.number());
      end();
    }
  } catch (const ProgramEnded&) {
  }
  dispatching_ = false;
  if (view_ && !ended_) view_->render();
}

void Runtime::start(const std::function<void()>& startUp) {
  dispatch(startUp);
}

bool Runtime::deliver(const std::function<void()>& event) {
  // Checked here too because dispatch drops an event silently. True means the event was started,
  // even if it ended the program.
  if (ended_ || dispatching_) return false;
  dispatch(event);
  return true;
}

void Runtime::press(Button& button) {
  dispatch([&] {
    if (!button.canTakeFocus()) return;
    // Compared after the move: if the count goes from 3 to 4 while LostFocus runs, a box was shown
    // and Click is skipped.
    const std::uint64_t before = boxesShown_;
    if (focused() != &button) moveFocus(&button);
    // A box shown by the LostFocus check uses the press up.
    if (boxesShown_ != before) return;
    if (button.Click) button.Click();
  });
}

void Runtime::key(int code, bool shift) {
  dispatch([&] {
    Screen* screen = activeScreen_;
    if (!screen) return;
    Control* target = screen->active_;
    if (code == kKeyEsc) {
      for (Control* c : screen->controls_) {
        auto* b = dynamic_cast<Button*>(c);
        if (b && b->isCancel && b->state_.enabled) {
          if (b->Click) b->Click();
          return;
        }
      }
      return;
    }
    if (code == kKeyTab) {
      if (target) {
        focusNextAfter(*target, shift);
      }
      return;
    }
    if (auto* b = dynamic_cast<Button*>(target)) {
      if ((code == kKeyEnter || code == kKeySpace) && b->Click) b->Click();
      return;
    }
    if (auto* t = dynamic_cast<TextBox*>(target)) keyInto(*t, code, code == kKeySpace ? " " : "");
  });
}

void Runtime::accessKey(char letter) {
  dispatch([&] {
    if (!activeScreen_) return;
    const char wanted =
        (letter >= 'a' && letter <= 'z') ? static_cast<char>(letter - 'a' + 'A') : letter;
    for (Control* c : activeScreen_->controls_) {
      auto* b = dynamic_cast<Button*>(c);
      // A button that cannot take the focus is passed over, so a later one with the same letter
      // can still be pressed.
      if (b && b->accessKey() == wanted && b->canTakeFocus()) {
        const std::uint64_t before = boxesShown_;
        if (focused() != b) moveFocus(b);
        if (boxesShown_ == before && b->Click) b->Click();
        return;
      }
    }
  });
}

void Runtime::type(std::string_view text) {
  dispatch([&] {
    for (const std::string& ch : utf8::split(text)) {
      // The focus is looked up for each character, since a handler may move it: if "1" sends it to
      // the next box, "2" lands there. Once no text box has it, the rest is dropped.
      auto* box = dynamic_cast<TextBox*>(focused());
      if (!box) return;
      keyInto(*box, utf8::codePoint(ch), ch);
    }
  });
}

// KeyPress first, then the key's edit at the caret: a character replaces the selection, Back
// deletes it or the character before the caret.
void Runtime::keyInto(TextBox& box, int code, std::string_view ch) {
  if (box.KeyPress) box.KeyPress(code);
  // The handler may have moved the focus or closed the screen.
  if (focused() != &box || box.state_.readOnly || !box.state_.enabled) return;
  const ControlState& s = box.state_;
  // Read after KeyPress, which may have changed the text or the selection.
  int start = s.selStart, len = s.selLength;
  if (code == kKeyBack) {
    if (len == 0 && start == 0) return;
    // Back without a selection becomes a selection of the one character before the caret: "123"
    // with the caret at 2 gives start 1, length 1, text "13" and caret 1.
    if (len == 0) {
      len = 1;
      --start;
    }
    ch = {};
  } else if (code < 32) {
    return;
  }
  std::string next = utf8::substr(s.text, 0, start) + std::string(ch) +
                     utf8::substr(s.text, start + len, utf8::length(s.text));
  box.setText(std::move(next));
  // setText left the caret at the end, and Change may have replaced the text, so the position is
  // set again and clamped to what the box now holds.
  box.state_.selStart = std::clamp(start + utf8::length(ch), 0, utf8::length(box.state_.text));
  box.state_.selLength = 0;
}

void Runtime::edit(TextBox& box, std::string text, int caret) {
  dispatch([&] {
    // Tests loaded() first, as setText would otherwise load a closed screen. A refused edit is
    // still followed by render(), which lets the view show the kept text.
    if (!box.screen().loaded() || box.state_.readOnly || !box.state_.enabled) return;
    box.setText(std::move(text));
    box.state_.selStart = std::clamp(caret, 0, utf8::length(box.state_.text));
    box.state_.selLength = 0;
  });
}

void Runtime::select(TextBox& box, int start, int length) {
  // No handler follows a caret move, so this needs no dispatch and causes no render.
  if (ended_ || dispatching_ || !box.screen().loaded()) return;
  ControlState& s = box.state_;
  s.selStart = std::clamp(start, 0, utf8::length(s.text));
  s.selLength = std::clamp(length, 0, utf8::length(s.text) - s.selStart);
}

void Runtime::focus(Control& control) {
  dispatch([&] {
    if (control.canTakeFocus() && focused() != &control) moveFocus(&control);
  });
}

void Runtime::close(Screen& screen) {
  dispatch([&] { screen.close(); });
}

void Runtime::setFocus(Control& control) {
  control.touch();
  // Touching loads a screen but does not show it, so a Load handler that runs before the screen is
  // visible gets this error for its own controls.
  if (!control.canTakeFocus()) throw Error(kInvalidCall);
  if (focused() == &control) return;
  moveFocus(&control);
}

// The focus leaves first: while LostFocus runs no control holds it, so a LostFocus that moves
// the focus itself wins, and the control that was to receive it gets no GotFocus.
void Runtime::moveFocus(Control* target) {
  Screen& screen = target->screen();
  activeScreen_ = &screen;
  Control* old = screen.active_;
  screen.active_ = nullptr;
  if (auto* t = dynamic_cast<TextBox*>(old); t && t->LostFocus) t->LostFocus();
  // Either LostFocus gave the focus to another control or it closed the screen; both outcomes
  // stand.
  if (screen.active_ != nullptr || !screen.loaded_) return;
  // LostFocus may have disabled the target. The old control then gets the focus back if it still
  // can take it, without a GotFocus.
  if (!target->canTakeFocus()) {
    screen.active_ = old && old->canTakeFocus() ? old : nullptr;
    return;
  }
  screen.active_ = target;
  if (auto* t = dynamic_cast<TextBox*>(target); t && t->GotFocus) t->GotFocus();
}

// A control disabled while it held the focus passes it on once the handler is done, to the next
// control in tab order that can take it, so that several controls disabled in a row hand the
// focus over once, past all of them.
void Runtime::passFocusFromDisabled() {
  // The handlers run by each move may disable the next control too, so the search repeats, at most
  // eight times.
  for (int guard = 0; guard < 8 && activeScreen_; ++guard) {
    Control* c = activeScreen_->active_;
    if (!c || c->canTakeFocus()) return;
    focusNextAfter(*c);
    if (activeScreen_ && activeScreen_->active_ == c) {
      activeScreen_->active_ = nullptr;  // nothing else can take it
      return;
    }
  }
}

void Runtime::focusNextAfter(Control& from, bool backwards) {
  std::vector<Control*> order = from.screen().tabOrder();
  // Reversing the list lets Shift+Tab use the same forward walk.
  if (backwards) std::reverse(order.begin(), order.end());
  const auto at = std::find(order.begin(), order.end(), &from);
  if (at == order.end()) return;
  const std::size_t n = order.size();
  const auto start = static_cast<std::size_t>(at - order.begin());
  // The walk wraps and tries every other control once: among five, from position 3 it visits 4, 0,
  // 1, 2.
  for (std::size_t step = 1; step < n; ++step) {
    Control* c = order[(start + step) % n];
    if (c->tabStop && c->canTakeFocus()) {
      moveFocus(c);
      return;
    }
  }
}

Answer Runtime::msgBox(std::string_view text, std::string_view title, Icon icon, Buttons buttons) {
  ++boxesShown_;
  if (view_) view_->render();
  // With no box service a question is answered Cancel, while a plain message counts as
  // acknowledged.
  if (!services_.boxes) return buttons == Buttons::Ok ? Answer::Ok : Answer::Cancel;
  return services_.boxes->show(Box{std::string(text), std::string(title), icon, buttons});
}

// Before the last window goes, lines of the record still in memory are the operator's call:
// tried again, saved to a file, or left to the program's exit. Nothing is asked when all is
// written, so the end runs as it always did.
void Runtime::settleUnwritten() {
  if (!services_.unwrittenAtEnd) return;
  SaleLog& log = *services_.saleLog;
  // The count is read afresh after each choice, so a retry or save that leaves lines behind, or a
  // file dialog given up, brings the question back.
  for (Unwritten left = log.unwritten(); left.lines > 0; left = log.unwritten()) {
    switch (services_.unwrittenAtEnd->ask(left)) {
      case UnwrittenChoice::Retry:
        log.retry();
        break;
      case UnwrittenChoice::SaveElsewhere:
        if (const auto file = services_.unwrittenAtEnd->chooseFile(services_.appFolder /
                                                                   "売上記録-未書き込み.csv")) {
          log.saveUnwritten(*file);
        }
        break;
      case UnwrittenChoice::EndAnyway:
        return;
    }
  }
}

void Runtime::end() {
  if (!ended_) {
    // Set before the view is told, so input arriving during programEnded() is dropped. A second
    // call only throws again.
    ended_ = true;
    if (view_) view_->programEnded();
  }
  throw ProgramEnded{};
}

void Runtime::sendKeys(std::string_view keys) {
  if (services_.keys) services_.keys->send(*this, keys);
}

void Runtime::openSideWindow(Screen& screen) {
  if (view_) view_->sideWindowRequested(screen);
}

void Runtime::doEvents() {
  if (services_.events) services_.events->doEvents();
}

void DefaultKeySender::send(Runtime& runtime, std::string_view keys) {
  if (keys != "^C") return;
  // With nothing selected the clipboard keeps its contents.
  if (auto* box = dynamic_cast<TextBox*>(runtime.focused()); box && box->selLength() > 0) {
    runtime.clipboard().setText(box->selectedText());
  }
}

}  // namespace zeko::rt
