/*
 * Shows head office's figures for one day and reads them on a worker thread. The constructor
 * builds the widgets and starts the first read; the button and a change of date start another.
 * refresh numbers the read and gives the thread copies of the day and the server settings. The
 * thread opens its own connection, reads a HeadOfficeDay and queues it back to the UI thread,
 * where display fills the labels and tables if no newer read has begun. The widgets and reading_
 * belong to the UI thread.
 */
#include "shipping/qt/head_office_window.h"

#include <QApplication>
#include <QDate>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMetaObject>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "runtime/money.h"
#include "runtime/money_text.h"
#include "shipping/migrations.h"

namespace zeko::shipping::qt {

namespace {

// The length is passed because a string_view need not end in a null character.
QString Q(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The server's numeric ("1080.0000") as the counter shows amounts ("1,080").
QString Yen(const std::string& number) {
  const std::optional<rt::Money> money = rt::MoneyOf(number);
  return money ? Q(rt::WithThousands(rt::MoneyToText(*money))) : Q(number);
}

// Money serves here only to read and shorten the decimal: "10.0000" shows as "10%". Text that does
// not parse shows unchanged, without the percent sign.
QString Rate(const std::string& number) {
  const std::optional<rt::Money> money = rt::MoneyOf(number);
  return money ? Q(rt::MoneyToText(*money)) + QStringLiteral("%") : Q(number);
}

QTableWidget* Table(const QStringList& headers, const QString& name, QWidget* parent) {
  auto* t = new QTableWidget(0, static_cast<int>(headers.size()), parent);
  t->setHorizontalHeaderLabels(headers);
  t->setEditTriggers(QAbstractItemView::NoEditTriggers);
  t->setSelectionBehavior(QAbstractItemView::SelectRows);
  t->verticalHeader()->hide();
  t->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  t->setAccessibleName(name);
  return t;
}

// The table owns the item and deletes the one it replaces, so nothing is freed here. The row must
// exist already, which is why display sets the row count first.
void Put(QTableWidget& t, int row, int column, const QString& text, bool right = false) {
  auto* item = new QTableWidgetItem(text);
  if (right) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  t.setItem(row, column, item);
}

}  // namespace

HeadOfficeWindow::HeadOfficeWindow(platform::pg::ConnectParams server, const std::string& problem)
    : server_(std::move(server)) {
  setWindowTitle(QStringLiteral("本部集計"));
  setAccessibleName(QStringLiteral("本部集計"));
  auto* root = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  auto* dayLabel = new QLabel(QStringLiteral("日付(&D)"), this);
  // The date is set before dateChanged is connected, so building the window starts one read, not
  // two.
  day_ = new QDateEdit(QDate::currentDate(), this);
  day_->setCalendarPopup(true);
  day_->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  day_->setAccessibleName(QStringLiteral("日付"));
  dayLabel->setBuddy(day_);
  refresh_ = new QPushButton(QStringLiteral("更新(&R)"), this);
  refresh_->setAccessibleName(QStringLiteral("更新"));
  status_ = new QLabel(this);
  status_->setAccessibleName(QStringLiteral("本部集計のお知らせ"));
  top->addWidget(dayLabel);
  top->addWidget(day_);
  top->addWidget(refresh_);
  top->addWidget(status_, 1);
  root->addLayout(top);

  total_ = new QLabel(this);
  total_->setAccessibleName(QStringLiteral("全店合計"));
  root->addWidget(total_);
  root->addWidget(new QLabel(QStringLiteral("レジ別"), this));
  registers_ =
      Table({QStringLiteral("店"), QStringLiteral("レジ"), QStringLiteral("売上件数"),
             QStringLiteral("売上金額"), QStringLiteral("税込なし"), QStringLiteral("最後の行"),
             QStringLiteral("その時刻"), QStringLiteral("受信"), QStringLiteral("時計")},
            QStringLiteral("レジ別"), this);
  root->addWidget(registers_, 1);
  root->addWidget(
      new QLabel(QStringLiteral("税率別（消費税は税率ごと・レジごとに一度だけ切り捨て）"), this));
  rates_ = Table({QStringLiteral("店"), QStringLiteral("税率"), QStringLiteral("区分"),
                  QStringLiteral("件数"), QStringLiteral("対象額"), QStringLiteral("内消費税")},
                 QStringLiteral("税率別"), this);
  root->addWidget(rates_, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch(1);
  auto* close = new QPushButton(QStringLiteral("閉じる"), this);
  bottom->addWidget(close);
  root->addLayout(bottom);
  resize(900, 600);

  connect(refresh_, &QPushButton::clicked, this, [this] { refresh(); });
  connect(day_, &QDateEdit::dateChanged, this, [this] { refresh(); });
  connect(close, &QPushButton::clicked, this, &QWidget::close);
  // With a problem there are no server settings to read with, so the window opens with its text
  // and without a first read.
  if (!problem.empty()) {
    status_->setText(Q(problem));
    refresh_->setEnabled(false);
    return;
  }
  refresh();
}

HeadOfficeWindow::~HeadOfficeWindow() {
  // Destroying a std::thread that is still joinable ends the program, so the join comes first. An
  // answer already queued by then finds self null and is dropped.
  if (reader_.joinable()) reader_.join();
}

void HeadOfficeWindow::refresh() {
  // The join below ends the earlier thread but not the answer it may have queued. If read 3 has
  // queued its answer when read 4 starts, reading_ is 4 by the time that answer arrives, and read
  // 3 is not shown.
  const int reading = ++reading_;
  status_->setText(QStringLiteral("読み込み中…"));
  const std::string day = day_->date().toString(QStringLiteral("yyyy-MM-dd")).toStdString();
  // One read at a time; the one before is bounded by the connection's timeouts.
  if (reader_.joinable()) reader_.join();
  QPointer<HeadOfficeWindow> self(this);
  // The connection and the reads are the thread's own; its answer comes back as a value. The
  // window outlives the thread (its destructor joins it), so the queued answer finds qApp.
  reader_ = std::thread([self, reading, day, server = server_] {
    HeadOfficeDay read;
    platform::pg::Result failed;
    if (auto c = platform::pg::Connection::open(server, failed)) {
      // Head office sets the server up: its owner's role makes or brings up the schema here
      // (a role that may not only reads).
      const std::optional<int> version = SchemaVersion(*c);
      // Migrate's result is not used, as the read that follows reports its own failure. An
      // unreadable version skips the migration and leaves the report to the read as well.
      if (version && *version < LatestVersion()) Migrate(*c);
      read = ReadHeadOfficeDay(*c, day);
    } else {
      read.code = failed.code;
      read.detail = failed.detail;
    }
    QMetaObject::invokeMethod(
        qApp,
        [self, reading, read = std::move(read)] {
          // Tested on the UI thread, where the window is also destroyed, so it cannot go between
          // the test and the call.
          if (self && self->reading_ == reading) self->display(read);
        },
        Qt::QueuedConnection);
  });
}

void HeadOfficeWindow::display(const HeadOfficeDay& day) {
  using platform::pg::Code;
  // On failure only the status line changes; title, total and tables keep what they last showed.
  if (day.code != Code::Ok) {
    status_->setText(day.code == Code::Unreachable || day.code == Code::Lost
                         ? QStringLiteral("本部サーバーにつながりません")
                     : day.code == Code::Refused || day.code == Code::Denied
                         ? QStringLiteral("本部サーバーに読む権限がありません")
                         : QStringLiteral("読み込めませんでした"));
    return;
  }
  status_->setText(QStringLiteral("%1 の集計").arg(Q(day.day)));
  // For 12 sales and "1080.0000" this reads 全店  売上 12 件  合計 1,080 円; the title takes it with the
  // double spaces made single.
  const QString total =
      QStringLiteral("全店  売上 %1 件  合計 %2 円").arg(Q(day.sales), Yen(day.amount));
  total_->setText(total);
  // The title carries the day and its total too, as a task bar shows it.
  setWindowTitle(QStringLiteral("本部集計 — %1  %2").arg(Q(day.day), total.simplified()));
  // Cuts off surplus rows of the day shown before or adds missing ones; Put then replaces each
  // cell of the rows that stay.
  registers_->setRowCount(static_cast<int>(day.registers.size()));
  int row = 0;
  for (const RegisterDay& r : day.registers) {
    Put(*registers_, row, 0, Q(r.shop));
    Put(*registers_, row, 1, QString::number(r.number), true);
    Put(*registers_, row, 2, Q(r.sales), true);
    Put(*registers_, row, 3, Yen(r.amount), true);
    Put(*registers_, row, 4, Yen(r.withoutTax), true);
    Put(*registers_, row, 5,
        r.lastDay.empty() ? QStringLiteral("—")
                          : QStringLiteral("%1 番号 %2").arg(Q(r.lastDay), Q(r.lastNumber)));
    Put(*registers_, row, 6, Q(r.lastTime));
    Put(*registers_, row, 7, Q(r.lastReceived) + (r.late ? QStringLiteral("（遅れ）") : QString()));
    // The offset is shown only when the server says the clock disagrees; otherwise even a nonzero
    // offset shows as 正常.
    Put(*registers_, row, 8,
        r.clockDisagrees ? QStringLiteral("ずれ %1").arg(Q(r.clockOffset))
                         : QStringLiteral("正常"));
    ++row;
  }
  rates_->setRowCount(static_cast<int>(day.rates.size()));
  row = 0;
  for (const RateDay& r : day.rates) {
    Put(*rates_, row, 0, r.shop.empty() ? QStringLiteral("全店") : Q(r.shop));
    Put(*rates_, row, 1, Rate(r.rate), true);
    Put(*rates_, row, 2, Q(r.kind));
    Put(*rates_, row, 3, Q(r.sales), true);
    Put(*rates_, row, 4, Yen(r.amount), true);
    Put(*rates_, row, 5, Yen(r.tax), true);
    ++row;
  }
}

}  // namespace zeko::shipping::qt
