// What assistive technology reads of a text field, answered here rather than by Qt.
//
// Qt 6.4's own interface for QLineEdit never returns when it is asked for the word or the
// sentence at the end of the text, which is where a field's cursor stands after typing, and a
// screen reader asks exactly that when it reads a field: the whole program stops answering. The
// fields here hold one short line, so this interface gives the text, the line, the word and the
// character around an offset itself, with Qt's widget behind it for everything else.
#pragma once

#include <QAccessibleWidget>

class QLineEdit;

namespace zeko::qt {

class FieldAccessible final : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit FieldAccessible(QLineEdit* edit);

  QString text(QAccessible::Text t) const override;
  QAccessible::State state() const override;
  void* interface_cast(QAccessible::InterfaceType t) override;

  // QAccessibleTextInterface
  void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
  int selectionCount() const override;
  void addSelection(int startOffset, int endOffset) override;
  void removeSelection(int selectionIndex) override;
  void setSelection(int selectionIndex, int startOffset, int endOffset) override;
  int cursorPosition() const override;
  void setCursorPosition(int position) override;
  QString text(int startOffset, int endOffset) const override;
  QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                           int* endOffset) const override;
  QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                          int* endOffset) const override;
  QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                       int* endOffset) const override;
  int characterCount() const override;
  QRect characterRect(int offset) const override;
  int offsetAtPoint(const QPoint& point) const override;
  void scrollToSubstring(int startIndex, int endIndex) override;
  QString attributes(int offset, int* startOffset, int* endOffset) const override;

 private:
  QLineEdit* edit() const;
  QString shown() const;  // the text as the field shows it (nothing of a password)
};

// For QAccessible::installFactory: a FieldAccessible for every QLineEdit.
QAccessibleInterface* FieldAccessibleFactory(const QString& className, QObject* object);

}  // namespace zeko::qt
