/*
 * Shows the figures of the open period beside fields for floats, cashless totals and counted cash,
 * and closes the period when the operator confirms. refresh() reads the period from the folder.
 * Each edit of an entry leads to recount(), which checks the fields and redraws the totals and the
 * report from current(). That is the close just written while written_ holds one, else one worked
 * out from period_ and the fields. The PDF, the print, the copied text and settle() take their
 * close from current() too, except that settle() retries a close left in pending_ by a failed
 * write.
 */
#include "record/qt/close_window.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPalette>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "record/qt/widgets.h"
#include "runtime/money_text.h"
#include "runtime/qt/fonts.h"

namespace zeko::record::qt {

namespace {

QString Amount(const rt::MoneySum& sum) {
  return ToQString(rt::SumText(sum));
}

// The window's font: sized in the layout's pixels, as the screens' are.
QFont ReportFont(double points) {
  return zeko::qt::ToQFont({}, rt::Font{std::string(zeko::qt::kDefaultFamily), points});
}

// Paper's font: in points, so that it prints at its size whatever the device's resolution.
QFont PaperFont(double points, bool bold = false) {
  // setPointSizeF replaces the size ReportFont gave: a QFont holds either a pixel size or a point
  // size, whichever was set last.
  QFont font = ReportFont(points);
  font.setPointSizeF(points);
  font.setBold(bold);
  return font;
}

// current() gives a close no number; settle() does. So a report of the open period is titled
// 点検レポート, and the same figures once closed 精算レポート.
QString ReportTitle(const Close& close) {
  return close.number > 0 ? QStringLiteral("精算レポート") : QStringLiteral("点検レポート");
}

// The lines above the report's own: its title, the shop's name and a gap.
constexpr std::size_t kHeadLines = 3;

// The roll is as long as the report: a line is about 4.5 mm at 8 points, plus the margins.
QPageSize PageFor(ReportPaper paper, std::size_t lines) {
  if (paper == ReportPaper::A4) return QPageSize(QPageSize::A4);
  // The height follows the line count: 30 report lines give 20 + 4.5 × 33 = 168.5 mm. The caller
  // must pass the size of the same ReportLines that PaintReport will draw, or the roll comes out
  // too short or too long.
  return QPageSize(QSizeF(80, 20 + 4.5 * static_cast<double>(lines + kHeadLines)),
                   QPageSize::Millimeter, QStringLiteral("80mm"));
}

// The title and the shop's name centred at the top, then captions on the left and values on the
// right, a new page where an A4 sheet is full.
void PaintReport(QPagedPaintDevice& device, const Close& close, ReportPaper paper,
                 const QString& shop) {
  // The device's page size and margins must be set before this call, since the painter begins here
  // and the width is read once. The painter ends with the function, which finishes the document.
  const std::vector<ReportLine> lines = ReportLines(close);
  const double points = paper == ReportPaper::A4 ? 11 : 8;
  QPainter painter(&device);
  const QFont font = PaperFont(points);
  const QFont titleFont = PaperFont(points * 1.4, true);
  // Measured for the device, not the screen: at 300 dots to the inch an 11 point font is about 46
  // dots high, several times its screen height, and rows spaced by screen metrics would overlap.
  const QFontMetrics metrics(font, &device);
  const int width = device.width();
  // A quarter of the font's height is left between rows: a height of 48 dots gives a step of 60.
  const int step = metrics.height() + metrics.height() / 4;
  int y = 0;
  painter.setFont(titleFont);
  const int titleStep = QFontMetrics(titleFont, &device).height() * 5 / 4;
  painter.drawText(QRect(0, y, width, titleStep), Qt::AlignCenter, ReportTitle(close));
  y += titleStep;
  painter.setFont(font);
  // Without a shop name the row is left out, not left blank; the report then starts one step
  // higher.
  if (!shop.isEmpty()) {
    painter.drawText(QRect(0, y, width, step), Qt::AlignCenter, shop);
    y += step;
  }
  y += step / 2;
  for (const ReportLine& line : lines) {
    // Tested before drawing, so that a row is never split over two pages: with a height of 1000
    // and a step of 60, a row at 960 would end at 1020 and goes to the top of a new page. Title
    // and shop name are not repeated there.
    if (y + step > device.height() && y > 0) {
      device.newPage();
      y = 0;
    }
    const QRect row(0, y, width, step);
    painter.drawText(row, Qt::AlignLeft | Qt::AlignVCenter, ToQString(line.caption));
    painter.drawText(row, Qt::AlignRight | Qt::AlignVCenter, ToQString(line.value));
    y += step;
  }
}

// A bare window is a "filler" to Qt's accessibility; a screen reader announces a window by its
// role, so this one is a window.
QAccessibleInterface* CloseWindowAccessible(const QString&, QObject* object) {
  // Qt offers the factory objects of other classes as well; nullptr leaves those to the other
  // factories.
  auto* window = qobject_cast<CloseWindow*>(object);
  return window ? new QAccessibleWidget(window, QAccessible::Window) : nullptr;
}

// Where a count's subtotal keeps the caption it is heard with.
constexpr char kSubtotalCaption[] = "zekoSubtotalCaption";

// The input hints only choose the on-screen keyboard and refuse nothing typed. Whether a text is
// an amount is decided later, by recount() for the entries and by paid() for a cash movement.
QLineEdit* AmountField(const QString& name, QWidget* parent) {
  auto* field = new QLineEdit(parent);
  field->setAccessibleName(name);
  field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  field->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhNoPredictiveText);
  field->setMaxLength(16);
  return field;
}

}  // namespace

