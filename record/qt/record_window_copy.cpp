// The 売上記録 window's copies (rows, figures, the total with its breakdown) and its folder.
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QUrl>
#include <algorithm>
#include <system_error>

#include "record/qt/record_window.h"
#include "record/qt/widgets.h"

namespace zeko::record::qt {

// Rows go out in tape order, either the whole shown day or only the selected rows. Both ways end
// at the same clipboard write and notice.
void RecordWindow::copy(bool all) {
  std::string text;
  if (all) {
    text = TabSeparated(model_.lines());
  } else {
    std::vector<std::size_t> rows;
    for (const QModelIndex& index : table_->selectionModel()->selectedRows()) {
      rows.push_back(static_cast<std::size_t>(index.row()));
    }
    // The selection model promises no order for its rows, so rows picked as 5, 2, 3 are copied as
    // 2, 3, 5.
    std::sort(rows.begin(), rows.end());
    // Returning here leaves what the clipboard already held untouched.
    if (rows.empty()) {
      ShowNotice(*status_, ToQString(kStatusCaption),
                 QStringLiteral("コピーする行を選んでください"));
      return;
    }
    std::vector<Line> selected;
    selected.reserve(rows.size());
    for (const std::size_t r : rows) selected.push_back(model_.line(r));
    text = TabSeparated(selected);
  }
  QApplication::clipboard()->setText(ToQString(text));
  ShowNotice(*status_, ToQString(kStatusCaption), QStringLiteral("コピーしました"));
}

void RecordWindow::copyFigures() {
  QApplication::clipboard()->setText(
      ToQString(FiguresText(date_, FigureLines(figures_.figures()))));
  ShowNotice(*status_, ToQString(kStatusCaption), QStringLiteral("集計をコピーしました"));
}

void RecordWindow::copyBreakdown() {
  auto say = [this](const QString& text) { ShowNotice(*status_, ToQString(kStatusCaption), text); };
  // Without a writer there is no instance to tell this register's lines by, and the calls below
  // would go through a null pointer.
  if (!context_.writer) {
    say(QStringLiteral("売上記録を書いていないため、内訳付きではコピーできません。"));
    return;
  }
  // Lines still in memory are sales of the total the file does not show yet.
  if (context_.writer->failure().unwritten > 0) {
    say(QStringLiteral("記録に書き込めていない行があるため、内訳付きではコピーできません。"));
    return;
  }
  const std::string today = context_.today();
  // Declared outside the branch because day may point at it until the breakdown is made.
  DayRead other;
  const DayRead* day = &model_.day();
  // The breakdown explains the register's present total, so it needs today's record even while the
  // window shows another day. When today is shown, the model first takes in what the file gained.
  if (date_ == today) {
    followFile();
  } else {
    other = ReadDayOf(context_.folder, today);
    day = &other;
  }
  const TotalBreakdown breakdown =
      BreakdownOf(*day, context_.writer->instance(), context_.reg->total());
  // The same text field holds the reason for a refusal or the text to copy, so problem must be
  // looked at first.
  if (breakdown.problem != TotalBreakdown::Problem::None) {
    say(ToQString(breakdown.text));
    return;
  }
  QApplication::clipboard()->setText(ToQString(breakdown.text));
  say(QStringLiteral("合計金額を内訳付きでコピーしました"));
}

void RecordWindow::openRecordsFolder() {
  // With an error_code the check does not throw; a missing folder and one that cannot be examined
  // both come out as false.
  std::error_code error;
  if (!std::filesystem::is_directory(context_.folder, error)) {
    ShowNotice(*status_, ToQString(kStatusCaption), QStringLiteral("記録フォルダはまだありません"));
    return;
  }
  const QUrl url = QUrl::fromLocalFile(QString::fromStdString(context_.folder.string()));
  if (!context_.openFolder(url))
    ShowNotice(*status_, ToQString(kStatusCaption), QStringLiteral("記録フォルダを開けません"));
}

}  // namespace zeko::record::qt
