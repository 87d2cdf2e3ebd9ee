/*
 * Shows a live preview of a journal export and writes it on request. Each change of period,
 * program or unit runs refresh, which reloads the names file, runs the export again from the
 * records folder and stores the outcome in result_, from which the table, the message and the save
 * button are set. Saving refreshes first and then writes the bytes held in result_, so preview and
 * file come from the same run. The constructor ends with a refresh, which needs all its widgets in
 * place.
 */
#include "books/qt/export_dialog.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <utility>

namespace zeko::books::qt {

namespace {

// Passes the length along, since a string_view need not end in a null character.
QString Q(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// The accessible name is given apart from the caption, which carries a shortcut such as "(&S)".
// Without autoDefault off, Enter in a date field could press a button of the dialog.
QPushButton* Button(const QString& caption, const QString& name, QWidget* parent) {
  auto* button = new QPushButton(caption, parent);
  button->setAccessibleName(name);
  button->setAutoDefault(false);
  return button;
}

// The locale is fixed, so 12345 shows as 12,345 whatever the system's own settings are.
QString Yen(std::int64_t yen) {
  return QLocale(QLocale::Japanese, QLocale::Japan).toString(static_cast<qlonglong>(yen));
}

QString SideText(const Side& s) {
  return s.sub.empty() ? Q(s.account)
                       : Q(s.account) + QStringLiteral("（") + Q(s.sub) + QStringLiteral("）");
}

}  // namespace

ExportDialog::ExportDialog(ExportDialogContext context, QWidget* parent)
    : QDialog(parent), context_(std::move(context)) {
  setWindowTitle(QStringLiteral("仕訳エクスポート"));
  setAccessibleName(QStringLiteral("仕訳エクスポート"));
  auto* root = new QVBoxLayout(this);
  auto* form = new QFormLayout;

  // Expects the ISO form. With 2026-12-15 the period offered runs from 2026-12-01 to 2026-12-15.
  const QDate today = QDate::fromString(Q(context_.today), Qt::ISODate);
  auto date = [this](const QDate& d, const QString& name) {
    auto* edit = new QDateEdit(d, this);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edit->setCalendarPopup(true);
    edit->setAccessibleName(name);
    return edit;
  };
  from_ = date(QDate(today.year(), today.month(), 1), QStringLiteral("期間の初め"));
  to_ = date(today, QStringLiteral("期間の終わり"));
  auto* period = new QHBoxLayout;
  period->addWidget(from_);
  period->addWidget(new QLabel(QStringLiteral("～"), this));
  period->addWidget(to_);
  period->addStretch(1);
  // The buddy sends the label's shortcut, Alt+D, to the first date field, as a layout of several
  // widgets can take no focus itself.
  auto* periodLabel = new QLabel(QStringLiteral("期間(&D)"), this);
  periodLabel->setBuddy(from_);
  form->addRow(periodLabel, period);

  program_ = new QComboBox(this);
  program_->setAccessibleName(QStringLiteral("会計ソフト"));
  // Matched to kBooksPrograms by index, so both need the same order, and a program added there
  // needs a text here.
  const char* formats[] = {"（弥生インポート形式）", "（仕訳帳）", "（取引）"};
  for (std::size_t i = 0; i < kBooksPrograms.size(); ++i) {
    // The index is stored as item data, and request() turns it back into the program; the shown
    // text plays no part.
    program_->addItem(Q(BooksProgramTitle(kBooksPrograms[i])) + QString::fromUtf8(formats[i]),
                      static_cast<int>(i));
  }
  auto* programLabel = new QLabel(QStringLiteral("会計ソフト(&F)"), this);
  programLabel->setBuddy(program_);
  form->addRow(programLabel, program_);

  grouping_ = new QComboBox(this);
  grouping_->setAccessibleName(QStringLiteral("仕訳の単位"));
  grouping_->addItem(QStringLiteral("1日ごと"), static_cast<int>(Grouping::PerDay));
  grouping_->addItem(QStringLiteral("精算ごと"), static_cast<int>(Grouping::PerClose));
  auto* groupingLabel = new QLabel(QStringLiteral("仕訳の単位(&U)"), this);
  groupingLabel->setBuddy(grouping_);
  form->addRow(groupingLabel, grouping_);
  root->addLayout(form);

  // The seven columns match the cells that refresh() fills, in order.
  preview_ = new QTableWidget(0, 7, this);
  preview_->setAccessibleName(QStringLiteral("仕訳のプレビュー"));
  preview_->setHorizontalHeaderLabels({QStringLiteral("日付"), QStringLiteral("借方"),
                                       QStringLiteral("借方金額"), QStringLiteral("貸方"),
                                       QStringLiteral("貸方金額"), QStringLiteral("税区分"),
                                       QStringLiteral("摘要")});
  preview_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  preview_->setSelectionBehavior(QAbstractItemView::SelectRows);
  preview_->verticalHeader()->setVisible(false);
  preview_->horizontalHeader()->setStretchLastSection(true);
  preview_->setMinimumSize(720, 280);
  root->addWidget(preview_, 1);

  message_ = new QLabel(this);
  message_->setWordWrap(true);
  // Lets the user copy a refusal or a saved path out of the message.
  message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  root->addWidget(message_);

  auto* buttons = new QHBoxLayout;
  save_ = Button(QStringLiteral("保存(&S)..."), QStringLiteral("保存"), this);
  saveNames_ = Button(QStringLiteral("対応表を保存(&N)"), QStringLiteral("対応表を保存"), this);
  close_ = Button(QStringLiteral("閉じる(&W)"), QStringLiteral("閉じる"), this);
  buttons->addWidget(save_);
  buttons->addWidget(saveNames_);
  buttons->addStretch(1);
  buttons->addWidget(close_);
  root->addLayout(buttons);

  // Connected only after the widgets have their first values, so filling the combo boxes does not
  // start a refresh while later widgets are still null.
  connect(from_, &QDateEdit::dateChanged, this, [this] { refresh(); });
  connect(to_, &QDateEdit::dateChanged, this, [this] { refresh(); });
  connect(program_, &QComboBox::currentIndexChanged, this, [this] { refresh(); });
  connect(grouping_, &QComboBox::currentIndexChanged, this, [this] { refresh(); });
  connect(save_, &QPushButton::clicked, this, [this] { save(); });
  connect(saveNames_, &QPushButton::clicked, this, [this] { saveNames(); });
  connect(close_, &QPushButton::clicked, this, &QDialog::reject);
  refresh();
}

ExportDialog::~ExportDialog() = default;

ExportRequest ExportDialog::request() const {
  ExportRequest r;
  // at() throws if the stored data is no valid index, instead of reading past the array.
  r.program = kBooksPrograms.at(static_cast<std::size_t>(program_->currentData().toInt()));
  r.period.from = from_->date().toString(Qt::ISODate).toStdString();
  r.period.to = to_->date().toString(Qt::ISODate).toStdString();
  r.period.grouping = static_cast<Grouping>(grouping_->currentData().toInt());
  return r;
}

// Plain text takes its colour from a fresh default palette, because the label's own may still be
// red from the last refusal. The accessible name follows the text so that a screen reader gets the
// same message.
void ExportDialog::tell(const QString& text, bool red) {
  QPalette palette = message_->palette();
  palette.setColor(QPalette::WindowText,
                   red ? QColor(192, 0, 0) : QPalette().color(QPalette::WindowText));
  message_->setPalette(palette);
  message_->setText(text);
  message_->setAccessibleName(text);
}

void ExportDialog::refresh() {
  // The names are read at each refresh, so an edit of the file shows at once.
  names_ = LoadBooksNames(context_.namesFile);
  const ExportRequest r = request();
  result_ = ExportResult{};
  // With a faulty names file no export is tried: the result keeps only the refusal and has no
  // rows, so the table empties.
  if (!names_.problem.empty() || !names_.problems.empty()) {
    result_.refusal = std::string(kBooksFileName) + " を直してください: " + names_.problem;
    for (const std::string& p : names_.problems) result_.refusal += " " + p;
  } else {
    result_ = ExportFromRecords(context_.records, r, NamesFor(names_.names, r.program));
  }
  // Set from the rows and not from the refusal, because a text that cannot be encoded still leaves
  // rows to show.
  preview_->setRowCount(static_cast<int>(result_.rows.size()));
  for (std::size_t i = 0; i < result_.rows.size(); ++i) {
    const Row& row = result_.rows[i];
    // The tax class shown is that of the side opposite cash; the cash side has the same one on
    // every row.
    const Side& taxed = row.income ? row.credit : row.debit;
    const QStringList cells{Q(row.date),          SideText(row.debit), Yen(row.debit.yen),
                            SideText(row.credit), Yen(row.credit.yen), Q(taxed.taxClass),
                            Q(row.memo)};
    for (int c = 0; c < cells.size(); ++c) {
      auto* item = new QTableWidgetItem(cells[c]);
      if (c == 2 || c == 4) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      // The table takes ownership of the item and deletes the one it replaces.
      preview_->setItem(static_cast<int>(i), c, item);
    }
  }
  preview_->resizeColumnsToContents();
  // Saving is possible only while there are bytes to write.
  save_->setEnabled(result_.refusal.empty());
  if (!result_.refusal.empty()) {
    tell(Q(result_.refusal), true);
    return;
  }
  // Counts entries and rows apart: one entry of three postings reads "1 件の仕訳（3 行）". Notes follow,
  // one to a line.
  QString text =
      QStringLiteral("%1 件の仕訳（%2 行）").arg(result_.entries.size()).arg(result_.rows.size());
  for (const std::string& note : result_.notes) text += QLatin1Char('\n') + Q(note);
  tell(text, false);
}

bool ExportDialog::save() {
  refresh();  // what is written is what the files hold now
  if (!result_.refusal.empty()) return false;
  const QString suggested = Q(SuggestedFileName(request()));
  // A savePath given in the context takes the place of the file dialog, so saving can run without
  // a user.
  const QString path = context_.savePath
                           ? context_.savePath(suggested)
                           : QFileDialog::getSaveFileName(this, QStringLiteral("仕訳の保存先"),
                                                          suggested, QStringLiteral("CSV (*.csv)"));
  // Cancelling is no failure: the message stays as the refresh left it.
  if (path.isEmpty()) return false;
  const std::string failed =
      WriteExportFile(std::filesystem::path(path.toStdU16String()), result_.bytes);
  if (!failed.empty()) {
    tell(path + QStringLiteral(" に") + Q(failed), true);
    return false;
  }
  // The path is filled in last, so a "%1" within it is left alone.
  tell(QStringLiteral("%1 件の仕訳を %2 に書き出しました").arg(result_.entries.size()).arg(path),
       false);
  return true;
}

bool ExportDialog::saveNames() {
  // Loaded again before writing, so edits made in the file since the last refresh are kept and not
  // overwritten by older names in memory.
  names_ = LoadBooksNames(context_.namesFile);
  if (!names_.problem.empty() || !names_.problems.empty()) {
    // A file with problems is left untouched, and the refresh shows what is wrong with it.
    refresh();
    return false;
  }
  const std::string failed = SaveBooksNames(context_.namesFile, names_.names);
  if (!failed.empty()) {
    tell(Q(failed), true);
    return false;
  }
  tell(QStringLiteral(
           "%1 に勘定科目・税区分・摘要を書き出しました。会計ソフトの名前に合わせて直せます")
           .arg(Q(kBooksFileName)),
       false);
  return true;
}

void OpenExportDialog(QWidget* parent, ExportDialogContext context) {
  auto* dialog = new ExportDialog(std::move(context), parent);
  // The dialog deletes itself when closed. show() returns at once, so the caller must not rely on
  // a result or keep a pointer to it.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowModality(Qt::WindowModal);
  dialog->show();
  dialog->raise();
  dialog->activateWindow();
}

}  // namespace zeko::books::qt
