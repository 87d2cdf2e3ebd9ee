// Receipts through Qt: the PDF at roll width read back with pdftotext, the same drawing on a
// QPrinter, the worker that sends to an ESC/POS printer without holding up the GUI thread, and
// the shop dialog on real widgets.
#include "record/qt/receipt_output.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "record/qt/shop_dialog.h"
#include "record/qt/shop_outlet.h"
#include "support/temp_folder.h"
#include "support/test_printer_posix.h"

namespace zeko::record::qt {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;
using test::TestPrinter;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// One item per tax rate, tax included, so each rate line has a single source: 1,080 at 8% holds 80
// of tax and 1,100 at 10% holds 100. The total is 2,180 and the 3,000 tendered leaves 820 change.
// ExpectTheFigures spells these results out, so changing a price, the time or the number here
// means changing its list too.
Receipt TwoRates() {
  Receipt r;
  r.shop = {"さくら商店", "T9234567890123", {"東京都千代田区1-2-3"}, "ありがとうございました"};
  r.time = {2026, 12, 24, 10, 15, 0, 540};
  r.number = 17;
  r.items = {{"1,000  税込8%", rt::TextToMoney("1080"), "8", true},
             {"1,000  税込10%", rt::TextToMoney("1100"), "10", false}};
  r.tendered = rt::TextToMoney("3000");
  return r;
}

// Returns the tool's standard output only. A program that can't be started or runs past 30 seconds
// gives a bracketed message instead, which matches no expected text and so appears in the failed
// assertion. The exit code is not looked at.
std::string RunTool(const QString& program, const QStringList& arguments) {
  QProcess p;
  p.start(program, arguments);
  if (!p.waitForFinished(30'000)) return "<" + program.toStdString() + " did not finish>";
  return p.readAllStandardOutput().toStdString();
}

// pdftotext's words with every run of spaces made one, so the test reads the figures, not the
// tool's idea of the columns.
std::string PdfWords(const fs::path& pdf) {
  // The final "-" sends the text to standard output, where RunTool picks it up, instead of to a
  // file beside the PDF.
  std::string text = RunTool("pdftotext", {"-layout", QString::fromStdString(pdf.string()), "-"});
  std::string out;
  for (const char c : text) {
    // Comparing single bytes works on UTF-8 because no byte of a multi-byte character equals an
    // ASCII space. Newlines are kept, so an item and its amount match only when they stand on the
    // same line.
    if (c == ' ' && !out.empty() && out.back() == ' ') continue;
    out += c;
  }
  return out;
}

// Each figure is looked for by itself, in no particular order, and EXPECT lets one run report all
// that are missing. The item is expected with one space although TwoRates writes two, because
// PdfWords has already joined them.
void ExpectTheFigures(const std::string& words) {
  for (const char* expected :
       {"領収書", "さくら商店", "登録番号 T9234567890123", "2026年12月24日 10:15 No.17",
        "※1,000 税込8% 1,080", "※は軽減税率対象", "8%対象 1,080 (内消費税 80)",
        "10%対象 1,100 (内消費税 100)", "合計 2,180", "お預かり 3,000", "お釣り 820"}) {
    EXPECT_THAT(words, HasSubstr(expected));
  }
}

TEST(ReceiptPdf, RollWidthAndTheFiguresReadBack) {
  TempFolder folder;
  for (const Paper paper : {Paper::Mm80, Paper::Mm58}) {
    const fs::path pdf = folder.path() / (paper == Paper::Mm80 ? "80.pdf" : "58.pdf");
    // An empty string means the PDF was written; otherwise the text is the error, which the
    // assertion prints. ASSERT stops here since the steps below need the file.
    ASSERT_EQ(WriteReceiptPdf(TwoRates(), paper, QString::fromStdString(pdf.string())), "");
    ExpectTheFigures(PdfWords(pdf));
    // 80 mm is 226.8 pt, 58 mm 164.4 pt (the writer keeps whole points); one page.
    const std::string info = RunTool("pdfinfo", {QString::fromStdString(pdf.string())});
    // The " x" right after the two digits also demands a whole number: a width reported as 226.77
    // would not match.
    EXPECT_THAT(info, ::testing::ContainsRegex(paper == Paper::Mm80 ? "Page size: +22[67] x"
                                                                    : "Page size: +16[45] x"));
    // The newline after the 1 keeps 10 or more pages from matching.
    EXPECT_THAT(info, ::testing::ContainsRegex("Pages: +1\n"));
  }
}

TEST(ReceiptPdf, AFolderThatIsNotThereIsSaidAndLeavesNothing) {
  TempFolder folder;
  // The "missing" folder is never made, so the PDF can't be opened for writing. The empty listing
  // below proves that neither the folder nor a partial file was created on the way.
  const fs::path pdf = folder.path() / "missing" / "r.pdf";
  EXPECT_THAT(WriteReceiptPdf(TwoRates(), Paper::Mm80, QString::fromStdString(pdf.string())),
              HasSubstr("を作れませんでした"));
  EXPECT_THAT(test::Names(folder.path()), IsEmpty());
}

// What the system printer gets after its dialog: the same drawing on a QPrinter.
TEST(ReceiptPrinter, TheSameReceiptOnAQPrinter) {
  TempFolder folder;
  const fs::path pdf = folder.path() / "printer.pdf";
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(pdf.string()));
  // The printer is still alive when the file is read on the next line, so PaintReceipt has to
  // finish the document before it returns, not leave that to the printer's destructor.
  ASSERT_TRUE(PaintReceipt(TwoRates(), Paper::Mm58, printer));
  ExpectTheFigures(PdfWords(pdf));
}

// ---------------------------------------------------------------------------------------------
// Sending on a worker

ShopDetails NetworkPrinter(std::uint16_t port) {
  ShopDetails d;
  d.output = ReceiptOutput::EscPosNetwork;
  d.host = "127.0.0.1";
  d.port = port;
  return d;
}

// Runs the GUI thread's events until the job tells its outcome.
struct Outcomes {
  // Outcomes in order of arrival, one for each attempt that started; a send() that returns false
  // must add none.
  std::vector<platform::SendResult> results;
  QEventLoop loop;
  // The callback keeps a pointer to this object, so an Outcomes must stay in place and outlive the
  // job. The tests declare it before the job, which makes it the last of the two to be destroyed.
  ReceiptPrintJob::Done recorder() {
    return [this](const platform::SendResult& r) {
      results.push_back(r);
      loop.quit();
    };
  }
  // A quit() that comes before exec() is lost and this would then wait forever. It works because
  // the job delivers its outcome through the event loop, never from inside send(). Call it once
  // per started attempt.
  void await() { loop.exec(); }
};

TEST(ReceiptPrintJob, ARetryResendsTheSameReceiptAndTakesNoNewNumber) {
  // One script step per connection: the first is cut after 200 bytes, the second is read to its
  // end.
  TestPrinter printer({TestPrinter::CloseAfter(200), TestPrinter::ReadAll()});
  Outcomes outcomes;
  ReceiptPrintJob job(TwoRates(), NetworkPrinter(printer.port()), outcomes.recorder(),
                      std::chrono::milliseconds(1000));
  ASSERT_TRUE(job.send());
  // The GUI thread is back at once: the outcome waits for its event loop.
  EXPECT_TRUE(job.sending());
  EXPECT_FALSE(job.send()) << "one attempt at a time";
  EXPECT_THAT(outcomes.results, IsEmpty());
  outcomes.await();
  ASSERT_EQ(outcomes.results.size(), 1u);
  EXPECT_EQ(outcomes.results[0].status, platform::SendStatus::Broken);
  EXPECT_THAT(outcomes.results[0].reason, HasSubstr("送信の途中で接続を切りました"));
  EXPECT_FALSE(job.printed());

  // The same job object is used again, so receipt and bytes are those of the first attempt. A
  // broken send leaves the job free to start once more.
  ASSERT_TRUE(job.send());
  outcomes.await();
  ASSERT_EQ(outcomes.results.size(), 2u);
  EXPECT_EQ(outcomes.results[1].status, platform::SendStatus::Ok);
  EXPECT_TRUE(job.printed());
  EXPECT_FALSE(job.send()) << "a printed receipt is not sent again by a retry";
  // send() was called four times, but the two refused calls don't count as attempts.
  EXPECT_EQ(job.attempts(), 2);
  EXPECT_EQ(job.receipt().number, 17);
  const std::vector<std::string> received = printer.received();
  ASSERT_EQ(received.size(), 2u);
  // The retry starts again from the first byte and does not resume at byte 200: the second
  // connection holds the whole receipt, the first only its opening 200 bytes.
  EXPECT_EQ(received[1], job.bytes());
  EXPECT_EQ(received[0], job.bytes().substr(0, 200));
}

TEST(ReceiptPrintJob, AnUnreachablePrinterIsToldWithItsMessage) {
  Outcomes outcomes;
  // The port is kept in a variable because the message is compared whole, address and port
  // included.
  const std::uint16_t port = test::ClosedPort();
  ReceiptPrintJob job(TwoRates(), NetworkPrinter(port), outcomes.recorder());
  ASSERT_TRUE(job.send());
  outcomes.await();
  ASSERT_EQ(outcomes.results.size(), 1u);
  EXPECT_EQ(outcomes.results[0].reason,
            "プリンター 127.0.0.1:" + std::to_string(port) +
                " に接続できません（接続を拒否されたか、ネットワークが届きません）。");
}

// ---------------------------------------------------------------------------------------------
// The shop dialog

template <class W>
W* Field(QWidget& dialog, const char* name) {
  // Widgets are found by object name and type at any depth, so renaming one in the dialog breaks
  // these tests. EXPECT is used because ASSERT can't return from a function that gives back a
  // value; the failure names the missing widget.
  W* w = dialog.findChild<W*>(name);
  EXPECT_NE(w, nullptr) << name;
  return w;
}

// A shop file that holds what was not taken gives no receipt, and says why: a registration
// number of the wrong form would make the receipt claim to be a qualified invoice it is not,
// and a file of junk bytes would print as a shop never set up.
TEST(ShopOutlet, AShopFileWithMistakesGivesNoReceipt) {
  using namespace std::string_literals;
  // The registrations fail in different ways: too few digits, a wrong check digit, one digit too
  // many, no leading T. The second differs from the accepted T9234567890123 only in its first
  // digit. The PNG bytes need the s suffix, since a plain literal would end at the first zero
  // byte.
  const std::pair<std::string, const char*> files[] = {
      {"registration=T123\r\n", "登録番号は"},
      {"registration=T1234567890123\r\n", "登録番号は"},  // its check digit is wrong
      {"registration=T92345678901234\r\n", "登録番号は"},
      {"registration=9234567890123\r\n", "登録番号は"},
      {"\x89PNG\r\n\x1A\n\x00\x00\x00\rIHDR\xFF\xFE"s, "文字として読めないバイト"},
      {"name=\xFF\xFEさくら\r\n", "文字として読めないバイト"},
  };
  for (const auto& [bytes, why] : files) {
    TempFolder folder;
    const fs::path file = folder.path() / std::string(kShopFileName);
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the outlet is made. Binary mode keeps them exactly as listed.
    std::ofstream(file, std::ios::binary) << bytes;
    ShopReceiptOutlet outlet(file, folder.path() / "receipts");
    std::optional<ReceiptOutlet::Outcome> got;
    // No event loop runs here, so the outcome must arrive before give() returns; the ASSERT below
    // relies on that.
    outlet.give(TwoRates(), nullptr, [&got](const ReceiptOutlet::Outcome& o) { got = o; });
    ASSERT_TRUE(got) << bytes;
    EXPECT_EQ(got->state, ReceiptOutlet::Outcome::State::Failed) << bytes;
    EXPECT_THAT(got->message, HasSubstr("領収書を出しませんでした")) << bytes;
    EXPECT_THAT(got->message, HasSubstr(why)) << bytes;
    // The refusal comes before any output is prepared: not even the receipts folder appears.
    EXPECT_FALSE(fs::exists(folder.path() / "receipts")) << bytes;
  }
  // The same shop with a number of its form prints.
  TempFolder folder;
  const fs::path file = folder.path() / std::string(kShopFileName);
  // Only the registration is given; a shop without a name still gets its receipt.
  std::ofstream(file, std::ios::binary) << "registration=T9234567890123\r\n";
  ShopReceiptOutlet outlet(file, folder.path() / "receipts");
  std::optional<ReceiptOutlet::Outcome> got;
  outlet.give(TwoRates(), nullptr, [&got](const ReceiptOutlet::Outcome& o) { got = o; });
  ASSERT_TRUE(got);
  EXPECT_EQ(got->state, ReceiptOutlet::Outcome::State::Given) << got->message;
}

TEST(ShopDialog, RefusesABadNumberThenSavesTheNumberInItsForm) {
  TempFolder folder;
  const fs::path file = folder.path() / std::string(kShopFileName);
  std::vector<QString> warnings;
  // The callback takes the place of a message box, so a refused save is recorded and the test goes
  // on without anyone closing a window.
  ShopDialog dialog(file, nullptr,
                    [&](QWidget*, const QString& text) { warnings.push_back(text); });
  // Children of a window that isn't shown always report themselves invisible, so without this the
  // check on "problem" would pass whatever the dialog did.
  dialog.show();
  EXPECT_FALSE(Field<QLabel>(dialog, "problem")->isVisible()) << "no file yet is no fault";
  Field<QLineEdit>(dialog, "name")->setText("さくら商店");
  Field<QLineEdit>(dialog, "registration")->setText("T123");
  // The empty line and the outer spaces are there to be dropped: two trimmed lines are expected in
  // the saved details.
  Field<QPlainTextEdit>(dialog, "lines")
      ->setPlainText("東京都千代田区1-2-3\n\n  TEL 03-1234-5678 ");
  Field<QPushButton>(dialog, "save")->click();
  EXPECT_THAT(warnings, ElementsAre(QString::fromUtf8(kBadRegistration.data())));
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.focusWidget(), Field<QLineEdit>(dialog, "registration"));
  EXPECT_FALSE(fs::exists(file)) << "nothing is saved while a field is wrong";

  // Full-width letter and digits with spaces between them, as a Japanese keyboard may enter them,
  // must be stored as T9234567890123.
  Field<QLineEdit>(dialog, "registration")->setText("Ｔ９２３４ ５６７８ ９０１２３");
  QComboBox* output = Field<QComboBox>(dialog, "output");
  // The item is found by the enum value in its data, so the order and wording of the list may
  // change freely.
  output->setCurrentIndex(output->findData(static_cast<int>(ReceiptOutput::EscPosNetwork)));
  EXPECT_TRUE(Field<QLineEdit>(dialog, "host")->isEnabled());
  EXPECT_FALSE(Field<QLineEdit>(dialog, "device")->isEnabled());
  Field<QPushButton>(dialog, "save")->click();
  EXPECT_THAT(warnings.back().toStdString(), HasSubstr("プリンターのアドレスを入力してください"));
  Field<QLineEdit>(dialog, "host")->setText("192.168.1.50");
  Field<QCheckBox>(dialog, "drawer")->setChecked(true);
  Field<QPushButton>(dialog, "save")->click();
  // Still the two earlier warnings, one for the number and one for the missing address: the third
  // save passed silently.
  EXPECT_EQ(warnings.size(), 2u);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);

