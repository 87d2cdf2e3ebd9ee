// Small pieces the record's windows and dialogs build with: UTF-8 texts to Qt's, a button that
// speaks its name, a label's red for a warning, and labels that screen readers hear whole.
#pragma once

#include <QAccessible>
#include <QAccessibleWidget>
#include <QColor>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QString>
#include <string>
#include <string_view>

namespace zeko::record::qt {

// The record's texts are UTF-8; Qt's are UTF-16.
inline QString ToQString(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}
inline std::string ToUtf8(const QString& text) {
  return text.toStdString();
}

// A button that a screen reader names, and that Enter in a field beside it does not press.
inline QPushButton* MakeButton(const QString& caption, const QString& name, QWidget* parent) {
  auto* button = new QPushButton(caption, parent);
  button->setAccessibleName(name);
  button->setAutoDefault(false);
  return button;
}

// Red for what needs the operator's eye, the palette's own text colour otherwise.
inline void SetRed(QLabel& label, bool red = true) {
  QPalette palette = label.palette();
  palette.setColor(QPalette::WindowText,
                   red ? QColor(192, 0, 0) : QPalette().color(QPalette::WindowText));
  label.setPalette(palette);
}

// A value speaks with its caption: a screen reader that lands on the label, or reads the window
// line by line, hears "売上合計 1,453", not the caption alone or a bare number. It is said once:
// the caption beside it is made with MakeCaption and left out, and the value's description
// does not repeat it.
inline void ShowValue(QLabel& label, const QString& caption, const QString& value) {
  if (label.text() != value) label.setText(value);
  const QString spoken = value.isEmpty() || value.startsWith(caption)
                             ? (value.isEmpty() ? caption : value)
                             : caption + QLatin1Char(' ') + value;
  if (label.accessibleName() != spoken) label.setAccessibleName(spoken);
}

// A caption whose value says it already (ShowValue) is not read a second time: to assistive
// technology it is an invisible object, still on the screen for the eye.
// Marked before it has a text: setting one may already make its accessible interface.
inline constexpr char kSaidByItsValue[] = "zekoSaidByItsValue";
inline QLabel* MakeCaption(const QString& text, QWidget* parent) {
  auto* caption = new QLabel(parent);
  caption->setProperty(kSaidByItsValue, true);
  caption->setText(text);
  return caption;
}

class SaidByItsValueAccessible : public QAccessibleWidget {
 public:
  explicit SaidByItsValueAccessible(QWidget* caption)
      : QAccessibleWidget(caption, QAccessible::StaticText) {}
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.invisible = true;
    return s;
  }
  QString text(QAccessible::Text t) const override {
    auto* label = dynamic_cast<QLabel*>(widget());
    return t == QAccessible::Name && label ? label->text() : QAccessibleWidget::text(t);
  }
};

inline QAccessibleInterface* CaptionAccessible(const QString& className, QObject* object) {
  auto* label = className == QLatin1String("QLabel") ? dynamic_cast<QLabel*>(object) : nullptr;
  return label && label->property(kSaidByItsValue).toBool() ? new SaidByItsValueAccessible(label)
                                                            : nullptr;
}

// Once for the program, before the first marked caption is read.
inline void InstallCaptionAccessible() {
  static const bool installed = [] {
    QAccessible::installFactory(CaptionAccessible);
    return true;
  }();
  (void)installed;
}

// A notice says itself; while it is empty, its caption says what would be there.
inline void ShowNotice(QLabel& label, const QString& caption, const QString& text) {
  if (label.text() != text) label.setText(text);
  const QString spoken = text.isEmpty() ? caption : text;
  if (label.accessibleName() != spoken) label.setAccessibleName(spoken);
}

}  // namespace zeko::record::qt
