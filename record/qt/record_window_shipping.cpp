// The sender's line in the 売上記録 window and its note in the register's title: what head
// office does not hold yet. Only where app/ set up a sender.
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "record/qt/record_window.h"
#include "record/qt/widgets.h"

namespace zeko::record::qt {

void RecordWindow::buildShipping(QHBoxLayout& row) {
  if (context_.shipping) {
    shipping_ = new QLabel(this);
    row.addWidget(shipping_);
    shippingChanged();
  }
  if (context_.headOffice) {
    headOffice_ = MakeButton(QStringLiteral("本部集計(&H)"), QStringLiteral("本部集計"), this);
    connect(headOffice_, &QPushButton::clicked, this, [this] { context_.headOffice(); });
    row.addWidget(headOffice_);
  }
}

void RecordWindow::shippingChanged() {
  if (shipping_ && context_.shipping) {
    ShowNotice(*shipping_, QStringLiteral("本部への送信"), ToQString(context_.shipping()));
  }
}

void RecordWindowOpener::shippingChanged(std::string titleNote) {
  shippingNote_ = std::move(titleNote);
  if (retitle_) retitle_();
  if (window_ && window_->isVisible()) window_->shippingChanged();
}

}  // namespace zeko::record::qt