// PaintReport's painter is gone by the time the file is looked at, so the document has been
// finished. The result says whether a file that is not empty stands at the path.
bool WriteReportPdf(const Close& close, const QString& path, ReportPaper paper,
                    const QString& shop) {
  QPdfWriter writer(path);
  writer.setTitle(close.number > 0
                      ? ReportTitle(close) + QStringLiteral(" No. %1").arg(close.number)
                      : ReportTitle(close));
  writer.setCreator(QStringLiteral("zeko"));
  // Set before painting, as the layout works in these dots: the roll's 80 mm less 4 mm on each
  // side is 72 mm, about 850 dots.
  writer.setResolution(300);
  writer.setPageSize(PageFor(paper, ReportLines(close).size()));
  writer.setPageMargins(
      paper == ReportPaper::A4 ? QMarginsF(20, 20, 20, 20) : QMarginsF(4, 6, 4, 6),
      QPageLayout::Millimeter);
  PaintReport(writer, close, paper, shop);
  return QFile::exists(path) && QFileInfo(path).size() > 0;
}

// Hooks the caller left empty get Qt's own dialogs, so the other methods call ask, tell and
// pdfPath without testing them. The order below matters: the font before build(), which measures
// it for minimum widths, and build() before refresh(), which writes into the widgets.
CloseWindow::CloseWindow(CloseWindowContext context)
    : QWidget(nullptr, Qt::Window), context_(std::move(context)) {
  if (!context_.ask) {
    context_.ask = [this](const QString& text) {
      return QMessageBox::question(this, QStringLiteral("精算"), text) == QMessageBox::Yes;
    };
  }
  if (!context_.tell) {
    context_.tell = [this](const QString& text) {
      QMessageBox::information(this, QStringLiteral("精算"), text);
    };
  }
  if (!context_.pdfPath) {
    context_.pdfPath = [this](ReportPaper) {
      return QFileDialog::getSaveFileName(this, QStringLiteral("PDFに保存"), QString(),
                                          QStringLiteral("PDF (*.pdf)"));
    };
  }
  // A static's initializer runs once in the process, so opening the window again does not install
  // the factory a second time.
  static const bool accessible = [] {
    QAccessible::installFactory(CloseWindowAccessible);
    return true;
  }();
  (void)accessible;
  setObjectName("frmSeisan");
  setWindowTitle(QStringLiteral("点検・精算"));
  setAccessibleName(QStringLiteral("点検・精算"));
  setFont(ReportFont(10.5));
  build();
  refresh();
  // The float carried from the last close; the operator may change it.
  if (period_.last) float_->setText(ToQString(rt::AmountText(period_.last->nextFloat)));
}

CloseWindow::~CloseWindow() = default;

