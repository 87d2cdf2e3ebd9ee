// Receipts from the 売上記録 window on real widgets (offscreen), beside the real register: the
// customer's receipt on a test printer, its 領収書 line, the reprint, the numbers, and a printer
// that cannot be reached while the register goes on selling.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/program.h"
#include "qt/desk.h"
#include "record/day_file.h"
#include "record/qt/record_window.h"
#include "record/qt/shop_outlet.h"
#include "record/writer.h"
#include "runtime/qt/front_end.h"
#include "runtime/qt/qt_services.h"
#include "settings/shop_details.h"
#include "support/escpos_decoder.h"
#include "support/session.h"
#include "support/temp_folder.h"
#include "support/test_printer_posix.h"

namespace zeko::record::qt {
namespace {

using test::TestPrinter;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
namespace desk = zeko::qt::desk;
namespace fs = std::filesystem;

constexpr std::string_view kPref10 = "10;20;30;10;\r\n";  // the standard rate at 10 %

// The program's outlet, and a loop the test waits on until each receipt has its outcome.
class AwaitedOutlet final : public ReceiptOutlet {
 public:
  AwaitedOutlet(fs::path shop, fs::path receipts, int* answers, QEventLoop* loop)
      : inner_(std::move(shop), std::move(receipts)), answers_(answers), loop_(loop) {}
  void give(Receipt receipt, QWidget* parent, Done done) override {
    inner_.give(std::move(receipt), parent, [this, done](const Outcome& o) {
      done(o);
      ++*answers_;
      loop_->quit();
    });
  }
  bool retry() override { return inner_.retry(); }
  bool busy() const override { return inner_.busy(); }
  void editShop(QWidget* parent) override { inner_.editShop(parent); }

 private:
  ShopReceiptOutlet inner_;
  int* answers_;
  QEventLoop* loop_;
};

// The program as main() wires it, with its receipts, in a temporary folder; its shop prints to
// a network printer on `port`.
class ReceiptDesk {
 public:
  explicit ReceiptDesk(std::uint16_t port) {
    std::ofstream(folder.path() / "ZekoPref.txt", std::ios::binary) << kPref10;
    ShopDetails shop;
    shop.name = "さくら商店";
    shop.registration = "T1234567890123";
    shop.output = ReceiptOutput::EscPosNetwork;
    shop.host = "127.0.0.1";
    shop.port = port;
    if (SaveShopDetails(folder.path() / std::string(kShopFileName), shop) != 0) {
      throw std::runtime_error("shop file");
    }
    writer = std::make_shared<Writer>(
        records(), [] { return Noon(); }, "self0001");
    rt::Services services = desk::ServicesFor(folder.path(), boxes, keys);
    services.saleLog = writer;
    program = std::make_unique<Program>(std::move(services));
    frontEnd = std::make_unique<zeko::qt::QtFrontEnd>(program->runtime);
    frontEnd->ended = [] {};
    keys->attach(*frontEnd);
    RecordWindowContext context;
    context.reg = &program->registerLink();
    context.writer = writer.get();
    context.folder = records();
    context.today = [] { return std::string("2026-12-22"); };
    context.now = [] { return Noon(); };
    context.registerWindow = [this] { return frontEnd->window(program->frmZekoFunc); };
    context.receipts = [this]() -> std::unique_ptr<ReceiptOutlet> {
      return std::make_unique<AwaitedOutlet>(folder.path() / std::string(kShopFileName),
                                             folder.path() / "receipts", &answers, &loop);
    };
    opener = std::make_unique<RecordWindowOpener>(std::move(context));
    ConnectRecordWindow(*opener, *frontEnd, program->frmZekoFunc, writer.get());
    program->start();
  }
  ~ReceiptDesk() {
    opener.reset();
    frontEnd.reset();
  }
  static LocalTime Noon() { return LocalTime{2026, 12, 22, 12, 5, 0, 540}; }

  fs::path records() const { return folder.path() / "records"; }
  std::vector<Line> fileLines() const {
    return ReadDay(records() / DayFileName("2026-12-22")).lines();
  }
  QWidget& regFocus() {
    QWidget& top = *frontEnd->window(program->frmZekoFunc);
    return top.focusWidget() ? *top.focusWidget() : top;
  }
  RecordWindow& open() {
    desk::Key(regFocus(), Qt::Key_F2, Qt::NoModifier);
    return *opener->window();
  }
  // 1,000 with the tax key of `button` (btnTax or btnReducedTax), then 売上.
  void sell(const QString& amount, const rt::Button* tax) {
    desk::KeyClicks(regFocus(), amount);
    if (tax) desk::Click(*frontEnd->widget(*tax));
    desk::Click(*frontEnd->widget(program->frmZekoFunc.btnUpdate));
  }
  QString registerTotal() {
    return qobject_cast<QLineEdit*>(frontEnd->widget(program->frmZekoFunc.txt合計金額))->text();
  }
  // Waits on the event loop until `n` receipts in all have their outcome.
  void awaitAnswers(int n) {
    while (answers < n) loop.exec();
  }
  const Line& lastLine() {
    lines = fileLines();
    return lines.back();
  }

