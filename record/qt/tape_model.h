// The day's tape as a Qt table model: one row per line of the day's file, made when the view asks
// for it, and rows added as the file grows.
#pragma once

#include <QAbstractTableModel>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "record/day_file.h"
#include "record/line.h"
#include "record/tape.h"

namespace zeko::record::qt {

// One row per record line; cells are made when the view asks for them, so a long day costs its
// lines and nothing per cell until it is seen.
class TapeModel final : public QAbstractTableModel {
  Q_OBJECT

 public:
  using QAbstractTableModel::QAbstractTableModel;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  void reset(DayRead day);
  // Takes in what the file gained since; false when it must be read again whole.
  bool readGained(const std::filesystem::path& folder, std::string_view date);
  const DayRead& day() const { return day_; }
  std::size_t size() const { return rows_; }
  Line line(std::size_t i) const { return day_.line(i); }
  std::vector<Line> lines() const { return day_.lines(); }  // every line, for a copy of all
  // Whether a 取消 line of the day takes the sale with 番号 `number` back.
  bool voided(std::int64_t number) const;

 private:
  const TapeRow& row(int r) const;
  // Takes in the 取消 lines from line `from` on; true when there was one.
  bool noteVoids(std::size_t from);
  DayRead day_;
  std::vector<std::int64_t> voided_;
  std::size_t rows_ = 0;  // the rows the view has been told of
  // The view asks for a row's cells one after another: the last row made is kept.
  mutable int cachedRow_ = -1;
  mutable TapeRow cached_;
};

}  // namespace zeko::record::qt