// Makes each widget before anything can report through it, and connects the signals last, so that
// no handler runs on a half-built window.
void CloseWindow::build() {
  // Three columns over one row of actions, so that the window fits a 1280x720 screen with its
  // frame: the report, what the operator enters, and the cash counted with what follows from it.
  auto* root = new QVBoxLayout(this);
  auto* columns = new QHBoxLayout;
  root->addLayout(columns, 1);

  auto* report = new QGroupBox(QStringLiteral("集計"), this);
  report->setAccessibleName(QStringLiteral("集計"));
  auto* reportInside = new QWidget;
  reportGrid_ = new QGridLayout(reportInside);
  reportGrid_->setColumnStretch(0, 1);
  auto* scroll = new QScrollArea(report);
  scroll->setWidget(reportInside);
  scroll->setWidgetResizable(true);
  (new QVBoxLayout(report))->addWidget(scroll);
  // Wide enough for the longest line, a period over midnight, and the scroll bar beside it.
  report->setMinimumWidth(QFontMetrics(font()).horizontalAdvance(QStringLiteral(
                              "期間　2026年12月31日(木) 22:00 ～ 2027年1月1日(金) 00:10")) +
                          72);
  columns->addWidget(report, 1);

  auto* middle = new QVBoxLayout;
  columns->addLayout(middle);
  auto* right = new QVBoxLayout;
  columns->addLayout(right);

  // The buddy makes the caption's Alt letter move the focus to the field. Letters are shared by
  // the whole window, buttons included, so a new one must differ from all others: Qt does not act
  // normally on an ambiguous shortcut.
  auto labelled = [](QGridLayout* grid, int row, const QString& caption, QWidget* field) {
    auto* label = new QLabel(caption, field->parentWidget());
    label->setBuddy(field);
    grid->addWidget(label, row, 0);
    grid->addWidget(field, row, 1);
  };

  auto* floats = new QGroupBox(QStringLiteral("釣銭準備金"), this);
  auto* floatGrid = new QGridLayout(floats);
  float_ = AmountField(QStringLiteral("釣銭準備金"), floats);
  nextFloat_ = AmountField(QStringLiteral("次回釣銭準備金"), floats);
  nextFloat_->setPlaceholderText(QStringLiteral("釣銭準備金と同じ"));
  labelled(floatGrid, 0, QStringLiteral("釣銭準備金(&F)"), float_);
  labelled(floatGrid, 1, QStringLiteral("次回釣銭準備金(&N)"), nextFloat_);
  middle->addWidget(floats);

  auto* moves = new QGroupBox(QStringLiteral("入金・出金"), this);
  auto* moveGrid = new QGridLayout(moves);
  moveAmount_ = AmountField(QStringLiteral("入金・出金の金額"), moves);
  moveReason_ = new QLineEdit(moves);
  moveReason_->setAccessibleName(QStringLiteral("入金・出金の理由"));
  moveReason_->setMaxLength(40);
  labelled(moveGrid, 0, QStringLiteral("金額(&M)"), moveAmount_);
  labelled(moveGrid, 1, QStringLiteral("理由(&E)"), moveReason_);
  paidIn_ = MakeButton(QStringLiteral("入金(&I)"), QStringLiteral("入金"), moves);
  paidOut_ = MakeButton(QStringLiteral("出金(&O)"), QStringLiteral("出金"), moves);
  auto* moveButtons = new QHBoxLayout;
  moveButtons->addWidget(paidIn_);
  moveButtons->addWidget(paidOut_);
  moveGrid->addLayout(moveButtons, 2, 1);
  middle->addWidget(moves);

  auto* cashless = new QGroupBox(QStringLiteral("キャッシュレス"), this);
  auto* cashlessGrid = new QGridLayout(cashless);
  // One letter for each of kCashlessKinds, in its order. With more kinds than letters, the rest
  // get an empty QString and simply have no shortcut.
  const std::array<QString, kCashlessKinds.size()> keys{
      QStringLiteral("(&A)"), QStringLiteral("(&L)"), QStringLiteral("(&Q)")};
  for (std::size_t i = 0; i < kCashlessKinds.size(); ++i) {
    cashless_[i] = AmountField(ToQString(kCashlessKinds[i]), cashless);
    labelled(cashlessGrid, static_cast<int>(i), ToQString(kCashlessKinds[i]) + keys[i],
             cashless_[i]);
  }
  middle->addWidget(cashless);
  middle->addStretch(1);

  auto* cash = new QGroupBox(QStringLiteral("金種別枚数"), this);
  auto* cashGrid = new QGridLayout(cash);
  // pieces_[i], subtotals_[i] and kDenominations[i] belong together; entry() and recount() rely on
  // the same index.
  for (std::size_t i = 0; i < kDenominations.size(); ++i) {
    const QString yen =
        ToQString(rt::AmountText(std::int64_t{kDenominations[i]})) + QStringLiteral("円");
    pieces_[i] = AmountField(yen + QStringLiteral("の枚数"), cash);
    // Tightens the 16 characters AmountField allows: a count goes up to 999,999,999.
    pieces_[i]->setMaxLength(9);
    subtotals_[i] = new QLabel(cash);
    // Kept on the label because recount() sets the value again and again and needs the caption
    // each time for the screen reader.
    subtotals_[i]->setProperty(kSubtotalCaption, yen + QStringLiteral("の小計"));
    ShowValue(*subtotals_[i], yen + QStringLiteral("の小計"), QString());
    subtotals_[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    subtotals_[i]->setMinimumWidth(QFontMetrics(font()).horizontalAdvance("99,999,999,999"));
    const int row = static_cast<int>(i);
    // Only the first denomination has a letter: Alt+Y goes to the top of the count, and Tab leads
    // on from there.
    labelled(cashGrid, row, i == 0 ? yen + QStringLiteral("(&Y)") : yen, pieces_[i]);
    cashGrid->addWidget(subtotals_[i], row, 2);
  }
  right->addWidget(cash);

  auto* result = new QGridLayout;
  // The label pointer is taken by reference, so each call also fills the member that recount()
  // writes to.
  auto resultRow = [&](int row, const QString& caption, QLabel*& value) {
    auto* label = new QLabel(caption, this);
    value = new QLabel(this);
    label->setBuddy(value);
    ShowValue(*value, caption, QString());
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    result->addWidget(label, row, 0);
    result->addWidget(value, row, 1);
  };
  resultRow(0, ToQString(kExpectedCaption), expected_);
  resultRow(1, QStringLiteral("現金有高"), counted_);
  resultRow(2, QStringLiteral("過不足"), difference_);
  right->addLayout(result);

  message_ = new QLabel(this);
  ShowNotice(*message_, QStringLiteral("お知らせ"), QString());
  message_->setWordWrap(true);
  right->addWidget(message_);
  right->addStretch(1);

  auto* actions = new QHBoxLayout;
  check_ = MakeButton(QStringLiteral("点検(&K)"), QStringLiteral("点検"), this);
  settle_ = MakeButton(QStringLiteral("精算(&S)"), QStringLiteral("精算"), this);
  paper_ = new QComboBox(this);
  paper_->setAccessibleName(QStringLiteral("用紙"));
  // savePdf() and print() cast the chosen index to ReportPaper, so the items must stand in the
  // order of that enum's values.
  paper_->addItem(QStringLiteral("A4"));
  paper_->addItem(QStringLiteral("80mm ロール"));
  auto* paperLabel = new QLabel(QStringLiteral("用紙(&P)"), this);
  paperLabel->setBuddy(paper_);
  pdf_ = MakeButton(QStringLiteral("PDF保存(&D)"), QStringLiteral("PDFに保存"), this);
  print_ = MakeButton(QStringLiteral("印刷(&R)"), QStringLiteral("印刷"), this);
  copy_ = MakeButton(QStringLiteral("コピー(&C)"), QStringLiteral("集計をコピー"), this);
  close_ = MakeButton(QStringLiteral("閉じる(&W)"), QStringLiteral("閉じる"), this);
  for (QWidget* w :
       std::initializer_list<QWidget*>{check_, settle_, paperLabel, paper_, pdf_, print_, copy_}) {
    actions->addWidget(w);
  }
  // The journal export is app/'s to open: this window knows no books.
  if (context_.exportBooks) {
    auto* exportBooks =
        MakeButton(QStringLiteral("エクスポート(&X)"), QStringLiteral("エクスポート"), this);
    connect(exportBooks, &QPushButton::clicked, this, [this] { context_.exportBooks(this); });
    actions->addWidget(exportBooks);
  }
  actions->addStretch(1);
  actions->addWidget(close_);
  root->addLayout(actions);

  // The fields that make up a close. The amount and reason of a cash movement are not among them:
  // typing there changes no figure until paid() records it.
  std::vector<QLineEdit*> entries{float_, nextFloat_};
  entries.insert(entries.end(), cashless_.begin(), cashless_.end());
  entries.insert(entries.end(), pieces_.begin(), pieces_.end());
  for (QLineEdit* field : entries) {
    connect(field, &QLineEdit::textChanged, this, [this] {
      written_.reset();  // an entry changed: back to the open period
      recount();
    });
  }
  connect(paidIn_, &QPushButton::clicked, this, [this] { paid(true); });
  connect(paidOut_, &QPushButton::clicked, this, [this] { paid(false); });
  connect(check_, &QPushButton::clicked, this, [this] { refresh(); });
  connect(settle_, &QPushButton::clicked, this, [this] { settle(); });
  connect(pdf_, &QPushButton::clicked, this, [this] { savePdf(); });
  connect(print_, &QPushButton::clicked, this, [this] { print(); });
  connect(copy_, &QPushButton::clicked, this, [this] { copyReport(); });
  connect(close_, &QPushButton::clicked, this, [this] { close(); });
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, [this] { close(); });
  // Without a writer there is nothing to record a movement with. The rest of the window still
  // works, as settle() skips its flush then.
  if (!context_.writer) {
    paidIn_->setEnabled(false);
    paidOut_->setEnabled(false);
  }
}

