/*
 * Lays a receipt out in columns and gives it out as a PDF, through the system's print dialog, or
 * as ESC/POS bytes sent from a worker thread. The first two size a roll page from the laid-out
 * lines and then draw with PaintReceipt, which lays the receipt out again for the same columns, so
 * measuring and drawing must agree on line heights. ReceiptPrintJob paints nothing: its
 * constructor makes the bytes, send() hands copies to a detached thread, and the outcome returns
 * as a queued call on the thread owning context_. Job and thread meet in Shared, whose flags are
 * guarded by its mutex.
 */
#include "record/qt/receipt_output.h"

#include <QFont>
#include <QFontMetricsF>
#include <QMarginsF>
#include <QMetaObject>
#include <QObject>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <algorithm>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "record/escpos.h"
#include "record/qt/widgets.h"

namespace zeko::record::qt {

namespace {

// Counted on both sides by RollLengthMm and set as the page margin by both callers; the two uses
// must stay equal or the receipt no longer fits its page.
constexpr double kMarginMm = 3;
constexpr double kLineSpacing = 1.25;  // line height in ems
// A revenue stamp is about 2 cm square: the box it goes in, in lines and columns of the roll.
constexpr int kStampLines = 6;
constexpr int kStampColumns = 16;

// A font whose full-width characters are exactly two half-width ones, as on the printer.
QFont FixedPitchJapanese(double pixelSize) {
  QFont font;
  font.setFamilies(
      {"IPAGothic", "IPAゴシック", "MS Gothic", "ＭＳ ゴシック", "Noto Sans Mono CJK JP"});
  font.setStyleHint(QFont::Monospace);
  font.setFixedPitch(true);
  // Fractions are cut off, so text comes out slightly narrow rather than too wide; Qt does not
  // accept a pixel size below 1.
  font.setPixelSize(std::max(1, static_cast<int>(pixelSize)));
  return font;
}

// Very short receipts still get 40 mm of roll. ExactMatch keeps Qt from swapping the size for a
// similar standard one.
QPageSize RollPage(Paper paper, double lengthMm) {
  return QPageSize(QSizeF(PaperMillimetres(paper), std::max(lengthMm, 40.0)), QPageSize::Millimeter,
                   "Receipt roll", QPageSize::ExactMatch);
}

// How long the roll must be for the receipt: one line of ems per line, two for the large ones.
double RollLengthMm(const std::vector<ReceiptLine>& lines, Paper paper) {
  const double columnMm = (PaperMillimetres(paper) - 2 * kMarginMm) / Columns(paper);
  double ems = 0;
  for (const ReceiptLine& line : lines) {
    ems += line.style == ReceiptLine::Style::Large   ? 2
           : line.style == ReceiptLine::Style::Stamp ? kStampLines
                                                     : 1;
  }
  // An em is two columns wide. Ten normal lines and a large one make 12 ems: 12 * 2 * 1.25 = 30
  // column widths, plus both margins and one spare em against rounding.
  return ems * 2 * columnMm * kLineSpacing + 2 * kMarginMm + 2 * columnMm;
}

}  // namespace

ReceiptShop ToReceiptShop(const ShopDetails& details) {
  // Filled by position, so the order here must follow ReceiptShop's members.
  return {details.name, details.registration, details.lines, details.closing};
}

bool PaintReceipt(const Receipt& receipt, Paper paper, QPagedPaintDevice& device) {
  const int columns = Columns(paper);
  const std::vector<ReceiptLine> lines = LayOut(receipt, columns);
  QPainter painter;
  if (!painter.begin(&device)) return false;
  const double column = static_cast<double>(device.width()) / columns;
  QFont normal = FixedPitchJapanese(2 * column);
  // Whatever font stood in, its half-width advance must not be wider than a column.
  const double advance = QFontMetricsF(normal).horizontalAdvance(QChar('0'));
  // With a column of 20 the font starts at 40 pixels; an advance of 24 shrinks it to 2 * 20 * 20 /
  // 24, cut to 33.
  if (advance > column) normal = FixedPitchJapanese(2 * column * column / advance);
  QFont large = normal;
  large.setPixelSize(normal.pixelSize() * 2);
  double y = 0;
  for (const ReceiptLine& line : lines) {
    const bool big = line.style == ReceiptLine::Style::Large;
    const QFont& font = big ? large : normal;
    const QFontMetricsF metrics(font);
    const double height = font.pixelSize() * kLineSpacing;
    // At the top of a page the line is drawn even if it is too tall, which avoids a blank page
    // before it.
    if (y + height > device.height() && y > 0) {
      device.newPage();
      y = 0;
    }
    painter.setFont(font);
    if (line.style == ReceiptLine::Style::Stamp) {
      // A box for the stamp, its word at the top, centred on the roll.
      const QRectF box((columns - kStampColumns) / 2.0 * column, y, kStampColumns * column,
                       kStampLines * height - height / 2);
      painter.drawRect(box);
      painter.drawText(box.adjusted(0, height / 4, 0, 0), Qt::AlignHCenter | Qt::AlignTop,
                       ToQString(kStampWords));
      // The box is half a line shorter than the space taken here, which leaves a gap below it.
      y += kStampLines * height;
      continue;
    }
    // Each run between spaces starts at its own column, so the amounts line up even where the
    // font's widths are not exactly the printer's.
    const double cell = big ? 2 * column : column;
    // Counted in half-width columns, not bytes: in "A  100" the second run starts at column 3.
    int at = 0;
    std::string run;
    int runStart = 0;
    auto flush = [&] {
      if (!run.empty())
        painter.drawText(QPointF(runStart * cell, y + metrics.ascent()), ToQString(run));
      run.clear();
    };
    for (std::size_t i = 0; i < line.text.size();) {
      std::size_t n = 1;
      // Gathers one UTF-8 character: bytes of the form 10xxxxxx continue the one before, so "あ" is
      // taken as three bytes.
      while (i + n < line.text.size() &&
             (static_cast<unsigned char>(line.text[i + n]) & 0xC0) == 0x80) {
        ++n;
      }
      const std::string_view c = std::string_view(line.text).substr(i, n);
      if (c == " ") {
        flush();
      } else {
        if (run.empty()) runStart = at;
        run += c;
      }
      at += DisplayWidth(c);
      i += n;
    }
    // The last run has no space after it to draw it.
    flush();
    y += height;
  }
  return painter.end();
}

std::string WriteReceiptPdf(const Receipt& receipt, Paper paper, const QString& path) {
  // QSaveFile writes to a temporary file, so a PDF already at this path stays untouched unless
  // commit() succeeds.
  QSaveFile file(path);
  const std::string name = path.toStdString();
  if (!file.open(QIODevice::WriteOnly)) {
    return "PDF ファイル " + name + " を作れませんでした（" + file.errorString().toStdString() +
           "）。";
  }
  {
    // The inner block destroys the writer before the commit, while the file it writes to is still
    // open.
    QPdfWriter writer(&file);
    writer.setTitle(ToQString(receipt.title));
    writer.setCreator("zeko");
    writer.setPageSize(RollPage(paper, RollLengthMm(LayOut(receipt, Columns(paper)), paper)));
    writer.setPageMargins(QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
                          QPageLayout::Millimeter);
    if (!PaintReceipt(receipt, paper, writer)) {
      file.cancelWriting();
      return "PDF ファイル " + name + " に書けませんでした。";
    }
  }
  if (!file.commit()) {
    return "PDF ファイル " + name + " を保存できませんでした（" + file.errorString().toStdString() +
           "）。";
  }
  return "";
}

PrintOutcome PrintReceiptWithDialog(const Receipt& receipt, Paper paper, QWidget* parent) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setPageSize(RollPage(paper, RollLengthMm(LayOut(receipt, Columns(paper)), paper)));
  printer.setPageMargins(QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
                         QPageLayout::Millimeter);
  QPrintDialog dialog(&printer, parent);
  dialog.setWindowTitle("レシートの印刷");
  if (dialog.exec() != QDialog::Accepted) return PrintOutcome::Cancelled;
  // Painted only after the dialog, so the column width is taken from the printer and page the
  // operator settled on.
  return PaintReceipt(receipt, paper, printer) ? PrintOutcome::Printed : PrintOutcome::Failed;
}

