// The エクスポート dialog of the 点検・精算 window: the period, the accounting program and the unit
// of an entry, a preview of the rows as the file will hold them (or why there is no file), and
// a save dialog. It holds no rules: the entries and the bytes come from books/export.h, the
// names from settings/books_names.h.
#pragma once

#include <QDialog>
#include <QString>
#include <filesystem>
#include <functional>
#include <string>

#include "books/export.h"
#include "settings/books_names.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTableWidget;

namespace zeko::books::qt {

struct ExportDialogContext {
  std::filesystem::path records;    // the records folder
  std::filesystem::path namesFile;  // ZekoBooks.txt beside the program
  std::string today;                // "YYYY-MM-DD": the period offered is its month so far
  // Where 保存 writes, offered a file name; a file dialog by default, "" when cancelled.
  std::function<QString(const QString& suggested)> savePath;
};

class ExportDialog final : public QDialog {
  Q_OBJECT

 public:
  ExportDialog(ExportDialogContext context, QWidget* parent);
  ~ExportDialog() override;

  // Reads the period again and shows its rows, or why there are none.
  void refresh();
  // 保存: asks where and writes the file; true when written.
  bool save();
  // 対応表を保存: writes ZekoBooks.txt with the names in use; true when written.
  bool saveNames();

  // --- for the tests ---
  QDateEdit& from() { return *from_; }
  QDateEdit& to() { return *to_; }
  QComboBox& program() { return *program_; }
  QComboBox& grouping() { return *grouping_; }
  QTableWidget& preview() { return *preview_; }
  QLabel& message() { return *message_; }
  QPushButton& saveButton() { return *save_; }
  const ExportResult& result() const { return result_; }

 private:
  ExportRequest request() const;
  void tell(const QString& text, bool red);

  ExportDialogContext context_;
  BooksNamesLoad names_;
  ExportResult result_;
  QDateEdit *from_ = nullptr, *to_ = nullptr;
  QComboBox *program_ = nullptr, *grouping_ = nullptr;
  QTableWidget* preview_ = nullptr;
  QLabel* message_ = nullptr;
  QPushButton *save_ = nullptr, *saveNames_ = nullptr, *close_ = nullptr;
};

// Opens the dialog over `parent` (the 点検・精算 window), modal to it alone.
void OpenExportDialog(QWidget* parent, ExportDialogContext context);

}  // namespace zeko::books::qt