  test::TempFolder folder;
  std::shared_ptr<test::ScriptedBoxes> boxes = std::make_shared<test::ScriptedBoxes>();
  std::shared_ptr<zeko::qt::QtKeySender> keys = std::make_shared<zeko::qt::QtKeySender>();
  std::shared_ptr<Writer> writer;
  std::unique_ptr<Program> program;
  std::unique_ptr<zeko::qt::QtFrontEnd> frontEnd;
  std::unique_ptr<RecordWindowOpener> opener;
  int answers = 0;
  QEventLoop loop;
  std::vector<Line> lines;
};

std::string Text(const QLabel& label) {
  return label.text().toStdString();
}

TEST(ReceiptWindow, TwoRatesTenderedPrintAsTheRecordHasThemAndAReprintIsMarked) {
  TestPrinter printer({TestPrinter::ReadAll()});
  ReceiptDesk d(printer.port());
  RecordWindow& w = d.open();
  d.sell("1000", &d.program->frmZekoFunc.btnReducedTax);
  d.sell("1000", &d.program->frmZekoFunc.btnTax);
  ASSERT_EQ(d.registerTotal(), "2180");
  desk::KeyClicks(w.tendered(), "3000");
  desk::Click(w.printButton());
  d.awaitAnswers(1);

  ASSERT_EQ(printer.received().size(), 1u);
  const test::DecodedReceipt paper = test::DecodeEscPos(printer.received()[0]);
  for (const char* expected :
       {"さくら商店", "登録番号 T1234567890123", "2026年12月22日 12:05", "No.20261222-0001",
        "※1,000  軽減8%", "※は軽減税率対象", "8%対象", "1,080", "(内消費税 80)", "10%対象", "1,100",
        "(内消費税 100)", "2,180", "お預かり", "3,000", "お釣り", "820"}) {
    EXPECT_THAT(paper.text, HasSubstr(expected));
  }
  EXPECT_THAT(paper.text, Not(HasSubstr("再発行")));
  EXPECT_THAT(paper.commandsBeforeFirstJapanese, testing::Contains("FS C 1"));
  EXPECT_EQ(paper.commandsBeforeFirstJapanese.back(), "FS &");
  EXPECT_THAT(paper.commands, testing::Contains("GS V 1"));

  // The record says which receipt went out, with its total and what was tendered.
  Line receipt = d.lastLine();
  EXPECT_EQ(receipt.kind, Kind::Receipt);
  EXPECT_EQ(receipt.receiptNumber, "20261222-0001");
  EXPECT_EQ(receipt.amount, "2180");
  EXPECT_EQ(receipt.keyed, "3000");
  EXPECT_EQ(receipt.total, "2180");
  EXPECT_FALSE(receipt.reprint);
  EXPECT_EQ(Text(w.receiptNotice()), "領収書 No.20261222-0001 を出しました");
  EXPECT_EQ(w.model().line(w.model().size() - 1).kind, Kind::Receipt);  // on the tape at once

  // Printed once: the panel's button does not give the same customer a second number.
  desk::Click(w.printButton());
  EXPECT_THAT(Text(w.receiptNotice()), HasSubstr("発行済み"));
  EXPECT_EQ(printer.received().size(), 1u);

  // From the tape's menu, opened with the menu key on the selected row and found by a screen
  // reader in the window's own tree: the first sale's customer again, marked, with its number
  // and tender.
  std::size_t firstSale = 0;
  while (w.model().line(firstSale).kind != Kind::Sale) ++firstSale;
  w.table().setFocus();
  w.table().selectRow(static_cast<int>(firstSale));
  std::string heard;
  QTimer::singleShot(0, &w, [&w, &heard] {
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&w);
    QAccessibleInterface* menu = window->child(window->childCount() - 1);
    if (!menu || menu->role() != QAccessible::PopupMenu || menu->childCount() != 1) return;
    QAccessibleInterface* item = menu->child(0);
    heard = menu->text(QAccessible::Name).toStdString() + " / " +
            item->text(QAccessible::Name).toStdString();
    item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  });
  QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(1, 1),
                            w.table().mapToGlobal(QPoint(1, 1)));
  QApplication::sendEvent(&w.table(), &menuKey);
  EXPECT_EQ(heard, "売上記録の行 / 領収書を再発行(R)");
  d.awaitAnswers(2);
  ASSERT_EQ(printer.received().size(), 2u);
  const test::DecodedReceipt again = test::DecodeEscPos(printer.received()[1]);
  EXPECT_THAT(again.text, HasSubstr("【再発行】"));
  EXPECT_THAT(again.text, HasSubstr("No.20261222-0001"));
  EXPECT_THAT(again.text, HasSubstr("820"));
  const Line reprint = d.lastLine();
  EXPECT_EQ(reprint.kind, Kind::Receipt);
  EXPECT_EQ(reprint.receiptNumber, "20261222-0001");
  EXPECT_TRUE(reprint.reprint);
  EXPECT_EQ(Text(w.receiptNotice()), "領収書 No.20261222-0001 を再発行しました");
}