// ---------------------------------------------------------------------------------------------

struct ReceiptPrintJob::Shared {
  // Guards the four fields below; done is set once in the constructor and called without the lock.
  std::mutex mutex;
  bool abandoned = false;  // the job is gone: its outcome is told to no one
  bool sending = false;
  bool printed = false;
  int attempts = 0;
  Done done;
};

// bytes_ is made from receipt_, which must therefore stay declared before it. context_ belongs to
// the constructing thread, and outcomes are delivered there.
ReceiptPrintJob::ReceiptPrintJob(Receipt receipt, const ShopDetails& details, Done done,
                                 std::chrono::milliseconds bound)
    : receipt_(std::move(receipt)),
      address_(AddressOf(details)),
      bytes_(EscPosBytes(
          LayOut(receipt_, Columns(details.paper)),
          [](std::string_view c) { return platform::ToShiftJis(c); }, details.drawer)),
      bound_(bound),
      shared_(std::make_shared<Shared>()),
      context_(std::make_unique<QObject>()) {
  shared_->done = std::move(done);
}

ReceiptPrintJob::~ReceiptPrintJob() {
  {
    const std::lock_guard<std::mutex> hold(shared_->mutex);
    shared_->abandoned = true;
  }
  // Deleting the context drops an outcome already posted to it but not yet delivered.
  context_.reset();
}

