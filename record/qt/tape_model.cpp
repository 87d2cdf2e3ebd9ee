#include "record/qt/tape_model.h"

#include <QBrush>
#include <QColor>

#include "record/qt/widgets.h"

namespace zeko::record::qt {

namespace {

bool IsAmountColumn(int column) {
  const auto c = static_cast<Column>(column);
  return c == Column::Number || c == Column::Amount || c == Column::Total;
}

QColor RowBackground(RowKind kind) {
  switch (kind) {
    case RowKind::Sale:
      return {};
    case RowKind::Clear:
      return {255, 236, 204};  // light orange: the total went back to 0
    case RowKind::StartEnd:
      return {232, 232, 232};
    case RowKind::CarryOver:
      return {214, 234, 255};
    case RowKind::Receipt:
      return {222, 244, 222};  // light green: a receipt went to the customer
    case RowKind::Damaged:
      return {255, 214, 214};
  }
  return {};
}

}  // namespace

int TapeModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(size());
}

int TapeModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(kColumns);
}

const TapeRow& TapeModel::row(int r) const {
  if (r != cachedRow_) {
    cached_ = ToRow(line(static_cast<std::size_t>(r)));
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
    case Qt::ForegroundRole:
      return row(index.row()).kind == RowKind::Damaged ? QVariant(QBrush(QColor(160, 0, 0)))
                                                       : QVariant();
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

void TapeModel::reset(DayRead day) {
  beginResetModel();
  day_ = std::move(day);
  rows_ = day_.size();
  cachedRow_ = -1;
  endResetModel();
}

bool TapeModel::readGained(const std::filesystem::path& folder, std::string_view date) {
  const std::size_t before = rows_;
  const bool lastOpen = before > 0 && !day_.lastLineEnded();
  if (!ReadGainedOf(folder, date, day_)) return false;
  cachedRow_ = -1;
  // A line that had no line end may have been finished, or marked torn by the line after it.
  if (lastOpen) {
    const int r = static_cast<int>(before) - 1;
    emit dataChanged(index(r, 0), index(r, static_cast<int>(kColumns) - 1));
  }
  if (day_.size() > before) {
    beginInsertRows({}, static_cast<int>(before), static_cast<int>(day_.size()) - 1);
    rows_ = day_.size();
    endInsertRows();
  }
  return true;
}

}  // namespace zeko::record::qt