TEST(ReceiptWindow, ARefusedPrinterIsToldInTimeWhileTheRegisterSells) {
  const std::uint16_t port = test::ClosedPort();
  ReceiptDesk d(port);
  RecordWindow& w = d.open();
  d.sell("500", nullptr);
  const auto start = std::chrono::steady_clock::now();
  desk::Click(w.printButton());
  // The send is on its way on a thread of its own; the register goes on at once.
  d.sell("300", nullptr);
  EXPECT_EQ(d.registerTotal(), "800");
  EXPECT_EQ(d.lastLine().kind, Kind::Sale);
  d.awaitAnswers(1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  EXPECT_EQ(
      Text(w.receiptNotice()),
      "領収書 No.20261222-0001 を出せませんでした: プリンター 127.0.0.1:" + std::to_string(port) +
          " に接続できません（接続を拒否されたか、ネットワークが届きません）。");
  EXPECT_FALSE(w.retryButton().isHidden());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);  // no box holds up the register
  for (const Line& line : d.fileLines()) EXPECT_NE(line.kind, Kind::Receipt);

  // A new receipt instead of the retry: the failed one may have come out, so it takes the next.
  desk::Click(w.printButton());
  EXPECT_THAT(Text(w.receiptNotice()), HasSubstr("領収書 No.20261222-0002"));
  d.awaitAnswers(2);
}

TEST(ReceiptWindow, ARetryKeepsItsNumberAndTheNextReceiptTakesOneMore) {
  TestPrinter printer({TestPrinter::CloseAfter(40), TestPrinter::ReadAll()});
  ReceiptDesk d(printer.port());
  RecordWindow& w = d.open();
  d.sell("1000", &d.program->frmZekoFunc.btnTax);
  desk::Click(w.printButton());
  d.awaitAnswers(1);
  EXPECT_THAT(Text(w.receiptNotice()), HasSubstr("送信の途中で接続を切りました"));
  ASSERT_FALSE(w.retryButton().isHidden());

  desk::Click(w.retryButton());
  d.awaitAnswers(2);
  EXPECT_TRUE(w.retryButton().isHidden());
  ASSERT_EQ(printer.received().size(), 2u);
  EXPECT_EQ(printer.received()[0], printer.received()[1].substr(0, 40));
  EXPECT_EQ(d.lastLine().receiptNumber, "20261222-0001");

  // The next customer, after クリア answered Yes, takes the next number.
  d.boxes->answers.push_back(rt::Answer::Yes);
  desk::Click(*d.frontEnd->widget(d.program->frmZekoFunc.btnCLear2));
  desk::Click(*d.frontEnd->widget(d.program->frmZekoFunc.txt販売金額));
  d.sell("200", nullptr);
  desk::Click(w.printButton());
  d.awaitAnswers(3);
  EXPECT_EQ(d.lastLine().receiptNumber, "20261222-0002");
  EXPECT_EQ(d.lastLine().amount, d.registerTotal().toStdString());
  EXPECT_NE(d.registerTotal(), "0");
  std::vector<std::string> numbers;
  for (const Line& line : d.fileLines()) {
    if (line.kind == Kind::Receipt) numbers.push_back(line.receiptNumber);
  }
  EXPECT_THAT(numbers, ElementsAre("20261222-0001", "20261222-0002"));
}

}  // namespace
}  // namespace zeko::record::qt
