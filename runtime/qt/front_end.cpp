#include "runtime/qt/front_end.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QObject>
#include <QPalette>
#include <QPushButton>
#include <QThread>
#include <QWidget>
#include <cmath>
#include <utility>

#include "runtime/qt/field_accessible.h"
#include "runtime/qt/fonts.h"

namespace zeko::qt {

namespace {

QString ToQString(const std::string& utf8) {
  return QString::fromStdString(utf8);
}

std::string TitleNote(const std::map<const rt::Screen*, std::string>& notes,
                      const rt::Screen& screen) {
  const auto it = notes.find(&screen);
  return it == notes.end() ? std::string() : it->second;
}

QRect ToQRect(const rt::Rect& r) {
  return {ToPixels(r.left), ToPixels(r.top), ToPixels(r.width), ToPixels(r.height)};
}

QColor ToQColor(rt::Color c) {
  return {c.red, c.green, c.blue};
}

// Preferences, not restrictions: no "Only" hint, so an input method may still send anything.
constexpr Qt::InputMethodHints kFieldInputHints =
    Qt::ImhPreferNumbers | Qt::ImhPreferLatin | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase;

// The runtime counts characters (code points); QString positions count UTF-16 units.
int ToChars(const QString& text, int units) {
  int chars = 0;
  for (int i = 0; i < units && i < static_cast<int>(text.size()); ++i) {
    if (!text.at(i).isLowSurrogate()) ++chars;
  }
  return chars;
}

int ToUnits(const QString& text, int chars) {
  int units = 0;
  const int size = static_cast<int>(text.size());
  for (; chars > 0 && units < size; --chars) {
    const bool pair =
        text.at(units).isHighSurrogate() && units + 1 < size && text.at(units + 1).isLowSurrogate();
    units += pair ? 2 : 1;
  }
  return units;
}

// What a screen reader says for a control: the name the screen gave it (a field is named by its
// label), else its caption as the operator reads it, without the access-key "&". A frame without
// a caption is named by the labels inside it, so the group around the total is "合計金額".
QString SpokenName(const rt::Control& control) {
  if (!control.accessibleName.empty()) return ToQString(control.accessibleName);
  std::string caption;
  switch (control.kind()) {
    case rt::ControlKind::Frame:
      caption = static_cast<const rt::Frame&>(control).caption();
      if (caption.empty()) {
        for (const rt::Control* other : control.screen().controls()) {
          if (other->container != &control || other->kind() != rt::ControlKind::Label) continue;
          if (!caption.empty()) caption += ' ';
          caption += static_cast<const rt::Label&>(*other).caption();
        }
      }
      break;
    case rt::ControlKind::Label:
      caption = static_cast<const rt::Label&>(control).caption();
      break;
    case rt::ControlKind::Button:
      caption = static_cast<const rt::Button&>(control).caption();
      break;
    case rt::ControlKind::TextBox:
      break;
  }
  QString name = ToQString(caption);
  // "&&" is a literal "&"; a single "&" only marks the access key.
  for (qsizetype i = 0; i < name.size(); ++i) {
    if (name.at(i) == u'&') name.remove(i, 1);
  }
  return name;
}

void SetSpokenName(QWidget& widget, const rt::Control& control) {
  const QString name = SpokenName(control);
  if (widget.accessibleName() != name) widget.setAccessibleName(name);
}

void SetCaption(QPushButton& button, const QString& caption) {
  button.setText(caption);
  // setText registers the "&" letter as a Qt shortcut, which would click the button behind the
  // runtime's back; Alt+letter reaches the runtime as a key instead. The underline stays.
  button.setShortcut(QKeySequence());
}

// An auto-size label fits its caption. A right-aligned one keeps its right edge, so it stays
// flush against the field it names whatever the substitute font's widths.
void FitLabel(QLabel& label, const rt::Control& control) {
  const QRect design = ToQRect(control.place);
  if (!control.autoSize) {
    label.setGeometry(design);
    return;
  }
  QSize size = label.wordWrap() ? QSize(design.width(), label.heightForWidth(design.width()))
                                : label.sizeHint();
  const int left = control.alignRight ? design.right() + 1 - size.width() : design.left();
  label.setGeometry(left, design.top(), size.width(), size.height());
}

void ApplyColors(QWidget& widget, const rt::Control& control) {
  if (!control.foreColor && !control.backColor) return;
  QPalette palette = widget.palette();
  if (control.foreColor) {
    const QColor color = ToQColor(*control.foreColor);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
      palette.setColor(role, color);
    }
  }
  if (control.backColor) {
    const QColor color = ToQColor(*control.backColor);
    for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button}) {
      palette.setColor(role, color);
    }
    widget.setAutoFillBackground(true);
  }
  widget.setPalette(palette);
}

