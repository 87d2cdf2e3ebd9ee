/*
 * Implements the runtime's side services with Qt. The message boxes and the save dialog block
 * until the operator answers and turn the choice into the runtime's own types, while the clipboard
 * and the event pump pass straight through to Qt. Keystrokes are first parsed into strokes, then
 * delivered one by one to the focused control's widget, which works only after a front end has
 * been attached. QtServices bundles these objects and leaves the sale log at its default.
 */
#include "runtime/qt/qt_services.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

#include "runtime/forms.h"
#include "runtime/qt/front_end.h"

namespace zeko::qt {

namespace {

QMessageBox::Icon ToQIcon(rt::Icon icon) {
  switch (icon) {
    case rt::Icon::Warning:
      return QMessageBox::Warning;
    case rt::Icon::Error:
      return QMessageBox::Critical;
    case rt::Icon::Information:
      return QMessageBox::Information;
    case rt::Icon::None:
      break;
  }
  return QMessageBox::NoIcon;
}

// Without Qt's Japanese translation installed a standard button keeps Qt's English text; the
// box then names it as the translation does.
void AddStandardButton(QMessageBox& message, QMessageBox::StandardButton which) {
  struct Fallback {
    QMessageBox::StandardButton button;
    const char* english;
    const char* japanese;
  };
  // Ok has no entry, so its button keeps whatever text Qt gives it.
  static constexpr Fallback kFallbacks[] = {
      {QMessageBox::Yes, "&Yes", "はい(&Y)"},
      {QMessageBox::No, "&No", "いいえ(&N)"},
      {QMessageBox::Cancel, "Cancel", "キャンセル"},
  };
  QPushButton* button = message.addButton(which);
  for (const Fallback& fallback : kFallbacks) {
    // The whole text must match, "&" included, so a button that Qt has already translated is left
    // alone: "&Yes" becomes "はい(&Y)", but "はい(&Y)" matches nothing here.
    if (fallback.button == which && button->text() == QLatin1String(fallback.english)) {
      button->setText(QString::fromUtf8(fallback.japanese));
    }
  }
}

// One character to send, in the parts a QKeyEvent takes. For characters other than ASCII letters
// and digits key is Qt::Key_unknown, and only text tells them apart.
struct Stroke {
  int key;
  Qt::KeyboardModifiers modifiers;
  QString text;
};

// Modifier marks add up until the next ordinary character, which takes them all and clears them.
// "^+a" is one stroke with Ctrl and Shift; "^ab" is Ctrl+A, then a plain b. Marks at the end with
// no character after them yield no stroke.
std::vector<Stroke> ParseKeys(std::string_view keys) {
  std::vector<Stroke> strokes;
  Qt::KeyboardModifiers modifiers;
  const QString typed = QString::fromUtf8(keys.data(), static_cast<qsizetype>(keys.size()));
  for (const QChar c : typed) {
    if (c == u'^') {
      modifiers |= Qt::ControlModifier;
    } else if (c == u'+') {
      modifiers |= Qt::ShiftModifier;
    } else if (c == u'%') {
      modifiers |= Qt::AltModifier;
    } else {
      const QChar upper = c.toUpper();
      // Qt's key codes for letters and digits are their upper-case character codes.
      const int key = upper.isLetterOrNumber() && upper.unicode() < 0x80
                          ? static_cast<int>(upper.unicode())
                          : static_cast<int>(Qt::Key_unknown);
      QString text(c);
      // With Ctrl a letter's text is its control character, as a real keyboard sends it.
      if (modifiers.testFlag(Qt::ControlModifier) && upper >= u'A' && upper <= u'Z') {
        // For "^c" upper is C, so the text is the character 3 (C - A + 1).
        text = QChar(upper.unicode() - u'A' + 1);
      }
      strokes.push_back({key, modifiers, text});
      modifiers = {};
    }
  }
  return strokes;
}

}  // namespace

rt::Answer QtMessageBoxes::show(const rt::Box& box) {
  // Created without buttons, as AddStandardButton adds each one and may rename it. With no active
  // window the box simply has no parent.
  QMessageBox message(ToQIcon(box.icon), QString::fromStdString(box.title),
                      QString::fromStdString(box.text), QMessageBox::NoButton,
                      QApplication::activeWindow());
  // Otherwise Qt guesses the format from the content, and a message that looks like markup would
  // be drawn as HTML.
  message.setTextFormat(Qt::PlainText);
  message.setWindowModality(Qt::ApplicationModal);
  // Qt's standard buttons, in Qt's Japanese translation (translations.h). Their "&" letters
  // answer the box: Y and N, as the box's own key handling presses a button by its letter.
  if (box.buttons == rt::Buttons::YesNoCancel) {
    for (const auto button : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel}) {
      AddStandardButton(message, button);
    }
    // Enter answers Yes at first, Esc answers Cancel.
    message.setDefaultButton(QMessageBox::Yes);
    message.setEscapeButton(QMessageBox::Cancel);
  } else {
    AddStandardButton(message, QMessageBox::Ok);
    message.setDefaultButton(QMessageBox::Ok);
    message.setEscapeButton(QMessageBox::Ok);
  }
  message.exec();
  // Closing the box with its close box or Esc counts as its escape button.
  QAbstractButton* clicked = message.clickedButton();
  switch (clicked ? message.standardButton(clicked)
                  : message.standardButton(message.escapeButton())) {
    case QMessageBox::Yes:
      return rt::Answer::Yes;
    case QMessageBox::No:
      return rt::Answer::No;
    case QMessageBox::Cancel:
      return rt::Answer::Cancel;
    // Reached for the single Ok button, the only one a box without the three choices has.
    default:
      return rt::Answer::Ok;
  }
}

