// The 売上記録 window: the day's tape over a table model, the day's figures, the change due at
// the counter, and the carry-over of a total a crash left behind. It stands beside the register
// screen and sees it only through RegisterLink; the one thing it asks of it is the carry-over,
// which the runtime runs as an event of its own.
//
// Nothing of it is built before the operator first opens it: RecordWindowOpener holds only what
// it needs to build it. While hidden it keeps its day, and on showing again reads only what the
// file gained.
#pragma once

#include <QAbstractTableModel>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "record/clock.h"
#include "record/customer.h"
#include "record/day_file.h"
#include "record/figures.h"
#include "record/qt/receipt_outlet.h"
#include "record/qt/tape_model.h"
#include "record/register_link.h"
#include "record/tape.h"
#include "record/tenders.h"
#include "record/writer.h"

class QBoxLayout;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QModelIndex;
class QPoint;
class QPushButton;
class QTableView;
class QTimer;
class QUrl;

namespace zeko::rt {
class Screen;
}
namespace zeko::qt {
class QtFrontEnd;
}

namespace zeko::record::qt {

class CloseWindow;

// What a screen reader hears for a value's or a notice's place while it is empty.
inline constexpr std::string_view kStatusCaption = "お知らせ";
inline constexpr std::string_view kFailureCaption = "記録の書き込みエラー";
inline constexpr std::string_view kTaxHintCaption = "消費税率の注意";
inline constexpr std::string_view kCarryCaption = "前回の合計金額";
inline constexpr std::string_view kCarryReasonCaption = "引き継げない理由";
inline constexpr std::string_view kTotalCaption = "合計金額";
inline constexpr std::string_view kChangeCaption = "お釣り";
inline constexpr std::string_view kDayCaption = "日付";
inline constexpr std::string_view kReceiptCaption = "領収書のお知らせ";

struct RecordWindowContext {
  RegisterLink* reg = nullptr;
  Writer* writer = nullptr;      // the running program's record; nullptr: none is written
  std::filesystem::path folder;  // the records folder
  std::function<std::string()> today = [] { return DateText(SystemNow()); };
  // The register's window, for placing this one beside it; nullptr when it is not shown.
  std::function<QWidget*()> registerWindow;
  // Opens a folder in the desktop's file manager; QDesktopServices by default.
  std::function<bool(const QUrl&)> openFolder;
  // Makes the window's receipt outlet (the program's knows the shop); none: no receipts.
  std::function<std::unique_ptr<ReceiptOutlet>()> receipts;
  // The shop's name at the head of the close's report; none: the report names no shop.
  std::function<std::string()> shopName;
  // The time a receipt is given out at, and so the day its number counts in.
  Clock now = SystemNow;
  // The question before a 取消 or a 返品 (true: go on); QMessageBox by default.
  std::function<bool(QWidget* parent, const QString& title, const QString& text)> confirm;
  // The tenders the shop takes, with its names for them, in the order of their keys.
  std::function<std::vector<TenderName>()> tenderNames = DefaultTenderNames;
  // The sender to head office (app/ fills these in where one is set up): the line the window
  // shows of it, and the 本部集計 window. None: neither is shown.
  std::function<std::string()> shipping;
  std::function<void()> headOffice;
  // The journal export, for the 点検・精算 window's エクスポート; none: no such button.
  std::function<void(QWidget* parent)> exportBooks;
};

// A tender key's caption: the shop's name for it with its access key.
QString TenderCaption(const TenderName& name);
// What a customer pays of the register's total: whole yen.
rt::Money OwedOf(std::string_view total);

class RecordWindow final : public QWidget {
  Q_OBJECT

 public:
  explicit RecordWindow(RecordWindowContext context);
  ~RecordWindow() override;

