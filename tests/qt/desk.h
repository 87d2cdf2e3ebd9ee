// The operator's desk for front-end tests: the real program on real Qt widgets (offscreen), and
// the operator's hand on them.
//
// Mouse events go to the window, not to the widget, so a click is hit-tested at its position as
// the window system's would be; keys go to the widget that has the keyboard focus.
#pragma once

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <QWindow>
#include <filesystem>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "app/program.h"
#include "runtime/qt/front_end.h"
#include "runtime/qt/qt_services.h"
#include "support/describe.h"
#include "support/session.h"

// Readable failure messages: gtest finds this beside QString.
inline void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}

namespace zeko::qt::desk {

inline rt::Services ServicesFor(const std::filesystem::path& folder,
                                const std::shared_ptr<test::ScriptedBoxes>& boxes,
                                const std::shared_ptr<QtKeySender>& keys) {
  rt::Services services = QtServices(folder, keys);
  services.boxes = boxes;  // modal boxes would wait for an operator
  return services;
}

// The operator's hand: real mouse and key events, delivered at once.
inline void Mouse(QWidget& widget, QEvent::Type type, Qt::MouseButtons held) {
  QWindow* window = widget.window()->windowHandle();
  if (!window) throw std::runtime_error("widget not shown");
  const QPoint at = widget.mapTo(widget.window(), widget.rect().center());
  QMouseEvent event(type, at, widget.mapToGlobal(widget.rect().center()), Qt::LeftButton, held,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(window, &event);
}

inline void Click(QWidget& widget) {
  Mouse(widget, QEvent::MouseButtonPress, Qt::LeftButton);
  Mouse(widget, QEvent::MouseButtonRelease, Qt::NoButton);
}

// What a widget gets for a double click: the second press comes as a double-click event.
inline void DoubleClick(QWidget& widget) {
  Click(widget);
  Mouse(widget, QEvent::MouseButtonDblClick, Qt::LeftButton);
  Mouse(widget, QEvent::MouseButtonRelease, Qt::NoButton);
}

inline void Key(QWidget& widget, int key, Qt::KeyboardModifiers modifiers,
                const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
  QCoreApplication::sendEvent(&widget, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
  QCoreApplication::sendEvent(&widget, &release);
}

// The text a keyboard sends with a key.
inline QString KeyText(Qt::Key key, Qt::KeyboardModifiers modifiers) {
  switch (key) {
    case Qt::Key_Return:
      return "\r";
    case Qt::Key_Space:
      return " ";
    case Qt::Key_Backspace:
      return "\b";
    case Qt::Key_Tab:
      return "\t";
    case Qt::Key_Escape:
      return "\x1b";
    case Qt::Key_Delete:
      return "\x7f";
    default:
      break;
  }
  if (key >= Qt::Key_A && key <= Qt::Key_Z) {
    const QChar letter(key);
    return modifiers.testFlag(Qt::ShiftModifier) ? QString(letter) : QString(letter.toLower());
  }
  return {};
}

inline void KeyClicks(QWidget& widget, const QString& text) {
  for (const QChar c : text) {
    const QChar upper = c.toUpper();
    const int code = upper.isLetterOrNumber() ? upper.unicode() : int{Qt::Key_unknown};
    Key(widget, code, Qt::NoModifier, QString(c));
  }
}

// The key sender comes first: the program's services are built with it.
struct KeySenderFirst {
  std::shared_ptr<QtKeySender> keys = std::make_shared<QtKeySender>();
};

// The program as main() wires it, in a temporary application folder, with scripted boxes.
class Desk : public KeySenderFirst, public test::Bench {
 public:
  explicit Desk(std::string_view prefFile = test::kDefaultFile)
      : Bench(prefFile,
              [this](Bench& bench) { return ServicesFor(bench.folder.path(), bench.boxes, keys); }),
        frontEnd(program.runtime) {
    frontEnd.ended = [this] { ++endings; };
    keys->attach(frontEnd);
    program.start();
  }

  QtFrontEnd frontEnd;
  int endings = 0;

  template <class W = QWidget>
  W& widget(const rt::Control& control) {
    W* found = qobject_cast<W*>(frontEnd.widget(control));
    if (!found) throw std::runtime_error("no widget for " + control.name());
    return *found;
  }
  QWidget& window(const rt::Screen& screen) {
    QWidget* found = frontEnd.window(screen);
    if (!found) throw std::runtime_error("no window for " + screen.name());
    return *found;
  }
  // Where the keyboard's keys go: the focus widget of the active screen's window.
  QWidget& keyTarget() {
    QWidget& top = window(*program.runtime.activeScreen());
    return top.focusWidget() ? *top.focusWidget() : top;
  }

  Desk& click(const rt::Control& control) {
    desk::Click(widget(control));
    return *this;
  }
  // Clicks the keypad keys of the active window, spelled as test::KeypadKey reads them.
  Desk& keypad(std::string_view spelled) {
    for (const char k : spelled) click(test::KeypadKey(*this, k));
    return *this;
  }
  Desk& key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    desk::Key(keyTarget(), key, modifiers, KeyText(key, modifiers));
    return *this;
  }
  Desk& type(const QString& text) {
    KeyClicks(keyTarget(), text);
    return *this;
  }
  QString shown(const rt::TextBox& box) { return widget<QLineEdit>(box).text(); }
  QWidget* qtFocus(const rt::Screen& screen) { return window(screen).focusWidget(); }
};

// Reads what the widgets show: texts, enabled states and Qt's focus widget.
class WidgetReader : public test::Reader {
 public:
  explicit WidgetReader(Desk& desk) : desk_(desk) {}
  bool enabled(const rt::Control& control) override { return desk_.widget(control).isEnabled(); }
  std::string text(const rt::TextBox& box) override { return desk_.shown(box).toStdString(); }
  std::string caption(const rt::Button& button) override {
    return desk_.widget<QPushButton>(button).text().toStdString();
  }
  const rt::Control* focus(const rt::Screen& screen) override {
    const QWidget* focused = desk_.qtFocus(screen);
    for (const rt::Control* c : screen.controls()) {
      if (focused && desk_.frontEnd.widget(*c) == focused) return c;
    }
    return nullptr;
  }

 private:
  Desk& desk_;
};

// Plays an operator script on the real widgets, reading the windows back after every step.
inline void Play(Desk& desk, const std::vector<test::ScriptStep>& script) {
  WidgetReader reader(desk);
  test::Play(desk, reader, script);
}

}  // namespace zeko::qt::desk