bool ReceiptPrintJob::send() {
  {
    const std::lock_guard<std::mutex> hold(shared_->mutex);
    // Checked and set under one lock, so two calls cannot both start an attempt; a refused call is
    // not counted.
    if (shared_->sending || shared_->printed) return false;
    shared_->sending = true;
    ++shared_->attempts;
  }
  QObject* context = context_.get();
  try {
    // The thread takes copies and its own hold on Shared, because the job may be destroyed while
    // the printer is still being waited for.
    std::thread([shared = shared_, context, to = address_, bytes = bytes_, bound = bound_] {
      const platform::SendResult result = platform::SendToPrinter(to, bytes, bound);
      // Held from the check until the call is posted, so the destructor cannot delete context in
      // between. Sending happens before the lock, so the destructor never waits for the printer.
      const std::lock_guard<std::mutex> hold(shared->mutex);
      if (shared->abandoned) return;
      QMetaObject::invokeMethod(
          context,
          [shared, result] {
            {
              const std::lock_guard<std::mutex> again(shared->mutex);
              shared->sending = false;
              shared->printed = result.status == platform::SendStatus::Ok;
            }
            // The lock is released first: done may call sending(), printed() or send(), which take
            // the same mutex and would deadlock.
            if (shared->done) shared->done(result);
          },
          Qt::QueuedConnection);
    }).detach();
  } catch (const std::system_error&) {
    {
      const std::lock_guard<std::mutex> hold(shared_->mutex);
      shared_->sending = false;
    }
    if (shared_->done) {
      shared_->done(platform::detail::Failure(platform::SendStatus::Failed, address_, bound_));
    }
  }
  return true;
}

// Stays true after the printer has answered until the outcome is delivered on the owning thread.
bool ReceiptPrintJob::sending() const {
  const std::lock_guard<std::mutex> hold(shared_->mutex);
  return shared_->sending;
}

bool ReceiptPrintJob::printed() const {
  const std::lock_guard<std::mutex> hold(shared_->mutex);
  return shared_->printed;
}

int ReceiptPrintJob::attempts() const {
  const std::lock_guard<std::mutex> hold(shared_->mutex);
  return shared_->attempts;
}

}  // namespace zeko::record::qt
