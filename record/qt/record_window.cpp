#include "record/qt/record_window.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QBrush>
#include <QClipboard>
#include <QColor>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <system_error>

#include "record/qt/close_window.h"
#include "record/qt/widgets.h"
#include "record/receipt.h"
#include "record/tax_rates.h"
#include "runtime/forms.h"
#include "runtime/money_text.h"
#include "runtime/qt/fonts.h"
#include "runtime/qt/front_end.h"
#include "zeko_version.h"

namespace zeko::record::qt {

namespace {

// The window's text size: a little smaller than the screens' 12 points, for a dense table.
constexpr double kPoints = 10.5;

// A bare QWidget window is a "filler" to Qt's accessibility; a screen reader announces a window
// by its role, so this one is a window. Qt leaves a popup menu out of every tree (it is a window
// of its own, and no top-level): the tape's menu, while open, is the window's last child, so a
// screen reader reaches it from the window as from the menu's own events.
class RecordWindowInterface : public QAccessibleWidget {
 public:
  explicit RecordWindowInterface(QWidget* window)
      : QAccessibleWidget(window, QAccessible::Window) {}
  int childCount() const override { return QAccessibleWidget::childCount() + (menu() ? 1 : 0); }
  QAccessibleInterface* child(int index) const override {
    const int own = QAccessibleWidget::childCount();
    if (index < own) return QAccessibleWidget::child(index);
    return index == own && menu() ? QAccessible::queryAccessibleInterface(menu()) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    if (child && menu() && child->object() == menu()) return QAccessibleWidget::childCount();
    return QAccessibleWidget::indexOfChild(child);
  }