  // Shows a day's record, read whole.
  void showDay(const std::string& date);
  // Takes in what the shown day's file gained: a line of this program or of another one.
  void followFile();
  // The register may have changed: its total, and so the change due and the carry-over.
  void registerChanged();
  // A line that reached the record (the writer's listener).
  void lineAdded(const Line& line);
  // The writer's failure changed.
  void failureChanged() { showFailure(); }
  // What the sender says changed (record_window_shipping.cpp).
  void shippingChanged();
  // The current customer's receipt, or the receipt of the tape's row `row` again.
  void printReceipt();
  void reprintReceipt(std::size_t row);
  // 取消 of the tape's selected sales, 返品 of them, and the sales of a receipt by its number
  // shown and selected for a 返品.
  void voidSelected();
  void returnSelected();
  void findReceipt();

  // --- for the tests and the benchmark ---
  TapeModel& model() { return model_; }
  QTableView& table() { return *table_; }
  QComboBox& days() { return *days_; }
  QLineEdit& tendered() { return *tendered_; }
  QPushButton& quick(int index) { return *quick_.at(static_cast<std::size_t>(index)); }
  QPushButton& carryOverButton() { return *carryButton_; }
  QPushButton& copySelectedButton() { return *copySelected_; }
  QPushButton& copyAllButton() { return *copyAll_; }
  QPushButton& openFolderButton() { return *openFolder_; }
  QPushButton& copyFiguresButton() { return *copyFigures_; }
  QPushButton& copyBreakdownButton() { return *copyBreakdown_; }
  QLabel& reducedLegend() { return *legend_; }
  QPushButton& closeButton() { return *close_; }
  QPushButton& printButton() { return *print_; }
  QPushButton& retryButton() { return *retry_; }
  QPushButton& shopButton() { return *shop_; }
  QPushButton& closeTillButton() { return *closeTill_; }
  CloseWindow* closeWindow() const;  // nullptr until 点検・精算 was first pressed
  QLabel& receiptNotice() { return *receiptNotice_; }
  QPushButton& voidButton() { return *void_; }
  QPushButton& returnButton() { return *return_; }
  QLineEdit& receiptNumberField() { return *receiptNumber_; }
  QLabel& correctionNotice() { return *correctionNotice_; }
  QLabel& registerTotal() { return *registerTotal_; }
  QLabel& change() { return *change_; }
  QLabel& carryOverText() { return *carryText_; }
  QLabel& carryOverReason() { return *carryReason_; }
  QLabel& failure() { return *failure_; }
  QLabel& taxHint() { return *taxHint_; }
  QLabel& status() { return *status_; }
  QLabel& version() { return *version_; }
  QLabel* shipping() { return shipping_; }
  QPushButton* headOfficeButton() { return headOffice_; }
  const QTimer& followTimer() const { return *follow_; }
  std::vector<FigureLine> shownFigures() const;
  const std::string& shownDate() const { return date_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void build();
  void buildShipping(QHBoxLayout& row);
  void showFigures();
  void showFailure();
  void showCarryOver();
  void showChange();
  void showTaxHint();
  void showDayName();
  void carryOver();
  void copy(bool all);
  void copyFigures();
  void copyBreakdown();
  void openRecordsFolder();
  // A receipt given to the outlet: what its line in the record says once it is out.
  struct Given {
    std::string number, total, tendered;
    bool reprint = false;
    std::vector<Writer::Paid> paid;  // the tenders keyed, recorded with the receipt
  };
  // The panel's amount keyed against a tender, and what the payment then shows.
  void keyTender(Tender tender);
  // The keys of the tenders the shop takes, by its names for them; the others hidden.
  void showTenderKeys();
  void showPayment();
  void clearPayment();
  void give(const ReceiptPlan& plan, bool reprint);
  ReceiptPlan withRates(ReceiptPlan plan) const;
  void received(const Given& given, const ReceiptOutlet::Outcome& outcome);
  void showReceiptNotice(const QString& text, bool red);
  // The tape's menu for a row, at a point on the screen; nothing for no row.
  void tapeMenu(const QModelIndex& index, const QPoint& global);
  void buildCorrections(QBoxLayout& into);
  std::vector<std::size_t> selectedRows() const;
  void showCorrectionNotice(const QString& text, bool red);
  void openCloseWindow();  // 点検・精算

  RecordWindowContext context_;
  TapeModel model_;
  RunningFigures figures_;
  std::string date_;
  std::vector<std::string> carried_;  // instances this window carried over
  std::optional<CarryOverOffer> findCarryOver();
  // The last recorded day before today, for a run that crashed before midnight; read once.
  std::optional<RunningFigures> dayBefore_;
  std::string dayBeforeFor_;
  std::unique_ptr<ReceiptOutlet> receipts_;
  std::int64_t lastGiven_ = 0;  // this run's last receipt number, printed or not

  QComboBox* days_ = nullptr;
  QTableView* table_ = nullptr;
  QLineEdit* tendered_ = nullptr;
  std::vector<QPushButton*> quick_;
  std::vector<QPushButton*> tenderKeys_;
  Payment paid_;               // the tenders keyed for the current customer
  QLabel* payment_ = nullptr;  // what they are, and what is left
  QPushButton *carryButton_ = nullptr, *copySelected_ = nullptr, *copyAll_ = nullptr,
              *openFolder_ = nullptr, *close_ = nullptr, *print_ = nullptr, *retry_ = nullptr,
              *shop_ = nullptr;
  QLabel *registerTotal_ = nullptr, *change_ = nullptr, *carryText_ = nullptr,
         *carryReason_ = nullptr, *failure_ = nullptr, *taxHint_ = nullptr, *status_ = nullptr,
         *version_ = nullptr, *receiptNotice_ = nullptr;
  QTimer* follow_ = nullptr;
  QWidget* carryBox_ = nullptr;
  QGridLayout* figureGrid_ = nullptr;
  std::vector<std::pair<QLabel*, QLabel*>> figureLabels_;
  QPushButton *copyFigures_ = nullptr, *copyBreakdown_ = nullptr;
  QLabel* legend_ = nullptr;  // ※は軽減税率対象, while the day holds a reduced-rate sale
  QPushButton *void_ = nullptr, *return_ = nullptr, *findReceipt_ = nullptr;
  QLineEdit* receiptNumber_ = nullptr;
  QLabel* correctionNotice_ = nullptr;
  QLabel* shipping_ = nullptr;
  QPushButton* headOffice_ = nullptr;
  QPushButton* closeTill_ = nullptr;
  // Held by its own type: CloseWindow has no Q_OBJECT, so findChild<CloseWindow*> would take
  // any widget for it. A child window, built at its first opening and kept.
  QPointer<CloseWindow> till_;
};

// Builds the window the first time it is asked for, and keeps it.
class RecordWindowOpener {
 public:
  explicit RecordWindowOpener(RecordWindowContext context);
  ~RecordWindowOpener();
  RecordWindowOpener(const RecordWindowOpener&) = delete;
  RecordWindowOpener& operator=(const RecordWindowOpener&) = delete;

