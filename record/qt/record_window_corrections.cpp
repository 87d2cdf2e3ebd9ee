// The 売上記録 window's corrections: 取消 of the customer's sales at the counter, 返品 of a sale
// of any day (picked on the tape, or by its receipt's number) with the money paid back and its
// slip given out. The rules are record/corrections.h; this asks, writes and shows.
#include <QApplication>
#include <QBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <algorithm>

#include "record/close_file.h"
#include "record/corrections.h"
#include "record/qt/record_window.h"
#include "record/qt/widgets.h"
#include "record/receipt_numbers.h"
#include "runtime/money_text.h"

namespace zeko::record::qt {

namespace {

constexpr std::string_view kCorrectionCaption = "取消・返品のお知らせ";

QString Yen(rt::Money m) {
  return ToQString(rt::AmountText(m));
}

QString Numbers(const std::vector<Line>& sales) {
  QStringList out;
  for (const Line& l : sales) out << QStringLiteral("No.%1").arg(l.number);
  return out.join(QStringLiteral(", "));
}

// "20261222" -> "2026-12-22"
std::string DateOfKey(std::int32_t key) {
  // A key of any other length, such as 0, gives an empty string, which findReceipt() treats as a
  // badly typed number.
  const std::string digits = std::to_string(key);
  if (digits.size() != 8) return {};
  return digits.substr(0, 4) + "-" + digits.substr(4, 2) + "-" + digits.substr(6, 2);
}

}  // namespace

void RecordWindow::buildCorrections(QBoxLayout& into) {
  auto* row = new QHBoxLayout;
  void_ = MakeButton(QStringLiteral("取消(&T)"), QStringLiteral("選択した売上を取消"), this);
  return_ = MakeButton(QStringLiteral("返品(&E)"), QStringLiteral("選択した売上を返品"), this);
  auto* numberLabel = new QLabel(QStringLiteral("領収書番号(&N)"), this);
  receiptNumber_ = new QLineEdit(this);
  receiptNumber_->setAccessibleName(QStringLiteral("返品する領収書の番号"));
  receiptNumber_->setPlaceholderText(QStringLiteral("20261222-0001"));
  receiptNumber_->setMaxLength(20);
  numberLabel->setBuddy(receiptNumber_);
  findReceipt_ =
      MakeButton(QStringLiteral("呼出(&L)"), QStringLiteral("領収書の売上を呼び出す"), this);
  correctionNotice_ = new QLabel(this);
  ShowNotice(*correctionNotice_, ToQString(kCorrectionCaption), {});
  correctionNotice_->setWordWrap(true);
  correctionNotice_->hide();
  row->addWidget(void_);
  row->addWidget(return_);
  row->addSpacing(12);
  row->addWidget(numberLabel);
  row->addWidget(receiptNumber_);
  row->addWidget(findReceipt_);
  row->addStretch(1);
  into.addLayout(row);
  into.addWidget(correctionNotice_);
  // Both corrections add lines to the record, so their buttons need a writer. Looking up a receipt
  // only reads and stays enabled.
  void_->setEnabled(context_.writer != nullptr);
  return_->setEnabled(context_.writer != nullptr);
  connect(void_, &QPushButton::clicked, this, [this] { voidSelected(); });
  connect(return_, &QPushButton::clicked, this, [this] { returnSelected(); });
  connect(findReceipt_, &QPushButton::clicked, this, [this] { findReceipt(); });
  connect(receiptNumber_, &QLineEdit::returnPressed, this, [this] { findReceipt(); });
  // The message box is only the default: a confirm already set in the context is kept. Closing the
  // box without choosing Yes counts as a no.
  if (!context_.confirm) {
    context_.confirm = [](QWidget* parent, const QString& title, const QString& text) {
      return QMessageBox::question(parent, title, text) == QMessageBox::Yes;
    };
  }
}

// Ascending row numbers of the shown day, whatever order they were picked in. They are indexes
// into the model as it stands now, so they mean nothing after another day is shown.
std::vector<std::size_t> RecordWindow::selectedRows() const {
  std::vector<std::size_t> rows;
  for (const QModelIndex& index : table_->selectionModel()->selectedRows()) {
    rows.push_back(static_cast<std::size_t>(index.row()));
  }
  std::sort(rows.begin(), rows.end());
  return rows;
}

// An empty text hides the label, which is how a declined question clears an earlier notice.
void RecordWindow::showCorrectionNotice(const QString& text, bool red) {
  ShowNotice(*correctionNotice_, ToQString(kCorrectionCaption), text);
  SetRed(*correctionNotice_, red);
  correctionNotice_->setVisible(!text.isEmpty());
}

// Nothing changes until the question is answered with yes. Then the register gives up the amount,
// and the lines are written from inside takeBack(), which hands over the total that results. The
// final followFile() brings those new lines onto the tape.
void RecordWindow::voidSelected() {
  if (!context_.writer) return;
  const std::string today = context_.today();
  if (date_ != today) {
    showCorrectionNotice(
        QStringLiteral("取り消せるのは今日の売上だけです。前の日の売上は返品にしてください。"),
        true);
    return;
  }
  if (context_.reg->ended()) {
    showCorrectionNotice(QStringLiteral("プログラムは終了しています。"), true);
    return;
  }
  // The plan is judged on the model's day, so the model first catches up with the file; a line
  // added since the last read could change what may be voided.
  followFile();
  platform::Status status = platform::Status::Ok;
  const std::optional<CloseRow> last = ReadLastClose(context_.folder, status);
  // NotFound passes, since a folder with no close yet is normal and leaves last empty. With any
  // other failure it is unknown how far the last close reached, so nothing is voided.
  if (status != platform::Status::Ok && status != platform::Status::NotFound) {
    showCorrectionNotice(QStringLiteral("精算の記録 (closes.csv) を読めないため、取り消せません。"),
                         true);
    return;
  }
  const VoidPlan plan = PlanVoid(model_.day(), date_, selectedRows(), context_.writer->instance(),
                                 last ? last->through : std::nullopt);
  if (!plan.refusal.empty()) {
    showCorrectionNotice(ToQString(plan.refusal), true);
    return;
  }
  const QString question =
      QStringLiteral("%1 を取り消します。合計金額から %2 円を引きます。よろしいですか？")
          .arg(Numbers(plan.sales), Yen(plan.amount));
  if (!context_.confirm(this, QStringLiteral("取消"), question)) {
    showCorrectionNotice({}, false);
    return;
  }
  // Each line says the total after it: the register's, put back together from the last one.
  const bool done =
      context_.reg->takeBack(rt::MoneyToText(plan.amount), [&](const std::string& after) {
        // Adding the whole amount back gives the total before the void, and each sale is then
        // taken off in turn. Voiding 300 and 200 from a total of 1,000 leaves after at 500: the
        // sum starts again at 1,000 and the two lines say 700 and 500.
        rt::Money total = rt::MoneyAdd(rt::TextToMoney(after), plan.amount);
        for (const Line& sale : plan.sales) {
          const rt::Money amount = rt::TextToMoney(sale.amount);
          total = rt::MoneyAdd(total, rt::Money::fromRaw(-amount.raw));
          context_.writer->voided(sale, rt::MoneyToText(total));
        }
      });
  if (!done) {
    showCorrectionNotice(
        QStringLiteral(
            "今は取り消せません（レジの画面が出ていないか、合計金額が数字ではありません）。"),
        true);
    return;
  }
  showCorrectionNotice(
      QStringLiteral("%1 を取り消しました（%2 円）。").arg(Numbers(plan.sales), Yen(plan.amount)),
      false);
  followFile();
  registerChanged();
}

// Unlike a void, a return may be of any day and does not touch the register's total: it is
// recorded with a slip number, and the slip is printed last.
void RecordWindow::returnSelected() {
  if (!context_.writer) return;
  // The slip goes through the same outlet as the receipts, so a busy one is refused before
  // anything is recorded.
  if (receipts_ && receipts_->busy()) {
    showCorrectionNotice(QStringLiteral("前の領収書を送っています。"), true);
    return;
  }
  const std::string today = context_.today();
  followFile();
  platform::Status status = platform::Status::Ok;
  const std::optional<CloseRow> last = ReadLastClose(context_.folder, status);
  if (status != platform::Status::Ok && status != platform::Status::NotFound) {
    showCorrectionNotice(QStringLiteral("精算の記録 (closes.csv) を読めないため、返品できません。"),
                         true);
    return;
  }
  // Every return since the sale's day: each item goes back once over all of them.
  std::vector<Returned> returned;
  for (const std::string& day : RecordedDays(context_.folder)) {
    // Dates written year first compare as text in calendar order. For a sale of 2026-12-20, the
    // file of 12-19 is skipped, 12-20 comes from the model and 12-22 is read from the folder.
    if (day < date_) continue;
    const std::vector<Returned> found =
        day == date_ ? ReturnedSales(model_.day()) : ReturnedSales(ReadDayOf(context_.folder, day));
    returned.insert(returned.end(), found.begin(), found.end());
  }
  std::vector<std::int64_t> lastNumbers;
  const std::vector<std::filesystem::path> files = DayFiles(context_.folder, date_);
  // The last number of each file of the day except the final one: three files give two numbers.
  // Writing the test as i + 1 keeps an empty list from wrapping below zero.
  for (std::size_t i = 0; i + 1 < files.size(); ++i) {
    lastNumbers.push_back(LastNumberOfFile(files[i]).value_or(0));
  }
  // The writer's instance is passed only for today's sales; for an earlier day the plan gets an
  // empty one.
  const ReturnPlan plan = PlanReturn(
      model_.day(), date_, selectedRows(), returned, lastNumbers,
      date_ == today ? std::string_view(context_.writer->instance()) : std::string_view(),
      last ? last->through : std::nullopt);
  if (!plan.refusal.empty()) {
    showCorrectionNotice(ToQString(plan.refusal), true);
    return;
  }
  const QString question =
      QStringLiteral("%1 の %2 点を返品し、%3 円を現金でお返しします。よろしいですか？")
          .arg(Numbers(plan.sales))
          .arg(plan.sales.size())
          .arg(Yen(plan.amount));
  if (!context_.confirm(this, QStringLiteral("返品"), question)) {
    showCorrectionNotice({}, false);
    return;
  }
  // The slip's number from the same series as the receipts, reserved where every register looks.
  const LocalTime now = context_.now();
  const std::string slipDay = DateText(now);
  std::optional<DayRead> other;
  // The slip is numbered in the day it is given out, not the day of the sale. That day is read
  // from the folder only when the window is not already showing it.
  if (slipDay != date_) other.emplace(ReadDayOf(context_.folder, slipDay));
  std::int64_t number =
      NextReceiptNumber(other ? *other : model_.day(), DateKeyOf(slipDay), lastGiven_);
  // The reservation may come back with a later number than the one asked for, so the slip and the
  // record both use the reserved one.
  if (const auto reserved = ReserveReceiptNumber(context_.folder, slipDay, number)) {
    number = *reserved;
  }
  // Shared with printReceipt(), so the next receipt is counted on from this slip.
  lastGiven_ = number;
  const std::string slipNumber = ReceiptNumberText(number);
  // The money went back: the record says so whatever becomes of the paper.
  for (std::size_t i = 0; i < plan.sales.size(); ++i) {
    context_.writer->returned(plan.sales[i], plan.where[i], slipNumber);
  }
  const QString done = QStringLiteral("返品 No.%1: %2 円をお返しください。")
                           .arg(ToQString(slipNumber), Yen(plan.amount));
  // Shown before any printing, so the clerk sees the amount to pay back even where there is no
  // outlet for slips.
  showCorrectionNotice(done, false);
  followFile();
  registerChanged();
  if (!receipts_) return;
  const Receipt slip = ReturnSlip(plan, model_.day(), date_, now, number);
  // The outcome may arrive after this method has returned, so done is captured by value. Each
  // outcome repeats it to keep the amount in view, and a cancelled or failed slip does not undo
  // the recorded return.
  receipts_->give(slip, this, [this, done](const ReceiptOutlet::Outcome& o) {
    using State = ReceiptOutlet::Outcome::State;
    switch (o.state) {
      case State::Given:
        showCorrectionNotice(
            done + QStringLiteral(" 返品伝票を出しました") +
                (o.message.empty() ? QString() : QStringLiteral(": ") + ToQString(o.message)),
            false);
        return;
      case State::Cancelled:
        showCorrectionNotice(done + QStringLiteral(" 返品伝票の印刷を取り消しました。"), false);
        return;
      case State::Failed:
        retry_->setVisible(o.retryable);
        showCorrectionNotice(
            done + QStringLiteral(" 返品伝票を出せませんでした: ") + ToQString(o.message), true);
        return;
    }
  });
}

// A receipt's number carries its own day, so 20261222-0001 leads to 2026-12-22 without the clerk
// choosing a date. The rows found are only selected; the return itself still waits for its button.
void RecordWindow::findReceipt() {
  const std::string text = receiptNumber_->text().trimmed().toStdString();
  const std::optional<std::int64_t> number = ParseReceiptNumber(text);
  const std::string date = number ? DateOfKey(ReceiptNumberDay(*number)) : std::string();
  if (!number || date.empty()) {
    showCorrectionNotice(QStringLiteral("領収書番号は 20261222-0001 の形で入れてください。"), true);
    return;
  }
  // The day must be loaded before the rows are looked up, because they are indexes into the
  // model's current day.
  if (date != date_) showDay(date);
  const std::vector<std::size_t> rows = RowsOfReceipt(model_.day(), *number);
  if (rows.empty()) {
    showCorrectionNotice(
        QStringLiteral("領収書 No.%1 の売上は記録にありません。").arg(ToQString(text)), true);
    return;
  }
  QItemSelection selection;
  for (const std::size_t r : rows) {
    const QModelIndex left = model_.index(static_cast<int>(r), 0);
    // Each range spans all the columns, since selectedRows() of the selection model reports only
    // rows selected in full.
    selection.select(left, model_.index(static_cast<int>(r), static_cast<int>(kColumns) - 1));
  }
  // Earlier picks are dropped, so a return that follows cannot take in rows from outside this
  // receipt.
  table_->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
  table_->scrollTo(model_.index(static_cast<int>(rows.front()), 0));
  table_->setFocus();
  showCorrectionNotice(
      QStringLiteral(
          "領収書 No.%1 の売上 %2 行を選びました。返品しない行は選択から外してください。")
          .arg(ToQString(text))
          .arg(rows.size()),
      false);
}

}  // namespace zeko::record::qt