 private:
  QMenu* menu() const {
    auto* open = widget()->findChild<QMenu*>("zekoTapeMenu", Qt::FindDirectChildrenOnly);
    return open && open->isVisible() ? open : nullptr;
  }
};

QAccessibleInterface* RecordWindowAccessible(const QString&, QObject* object) {
  auto* window = dynamic_cast<RecordWindow*>(object);
  return window ? new RecordWindowInterface(window) : nullptr;
}

}  // namespace

// --- the window ---

RecordWindow::RecordWindow(RecordWindowContext context)
    : QWidget(nullptr, Qt::Window), context_(std::move(context)) {
  if (!context_.openFolder) {
    context_.openFolder = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
  }
  // Once for the program: asking the font database again costs a font lookup at every opening.
  static const bool substitutes = [] {
    zeko::qt::InstallFontSubstitutes();
    return true;
  }();
  (void)substitutes;
  static const bool accessible = [] {
    QAccessible::installFactory(RecordWindowAccessible);
    return true;
  }();
  (void)accessible;
  InstallCaptionAccessible();
  setObjectName("frmUriageKiroku");
  setWindowTitle(QStringLiteral("売上記録"));
  setAccessibleName(QStringLiteral("売上記録"));
  setFont(zeko::qt::ToQFont({}, rt::Font{std::string(zeko::qt::kDefaultFamily), kPoints}));
  build();
  // Every text here may come from a day's file: none is ever read as markup.
  for (QLabel* label : findChildren<QLabel*>()) label->setTextFormat(Qt::PlainText);
  showDay(context_.today());
}

RecordWindow::~RecordWindow() = default;

void RecordWindow::build() {
  auto* root = new QVBoxLayout(this);

  // The day, and the folder the days are kept in.
  auto* top = new QHBoxLayout;
  auto* dayLabel = new QLabel(QStringLiteral("日付(&D)"), this);
  days_ = new QComboBox(this);
  days_->setAccessibleName(ToQString(kDayCaption));
  days_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  connect(days_, &QComboBox::currentIndexChanged, this, [this] { showDayName(); });
  dayLabel->setBuddy(days_);
  openFolder_ =
      MakeButton(QStringLiteral("記録フォルダを開く"), QStringLiteral("記録フォルダを開く"), this);
  status_ = new QLabel(this);
  ShowNotice(*status_, ToQString(kStatusCaption), {});
  top->addWidget(dayLabel);
  top->addWidget(days_);
  top->addWidget(status_, 1);
  top->addWidget(openFolder_);
  root->addLayout(top);

  failure_ = new QLabel(this);
  ShowNotice(*failure_, ToQString(kFailureCaption), {});
  failure_->setWordWrap(true);
  SetRed(*failure_);
  failure_->hide();
  root->addWidget(failure_);

  taxHint_ = new QLabel(this);
  ShowNotice(*taxHint_, ToQString(kTaxHintCaption), {});
  taxHint_->setWordWrap(true);
  SetRed(*taxHint_);
  taxHint_->hide();
  root->addWidget(taxHint_);

  carryBox_ = new QWidget(this);
  auto* carry = new QHBoxLayout(carryBox_);
  carry->setContentsMargins(0, 0, 0, 0);
  carryText_ = new QLabel(carryBox_);
  ShowNotice(*carryText_, ToQString(kCarryCaption), {});
  carryButton_ = MakeButton(QStringLiteral("引き継ぐ"), QStringLiteral("引き継ぐ"), carryBox_);
  carryReason_ = new QLabel(carryBox_);
  ShowNotice(*carryReason_, ToQString(kCarryReasonCaption), {});
  carryReason_->setWordWrap(true);
  SetRed(*carryReason_);
  carry->addWidget(carryText_);
  carry->addWidget(carryButton_);
  carry->addWidget(carryReason_, 1);
  carryBox_->hide();
  root->addWidget(carryBox_);

  table_ = new QTableView(this);
  table_->setAccessibleName(QStringLiteral("売上記録の一覧"));
  table_->setModel(&model_);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setWordWrap(false);
  table_->setTabKeyNavigation(false);
  table_->setCornerButtonEnabled(false);
  table_->verticalHeader()->hide();
  // Amounts, times and plain Japanese need no complex shaping; skipping it halves a repaint.
  QFont cells = font();
  cells.setStyleStrategy(QFont::PreferNoShaping);
  table_->setFont(cells);
  // Every row as high as one line of text: the view never measures 100,000 rows.
  const QFontMetrics metrics(font());
  table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table_->verticalHeader()->setMinimumSectionSize(metrics.height() + 4);
  table_->verticalHeader()->setDefaultSectionSize(metrics.height() + 6);
  QHeaderView& header = *table_->horizontalHeader();
  header.setSectionResizeMode(QHeaderView::Interactive);
  header.setHighlightSections(false);
  // A letter of room in each column: beside the register on a 1280-pixel screen every column
  // but the run ids still shows.
  const int pad = metrics.horizontalAdvance(QStringLiteral("M"));
  auto width = [&](Column c, const QString& sample) {
    const QString title = ToQString(kColumnTitles[static_cast<std::size_t>(c)]);
    header.resizeSection(
        static_cast<int>(c),
        std::max(metrics.horizontalAdvance(sample), metrics.horizontalAdvance(title)) + pad);
  };
  width(Column::Time, QStringLiteral("00:00:00"));
  width(Column::Number, QStringLiteral("000000"));
  width(Column::Kind, QStringLiteral("クリア"));
  width(Column::What, QStringLiteral("10,000 × 3  −10%(固定1)  軽減10%※"));
  width(Column::Amount, QStringLiteral("-99,999,999"));
  width(Column::Total, QStringLiteral("-999,999,999"));
  width(Column::Instance, QStringLiteral("00000000M"));  // hex ids: digits are the widest
  // 内容 keeps room for a whole sale's description. When the window is narrow (beside the
  // register on a small screen) the run ids, read least, go out of view at the right; the room of
  // a wider window goes to them too.
  const int naturalWidth = header.length();
  const int instanceWidth = header.sectionSize(static_cast<int>(Column::Instance));
  header.setStretchLastSection(true);
  const int edges = 2 * table_->frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  table_->setMinimumSize(naturalWidth - instanceWidth + edges, metrics.height() * 6);
  root->addWidget(table_, 1);
  buildCorrections(*root);

  // Below the tape: the day's figures and the cash at the counter, side by side.
  auto* side = new QHBoxLayout;
  auto* figures = new QGroupBox(QStringLiteral("集計"), this);
  figures->setAccessibleName(QStringLiteral("集計"));
  auto* figureBox = new QVBoxLayout(figures);
  figureGrid_ = new QGridLayout;
  figureBox->addLayout(figureGrid_);
  figureBox->addStretch(1);
  auto* figureFoot = new QHBoxLayout;
  legend_ = new QLabel(ToQString(kReducedLegend), figures);
  legend_->hide();
  copyFigures_ =
      MakeButton(QStringLiteral("集計をコピー(&F)"), QStringLiteral("集計をコピー"), figures);
  figureFoot->addWidget(legend_);
  figureFoot->addStretch(1);
  figureFoot->addWidget(copyFigures_);
  figureBox->addLayout(figureFoot);
  side->addWidget(figures, 1);

  auto* cash = new QGroupBox(QStringLiteral("お預かり/お釣り"), this);
  cash->setAccessibleName(QStringLiteral("お預かり/お釣り"));
  auto* cashGrid = new QGridLayout(cash);
  auto* totalLabel = MakeCaption(ToQString(kTotalCaption), cash);
  cashGrid->addWidget(totalLabel, 0, 0);
  registerTotal_ = new QLabel(cash);
  ShowValue(*registerTotal_, ToQString(kTotalCaption), {});
  registerTotal_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  cashGrid->addWidget(registerTotal_, 0, 1, 1, 3);
  auto* tenderedLabel = new QLabel(QStringLiteral("お預かり(&A)"), cash);
  tendered_ = new QLineEdit(cash);
  tendered_->setAccessibleName(QStringLiteral("お預かり"));
  tendered_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  tendered_->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhNoPredictiveText);
  tendered_->setMaxLength(20);
  tenderedLabel->setBuddy(tendered_);
  cashGrid->addWidget(tenderedLabel, 1, 0);
  cashGrid->addWidget(tendered_, 1, 1, 1, 3);
  int column = 1;
  for (const int yen : {1000, 5000, 10000}) {
    const QString caption = ToQString(rt::AmountText(std::int64_t{yen}));
    QPushButton* button = MakeButton(caption, caption + QStringLiteral("円をお預かり"), cash);
    connect(button, &QPushButton::clicked, this, [this, yen] {
      tendered_->setText(QString::number(yen));
      showChange();
    });
    quick_.push_back(button);
    cashGrid->addWidget(button, 2, column++);
  }
  // How the customer pays: the amount typed above, keyed against a tender; お預かり alone is cash.
  auto* tenderGrid = new QGridLayout;
  for (std::size_t i = 0; i < kTenders.size(); ++i) {
    const Tender tender = kTenders[i].tender;
    auto* key = MakeButton(QString(), QString(), cash);
    connect(key, &QPushButton::clicked, this, [this, tender] { keyTender(tender); });
    tenderKeys_.push_back(key);
    tenderGrid->addWidget(key, static_cast<int>(i / 3), static_cast<int>(i % 3));
  }
  cashGrid->addLayout(tenderGrid, 3, 0, 1, 4);
  showTenderKeys();
  payment_ = new QLabel(cash);
  ShowValue(*payment_, QStringLiteral("お支払い"), {});
  payment_->setWordWrap(true);
  payment_->hide();
  cashGrid->addWidget(payment_, 4, 0, 1, 4);
  auto* changeLabel = MakeCaption(ToQString(kChangeCaption), cash);
  cashGrid->addWidget(changeLabel, 5, 0);
  change_ = new QLabel(cash);
  ShowValue(*change_, ToQString(kChangeCaption), {});
  change_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  cashGrid->addWidget(change_, 5, 1, 1, 3);
  // The customer's receipt: one button; a send that failed offers its retry beside it.
  print_ = MakeButton(QStringLiteral("領収書を印刷(&P)"), QStringLiteral("領収書を印刷"), cash);
  retry_ = MakeButton(QStringLiteral("再試行(&Y)"), QStringLiteral("領収書の再試行"), cash);
  retry_->hide();
  cashGrid->addWidget(print_, 6, 1, 1, 2);
  cashGrid->addWidget(retry_, 6, 3);
  receiptNotice_ = new QLabel(cash);
  ShowNotice(*receiptNotice_, ToQString(kReceiptCaption), {});
  receiptNotice_->setWordWrap(true);
  receiptNotice_->hide();
  cashGrid->addWidget(receiptNotice_, 7, 0, 1, 4);
  // The total with what each rate holds, for a customer who asks for it in writing.
  copyBreakdown_ = MakeButton(QStringLiteral("内訳付きでコピー(&B)"),
                              QStringLiteral("合計金額を内訳付きでコピー"), cash);
  cashGrid->addWidget(copyBreakdown_, cashGrid->rowCount(), 1, 1, 3);
  side->addWidget(cash, 1);
  root->addLayout(side);