// Drops the close on display and reads the open period again. On success the message is left
// alone, so what paid() said before calling this stays to be read.
void CloseWindow::refresh() {
  written_.reset();
  period_ = ReadOpenPeriod(context_.folder);
  // NotFound is taken like Ok. After any other status the reason is shown, and the figures are
  // still redrawn from what was read.
  if (period_.status != platform::Status::Ok && period_.status != platform::Status::NotFound) {
    message_->setText(QStringLiteral("精算の記録を読めません: ") +
                      ToQString(FailureReason(period_.status)));
    said(true);
  }
  recount();
}

// A text that is no amount counts as 0 here, so the figures can be shown while the operator is
// still typing. The return value therefore does not tell whether the entries are good;
// entriesValid_ does.
CloseEntry CloseWindow::entry() const {
  CloseEntry e;
  auto yen = [](const QLineEdit* field) { return ParseYen(ToUtf8(field->text())); };
  e.openingFloat = yen(float_).value_or(rt::Money{});
  // An empty field means the float stays as it is: with 30000 as the opening float, the next one
  // is 30000 too. A text that cannot be read gives 0, not the opening float.
  e.nextFloat =
      nextFloat_->text().isEmpty() ? e.openingFloat : yen(nextFloat_).value_or(rt::Money{});
  for (std::size_t i = 0; i < cashless_.size(); ++i) {
    e.cashless[i] = yen(cashless_[i]).value_or(rt::Money{});
  }
  for (std::size_t i = 0; i < pieces_.size(); ++i) {
    e.count[i] = ParsePieces(ToUtf8(pieces_[i]->text())).value_or(0);
  }
  return e;
}

