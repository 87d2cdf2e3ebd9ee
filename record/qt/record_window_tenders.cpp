// The 売上記録 window's tender keys: the amount typed in お預かり keyed against a tender, once or
// several times, until the customer's total is covered; change from cash only.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "record/qt/record_window.h"
#include "record/qt/widgets.h"
#include "runtime/money_text.h"

namespace zeko::record::qt {

// The ampersand makes the tender's access key work with Alt, in the same form as the window's
// other buttons.
QString TenderCaption(const TenderName& name) {
  return ToQString(name.name) + QStringLiteral("(&") + QChar(RowOf(name.tender).accessKey) +
         QStringLiteral(")");
}

rt::Money OwedOf(std::string_view total) {
  // What is paid in coins: the total cut at the decimal point, as the change is counted.
  const rt::Money money = rt::MoneyOf(total).value_or(rt::Money{});
  // Whole-number division drops the fraction before scaling back up, so 1,234.56 is owed as 1,234.
  // A total that is not a number counts as zero.
  return rt::Money::fromRaw(money.raw / rt::Money::kScale * rt::Money::kScale);
}

void RecordWindow::showTenderKeys() {
  const std::vector<TenderName> names = context_.tenderNames();
  // tenderKeys_ and kTenders share their order, so one index serves both. The key of a tender
  // without a name in the settings is hidden.
  for (std::size_t i = 0; i < tenderKeys_.size(); ++i) {
    const auto name = std::find_if(names.begin(), names.end(), [&](const TenderName& n) {
      return n.tender == kTenders[i].tender;
    });
    QPushButton& key = *tenderKeys_[i];
    key.setVisible(name != names.end());
    // name points past the end here and must not be read.
    if (name == names.end()) continue;
    key.setText(TenderCaption(*name));
    key.setAccessibleName(ToQString(name->name));
  }
}

void RecordWindow::keyTender(Tender tender) {
  const std::optional<std::int64_t> typed =
      rt::TypedWhole(tendered_->text().toStdString(), 15, ", ");
  // The first key fixes what is owed, and later keys add to that same payment. printReceipt()
  // compares it with the register's total again before printing.
  if (paid_.parts.empty()) paid_ = Payment{OwedOf(context_.reg->total()), {}};
  // Nothing typed: the key takes what is left to pay, as a terminal's amount usually is.
  const std::int64_t left = FiguresOf(paid_).left.raw / rt::Money::kScale;
  // With 1,234 owed, typing 1000 keys 1,000; the next key pressed on an empty field takes the
  // remaining 234.
  const std::int64_t yen = typed && *typed == 0 ? left : typed.value_or(0);
  const std::optional<rt::Money> amount = rt::YenMoney(yen);
  // NotPositive stands when the text cannot be read as a whole number. AddTender() is reached only
  // with an amount that Money can hold.
  TenderRefusal refusal = TenderRefusal::NotPositive;
  if (typed && amount) refusal = AddTender(paid_, tender, *amount);
  if (typed && !amount) refusal = TenderRefusal::TooLarge;
  if (refusal == TenderRefusal::Accepted) {
    showReceiptNotice({}, false);
    tendered_->clear();
  } else {
    showReceiptNotice(ToQString(RefusalText(refusal)), true);
  }
  // If the first key was refused, the owed amount set above is dropped too, so the next try reads
  // the register's total afresh.
  if (paid_.parts.empty()) paid_ = {};
  showChange();
}

void RecordWindow::showPayment() {
  const std::vector<TenderName> names = context_.tenderNames();
  QStringList parts;
  for (const Tendered& part : paid_.parts) {
    parts << ToQString(NameOf(names, part.tender) + " " + rt::AmountText(part.amount));
  }
  const PaymentFigures f = FiguresOf(paid_);
  ShowValue(*payment_, QStringLiteral("お支払い"), parts.join(QStringLiteral("、")));
  payment_->setVisible(!parts.isEmpty());
  QString text;
  // While something is still owed, only the remainder is shown, in red; change is named once the
  // total is covered.
  if (!f.covered) {
    text = QStringLiteral("残り %1 円").arg(ToQString(rt::AmountText(f.left)));
  } else if (f.change.raw > 0) {
    text = QStringLiteral("お釣り %1 円").arg(ToQString(rt::AmountText(f.change)));
  } else {
    text = QStringLiteral("お釣りなし");
  }
  if (f.forfeited.raw > 0) text += QStringLiteral("（") + ToQString(kVoucherNoChange) + "）";
  ShowValue(*change_, ToQString(kChangeCaption), text);
  QPalette palette = change_->palette();
  palette.setColor(QPalette::WindowText, f.covered
                                             ? QApplication::palette().color(QPalette::WindowText)
                                             : QColor(192, 0, 0));
  change_->setPalette(palette);
}

// received() calls this once the receipt is out; a cancelled or failed print keeps the payment, so
// it need not be keyed again.
void RecordWindow::clearPayment() {
  paid_ = {};
  payment_->hide();
  showChange();
}

}  // namespace zeko::record::qt