  // Fields not set here, such as the port, keep their defaults, so the comparison also shows that
  // the dialog leaves untouched fields alone.
  ShopDetails expected;
  expected.name = "さくら商店";
  expected.registration = "T9234567890123";
  expected.lines = {"東京都千代田区1-2-3", "TEL 03-1234-5678"};
  expected.output = ReceiptOutput::EscPosNetwork;
  expected.host = "192.168.1.50";
  expected.drawer = true;
  EXPECT_EQ(dialog.details(), expected);
  EXPECT_EQ(LoadShopDetails(file).details, expected);
}

TEST(ShopDialog, OpensOnTheFileAndTellsWhatItCouldNotTake) {
  TempFolder folder;
  const fs::path file = folder.path() / std::string(kShopFileName);
  ShopDetails d;
  d.name = "Cafe";
  d.output = ReceiptOutput::EscPosDevice;
  d.device = "/dev/ttyUSB0";
  d.baud = 19200;
  d.paper = Paper::Mm58;
  ASSERT_EQ(SaveShopDetails(file, d), 0);
  {
    // Appending puts the bad paper line after the good ones. It must be reported without undoing
    // the width already read, which is why the paper box is still expected to show Mm58. The block
    // closes the stream before the dialog reads the file.
    std::ofstream more(file, std::ios::binary | std::ios::app);
    more << "paper=99\r\n";
  }
  ShopDialog dialog(file, nullptr, [](QWidget*, const QString&) {});
  dialog.show();
  EXPECT_EQ(Field<QLineEdit>(dialog, "name")->text(), "Cafe");
  EXPECT_EQ(Field<QComboBox>(dialog, "baud")->currentData().toUInt(), 19200u);
  EXPECT_EQ(Field<QComboBox>(dialog, "paper")->currentData().toInt(),
            static_cast<int>(Paper::Mm58));
  // The file selects the device output, so the network address can't be edited.
  EXPECT_FALSE(Field<QLineEdit>(dialog, "host")->isEnabled());
  QLabel* problem = Field<QLabel>(dialog, "problem");
  EXPECT_TRUE(problem->isVisible());
  EXPECT_THAT(problem->text().toStdString(), HasSubstr("用紙幅 99 は使えません"));
}

