/*
 * Serves the lines of a day's file to a Qt view as table rows, made on request. data takes its
 * text and colours from row, which converts one line at a time and keeps the last result. reset
 * replaces the whole day, while readGained adds what the file has gained and tells the view which
 * rows are new or changed. Both pass lines to noteVoids, which collects the numbers of sales taken
 * back, so that row can mark those sales. The row count given to the view is held apart from the
 * day's own and moves only inside a reset or an insertion.
 */
#include "record/qt/tape_model.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <algorithm>

#include "record/qt/widgets.h"

namespace zeko::record::qt {

namespace {

// These columns are aligned right, so that their digits line up; the others are aligned left.
bool IsAmountColumn(int column) {
  const auto c = static_cast<Column>(column);
  return c == Column::Number || c == Column::Amount || c == Column::Total;
}

QColor RowBackground(RowKind kind) {
  switch (kind) {
    case RowKind::Sale:
      // An invalid colour, which data turns into an empty QVariant, so the view paints its usual
      // background.
      return {};
    case RowKind::Clear:
      return {255, 236, 204};  // light orange: the total went back to 0
    case RowKind::StartEnd:
      return {232, 232, 232};
    case RowKind::CarryOver:
      return {214, 234, 255};
    case RowKind::Receipt:
      return {222, 244, 222};  // light green: a receipt went to the customer
    case RowKind::Void:
    case RowKind::Return:
      return {255, 246, 196};
    case RowKind::Voided:
      return {240, 240, 240};  // light yellow: a sale taken back
    case RowKind::Damaged:
      return {255, 214, 214};
  }
  return {};
}

}  // namespace

int TapeModel::rowCount(const QModelIndex& parent) const {
  // A table's cells have no children, so a valid parent has no rows.
  return parent.isValid() ? 0 : static_cast<int>(size());
}

int TapeModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(kColumns);
}

// The reference points at the one kept row, and the next call for another row overwrites it. The
// index is not checked here; data does that first.
const TapeRow& TapeModel::row(int r) const {
  if (r != cachedRow_) {
    const Line l = line(static_cast<std::size_t>(r));
    cached_ = ToRow(l);
    // The sale's own line does not say it was taken back; a later line does. With a void that
    // refers to 12, the sale numbered 12 turns Voided here, which also gives it the grey,
    // struck-through look.
    if (l.kind == Kind::Sale && voided(l.number)) {
      cached_.kind = RowKind::Voided;
      cached_.cells[static_cast<std::size_t>(Column::What)] += "  【取消済】";
    }
    cachedRow_ = r;
  }
  return cached_;
}

QVariant TapeModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
      return ToQString(row(index.row()).cells[static_cast<std::size_t>(index.column())]);
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(Qt::AlignVCenter |
                                 (IsAmountColumn(index.column()) ? Qt::AlignRight : Qt::AlignLeft));
    case Qt::BackgroundRole: {
      const QColor color = RowBackground(row(index.row()).kind);
      return color.isValid() ? QVariant(QBrush(color)) : QVariant();
    }
    case Qt::ForegroundRole: {
      const RowKind kind = row(index.row()).kind;
      if (kind == RowKind::Damaged) return QBrush(QColor(160, 0, 0));
      if (kind == RowKind::Voided) return QBrush(QColor(128, 128, 128));
      return {};
    }
    case Qt::FontRole: {
      if (row(index.row()).kind != RowKind::Voided) return {};
      QFont font;
      font.setStrikeOut(true);  // a voided sale stays on the tape, struck through
      return font;
    }
    default:
      return {};
  }
}

QVariant TapeModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= static_cast<int>(kColumns)) {
    return {};
  }
  if (role == Qt::DisplayRole) return ToQString(kColumnTitles[static_cast<std::size_t>(section)]);
  return {};
}

// Lines, row count, kept row and voids change together between begin and end, because views ask
// for the rows again as soon as the reset ends.
void TapeModel::reset(DayRead day) {
  beginResetModel();
  day_ = std::move(day);
  rows_ = day_.size();
  cachedRow_ = -1;
  voided_.clear();
  noteVoids(0);
  endResetModel();
}

bool TapeModel::voided(std::int64_t number) const {
  return std::find(voided_.begin(), voided_.end(), number) != voided_.end();
}

// Adds to voided_ without looking for duplicates, so a line may be read twice: voided asks only
// whether a number is present.
bool TapeModel::noteVoids(std::size_t from) {
  bool any = false;
  for (std::size_t i = from; i < day_.size(); ++i) {
    // Only a line that names the kind is parsed.
    if (day_.text(i).find(",取消,") == std::string_view::npos) continue;
    const Line l = day_.line(i);
    // The text can match in a line of another kind, so the parsed kind decides.
    if (l.kind != Kind::Void) continue;
    if (const auto n = ParseVoidReference(l.reference)) {
      voided_.push_back(*n);
      any = true;
    }
  }
  return any;
}

bool TapeModel::readGained(const std::filesystem::path& folder, std::string_view date) {
  const std::size_t before = rows_;
  // Must be taken before the read below, which changes day_.
  const bool lastOpen = before > 0 && !day_.lastLineEnded();
  if (!ReadGainedOf(folder, date, day_)) return false;
  // The kept row may be the last line, whose text may just have changed.
  cachedRow_ = -1;
  // A line that had no line end may have been finished, or marked torn by the line after it.
  if (lastOpen) {
    const int r = static_cast<int>(before) - 1;
    emit dataChanged(index(r, 0), index(r, static_cast<int>(kColumns) - 1));
  }
  // A last line that was unfinished is read again, since it may only now parse as a void.
  const bool newVoids = noteVoids(lastOpen ? before - 1 : before);
  if (day_.size() > before) {
    // Qt needs the first and last new row before the count changes: going from 10 lines to 12
    // announces rows 10 to 11. Until then rowCount still answers 10.
    beginInsertRows({}, static_cast<int>(before), static_cast<int>(day_.size()) - 1);
    rows_ = day_.size();
    endInsertRows();
  }
  // The sales a new 取消 takes back are marked where they stand.
  if (newVoids && rows_ > 0) {
    emit dataChanged(index(0, 0),
                     index(static_cast<int>(rows_) - 1, static_cast<int>(kColumns) - 1));
  }
  return true;
}

}  // namespace zeko::record::qt