// The time is taken anew at each call while no written close is shown, so a caller that needs one
// consistent close must keep the result, as print() and settle() do.
Close CloseWindow::current() const {
  if (written_) return *written_;
  Close c;
  c.time = context_.now();
  c.instance = context_.writer ? context_.writer->instance() : std::string();
  c.period = period_.figures;
  c.entry = entry();
  c.figures = WorkOut(c.period, c.entry);
  return c;
}

void CloseWindow::recount() {
  // Fields that are no amount are marked, and a close waits until they are mended.
  entriesValid_ = true;
  // Each field can only turn entriesValid_ false, never back to true; hence the reset before the
  // first call. A field that is mended loses its colour again.
  auto mark = [this](QLineEdit* field, bool ok) {
    field->setStyleSheet(ok ? QString() : QStringLiteral("background: #ffd6d6"));
    entriesValid_ = entriesValid_ && ok;
  };
  for (QLineEdit* field : {float_, nextFloat_})
    mark(field, ParseYen(ToUtf8(field->text())).has_value());
  for (QLineEdit* field : cashless_) mark(field, ParseYen(ToUtf8(field->text())).has_value());
  for (QLineEdit* field : pieces_) mark(field, ParsePieces(ToUtf8(field->text())).has_value());

  const CloseEntry e = entry();
  // A count with only this denomination filled in goes through the same Counted() as a whole
  // count: 3 pieces of 1,000 yen show 3,000. A count of 0 shows nothing.
  for (std::size_t i = 0; i < pieces_.size(); ++i) {
    CashCount one{};
    one[i] = e.count[i];
    ShowValue(*subtotals_[i], subtotals_[i]->property(kSubtotalCaption).toString(),
              e.count[i] == 0 ? QString() : Amount(Counted(one)));
  }
  const Close c = current();
  ShowValue(*expected_, ToQString(kExpectedCaption), Amount(c.figures.expected));
  ShowValue(*counted_, QStringLiteral("現金有高"), Amount(c.figures.counted));
  ShowValue(*difference_, QStringLiteral("過不足"), Amount(c.figures.difference));
  // An overflowed difference is red whatever its value holds, since that value is then not the
  // real difference.
  SetRed(*difference_, c.figures.difference.overflow || c.figures.difference.value.raw != 0);
  showReport();
}

