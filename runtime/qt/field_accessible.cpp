/*
 * Lets assistive tools read and steer a QLineEdit through Qt's accessible text interface. The
 * factory wraps a field in an adapter that keeps no copy of the text: calls go to the live widget.
 * Text queries start from the same filtered string, which is empty unless the field echoes
 * normally; the queries by offset then cut a piece out of it and report its bounds. Caret and
 * selection calls go straight to the widget, so their offsets count in its real text even when
 * that string is empty.
 */
#include "runtime/qt/field_accessible.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <utility>

namespace zeko::qt {

namespace {

using Span = std::pair<int, int>;  // [begin, end) in the text
constexpr Span kNone{-1, -1};

// The piece of the given kind that holds the offset; at the end of the text, the last one.
Span PieceAt(const QString& text, int offset, QAccessible::TextBoundaryType type) {
  const auto n = static_cast<int>(text.size());
  // A caret inside hidden text lands here too: offset 5 against an empty string is past the end
  // and gives kNone.
  if (offset < 0 || offset > n) return kNone;
  switch (type) {
    case QAccessible::CharBoundary:
      return offset < n ? Span{offset, offset + 1} : kNone;
    case QAccessible::WordBoundary: {
      if (n == 0) return kNone;
      const int at = std::min(offset, n - 1);
      QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
      // Starting one past the character makes the step back stop at a boundary at or before it,
      // even when it begins a word. In "ab cd", offset 3 searches back from 4 to 3 and forward
      // from 3 to 5, giving {3, 5}; offset 2 gives the space, {2, 3}.
      finder.setPosition(at + 1);
      const auto begin = static_cast<int>(finder.toPreviousBoundary());
      finder.setPosition(at);
      const auto end = static_cast<int>(finder.toNextBoundary());
      return {std::max(begin, 0), end < 0 ? n : end};
    }
    case QAccessible::SentenceBoundary:
    case QAccessible::ParagraphBoundary:
    case QAccessible::LineBoundary:
    case QAccessible::NoBoundary:
      return {0, n};  // one line
  }
  return kNone;
}

// With kNone both offsets become -1 and the string is null, which tells "no such piece" from an
// empty line, {0, 0}.
QString Give(const QString& text, Span span, int* startOffset, int* endOffset) {
  *startOffset = span.first;
  *endOffset = span.second;
  return span.first < 0 ? QString() : text.mid(span.first, span.second - span.first);
}

}  // namespace

FieldAccessible::FieldAccessible(QLineEdit* edit)
    : QAccessibleWidget(edit, QAccessible::EditableText) {}

// The cast holds because the constructor accepts nothing but a QLineEdit.
QLineEdit* FieldAccessible::edit() const {
  return static_cast<QLineEdit*>(widget());
}

// Any echo mode but Normal yields nothing, so neither a password nor its length leaves through the
// text queries.
QString FieldAccessible::shown() const {
  return edit()->echoMode() == QLineEdit::Normal ? edit()->text() : QString();
}

QString FieldAccessible::text(QAccessible::Text t) const {
  if (t == QAccessible::Value) return shown();
  return QAccessibleWidget::text(t);
}

QAccessible::State FieldAccessible::state() const {
  QAccessible::State s = QAccessibleWidget::state();
  s.readOnly = edit()->isReadOnly();
  s.editable = !edit()->isReadOnly();
  s.selectableText = true;
  s.passwordEdit = edit()->echoMode() != QLineEdit::Normal;
  return s;
}

void* FieldAccessible::interface_cast(QAccessible::InterfaceType t) {
  // The cast must come before the conversion to void*: the caller takes the pointer for a
  // QAccessibleTextInterface, which need not sit at the object's start.
  if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
  return QAccessibleWidget::interface_cast(t);
}

void FieldAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
  *startOffset = *endOffset = 0;
  if (selectionIndex != 0 || !edit()->hasSelectedText()) return;
  *startOffset = edit()->selectionStart();
  *endOffset = edit()->selectionEnd();
}

int FieldAccessible::selectionCount() const {
  return edit()->hasSelectedText() ? 1 : 0;
}

void FieldAccessible::addSelection(int startOffset, int endOffset) {
  // The field has one selection at most, so adding one replaces it.
  setSelection(0, startOffset, endOffset);
}

void FieldAccessible::removeSelection(int selectionIndex) {
  if (selectionIndex == 0) edit()->deselect();
}

void FieldAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
  // QLineEdit wants a start and a length: offsets 2 and 5 become 2 and 3.
  if (selectionIndex == 0) edit()->setSelection(startOffset, endOffset - startOffset);
}