rt::UnwrittenChoice QtUnwrittenAtEnd::ask(const rt::Unwritten& unwritten) {
  // The path goes through UTF-8 rather than the platform's narrow encoding, so a Japanese folder
  // name survives. Its char8_t bytes need the cast below before Qt takes them.
  const std::u8string folder = unwritten.folder.u8string();
  // The count is filled in first, then the reason and the folder in one arg call. Chaining a call
  // for each would let a "%3" inside the reason be taken for the folder's placeholder.
  const QString text = QString::fromUtf8(
                           "売上記録の %1 行を、まだ書き込めていません。\n\n理由: %2\n"
                           "記録フォルダ: %3\n\n"
                           "再試行: もう一度書き込みます。\n"
                           "別の場所に保存: 選んだファイルに行を保存します。\n"
                           "終了する: 行を予備のファイルに残して終了します。"
                           "次の起動時にその場所をお知らせします。")
                           .arg(static_cast<qulonglong>(unwritten.lines))
                           .arg(QString::fromStdString(unwritten.reason),
                                QString::fromUtf8(reinterpret_cast<const char*>(folder.data()),
                                                  static_cast<qsizetype>(folder.size())));
  QMessageBox message(QMessageBox::Warning, QString::fromUtf8("売上記録"), text,
                      QMessageBox::NoButton, QApplication::activeWindow());
  message.setTextFormat(Qt::PlainText);
  message.setWindowModality(Qt::ApplicationModal);
  QPushButton* retry = message.addButton(QString::fromUtf8("再試行(&R)"), QMessageBox::AcceptRole);
  QPushButton* save =
      message.addButton(QString::fromUtf8("別の場所に保存(&S)…"), QMessageBox::ActionRole);
  QPushButton* end = message.addButton(QString::fromUtf8("終了する(&E)"), QMessageBox::RejectRole);
  message.setDefaultButton(retry);
  // Esc or the close box asks again rather than ending.
  message.setEscapeButton(retry);
  message.exec();
  // These buttons are not standard ones, so the answer is found by comparing pointers. Whatever is
  // neither save nor end counts as Retry, so ending takes an explicit press.
  QAbstractButton* clicked = message.clickedButton();
  if (clicked == save) return rt::UnwrittenChoice::SaveElsewhere;
  if (clicked == end) return rt::UnwrittenChoice::EndAnyway;
  return rt::UnwrittenChoice::Retry;
}

// Opens the save dialog with the suggested path filled in. The result is converted back through
// UTF-8, as in ask().
std::optional<std::filesystem::path> QtUnwrittenAtEnd::chooseFile(
    const std::filesystem::path& suggested) {
  const std::u8string name = suggested.u8string();
  const QString chosen = QFileDialog::getSaveFileName(
      QApplication::activeWindow(), QString::fromUtf8("書き込めなかった行の保存先"),
      QString::fromUtf8(reinterpret_cast<const char*>(name.data()),
                        static_cast<qsizetype>(name.size())),
      QString::fromUtf8("CSV (*.csv)"));
  // Qt returns an empty name when the operator cancels the dialog.
  if (chosen.isEmpty()) return std::nullopt;
  const QByteArray utf8 = chosen.toUtf8();
  return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.constData()),
                                             static_cast<std::size_t>(utf8.size())));
}

void QtClipboard::setText(const std::string& text) {
  QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

std::string QtClipboard::text() const {
  return QGuiApplication::clipboard()->text().toStdString();
}

void QtKeySender::send(rt::Runtime& runtime, std::string_view keys) {
  if (!frontEnd_) return;
  // The widget must show the runtime's text and selection before it acts on the keys.
  frontEnd_->render();
  rt::Control* focused = runtime.focused();
  // Without a focused control, or with one that has no widget, the keys are dropped.
  QWidget* target = focused ? frontEnd_->widget(*focused) : nullptr;
  if (!target) return;
  for (const Stroke& stroke : ParseKeys(keys)) {
    const auto key = static_cast<Qt::Key>(stroke.key);
    // sendEvent returns only after the widget has handled the event and does not take ownership,
    // so both events can live on the stack, and each stroke is finished before the next begins.
    QKeyEvent press(QEvent::KeyPress, key, stroke.modifiers, stroke.text);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, stroke.modifiers, stroke.text);
    QCoreApplication::sendEvent(target, &release);
  }
}

// Operator input stays queued until a later pass of the event loop, so a click or key cannot start
// another handler in the middle of the one that called this.
void QtEventPump::doEvents() {
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// The caller supplies the key sender because attach() exists only on QtKeySender, not on the
// interface that Services stores. It can keep its own pointer and attach the front end later.
rt::Services QtServices(std::filesystem::path appFolder, std::shared_ptr<QtKeySender> keys) {
  rt::Services services;
  services.boxes = std::make_shared<QtMessageBoxes>();
  services.clipboard = std::make_shared<QtClipboard>();
  services.keys = std::move(keys);
  services.events = std::make_shared<QtEventPump>();
  services.unwrittenAtEnd = std::make_shared<QtUnwrittenAtEnd>();
  services.appFolder = std::move(appFolder);
  return services;
}

}  // namespace zeko::qt