// Labels are made as the report grows and kept for the next one. They run caption, value, caption,
// value: index 7 is row 3, column 1. When a report is shorter, those left over are hidden.
void CloseWindow::showReport() {
  const std::vector<ReportLine> lines = ReportLines(current());
  while (reportLabels_.size() < lines.size() * 2) {
    auto* label = new QLabel(reportGrid_->parentWidget());
    const int n = static_cast<int>(reportLabels_.size());
    if (n % 2 == 1) label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    reportGrid_->addWidget(label, n / 2, n % 2);
    reportLabels_.push_back(label);
  }
  for (std::size_t i = 0; i < reportLabels_.size(); ++i) {
    const bool used = i / 2 < lines.size();
    QLabel* label = reportLabels_[i];
    label->setVisible(used);
    if (!used) continue;
    const ReportLine& line = lines[i / 2];
    if (i % 2 == 0) {
      label->setText(ToQString(line.caption));
    } else {
      // Heard with its caption; a detail's leading full-width space is no word.
      ShowValue(*label, ToQString(line.caption).trimmed(), ToQString(line.value));
    }
    // Called for every label in use, not only the red one: a label may have shown 過不足 in an
    // earlier report and would keep its red. The caption and the "0" must match the texts of
    // ReportLines exactly.
    SetRed(*label, i % 2 == 1 && line.caption == "過不足" && line.value != "0");
  }
}

// Returns true only when the movement is recorded and no line is left waiting. An amount of 0 or
// less is refused, and so is a reason of nothing but spaces, which simplified() makes empty.
bool CloseWindow::paid(bool in) {
  const auto amount = ParseYen(ToUtf8(moveAmount_->text()));
  const QString reason = moveReason_->text().simplified();
  if (!context_.writer) return false;
  if (!amount || amount->raw <= 0 || reason.isEmpty()) {
    message_->setText(QStringLiteral("金額と理由を入れてください"));
    said(true);
    return false;
  }
  const std::string text = rt::MoneyToText(*amount);
  if (in) {
    context_.writer->paidIn(text, ToUtf8(reason));
  } else {
    context_.writer->paidOut(text, ToUtf8(reason));
  }
  const bool written = context_.writer->failure().unwritten == 0;
  message_->setText(
      written ? (in ? QStringLiteral("入金を記録しました") : QStringLiteral("出金を記録しました"))
              : QStringLiteral("記録に書き込めません。書き込めしだい集計に入ります: ") +
                    ToQString(context_.writer->failure().reason));
  said(!written);
  if (written) {
    moveAmount_->clear();
    moveReason_->clear();
  }
  // Reads the period again so that the recorded movement is in the figures. It comes after the
  // message, so a failure to read replaces that message.
  refresh();
  return written;
}

