// The 売上記録 window's carry-over: the total a run that did not end left behind, offered and
// put into the register's "0" total.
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

// Finds the total left by a run that did not end, shows it as an offer beside today's record, and
// on request passes it to the register. Showing and handing over each search afresh through
// findCarryOver, which weighs the shown day's figures together with the last recorded day before
// today. Callers must first check that there is a writer and that the shown day is today, since
// the search dereferences the writer and uses figures_ as it stands.
std::optional<CarryOverOffer> RecordWindow::findCarryOver() {
  const std::string today = context_.today();
  if (dayBeforeFor_ != today) {
    // Set before the read, so a missing or unreadable earlier day is not tried again until the
    // date changes.
    dayBeforeFor_ = today;
    dayBefore_.reset();
    const std::vector<std::string> days = RecordedDays(context_.folder);
    // Finds the first day not before today; its predecessor is the one wanted. With days 1, 3, 5
    // and today 4, that is 3.
    const auto before = std::lower_bound(days.begin(), days.end(), today);
    if (before != days.begin()) {
      const DayRead read = ReadDayOf(context_.folder, *std::prev(before));
      if (read.status == platform::Status::Ok) dayBefore_.emplace(read);
    }
  }
  const std::filesystem::path folder = context_.folder;
  return FindCarryOver(
      figures_, context_.writer->instance(),
      [&folder](std::string_view id) { return IsRunning(folder, id); },
      dayBefore_ ? &*dayBefore_ : nullptr);
}

void RecordWindow::showCarryOver() {
  std::optional<CarryOverOffer> offer;
  if (context_.writer && date_ == context_.today()) {
    offer = findCarryOver();
    // An instance already carried over here stays hidden even if the search still yields it.
    if (offer && std::find(carried_.begin(), carried_.end(), offer->instance) != carried_.end()) {
      offer.reset();
    }
  }
  if (!offer) {
    carryBox_->hide();
    return;
  }
  ShowNotice(*carryText_, ToQString(kCarryCaption), ToQString(CarryOverText(*offer)));
  carryBox_->show();
}

void RecordWindow::carryOver() {
  ShowNotice(*carryReason_, ToQString(kCarryReasonCaption), {});
  if (!context_.writer || date_ != context_.today()) return;
  const std::optional<CarryOverOffer> offer = findCarryOver();
  if (!offer) return;
  std::optional<std::string> refusal;
  if (context_.reg->ended()) {
    refusal = "プログラムは終了しています。";
  } else if (QApplication::activeModalWidget()) {
    refusal = "メッセージに答えてから引き継いでください。";
  } else {
    refusal = CarryOverRefusal(context_.reg->visibleTotal());
  }
  // The line first: the record says where the total came from before the screen shows it.
  const bool done = !refusal && context_.reg->carryIn(offer->total, [&] {
    carried_.push_back(offer->instance);
    context_.writer->carriedOver(offer->instance, offer->total);
  });
  // Without a refusal, carryIn itself declined, and the general message is shown.
  if (!done) {
    ShowNotice(*carryReason_, ToQString(kCarryReasonCaption),
               ToQString(refusal ? *refusal : std::string("今は引き継げません。")));
    return;
  }
  // carried_ now holds this instance, so its offer disappears.
  showCarryOver();
  registerChanged();
}

}  // namespace zeko::record::qt
