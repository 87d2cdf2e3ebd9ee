// The 点検 / 精算 window: the period since the last close, the operator's entries for the close
// (the float, 入金 / 出金, cashless sums, the cash counted piece by piece), the cash expected and
// the difference as they type, and the report as PDF, on a printer or as text. 点検 writes
// nothing; 精算 asks first, then writes the close as one row and starts the next period.
//
// The window holds no rules: the figures come from record/close.h and the closes file from
// record/close_file.h.
#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "record/close.h"
#include "record/close_file.h"
#include "record/writer.h"

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPagedPaintDevice;
class QPushButton;

namespace zeko::record::qt {

// The report's paper: an A4 sheet, or an 80 mm roll as long as the report.
enum class ReportPaper { A4, Roll80 };

// Writes the report as a PDF file, headed by its title and the shop's name (none when empty);
// false when it cannot be written.
bool WriteReportPdf(const Close& close, const QString& path, ReportPaper paper,
                    const QString& shop = {});

struct CloseWindowContext {
  Writer* writer = nullptr;      // for 入金 / 出金 lines; nullptr: none can be entered
  std::filesystem::path folder;  // the records folder
  std::function<std::string()> now = [] { return TimeText(SystemNow()); };
  // The question before a 精算 (true: go on) and a message to the operator; QMessageBox by
  // default. The tests answer them.
  std::function<bool(const QString& text)> ask;
  std::function<void(const QString& text)> tell;
  // Where 「PDF保存」 writes; a file dialog by default, "" when the operator cancels.
  std::function<QString(ReportPaper paper)> pdfPath;
  // The shop's name at the report's head; none: the report names no shop.
  std::function<std::string()> shopName;
  // Opens the journal export over this window; none: no エクスポート button.
  std::function<void(QWidget* parent)> exportBooks;
};

class CloseWindow final : public QWidget {
  Q_OBJECT

 public:
  explicit CloseWindow(CloseWindowContext context);
  ~CloseWindow() override;

  // Reads the open period again and shows it (点検).
  void refresh();
  // The close as it stands on screen: number 0 (a 点検) until it is written.
  Close current() const;
  // 精算: asks, writes the close, and starts the next period; true when it was written.
  bool settle();
  // 入金 / 出金 from the amount and reason fields; true when the line went to the record.
  bool paid(bool in);

  // --- for the tests ---
  QLineEdit& openingFloat() { return *float_; }
  QLineEdit& nextFloat() { return *nextFloat_; }
  QLineEdit& cashless(std::size_t i) { return *cashless_.at(i); }
  QLineEdit& pieces(std::size_t i) { return *pieces_.at(i); }
  QLineEdit& movementAmount() { return *moveAmount_; }
  QLineEdit& movementReason() { return *moveReason_; }
  QPushButton& paidInButton() { return *paidIn_; }
  QPushButton& paidOutButton() { return *paidOut_; }
  QPushButton& checkButton() { return *check_; }
  QPushButton& settleButton() { return *settle_; }
  QPushButton& pdfButton() { return *pdf_; }
  QPushButton& printButton() { return *print_; }
  QPushButton& copyButton() { return *copy_; }
  QPushButton& closeButton() { return *close_; }
  QComboBox& paper() { return *paper_; }
  QLabel& expected() { return *expected_; }
  QLabel& counted() { return *counted_; }
  QLabel& difference() { return *difference_; }
  QLabel& message() { return *message_; }
  std::vector<ReportLine> shownReport() const { return ReportLines(current()); }

 private:
  void build();
  void recount();  // the entries changed: the sums, expected cash and 過不足 again
  void showReport();
  CloseEntry entry() const;
  void savePdf();
  void print();
  void copyReport();
  void said(bool red);
  QString shop() const;  // the message just set: heard as it reads, red when it warns

  CloseWindowContext context_;
  OpenPeriod period_;
  bool entriesValid_ = true;
  std::optional<Close> written_;  // the close just written, shown until an entry changes
  std::optional<Close> pending_;  // a close that could not be written, to be tried again as it was

  QLineEdit *float_ = nullptr, *nextFloat_ = nullptr, *moveAmount_ = nullptr,
            *moveReason_ = nullptr;
  std::array<QLineEdit*, kCashlessKinds.size()> cashless_{};
  std::array<QLineEdit*, kDenominations.size()> pieces_{};
  std::array<QLabel*, kDenominations.size()> subtotals_{};
  QPushButton *paidIn_ = nullptr, *paidOut_ = nullptr, *check_ = nullptr, *settle_ = nullptr,
              *pdf_ = nullptr, *print_ = nullptr, *copy_ = nullptr, *close_ = nullptr;
  QComboBox* paper_ = nullptr;
  QLabel *expected_ = nullptr, *counted_ = nullptr, *difference_ = nullptr, *message_ = nullptr;
  QGridLayout* reportGrid_ = nullptr;
  std::vector<QLabel*> reportLabels_;
};

}  // namespace zeko::record::qt