  auto* bottom = new QHBoxLayout;
  copySelected_ =
      MakeButton(QStringLiteral("選択行をコピー"), QStringLiteral("選択行をコピー"), this);
  copyAll_ = MakeButton(QStringLiteral("すべてコピー"), QStringLiteral("すべてコピー"), this);
  close_ = MakeButton(QStringLiteral("閉じる"), QStringLiteral("閉じる"), this);
  bottom->addWidget(copySelected_);
  bottom->addWidget(copyAll_);
  // 点検 / 精算 in a window of its own, built at its first opening and kept.
  closeTill_ = MakeButton(QStringLiteral("点検・精算(&K)"), QStringLiteral("点検・精算"), this);
  connect(closeTill_, &QPushButton::clicked, this, [this] { openCloseWindow(); });
  bottom->addWidget(closeTill_);
  shop_ = MakeButton(QStringLiteral("店舗情報(&S)"), QStringLiteral("店舗情報"), this);
  bottom->addWidget(shop_);
  bottom->addStretch(1);
  buildShipping(*bottom);
  version_ = new QLabel(this);
  ShowValue(*version_, QStringLiteral("バージョン"),
            QStringLiteral("zeko %1").arg(ToQString(kVersion)));
  version_->setEnabled(false);  // greyed: for the record, not for work
  bottom->addWidget(version_);
  bottom->addWidget(close_);
  root->addLayout(bottom);