// A screen's window is a bare QWidget, which Qt's accessibility reports as a "filler" inside the
// application; a screen reader announces a window by its role, so it is a window here.
constexpr const char* kScreenProperty = "zekoScreen";

QAccessibleInterface* ScreenWindowAccessible(const QString& className, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  if (className != QLatin1String("QWidget") || !widget || !widget->isWindow() ||
      !widget->property(kScreenProperty).toBool()) {
    return nullptr;
  }
  return new QAccessibleWidget(widget, QAccessible::Window);
}

void QuitApplication() {
  // Before exec() there is no loop to leave yet: leave the first one that starts.
  if (QThread::currentThread()->loopLevel() > 0) {
    QCoreApplication::exit(0);
  } else {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
  }
}

class RenderGuard {
 public:
  explicit RenderGuard(bool& flag) : flag_(flag), old_(flag) { flag_ = true; }
  ~RenderGuard() { flag_ = old_; }
  RenderGuard(const RenderGuard&) = delete;
  RenderGuard& operator=(const RenderGuard&) = delete;

 private:
  bool& flag_;
  bool old_;
};

}  // namespace

int ToPixels(int twips) {
  return static_cast<int>(std::lround(twips / 15.0));
}

// Hands every event of the front end's widgets to QtFrontEnd::filter.
class QtFrontEnd::Input final : public QObject {
  Q_OBJECT

 public:
  explicit Input(QtFrontEnd& frontEnd) : frontEnd_(frontEnd) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    return frontEnd_.filter(watched, event);
  }

 private:
  QtFrontEnd& frontEnd_;
};

QtFrontEnd::QtFrontEnd(rt::Runtime& runtime)
    : ended(QuitApplication), runtime_(runtime), input_(std::make_unique<Input>(*this)) {
  InstallFontSubstitutes();
  static const bool accessibleWindows = [] {
    QAccessible::installFactory(ScreenWindowAccessible);
    QAccessible::installFactory(FieldAccessibleFactory);  // Qt 6.4's line edit hangs a reader
    return true;
  }();
  (void)accessibleWindows;
  // The runtime decides when the program ends: a message box closed while no screen is shown
  // (at start-up) must not quit the application.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    QGuiApplication::setQuitOnLastWindowClosed(false);
  }
  runtime_.setView(this);
}

QtFrontEnd::~QtFrontEnd() {
  runtime_.setView(nullptr);
  RenderGuard guard(rendering_);
  for (auto& [screen, window] : windows_) destroy(window);
  windows_.clear();
  for (const QPointer<QWidget>& widget : closed_) delete widget.data();
}

QWidget* QtFrontEnd::window(const rt::Screen& screen) const {
  const auto it = windows_.find(&screen);
  return it == windows_.end() ? nullptr : it->second.window.data();
}

QWidget* QtFrontEnd::widget(const rt::Control& control) const {
  const auto it = windows_.find(&control.screen());
  if (it == windows_.end()) return nullptr;
  const auto found = it->second.widgets.find(&control);
  return found == it->second.widgets.end() ? nullptr : found->second;
}

