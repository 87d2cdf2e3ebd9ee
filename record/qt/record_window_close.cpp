// 点検・精算 from the 売上記録 window: the close window, built at its first opening, kept as a
// child window and placed on the record window's screen, whole with its frame.
#include <QPushButton>
#include <QScreen>
#include <algorithm>

#include "record/qt/close_window.h"
#include "record/qt/record_window.h"

namespace zeko::record::qt {

CloseWindow* RecordWindow::closeWindow() const {
  return till_.data();
}

void RecordWindow::openCloseWindow() {
  if (!till_) {
    CloseWindowContext made;
    made.writer = context_.writer;
    made.folder = context_.folder;
    made.shopName = context_.shopName;
    made.exportBooks = context_.exportBooks;
    till_ = new CloseWindow(std::move(made));
    till_->setParent(this, Qt::Window);
    // Over the record window, moved in as far as it takes to keep it on the screen. Its own
    // frame is not known before it is first shown: the record window's stands in for it.
    if (QScreen* screen = this->screen()) {
      const QRect room = screen->availableGeometry();
      const QSize frame = frameGeometry().size() - geometry().size();
      const QSize size = till_->sizeHint().expandedTo(till_->minimumSizeHint());
      till_->resize(size.boundedTo(room.size() - frame));
      const QSize outer = till_->size() + frame;
      const QPoint centre = frameGeometry().center();
      const int left = std::clamp(centre.x() - outer.width() / 2, room.left(),
                                  std::max(room.left(), room.right() + 1 - outer.width()));
      const int top = std::clamp(centre.y() - outer.height() / 2, room.top(),
                                 std::max(room.top(), room.bottom() + 1 - outer.height()));
      till_->move(left, top);
    }
  } else {
    till_->refresh();
  }
  till_->show();
  till_->raise();
  till_->activateWindow();
}

}  // namespace zeko::record::qt