  connect(days_, &QComboBox::activated, this,
          [this](int index) { showDay(days_->itemData(index).toString().toStdString()); });
  connect(tendered_, &QLineEdit::textChanged, this, [this] { showChange(); });
  connect(carryButton_, &QPushButton::clicked, this, [this] { carryOver(); });
  connect(copySelected_, &QPushButton::clicked, this, [this] { copy(false); });
  connect(copyAll_, &QPushButton::clicked, this, [this] { copy(true); });
  connect(openFolder_, &QPushButton::clicked, this, [this] { openRecordsFolder(); });
  connect(copyFigures_, &QPushButton::clicked, this, [this] { copyFigures(); });
  connect(copyBreakdown_, &QPushButton::clicked, this, [this] { copyBreakdown(); });
  connect(close_, &QPushButton::clicked, this, [this] { close(); });
  connect(print_, &QPushButton::clicked, this, [this] { printReceipt(); });
  connect(retry_, &QPushButton::clicked, this, [this] {
    if (receipts_ && receipts_->retry()) {
      retry_->hide();
      showReceiptNotice(QStringLiteral("領収書をもう一度送っています…"), false);
    }
  });
  connect(shop_, &QPushButton::clicked, this, [this] {
    if (receipts_) receipts_->editShop(this);
    showTenderKeys();  // the shop may have renamed or left out a tender
  });
  if (context_.receipts) receipts_ = context_.receipts();
  print_->setEnabled(receipts_ && context_.writer);
  shop_->setEnabled(receipts_ != nullptr);

  // Other instances append to the same file; the window looks for their lines while it is shown.
  follow_ = new QTimer(this);
  follow_->setInterval(500);
  connect(follow_, &QTimer::timeout, this, [this] { followFile(); });

  // The order an operator works in: the day, its tape, the cash, the carry-over, the copies.
  setTabOrder(days_, table_);
  setTabOrder(table_, tendered_);
  setTabOrder(tendered_, quick_[0]);
  setTabOrder(quick_[0], quick_[1]);
  setTabOrder(quick_[1], quick_[2]);
  QWidget* previous = quick_[2];
  for (QPushButton* key : tenderKeys_) {
    setTabOrder(previous, key);
    previous = key;
  }
  setTabOrder(previous, print_);
  setTabOrder(print_, retry_);
  setTabOrder(retry_, carryButton_);
  setTabOrder(carryButton_, copySelected_);
  setTabOrder(copySelected_, copyAll_);
  setTabOrder(copyAll_, openFolder_);
  setTabOrder(openFolder_, shop_);
  setTabOrder(shop_, close_);
  // The figures' copy after the tape they sum, the breakdown's after the cash it is paid with.
  setTabOrder(table_, copyFigures_);
  setTabOrder(quick_[2], copyBreakdown_);
  // The corrections right after the tape they act on.
  setTabOrder(table_, void_);
  setTabOrder(void_, return_);
  setTabOrder(return_, receiptNumber_);
  setTabOrder(receiptNumber_, findReceipt_);