void QtFrontEnd::screenShown(rt::Screen& screen) {
  RenderGuard guard(rendering_);
  if (QWidget* existing = window(screen)) {
    existing->show();
    existing->raise();
    existing->activateWindow();
    return;
  }
  Window& window = windows_[&screen];
  window.screen = &screen;
  auto* top = new QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                       Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  window.window = top;
  top->setObjectName(ToQString(screen.name()));
  top->setProperty(kScreenProperty, true);
  top->setWindowTitle(ToQString(screen.caption() + TitleNote(titleNotes_, screen)));
  top->setFont(ToQFont({}, screen.defaultFont));
  top->setFocusPolicy(Qt::NoFocus);
  // The layout is absolute, so the window keeps its designed client size.
  const QRect client = ToQRect(screen.client());
  top->setFixedSize(client.size());
  top->move(client.topLeft());
  top->installEventFilter(input_.get());
  targets_[top] = {&screen, nullptr};

  // Frames first, each after its own container: a control created later lies above, so the
  // buttons placed over a frame without belonging to it stay on top and take the clicks.
  std::vector<rt::Control*> pending;
  for (rt::Control* control : screen.controls()) {
    if (control->kind() == rt::ControlKind::Frame) pending.push_back(control);
  }
  while (!pending.empty()) {
    const auto before = pending.size();
    std::erase_if(pending, [&](rt::Control* frame) {
      if (frame->container && !window.widgets.count(frame->container)) return false;
      build(window, *frame);
      return true;
    });
    if (pending.size() == before) break;  // a frame inside a frame that is not on the screen
  }
  for (rt::Control* control : screen.controls()) {
    if (control->kind() != rt::ControlKind::Frame) build(window, *control)->raise();
  }

  syncState(window);
  top->show();
  top->activateWindow();
  syncFocus(window);
  syncSelection(window);
}

QWidget* QtFrontEnd::build(Window& window, rt::Control& control) {
  QWidget* parent = window.window.data();
  if (control.container) {
    const auto it = window.widgets.find(control.container);
    if (it != window.widgets.end()) parent = it->second;
  }
  QWidget* widget = nullptr;
  switch (control.kind()) {
    case rt::ControlKind::Frame:
      widget = new QGroupBox(parent);
      break;
    case rt::ControlKind::Label: {
      auto* label = new QLabel(parent);
      label->setTextFormat(Qt::PlainText);
      // A label wraps its caption within its width; only an auto-size label without word wrap
      // grows sideways on one line instead.
      label->setWordWrap(control.wordWrap || !control.autoSize);
      label->setAlignment(Qt::AlignTop | (control.alignRight ? Qt::AlignRight : Qt::AlignLeft));
      widget = label;
      break;
    }
    case rt::ControlKind::TextBox: {
      auto* edit = new QLineEdit(parent);
      edit->setAlignment(Qt::AlignVCenter | (control.alignRight ? Qt::AlignRight : Qt::AlignLeft));
      // Amounts and rates: an input method switched to Japanese should still give "1000", not
      // full-width "１０００". Only hints: whatever arrives is typed, the screens check it.
      edit->setInputMethodHints(kFieldInputHints);
      connectTextBox(*edit, static_cast<rt::TextBox&>(control));
      widget = edit;
      break;
    }
    case rt::ControlKind::Button: {
      auto* button = new QPushButton(parent);
      // Enter goes to the runtime, which clicks the focused button; no default button.
      button->setAutoDefault(false);
      button->setDefault(false);
      // Mouse, Space and the access key never reach Qt's click (see filter()); what still
      // clicks is a screen reader's press action, and that is the operator's press too.
      QObject::connect(button, &QPushButton::clicked, button, [this, button, &control] {
        if (!targets_.count(button)) return;
        forward([&] { runtime_.press(static_cast<rt::Button&>(control)); });
      });
      widget = button;
      break;
    }
  }
  widget->setObjectName(ToQString(rt::ControlName(control)));
  // Qt never moves the focus by itself: a click or Tab goes to the runtime, render() follows it.
  widget->setFocusPolicy(Qt::NoFocus);
  widget->setFont(ToQFont(control.font, control.screen().defaultFont));
  widget->setGeometry(ToQRect(control.place));
  ApplyColors(*widget, control);
  SetSpokenName(*widget, control);
  widget->installEventFilter(input_.get());
  window.widgets[&control] = widget;
  targets_[widget] = {&control.screen(), &control};
  return widget;
}

void QtFrontEnd::connectTextBox(QLineEdit& edit, rt::TextBox& box) {
  QObject::connect(&edit, &QLineEdit::textEdited, &edit,
                   [this, &edit, &box] { reportEdit(edit, box); });
  QObject::connect(&edit, &QLineEdit::cursorPositionChanged, &edit,
                   [this, &edit, &box] { reportSelection(edit, box); });
  QObject::connect(&edit, &QLineEdit::selectionChanged, &edit,
                   [this, &edit, &box] { reportSelection(edit, box); });
}