int FieldAccessible::cursorPosition() const {
  return edit()->cursorPosition();
}

void FieldAccessible::setCursorPosition(int position) {
  edit()->setCursorPosition(position);
}

QString FieldAccessible::text(int startOffset, int endOffset) const {
  const QString all = shown();
  const auto n = static_cast<int>(all.size());
  if (endOffset < 0 || endOffset > n) endOffset = n;  // -1: to the end
  // The end is settled first, so the upper bound here is never below 0. Asking for 8 to 3 gives an
  // empty string at 3.
  startOffset = std::clamp(startOffset, 0, endOffset);
  return all.mid(startOffset, endOffset - startOffset);
}

int FieldAccessible::characterCount() const {
  return static_cast<int>(shown().size());
}

QString FieldAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                      int* startOffset, int* endOffset) const {
  const QString all = shown();
  if (offset == -2) offset = cursorPosition();  // the caret, in the interface's terms
  return Give(all, PieceAt(all, offset, boundaryType), startOffset, endOffset);
}

QString FieldAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                          int* startOffset, int* endOffset) const {
  const QString all = shown();
  if (offset == -2) offset = cursorPosition();
  // PieceAt has no character at the end of the text, yet one stands before it. In "abc" with
  // offset 3, the made-up {3, 4} leads to {2, 3}, the "c".
  const Span here = boundaryType == QAccessible::CharBoundary ? Span{offset, offset + 1}
                                                              : PieceAt(all, offset, boundaryType);
  const Span before = here.first > 0 ? PieceAt(all, here.first - 1, boundaryType) : kNone;
  return Give(all, before, startOffset, endOffset);
}

QString FieldAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                         int* startOffset, int* endOffset) const {
  const QString all = shown();
  if (offset == -2) offset = cursorPosition();
  const Span here = PieceAt(all, offset, boundaryType);
  // Pieces touch, so the end of this one is an offset inside the next; after the first word of "ab
  // cd" comes the space.
  const Span after = here.first >= 0 && here.second < static_cast<int>(all.size())
                         ? PieceAt(all, here.second, boundaryType)
                         : kNone;
  return Give(all, after, startOffset, endOffset);
}

QRect FieldAccessible::characterRect(int offset) const {
  // Measures what is drawn, mask characters included, so offsets are checked against the display
  // text and not shown().
  const QString all = edit()->displayText();
  if (offset < 0 || offset >= all.size()) return {};
  // Where the field draws its text: inside its frame and margins, placed by its alignment.
  const QFontMetrics metrics(edit()->font());
  const QRect inside = edit()->contentsRect().marginsRemoved(edit()->textMargins());
  const int width = metrics.horizontalAdvance(all);
  int left = inside.left() + 2;
  if (edit()->alignment() & Qt::AlignRight) left = inside.right() - 2 - width;
  if (edit()->alignment() & Qt::AlignHCenter) left = inside.center().x() - width / 2;
  // The text before the offset gives the distance from the left edge. Vertically the line is
  // centred: a height of 20 with a font height of 14 leaves 3 above.
  const QRect glyph(left + metrics.horizontalAdvance(all.left(offset)),
                    inside.top() + (inside.height() - metrics.height()) / 2,
                    metrics.horizontalAdvance(all.mid(offset, 1)), metrics.height());
  return {edit()->mapToGlobal(glyph.topLeft()), glyph.size()};
}

int FieldAccessible::offsetAtPoint(const QPoint& point) const {
  return edit()->cursorPositionAt(edit()->mapFromGlobal(point));
}

void FieldAccessible::scrollToSubstring(int /*startIndex*/, int endIndex) {
  // QLineEdit scrolls to keep its caret in view, so moving the caret does the scrolling; it also
  // drops any selection.
  edit()->setCursorPosition(endIndex);
}

QString FieldAccessible::attributes(int /*offset*/, int* startOffset, int* endOffset) const {
  // One font and colour throughout: no runs of attributes to tell apart.
  *startOffset = 0;
  *endOffset = characterCount();
  return {};
}

QAccessibleInterface* FieldAccessibleFactory(const QString& className, QObject* object) {
  auto* edit = qobject_cast<QLineEdit*>(object);
  // Qt asks again with each base class name, so a subclass of QLineEdit is served when its turn
  // comes to "QLineEdit". Null lets Qt try other factories.
  if (className != QLatin1String("QLineEdit") || !edit) return nullptr;
  return new FieldAccessible(edit);
}

}  // namespace zeko::qt