// Returns true only once the close is written. The record is flushed first, then the close is made
// or taken from pending_, confirmed and written; only after that are the fields emptied for the
// next period.
bool CloseWindow::settle() {
  if (context_.writer && !context_.writer->flush()) {
    // Those lines would fall into no period, or the next one: the close waits for them.
    context_.tell(QStringLiteral("売上記録に書き込めていない行が %1 行あります。書き込めるように"
                                 "なってから精算してください。")
                      .arg(context_.writer->failure().unwritten));
    return false;
  }
  Close c;
  // The retry keeps the time, number, figures and entries of the failed attempt; what was typed
  // since is not taken in. Its entries passed the check when it was made.
  if (pending_) {
    c = *pending_;  // the close that could not be written, tried again as it was
  } else {
    // Brings in sales made since the window last read, and drops a written close, so that
    // current() below works out the open period. It also sets entriesValid_ through recount().
    refresh();
    if (!entriesValid_) {
      context_.tell(QStringLiteral("数字でない入力があります。直してから精算してください。"));
      return false;
    }
    c = current();
    c.number = period_.nextNumber();
  }
  // The number fills %1 first; the four amounts then go in together, in a single pass over %2 to
  // %5.
  const QString question =
      QStringLiteral(
          "精算 No. %1 を記録して、次の期間を 0 から始めます。よろしいですか？\n\n"
          "売上金額 %2\n理論在高 %3\n現金有高 %4\n過不足 %5")
          .arg(c.number)
          .arg(Amount(c.period.salesSum), Amount(c.figures.expected), Amount(c.figures.counted),
               Amount(c.figures.difference));
  // Answering no writes nothing and leaves pending_ as it was.
  if (!context_.ask(question)) return false;
  const CloseWritten result = WriteClose(context_.folder, c);
  switch (result.state) {
    case CloseWritten::State::Written:
      break;
    case CloseWritten::State::Stale:
      // This close no longer holds, so trying it again would be of no use: it is dropped and the
      // figures are read anew before the reason is told.
      pending_.reset();
      refresh();
      context_.tell(ToQString(result.reason));
      return false;
    case CloseWritten::State::Failed:
      // Kept whole, so that the next press of 精算 tries the same close.
      pending_ = c;
      message_->setText(QStringLiteral("精算を記録できません（%1）。精算はまだ済んでいません。"
                                       "直してからもう一度 精算 を押してください。")
                            .arg(ToQString(result.reason)));
      said(true);
      return false;
  }
  pending_.reset();
  // The next period: its float is what stays in the drawer; the count starts empty.
  const QSignalBlocker blockFloat(float_), blockNext(nextFloat_);
  float_->setText(ToQString(rt::AmountText(c.entry.nextFloat)));
  nextFloat_->clear();
  for (QLineEdit* field : cashless_) {
    const QSignalBlocker block(field);
    field->clear();
  }
  for (QLineEdit* field : pieces_) {
    const QSignalBlocker block(field);
    field->clear();
  }
  // This must come before written_ is set, because refresh() clears it. period_ then holds the new
  // period while the window still shows the closed one; the first edit of an entry switches to the
  // new figures.
  refresh();
  written_ = c;  // shown, printed and copied until an entry changes or 点検 is pressed
  recount();
  message_->setText(
      QStringLiteral("精算 No. %1 を記録しました。次の期間は 0 から始まります。").arg(c.number));
  said(false);
  return true;
}

QString CloseWindow::shop() const {
  return context_.shopName ? ToQString(context_.shopName()) : QString();
}

// Takes the text already in message_, so setText comes first. Passing false also removes the red
// of an earlier failure.
void CloseWindow::said(bool red) {
  ShowNotice(*message_, QStringLiteral("お知らせ"), message_->text());
  SetRed(*message_, red);
}

void CloseWindow::savePdf() {
  const auto paper = static_cast<ReportPaper>(paper_->currentIndex());
  const QString path = context_.pdfPath(paper);
  // An empty path means the operator cancelled: no file is written and the message stays.
  if (path.isEmpty()) return;
  const bool ok = WriteReportPdf(current(), path, paper, shop());
  message_->setText(ok ? QStringLiteral("PDFに保存しました: ") + path
                       : QStringLiteral("PDFを保存できません: ") + path);
  said(!ok);
}

void CloseWindow::print() {
  const auto paper = static_cast<ReportPaper>(paper_->currentIndex());
  // Taken once, so that the page is sized for the very report that is painted, whatever time
  // passes in the dialog.
  const Close c = current();
  QPrinter printer;
  // Set before the dialog is made, so that it opens with the chosen paper.
  printer.setPageSize(PageFor(paper, ReportLines(c).size()));
  QPrintDialog dialog(&printer, this);
  dialog.setWindowTitle(QStringLiteral("印刷"));
  if (dialog.exec() != QDialog::Accepted) return;
  PaintReport(printer, c, paper, shop());
}

void CloseWindow::copyReport() {
  // Like the PDF and the print, this copies the written close right after 精算, and the open period
  // otherwise.
  QApplication::clipboard()->setText(ToQString(ReportText(current())));
  message_->setText(QStringLiteral("集計をコピーしました"));
  said(false);
}

}  // namespace zeko::record::qt