void QtFrontEnd::reportEdit(QLineEdit& edit, rt::TextBox& box) {
  if (rendering_ || !targets_.count(&edit)) return;
  const QString text = edit.text();
  forward([&] { runtime_.edit(box, text.toStdString(), ToChars(text, edit.cursorPosition())); });
}

void QtFrontEnd::reportSelection(QLineEdit& edit, rt::TextBox& box) {
  if (rendering_ || !targets_.count(&edit)) return;
  const QString text = edit.text();
  // A native edit reports its caret with the new text; until then the runtime has the old one.
  if (text.toStdString() != box.text()) return;
  int start = edit.cursorPosition(), end = start;
  if (edit.hasSelectedText()) {
    start = edit.selectionStart();
    end = edit.selectionEnd();
  }
  const int startChars = ToChars(text, start), lengthChars = ToChars(text, end) - startChars;
  if (startChars == box.selStart() && lengthChars == box.selLength()) return;
  forward([&] { runtime_.select(box, startChars, lengthChars); });
}

void QtFrontEnd::screenClosed(rt::Screen& screen) {
  const auto it = windows_.find(&screen);
  if (it == windows_.end()) return;
  RenderGuard guard(rendering_);
  destroy(it->second);
  windows_.erase(it);
}

void QtFrontEnd::destroy(Window& window) {
  for (const auto& [control, widget] : window.widgets) targets_.erase(widget);
  window.widgets.clear();
  if (QWidget* top = window.window.data()) {
    targets_.erase(top);
    top->hide();
    // The close often comes from inside an event of this very window (the exit button).
    top->deleteLater();
    closed_.push_back(top);
  }
  std::erase_if(closed_, [](const QPointer<QWidget>& widget) { return widget.isNull(); });
}

void QtFrontEnd::programEnded() {
  {
    RenderGuard guard(rendering_);
    for (auto& [screen, window] : windows_) destroy(window);
    windows_.clear();
  }
  if (ended) ended();
}

void QtFrontEnd::render() {
  {
    RenderGuard guard(rendering_);
    for (auto& [screen, window] : windows_) {
      if (window.window && screen->loaded()) sync(window);
    }
  }
  if (rendered) rendered();
}

void QtFrontEnd::setSideWindow(const rt::Screen& screen, std::function<void()> open) {
  sideScreen_ = &screen;
  openSide_ = std::move(open);
}

void QtFrontEnd::sideWindowRequested(rt::Screen& screen) {
  if (&screen == sideScreen_ && openSide_) sideRequested_ = true;
}

// The side window is the front end's own, not the runtime's: opening it is no input to the screen.
bool QtFrontEnd::sideWindowEvent(const rt::Screen& screen, const rt::Control* control,
                                 QEvent& event) {
  if (&screen != sideScreen_ || !openSide_) return false;
  if (event.type() == QEvent::KeyPress) {
    const auto& key = static_cast<const QKeyEvent&>(event);
    if (key.key() != Qt::Key_F2 || key.modifiers() != Qt::NoModifier) return false;
    openSide_();
    return true;
  }
  if (event.type() != QEvent::ContextMenu) return false;
  const auto& request = static_cast<const QContextMenuEvent&>(event);
  QWidget* top = window(screen);
  if (!top) return false;
  // A button passes the request on to its window: what counts is what lies under the pointer.
  // Fields keep the line edit's own menu; buttons have none.
  const rt::Control* under = control;
  for (QWidget* w = top->childAt(top->mapFromGlobal(request.globalPos())); w && w != top;
       w = w->parentWidget()) {
    const auto it = targets_.find(w);
    if (it != targets_.end()) {
      under = it->second.control;
      break;
    }
  }
  if (under &&
      (under->kind() == rt::ControlKind::TextBox || under->kind() == rt::ControlKind::Button)) {
    return false;
  }
  // popup(), not exec(): no nested event loop under the runtime.
  auto* menu = new QMenu(top);
  menu->setObjectName("zekoBackgroundMenu");
  menu->setAttribute(Qt::WA_DeleteOnClose);
  QAction* open = menu->addAction(QStringLiteral("売上記録を開く\tF2"));
  QObject::connect(open, &QAction::triggered, top, [this] {
    if (openSide_) openSide_();
  });
  menu->popup(request.globalPos());
  return true;
}

