// The Qt Widgets front end: draws the runtime's screens as real windows and reports what the
// operator does to the runtime.
//
// The runtime owns focus, presses, keys, typing and screen lifecycle (runtime/forms.h), so the
// widgets here hold no behaviour and take no decisions. Qt's own focus and click handling is kept
// out of the way: every widget has Qt::NoFocus (Qt never moves the focus by itself), button
// presses are swallowed after they are reported, and typed characters, Backspace, Space, Tab,
// Enter, Esc and the access keys go to the runtime. What Qt still does natively are the edits
// inside a line edit that the runtime does not model (Delete, cut and paste, undo, input methods,
// caret and selection moves); those are reported after the fact through edit() and select().
// Qt's click signal comes only from a screen reader's press action, and is reported as a press.
//
// Every widget has an accessible name (a field the name of its label, others their caption
// without the access-key "&"), and the entry fields ask the input method for half-width Latin.
//
// render() copies the runtime's state into the widgets, comparing before it sets, and reports
// nothing back while it runs.
#pragma once

#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "runtime/forms.h"

class QEvent;
class QKeyEvent;
class QLineEdit;
class QObject;
class QWidget;

namespace zeko::qt {

// Twips to pixels at 96 DPI.
int ToPixels(int twips);

class QtFrontEnd final : public rt::View {
 public:
  // Becomes the runtime's view until it is destroyed.
  explicit QtFrontEnd(rt::Runtime& runtime);
  ~QtFrontEnd() override;
  QtFrontEnd(const QtFrontEnd&) = delete;
  QtFrontEnd& operator=(const QtFrontEnd&) = delete;

  void screenShown(rt::Screen& screen) override;
  void screenClosed(rt::Screen& screen) override;
  void render() override;
  void programEnded() override;
  // A button of the screen asked for the side window: it opens once the press is handled.
  void sideWindowRequested(rt::Screen& screen) override;

  // The window of a shown screen and the widget of one of its controls; nullptr otherwise.
  QWidget* window(const rt::Screen& screen) const;
  QWidget* widget(const rt::Control& control) const;

  // What happens once the program has ended; by default the application's event loop quits.
  std::function<void()> ended;

  // A window of the program's own beside the screens (the sales record): F2 on that screen's
  // window, the context menu of its background (anywhere that is no field or button) and a
  // button of the screen that asks the runtime for it (openSideWindow) open it.
  void setSideWindow(const rt::Screen& screen, std::function<void()> open);
  // Text after the screen's caption in its window's title ("" for none): a state the program
  // shows without a box and without touching a control.
  void setTitleNote(const rt::Screen& screen, std::string note);

  // Runs after each render, so a side window can follow what the screens show.
  std::function<void()> rendered;

 private:
  class Input;
  struct Target {
    rt::Screen* screen;
    rt::Control* control;  // nullptr: the window itself
  };
  struct Window {
    rt::Screen* screen = nullptr;
    QPointer<QWidget> window;
    std::unordered_map<const rt::Control*, QWidget*> widgets;
  };

  QWidget* build(Window& window, rt::Control& control);
  void connectTextBox(QLineEdit& edit, rt::TextBox& box);
  void sync(Window& window);
  void syncState(Window& window);
  void syncFocus(Window& window);
  void syncSelection(Window& window);
  void destroy(Window& window);

  bool filter(QObject* watched, QEvent* event);
  bool keyPress(const QKeyEvent& event);
  bool sideWindowEvent(const rt::Screen& screen, const rt::Control* control, QEvent& event);
  void reportEdit(QLineEdit& edit, rt::TextBox& box);
  void reportSelection(QLineEdit& edit, rt::TextBox& box);
  // Runs one report to the runtime and renders what it left; nothing while rendering.
  template <class Report>
  void forward(Report&& report);

  rt::Runtime& runtime_;
  std::unique_ptr<Input> input_;
  std::map<const rt::Screen*, Window> windows_;
  std::unordered_map<const QObject*, Target> targets_;
  // Closed windows wait for deleteLater, as the close may come from inside one of their events.
  std::vector<QPointer<QWidget>> closed_;
  bool rendering_ = false;
  const rt::Screen* sideScreen_ = nullptr;
  std::function<void()> openSide_;
  bool sideRequested_ = false;
  std::map<const rt::Screen*, std::string>
      titleNotes_;  // asked for inside an event; opened after it, as F2 does
};

}  // namespace zeko::qt