TEST(ShopDialog, EveryFieldHasAnAccessKeyAndAName) {
  TempFolder folder;
  ShopDialog dialog(folder.path() / "ZekoShop.txt", nullptr, [](QWidget*, const QString&) {});
  std::vector<std::string> keys;
  int combos = 0;
  for (const QLabel* label : dialog.findChildren<QLabel*>()) {
    // Labels without a buddy, such as a message line, caption no field and need no key.
    if (label->buddy() == nullptr) continue;
    const QString text = label->text();
    const qsizetype amp = text.indexOf('&');
    ASSERT_GE(amp, 0) << text.toStdString();
    // The key is the one character after the ampersand: a caption written 出力先(&X) gives X, and the
    // spoken name expected below is 出力先, with the bracketed part removed.
    keys.push_back(text.mid(amp + 1, 1).toStdString());
    // What a screen reader hears the field called: its caption, never its current value
    // (Qt names a combo box by its item otherwise: "PDF ファイル" for 出力先).
    QString caption = text;
    static const QRegularExpression kAccessKey(R"(\(&.\))");
    caption.remove(kAccessKey);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(label->buddy());
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->text(QAccessible::Name).toStdString(), caption.toStdString());
    if (auto* combo = qobject_cast<QComboBox*>(label->buddy())) {
      EXPECT_EQ(face->role(), QAccessible::ComboBox);
      EXPECT_EQ(face->text(QAccessible::Value), combo->currentText());
      ASSERT_EQ(face->childCount(), 1);
      EXPECT_EQ(face->child(0)->object(), combo->view());  // its items, as Qt's own has them
      ++combos;
    }
  }
  EXPECT_GE(combos, 3);
  // The exact count catches a field added without a labelled key; adding one on purpose means
  // raising this number.
  EXPECT_EQ(keys.size(), 12u);
  std::vector<std::string> sorted = keys;
  std::sort(sorted.begin(), sorted.end());
  // Sorting puts equal keys side by side, so finding no equal neighbours means each key is used
  // once.
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "keys repeat";
}

}  // namespace
}  // namespace zeko::record::qt