// State first (a control may be enabled and focused by the same handler), then the focus, then
// the caret: moving Qt's focus clears the selection of the line edit that loses it.
void QtFrontEnd::sync(Window& window) {
  syncState(window);
  syncFocus(window);
  syncSelection(window);
}

void QtFrontEnd::setTitleNote(const rt::Screen& screen, std::string note) {
  if (note.empty()) {
    titleNotes_.erase(&screen);
  } else {
    titleNotes_[&screen] = std::move(note);
  }
  // Only the title: the controls may be in the middle of a handler's changes.
  const auto it = windows_.find(&screen);
  if (it == windows_.end() || !it->second.window) return;
  const QString title = ToQString(screen.caption() + TitleNote(titleNotes_, screen));
  if (it->second.window->windowTitle() != title) it->second.window->setWindowTitle(title);
}

void QtFrontEnd::syncState(Window& window) {
  QWidget& top = *window.window;
  const QString title =
      ToQString(window.screen->caption() + TitleNote(titleNotes_, *window.screen));
  if (top.windowTitle() != title) top.setWindowTitle(title);
  for (rt::Control* each : window.screen->controls()) {
    const auto found = window.widgets.find(each);
    if (found == window.widgets.end()) continue;
    rt::Control& control = *each;
    QWidget* widget = found->second;
    switch (control.kind()) {
      case rt::ControlKind::Frame: {
        auto& frame = static_cast<QGroupBox&>(*widget);
        const QString caption = ToQString(static_cast<rt::Frame&>(control).caption());
        if (frame.title() != caption) frame.setTitle(caption);
        break;
      }
      case rt::ControlKind::Label: {
        auto& label = static_cast<QLabel&>(*widget);
        const QString caption = ToQString(static_cast<rt::Label&>(control).caption());
        if (label.text() != caption) {
          label.setText(caption);
          FitLabel(label, control);
        }
        break;
      }
      case rt::ControlKind::TextBox: {
        auto& edit = static_cast<QLineEdit&>(*widget);
        auto& box = static_cast<rt::TextBox&>(control);
        const QString text = ToQString(box.text());
        if (edit.text() != text) edit.setText(text);
        if (edit.isReadOnly() != box.readOnly()) edit.setReadOnly(box.readOnly());
        break;
      }
      case rt::ControlKind::Button: {
        auto& button = static_cast<QPushButton&>(*widget);
        const QString caption = ToQString(static_cast<rt::Button&>(control).caption());
        if (button.text() != caption) SetCaption(button, caption);
        break;
      }
    }
    if (widget->isEnabled() != control.enabled()) widget->setEnabled(control.enabled());
    SetSpokenName(*widget, control);  // the preset buttons' captions come from the file
  }
}

void QtFrontEnd::syncFocus(Window& window) {
  QWidget& top = *window.window;
  rt::Control* focused = runtime_.focused();
  QWidget* target = nullptr;
  if (focused && &focused->screen() == window.screen) {
    const auto it = window.widgets.find(focused);
    if (it != window.widgets.end()) target = it->second;
  }
  QWidget* current = top.focusWidget();
  if (target && current != target) {
    target->setFocus(Qt::OtherFocusReason);
    // The focused button shows its focus frame, as after keyboard navigation: Enter and Space
    // act on it, so the operator must see which one it is. Qt clears this on a non-Tab focus.
    top.setAttribute(Qt::WA_KeyboardFocusChange);
  } else if (!target && current) {
    current->clearFocus();
  }
}

void QtFrontEnd::syncSelection(Window& window) {
  for (auto& [control, widget] : window.widgets) {
    if (control->kind() != rt::ControlKind::TextBox) continue;
    auto& edit = static_cast<QLineEdit&>(*widget);
    const auto& box = static_cast<const rt::TextBox&>(*control);
    const QString text = edit.text();
    const int start = ToUnits(text, box.selStart());
    const int end = ToUnits(text, box.selStart() + box.selLength());
    if (start == end) {
      if (edit.hasSelectedText() || edit.cursorPosition() != start) edit.setCursorPosition(start);
    } else if (!edit.hasSelectedText() || edit.selectionStart() != start ||
               edit.selectionEnd() != end) {
      edit.setSelection(start, end - start);
    }
  }
}

