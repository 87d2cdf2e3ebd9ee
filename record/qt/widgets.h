// Small pieces the record's windows and dialogs build with: UTF-8 texts to Qt's, a button that
// speaks its name, a label's red for a warning, and labels that screen readers hear whole.
#pragma once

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
// line by line, hears "売上合計 1,453", not the caption alone or a bare number.
inline void ShowValue(QLabel& label, const QString& caption, const QString& value) {
  if (label.text() != value) label.setText(value);
  const QString spoken = value.isEmpty() || value.startsWith(caption)
                             ? (value.isEmpty() ? caption : value)
                             : caption + QLatin1Char(' ') + value;
  if (label.accessibleName() != spoken) label.setAccessibleName(spoken);
  if (label.accessibleDescription() != value) label.setAccessibleDescription(value);
}

// A notice says itself; while it is empty, its caption says what would be there.
inline void ShowNotice(QLabel& label, const QString& caption, const QString& text) {
  if (label.text() != text) label.setText(text);
  const QString spoken = text.isEmpty() ? caption : text;
  if (label.accessibleName() != spoken) label.setAccessibleName(spoken);
}

}  // namespace zeko::record::qt