  // Shows the window on today's record, or brings it to the front.
  void open();
  // The register changed; nothing happens while the window was never opened.
  void registerChanged();
  void lineAdded(const Line& line);
  void failureChanged();
  // The sender's note for the register's title, after the record's own; and the window's line.
  void shippingChanged(std::string titleNote);
  const std::string& shippingNote() const { return shippingNote_; }
  RecordWindow* window() const { return window_.get(); }

 private:
  void placeBesideRegister();
  RecordWindowContext context_;
  std::unique_ptr<RecordWindow> window_;
  std::string shippingNote_;
  std::function<void()> retitle_;  // set by ConnectRecordWindow
  friend void ConnectRecordWindow(RecordWindowOpener&, zeko::qt::QtFrontEnd&, const rt::Screen&,
                                  Writer*);
};

// What the register window's title says after its caption while lines wait to be written
// (" — 記録待ち 2 行"); "" when none wait.
std::string WaitingNote(std::size_t unwritten);

// Wires the window into the running program, the one way main, the tests and the benchmark do
// it: F2 and the register's background menu open it, each drawing of the screens tells it the
// register may have changed, and the writer's lines and failures reach it (the failures also go
// to standard error and to the register window's title). Lines that could not be written are tried
// again every few seconds.
void ConnectRecordWindow(RecordWindowOpener& opener, zeko::qt::QtFrontEnd& frontEnd,
                         const rt::Screen& registerScreen, Writer* writer);

}  // namespace zeko::record::qt