  // Esc and F2 close the window from any of its controls.
  installEventFilter(this);
  for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
  resize(naturalWidth + edges + 24, 640);
}

bool RecordWindow::eventFilter(QObject* watched, QEvent* event) {
  // The tape's menu: by the mouse on the row under it, by the menu key or Shift+F10 on the row
  // the keys stand on, shown under that row.
  if (event->type() == QEvent::ContextMenu &&
      (watched == table_ || watched == table_->viewport())) {
    const auto& asked = static_cast<const QContextMenuEvent&>(*event);
    QWidget* viewport = table_->viewport();
    if (asked.reason() == QContextMenuEvent::Mouse) {
      const QPoint at = watched == viewport ? asked.pos() : viewport->mapFrom(table_, asked.pos());
      tapeMenu(table_->indexAt(at), viewport->mapToGlobal(at));
    } else {
      const QModelIndex current = table_->currentIndex();
      tapeMenu(current, viewport->mapToGlobal(table_->visualRect(current).bottomLeft()));
    }
    return true;
  }
  if (event->type() == QEvent::KeyPress) {
    const auto& key = static_cast<const QKeyEvent&>(*event);
    // Ctrl+C in the tape copies whole rows, as the copy button does, not the one cell under the
    // cursor the view would copy.
    if (watched == table_ && key.matches(QKeySequence::Copy)) {
      copy(false);
      return true;
    }
    const bool plain = key.modifiers() == Qt::NoModifier || key.modifiers() == Qt::KeypadModifier;
    if (plain && (key.key() == Qt::Key_Escape || key.key() == Qt::Key_F2)) {
      // An open list of days takes its own Esc.
      if (watched != days_->view() || key.key() != Qt::Key_Escape) {
        close();
        return true;
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

void RecordWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  showTenderKeys();
  registerChanged();
  showFailure();
  followFile();
  follow_->start();
}

void RecordWindow::hideEvent(QHideEvent* event) {
  follow_->stop();
  QWidget::hideEvent(event);
}

void RecordWindow::showDay(const std::string& date) {
  date_ = date;
  const std::string today = context_.today();
  std::vector<std::string> days = RecordedDays(context_.folder);
  if (std::find(days.begin(), days.end(), today) == days.end()) days.push_back(today);
  std::sort(days.begin(), days.end(), std::greater<>());
  days_->clear();
  for (const std::string& day : days) {
    days_->addItem(ToQString(day) + (day == today ? QStringLiteral(" (本日)") : QString()),
                   ToQString(day));
  }
  days_->setCurrentIndex(days_->findData(ToQString(date)));
  showDayName();

  DayRead read = ReadDayOf(context_.folder, date);
  switch (read.status) {
    case platform::Status::Ok:
    case platform::Status::NotFound:
    case platform::Status::NoFolder:
      ShowNotice(*status_, ToQString(kStatusCaption), {});
      break;
    case platform::Status::TooLarge:
      ShowNotice(*status_, ToQString(kStatusCaption),
                 QStringLiteral("記録ファイルが大きすぎるため読めません"));
      break;
    default:
      ShowNotice(*status_, ToQString(kStatusCaption), QStringLiteral("記録ファイルを読めません"));
      break;
  }
  figures_ = RunningFigures(read);
  model_.reset(std::move(read));
  table_->scrollToBottom();
  showFigures();
  showCarryOver();
  showTaxHint();
  showFailure();
  showChange();
}

void RecordWindow::showDayName() {
  // The picker says what it picks and which day it shows. (On Linux Qt names a list box by its
  // current text and gives the caption as its label; the description says both there too.)
  const QString name = ToQString(kDayCaption) + QLatin1Char(' ') + days_->currentText();
  if (days_->accessibleName() != name) days_->setAccessibleName(name);
  if (days_->accessibleDescription() != name) days_->setAccessibleDescription(name);
}

void RecordWindow::lineAdded(const Line& line) {
  const std::string date = line.time.substr(0, 10);
  if (days_->findData(ToQString(date)) < 0) {
    days_->insertItem(0, ToQString(date) + QStringLiteral(" (本日)"), ToQString(date));
  }
  if (date == date_) followFile();
}

void RecordWindow::followFile() {
  QScrollBar* bar = table_->verticalScrollBar();
  const bool following = bar->value() == bar->maximum();
  const std::uint64_t before = model_.day().byteSize();
  if (!model_.readGained(context_.folder, date_)) {
    showDay(date_);
    return;
  }
  if (model_.day().byteSize() == before) return;
  figures_.follow(model_.day());
  if (following) table_->scrollToBottom();
  showFigures();
  showCarryOver();
  showChange();
}

std::vector<FigureLine> RecordWindow::shownFigures() const {
  std::vector<FigureLine> shown;
  for (const auto& [caption, value] : figureLabels_) {
    if (caption->isHidden()) continue;
    shown.push_back({caption->text().toStdString(), value->text().toStdString()});
  }
  return shown;
}

void RecordWindow::showFigures() {
  const DayFigures figures = figures_.figures();
  legend_->setVisible(HasReducedSales(figures));
  const std::vector<FigureLine> lines = FigureLines(figures);
  while (figureLabels_.size() < lines.size()) {
    const int r = static_cast<int>(figureLabels_.size());
    auto* caption = MakeCaption({}, figureGrid_->parentWidget());
    auto* value = new QLabel(figureGrid_->parentWidget());
    caption->setTextFormat(Qt::PlainText);
    value->setTextFormat(Qt::PlainText);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    figureGrid_->addWidget(caption, r, 0);
    figureGrid_->addWidget(value, r, 1);
    figureLabels_.emplace_back(caption, value);
  }
  for (std::size_t i = 0; i < figureLabels_.size(); ++i) {
    auto [caption, value] = figureLabels_[i];
    const bool used = i < lines.size();
    caption->setVisible(used);
    value->setVisible(used);
    if (!used) continue;
    const QString c = ToQString(lines[i].caption), v = ToQString(lines[i].value);
    if (caption->text() != c) caption->setText(c);
    ShowValue(*value, c, v);
  }
}

void RecordWindow::showFailure() {
  if (!context_.writer || context_.writer->failure().unwritten == 0) {
    failure_->hide();
    return;
  }
  const Writer::Failure& f = context_.writer->failure();
  ShowNotice(*failure_, ToQString(kFailureCaption),
             QStringLiteral("記録に書き込めていない行が %1 行あります: %2")
                 .arg(f.unwritten)
                 .arg(ToQString(f.reason.empty() ? std::string("原因不明") : f.reason)));
  failure_->show();
}

void RecordWindow::registerChanged() {
  // Another total is another payment: what was keyed against the old one no longer holds.
  if (!paid_.parts.empty() && paid_.owed != OwedOf(context_.reg->total())) clearPayment();
  ShowValue(*registerTotal_, ToQString(kTotalCaption),
            ToQString(rt::WithThousands(context_.reg->total())));
  showChange();
  showTaxHint();
}

void RecordWindow::showChange() {
  if (!paid_.parts.empty()) {
    showPayment();
    return;
  }
  const ChangeDue due = ChangeFor(tendered_->text().toStdString(), context_.reg->total());
  // "お釣り 820 円" beside the caption お釣り shows the amount alone; it is heard whole.
  const QString caption = ToQString(kChangeCaption);
  QString shown = ToQString(due.text);
  if (shown.startsWith(caption + QLatin1Char(' '))) shown.remove(0, caption.size() + 1);
  ShowValue(*change_, caption, shown);
  QPalette palette = change_->palette();
  palette.setColor(QPalette::WindowText,
                   due.state == ChangeDue::State::Short || due.state == ChangeDue::State::NotANumber
                       ? QColor(192, 0, 0)
                       : QApplication::palette().color(QPalette::WindowText));
  change_->setPalette(palette);
}

void RecordWindow::showTaxHint() {
  const std::string hint = TaxRateHint(context_.reg->standardRate(), context_.reg->reducedRate(),
                                       DateKeyOf(context_.today()));
  ShowNotice(*taxHint_, ToQString(kTaxHintCaption), ToQString(hint));
  taxHint_->setVisible(!hint.empty());
}

}  // namespace zeko::record::qt
