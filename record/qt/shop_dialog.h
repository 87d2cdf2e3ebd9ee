// The small dialog where the shop's details and its receipts' output are edited and saved to
// ZekoShop.txt. A registration number that is not "T" and 13 digits is refused with a message,
// and so is anything the chosen output lacks; the file is written only when all is in order.
#pragma once

#include <QDialog>
#include <QString>
#include <filesystem>
#include <functional>

#include "settings/shop_details.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;

namespace zeko::record::qt {

class ShopDialog : public QDialog {
  Q_OBJECT

 public:
  // How a refusal is told; a warning box unless a test gives its own.
  using Warn = std::function<void(QWidget* parent, const QString& text)>;

  explicit ShopDialog(std::filesystem::path file, QWidget* parent = nullptr, Warn warn = {});

  // The details as last loaded or saved.
  const ShopDetails& details() const { return details_; }

  void accept() override;

 private:
  ShopDetails fromFields() const;
  void showDetails(const ShopDetails& d);
  void followOutput();

  std::filesystem::path file_;
  Warn warn_;
  ShopDetails details_;
  QLabel* problem_ = nullptr;
  QLineEdit* name_ = nullptr;
  QLineEdit* registration_ = nullptr;
  QPlainTextEdit* lines_ = nullptr;
  QLineEdit* closing_ = nullptr;
  QComboBox* output_ = nullptr;
  QLineEdit* host_ = nullptr;
  QSpinBox* port_ = nullptr;
  QLineEdit* device_ = nullptr;
  QComboBox* baud_ = nullptr;
  QComboBox* paper_ = nullptr;
  QCheckBox* drawer_ = nullptr;
  QLineEdit* tenders_ = nullptr;
};

}  // namespace zeko::record::qt
