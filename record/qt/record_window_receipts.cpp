// The 売上記録 window's receipts: the current customer's from the change panel, a reprint from
// the tape, and what came of each.
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>

#include "record/customer.h"
#include "record/qt/record_window.h"
#include "record/qt/widgets.h"
#include "record/receipt_numbers.h"
#include "record/writer.h"

namespace zeko::record::qt {

void RecordWindow::printReceipt() {
  if (!receipts_ || !context_.writer) return;
  if (receipts_->busy()) {
    showReceiptNotice(QStringLiteral("前の領収書を送っています。"), true);
    return;
  }
  const LocalTime now = context_.now();
  const std::string date = DateText(now);
  // Today's record: the shown tape when it is today's, else the file.
  DayRead other;
  if (date == date_) {
    followFile();
  } else {
    other = ReadDayOf(context_.folder, date);
  }
  const DayRead& day = date == date_ ? model_.day() : other;
  const std::int64_t number = NextReceiptNumber(day, DateKeyOf(date), lastGiven_);
  // With tenders keyed, they are how the customer paid; else what お預かり holds was cash.
  const bool byTenders = !paid_.parts.empty();
  ReceiptPlan plan =
      CurrentReceipt(day, context_.writer->instance(), context_.reg->total(),
                     byTenders ? std::string() : tendered_->text().toStdString(), now, number);
  if (plan.receipt && byTenders) {
    if (!FiguresOf(paid_).covered || paid_.owed != OwedOf(context_.reg->total())) {
      plan = ReceiptPlan{
          .receipt = std::nullopt, .total = {}, .refusal = "お支払いが合計金額に足りません。"};
    } else {
      const std::vector<TenderName> names = context_.tenderNames();
      for (const Tendered& part : paid_.parts) {
        plan.receipt->tenders.push_back({part.tender, NameOf(names, part.tender), part.amount});
      }
    }
  }
  // The number from the day's lines is what this register knows; another one sharing the folder
  // may be printing its own receipt this moment, so the number is reserved where both look.
  // Where it cannot be, nothing is printed: two customers must never get the same number.
  if (plan.receipt) {
    platform::Status why = platform::Status::Failed;
    const auto reserved = ReserveReceiptNumber(context_.folder, date, plan.receipt->number, &why);
    if (!reserved) {
      retry_->hide();
      showReceiptNotice(
          QStringLiteral("領収書の番号を確保できないため、印刷しませんでした（%1: %2）。")
              .arg(why == platform::Status::Busy
                       ? QStringLiteral("ほかのレジが番号を確保しています。もう一度押してください")
                       : ToQString(FailureReason(why)),
                   ToQString(date + ".receipts")),
          true);
      return;
    }
    plan.receipt->number = *reserved;
  }
  give(withRates(std::move(plan)), false);
}

void RecordWindow::reprintReceipt(std::size_t row) {
  if (!receipts_ || !context_.writer) return;
  if (receipts_->busy()) {
    showReceiptNotice(QStringLiteral("前の領収書を送っています。"), true);
    return;
  }
  give(withRates(ReprintReceipt(model_.lines(), row)), true);
}

// The settings' rates, for items keyed without a tax key where the shop counts them at one.
ReceiptPlan RecordWindow::withRates(ReceiptPlan plan) const {
  if (plan.receipt && context_.reg) {
    plan.receipt->standardRate = std::to_string(context_.reg->standardRate());
    plan.receipt->reducedRate = std::to_string(context_.reg->reducedRate());
  }
  return plan;
}

void RecordWindow::give(const ReceiptPlan& plan, bool reprint) {
  if (!plan.receipt) {
    retry_->hide();
    showReceiptNotice(ToQString(plan.refusal), true);
    return;
  }
  const Receipt& receipt = *plan.receipt;
  Given given{ReceiptNumberText(receipt.number),
              rt::MoneyToText(plan.total),
              receipt.tendered ? rt::MoneyToText(*receipt.tendered) : std::string(),
              reprint,
              {}};
  if (!reprint && !receipt.tenders.empty()) {
    Payment payment{OwedOf(rt::MoneyToText(plan.total)), {}};
    for (const ReceiptTender& t : receipt.tenders) payment.parts.push_back({t.tender, t.amount});
    for (const SettledPart& part : Settled(payment)) {
      given.paid.push_back(
          {part.tender, rt::MoneyToText(part.took), rt::MoneyToText(part.handedOver)});
    }
  }
  const std::int64_t before = lastGiven_;
  if (!reprint) lastGiven_ = receipt.number;
  retry_->hide();
  showReceiptNotice(QStringLiteral("領収書 No.%1 を印刷しています…").arg(ToQString(given.number)),
                    false);
  const std::int64_t number = receipt.number;
  receipts_->give(receipt, this, [this, given, before, number](const ReceiptOutlet::Outcome& o) {
    // Nothing came out and nothing can be retried: the number was not used.
    if (!given.reprint && !o.retryable && o.state != ReceiptOutlet::Outcome::State::Given &&
        lastGiven_ == number) {
      lastGiven_ = before;
    }
    received(given, o);
  });
}

void RecordWindow::received(const Given& given, const ReceiptOutlet::Outcome& outcome) {
  using State = ReceiptOutlet::Outcome::State;
  switch (outcome.state) {
    case State::Given: {
      retry_->hide();
      context_.writer->tendersPaid(given.number, given.paid);
      context_.writer->receiptPrinted(given.number, given.total, given.reprint, given.tendered);
      if (!given.paid.empty()) clearPayment();
      QString text = given.reprint ? QStringLiteral("領収書 No.%1 を再発行しました")
                                   : QStringLiteral("領収書 No.%1 を出しました");
      text = text.arg(ToQString(given.number));
      if (!outcome.message.empty()) text += QStringLiteral(": ") + ToQString(outcome.message);
      showReceiptNotice(text, false);
      return;
    }
    case State::Cancelled:
      retry_->hide();
      showReceiptNotice(QStringLiteral("領収書の印刷を取り消しました。"), false);
      return;
    case State::Failed:
      retry_->setVisible(outcome.retryable);
      showReceiptNotice(QStringLiteral("領収書 No.%1 を出せませんでした: %2")
                            .arg(ToQString(given.number), ToQString(outcome.message)),
                        true);
      return;
  }
}

void RecordWindow::showReceiptNotice(const QString& text, bool red) {
  ShowNotice(*receiptNotice_, ToQString(kReceiptCaption), text);
  QPalette palette = receiptNotice_->palette();
  palette.setColor(QPalette::WindowText,
                   red ? QColor(192, 0, 0) : QApplication::palette().color(QPalette::WindowText));
  receiptNotice_->setPalette(palette);
  receiptNotice_->setVisible(!text.isEmpty());
}

void RecordWindow::tapeMenu(const QModelIndex& index, const QPoint& global) {
  if (!index.isValid() || !receipts_) return;
  const auto row = static_cast<std::size_t>(index.row());
  // A child of the window while it is open, so a screen reader finds it in the window's tree.
  QMenu menu(this);
  menu.setObjectName("zekoTapeMenu");
  menu.setAccessibleName(QStringLiteral("売上記録の行"));
  QAction* again = menu.addAction(QStringLiteral("領収書を再発行(&R)"));
  const Kind kind = model_.line(row).kind;
  again->setEnabled(kind == Kind::Sale || kind == Kind::Receipt);
  // Chosen with the mouse or the keys, or by a screen reader's press, which triggers the item
  // without closing the menu: the menu closes either way, then the receipt goes out.
  QMenu* shown = &menu;
  connect(again, &QAction::triggered, shown, [again, shown] {
    again->setData(true);
    shown->close();
  });
  menu.exec(global);
  if (again->data().toBool()) reprintReceipt(row);
}

}  // namespace zeko::record::qt
