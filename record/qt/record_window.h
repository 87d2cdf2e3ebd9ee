// The 売上記録 window: the day's tape over a table model, the day's figures, the change due at
// the counter, and the carry-over of a total a crash left behind. It stands beside the register
// screen and reads it through the runtime; the one thing it changes there is the carry-over, which
// sets the total's text as the program itself would.
//
// Nothing of it is built before the operator first opens it: RecordWindowOpener holds only what
// it needs to build it.
#pragma once

#include <QAbstractTableModel>
#include <QWidget>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "record/record.h"
#include "record/tape.h"

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;
class QUrl;

namespace zeko {
class frmZekoFunc;
class Module_Zeko;
namespace rt {
class Runtime;
}
}  // namespace zeko

namespace zeko::record::qt {

// One row per record line; cells are made when the view asks for them, so a long day costs its
// lines and nothing per cell until it is seen.
class TapeModel final : public QAbstractTableModel {
 public:
  using QAbstractTableModel::QAbstractTableModel;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  void reset(DayRead day);
  void append(const Line& added);
  std::size_t size() const { return day_.size() + added_.size(); }
  Line line(std::size_t i) const;
  std::vector<Line> lines() const;                           // every line, for a copy of all
  std::size_t read() const { return day_.size(); }           // lines as the file was read
  const std::vector<Line>& added() const { return added_; }  // and those that came since

 private:
  const TapeRow& row(int r) const;
  DayRead day_;              // the file as it was when the day was shown
  std::vector<Line> added_;  // the lines that came since
  // The view asks for a row's cells one after another: the last row made is kept.
  mutable int cachedRow_ = -1;
  mutable TapeRow cached_;
};

struct RecordWindowContext {
  rt::Runtime* runtime = nullptr;
  frmZekoFunc* reg = nullptr;
  Module_Zeko* module = nullptr;
  Writer* writer = nullptr;      // the running program's record; nullptr: none is written
  std::filesystem::path folder;  // the records folder
  std::function<std::string()> today = [] { return DateText(SystemNow()); };
  // Draws the screens again after the carry-over changed the register.
  std::function<void()> render;
  // The register's window, for placing this one beside it; nullptr when it is not shown.
  std::function<QWidget*()> registerWindow;
  // Opens a folder in the desktop's file manager; QDesktopServices by default.
  std::function<bool(const QUrl&)> openFolder;
};

class RecordWindow final : public QWidget {
 public:
  explicit RecordWindow(RecordWindowContext context);
  ~RecordWindow() override;

  // Shows the day's record again (a new day, or the operator came back).
  void showDay(const std::string& date);
  // The register may have changed: its total, and so the change due and the carry-over.
  void registerChanged();
  // A line that reached the record (the writer's listener).
  void lineAdded(const Line& line);
  // Takes in the lines other instances added to the shown day's file since it was last looked
  // at; the window asks twice a second while it is shown.
  void followFile();

  // --- for the tests and the benchmark ---
  TapeModel& model() { return model_; }
  QTableView& table() { return *table_; }
  QComboBox& days() { return *days_; }
  QLineEdit& tendered() { return *tendered_; }
  QPushButton& quick(int index) { return *quick_.at(static_cast<std::size_t>(index)); }
  QPushButton& carryOverButton() { return *carryButton_; }
  QPushButton& copySelectedButton() { return *copySelected_; }
  QPushButton& copyAllButton() { return *copyAll_; }
  QPushButton& openFolderButton() { return *openFolder_; }
  QPushButton& closeButton() { return *close_; }
  QLabel& registerTotal() { return *registerTotal_; }
  QLabel& change() { return *change_; }
  QLabel& carryOverText() { return *carryText_; }
  QLabel& carryOverReason() { return *carryReason_; }
  QLabel& failure() { return *failure_; }
  QLabel& taxHint() { return *taxHint_; }
  QLabel& status() { return *status_; }
  QLabel& version() { return *version_; }
  const QTimer& followTimer() const { return *follow_; }
  std::vector<FigureLine> shownFigures() const;
  const std::string& shownDate() const { return date_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void build();
  void showFigures();
  void showFailure();
  void showCarryOver();
  void showChange();
  void showTaxHint();
  void showDayName();
  void addLines(const std::vector<Line>& lines);
  void carryOver();
  void copy(bool all);
  void openRecordsFolder();
  std::optional<std::string> registerTotalText() const;

  RecordWindowContext context_;
  TapeModel model_;
  RunningFigures figures_;
  std::string date_;
  std::vector<std::string> carried_;  // instances this window carried over
  std::uintmax_t followedSize_ = 0;   // the shown day's file size when it was last read

  QComboBox* days_ = nullptr;
  QTableView* table_ = nullptr;
  QLineEdit* tendered_ = nullptr;
  std::vector<QPushButton*> quick_;
  QPushButton *carryButton_ = nullptr, *copySelected_ = nullptr, *copyAll_ = nullptr,
              *openFolder_ = nullptr, *close_ = nullptr;
  QLabel *registerTotal_ = nullptr, *change_ = nullptr, *carryText_ = nullptr,
         *carryReason_ = nullptr, *failure_ = nullptr, *taxHint_ = nullptr, *status_ = nullptr,
         *version_ = nullptr;
  QTimer* follow_ = nullptr;
  QWidget* carryBox_ = nullptr;
  QGridLayout* figureGrid_ = nullptr;
  std::vector<std::pair<QLabel*, QLabel*>> figureLabels_;
};

// Builds the window the first time it is asked for, and keeps it.
class RecordWindowOpener {
 public:
  explicit RecordWindowOpener(RecordWindowContext context);
  ~RecordWindowOpener();
  RecordWindowOpener(const RecordWindowOpener&) = delete;
  RecordWindowOpener& operator=(const RecordWindowOpener&) = delete;

  // Shows the window on today's record, or brings it to the front.
  void open();
  // The register changed; nothing happens while the window was never opened.
  void registerChanged();
  RecordWindow* window() const { return window_.get(); }

 private:
  void placeBesideRegister();
  RecordWindowContext context_;
  std::unique_ptr<RecordWindow> window_;
};

}  // namespace zeko::record::qt