template <class Report>
void QtFrontEnd::forward(Report&& report) {
  if (rendering_ || runtime_.ended()) return;
  report();
  // The runtime renders after what it dispatched; input it ignored (while a handler runs) left
  // the widget out of step, so put it back in any case. render() compares, so this is cheap.
  if (!runtime_.ended()) render();
  // Outside the runtime's event, where F2 opens it too: the window may read the screens freely.
  if (std::exchange(sideRequested_, false) && !runtime_.ended() && openSide_) openSide_();
}

bool QtFrontEnd::filter(QObject* watched, QEvent* event) {
  if (rendering_) return false;
  const auto it = targets_.find(watched);
  if (it == targets_.end()) return false;
  rt::Screen& screen = *it->second.screen;
  rt::Control* control = it->second.control;
  if (sideWindowEvent(screen, control, *event)) return true;

  switch (event->type()) {
    case QEvent::Close:
      if (control) return false;
      // The close box asks; the runtime closes the screen (or not) and calls screenClosed.
      event->ignore();
      forward([&] { runtime_.close(screen); });
      return true;

    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      if (!control) return false;
      const auto& mouse = static_cast<const QMouseEvent&>(*event);
      if (control->kind() == rt::ControlKind::Button) {
        // Swallowed: Qt's own click would be a second one, and on the release.
        if (mouse.button() == Qt::LeftButton) {
          forward([&] { runtime_.press(static_cast<rt::Button&>(*control)); });
        }
        return true;
      }
      if (control->kind() == rt::ControlKind::TextBox) {
        if (runtime_.focused() != control) forward([&] { runtime_.focus(*control); });
        // Where the runtime let the focus in, the line edit places the caret itself.
        return runtime_.focused() != control;
      }
      return false;
    }
    case QEvent::MouseButtonRelease:
      return control && control->kind() == rt::ControlKind::Button;

    case QEvent::KeyPress:
      return keyPress(static_cast<const QKeyEvent&>(*event));

    default:
      return false;
  }
}

bool QtFrontEnd::keyPress(const QKeyEvent& event) {
  const Qt::KeyboardModifiers modifiers = event.modifiers();
  const bool shift = modifiers.testFlag(Qt::ShiftModifier);
  switch (event.key()) {
    case Qt::Key_Tab:
      forward([&] { runtime_.key(rt::kKeyTab, shift); });
      return true;
    case Qt::Key_Backtab:
      forward([&] { runtime_.key(rt::kKeyTab, true); });
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      forward([&] { runtime_.key(rt::kKeyEnter); });
      return true;
    case Qt::Key_Escape:
      forward([&] { runtime_.key(rt::kKeyEsc); });
      return true;
    default:
      break;
  }
  const int key = event.key();
  if (modifiers.testFlag(Qt::AltModifier) && !modifiers.testFlag(Qt::ControlModifier)) {
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) {
      forward([&] { runtime_.accessKey(static_cast<char>(key)); });
      return true;
    }
    return false;
  }
  // Ctrl and Meta combinations are the line edit's own (copy, paste, undo, select all).
  if (modifiers.testFlag(Qt::ControlModifier) || modifiers.testFlag(Qt::MetaModifier)) {
    return false;
  }
  // Backspace is a key the KeyPress handlers see (8), so the runtime makes its edit; Space is a
  // character for a text box and a click for a button, as the runtime decides.
  if (key == Qt::Key_Backspace) {
    forward([&] { runtime_.key(rt::kKeyBack); });
    return true;
  }
  if (key == Qt::Key_Space) {
    forward([&] { runtime_.key(rt::kKeySpace); });
    return true;
  }
  const QString text = event.text();
  // Delete and the caret keys carry no printable text: the line edit's own, reported after.
  if (text.isEmpty() || !text.at(0).isPrint()) return false;
  forward([&] { runtime_.type(text.toStdString()); });
  return true;
}

}  // namespace zeko::qt

// QtFrontEnd::Input is declared in this file.
#include "front_end.moc"
