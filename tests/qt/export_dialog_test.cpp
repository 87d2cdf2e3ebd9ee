// The エクスポート dialog on real widgets: the preview holds the file's rows, 保存 writes the very
// bytes of the export where the operator chose, a period not closed says so in red and cannot be
// saved, and 対応表を保存 writes the names file with the names in use.
#include "books/qt/export_dialog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/books_month.h"
#include "support/temp_folder.h"

namespace zeko::books::qt {
namespace {

using test::books_month::Date;
using test::books_month::Records;
using ::testing::HasSubstr;

// Binary mode keeps the CR LF pairs as they stand on every platform, so the comparison is byte for
// byte. A file that cannot be opened reads as an empty string.
std::string Bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Member order matters: records, chosen and the dialog's context all use temp.path(), so temp is
// built first and destroyed last. The callback reads chosen when it is called, not when the dialog
// is built.
struct Shop {
  test::TempFolder temp;
  Records records{temp.path() / "records"};
  std::filesystem::path chosen = temp.path() / "out.csv";
  ExportDialog dialog{ExportDialogContext{records.folder(), temp.path() / "ZekoBooks.txt", Date(31),
                                          [this](const QString&) {
                                            return QString::fromStdU16String(chosen.u16string());
                                          }},
                      nullptr};
  // The dialog is built before these records exist, so the body ends with refresh(). The first
  // close gives three preview rows (10 %, 8 %, card), the second two (10 % and the difference of
  // 100).
  Shop() {
    records.sale(Date(2), "10:00", "1100", "10", "標準");
    records.sale(Date(2), "10:05", "1080", "8", "軽減");
    records.close(Date(2) + "T21:00:00+09:00", {Records::Yen(1100), {}, {}}, 0);
    records.sale(Date(3), "10:00", "550", "10", "標準");
    records.close(Date(3) + "T21:00:00+09:00", {}, 100);
    dialog.refresh();
  }
  bool red() { return dialog.message().palette().color(QPalette::WindowText) == QColor(192, 0, 0); }
};

TEST(ExportDialog, PreviewsTheRowsAndSavesTheExportsBytes) {
  Shop shop;
  ExportDialog& d = shop.dialog;
  // The context's Date(31) opens the dialog on the whole of that month, 1 to 31 December.
  EXPECT_EQ(d.from().date(), QDate(2026, 12, 1));
  EXPECT_EQ(d.to().date(), QDate(2026, 12, 31));
  d.program().setCurrentIndex(1);  // マネーフォワード
  const ExportResult expected = ExportFromRecords(
      shop.records.folder(), {BooksProgram::MoneyForward, {Date(1), Date(31), Grouping::PerDay}},
      DefaultBooksNames(BooksProgram::MoneyForward));
  ASSERT_EQ(expected.refusal, "");
  // Fatal on purpose: item() returns null for a cell that is not there, and the lines below
  // dereference it.
  ASSERT_EQ(d.preview().rowCount(), 5);  // 10 %, 8 %, the card, 10 %, 過不足
  EXPECT_EQ(d.preview().item(0, 0)->text(), QStringLiteral("2026-12-02"));
  EXPECT_EQ(d.preview().item(2, 1)->text(), QStringLiteral("売掛金（クレジットカード）"));
  EXPECT_EQ(d.preview().item(1, 5)->text(), QStringLiteral("課税売上 (軽)8%"));
  EXPECT_EQ(d.preview().item(4, 3)->text(), QStringLiteral("雑収入"));
  EXPECT_EQ(d.message().text(), QStringLiteral("2 件の仕訳（5 行）"));
  EXPECT_FALSE(shop.red());
  ASSERT_TRUE(d.saveButton().isEnabled());
  d.saveButton().click();
  EXPECT_TRUE(Bytes(shop.chosen) == expected.bytes);
  EXPECT_THAT(d.message().text().toStdString(), HasSubstr("2 件の仕訳を"));

  d.grouping().setCurrentIndex(1);  // 精算ごと: the same two, named by their closes
  EXPECT_EQ(d.preview().item(0, 6)->text(), QStringLiteral("売上 10% 精算No.1"));
}

TEST(ExportDialog, APeriodNotClosedIsSaidInRedAndCannotBeSaved) {
  Shop shop;
  // Rung up an hour after the 21:00 close of the same day, so no close covers it.
  shop.records.sale(Date(3), "22:00", "330");
  shop.dialog.refresh();
  EXPECT_TRUE(shop.red());
  EXPECT_THAT(shop.dialog.message().text().toStdString(), HasSubstr("2026-12-03"));
  EXPECT_FALSE(shop.dialog.saveButton().isEnabled());
  EXPECT_EQ(shop.dialog.preview().rowCount(), 0);
  // Called directly, past the disabled button: save() itself must refuse and leave no file behind.
  EXPECT_FALSE(shop.dialog.save());
  EXPECT_FALSE(std::filesystem::exists(shop.chosen));
  // Moving the end date alone re-evaluates the period; no refresh() is needed here.
  shop.dialog.to().setDate(QDate(2026, 12, 2));  // the days before it are closed
  EXPECT_TRUE(shop.dialog.saveButton().isEnabled());
}

TEST(ExportDialog, SavesTheNamesInUseForTheShopToEdit) {
  Shop shop;
  const std::filesystem::path names = shop.temp.path() / "ZekoBooks.txt";
  EXPECT_FALSE(std::filesystem::exists(names)) << "opening the dialog writes nothing";
  ASSERT_TRUE(shop.dialog.saveNames());
  EXPECT_EQ(Bytes(names), FormatBooksNames(DefaultBooksNameSet()));
  // The temporary stream closes at the end of the statement, so the line is on disk before the
  // dialog reads it.
  std::ofstream(names, std::ios::binary | std::ios::app) << "yayoi.sales=売上\r\n";
  shop.dialog.program().setCurrentIndex(0);
  // A combo box set to the index it already has signals no change, so the edited names are reread
  // by this explicit call.
  shop.dialog.refresh();
  EXPECT_EQ(shop.dialog.preview().item(0, 3)->text(), QStringLiteral("売上"));
}

}  // namespace
}  // namespace zeko::books::qt
