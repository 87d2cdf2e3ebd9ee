// 本部集計: a day's figures across every register and shop, as head office's server holds them.
// It reads on a thread of its own (each read bounded by the connection's timeouts), so the
// register it may stand beside never waits for it.
#pragma once

#include <QWidget>
#include <memory>
#include <string>
#include <thread>

#include "runtime/platform/pg_client.h"
#include "shipping/head_office.h"

class QDateEdit;
class QLabel;
class QPushButton;
class QTableWidget;

namespace zeko::shipping::qt {

class HeadOfficeWindow final : public QWidget {
  Q_OBJECT

 public:
  explicit HeadOfficeWindow(platform::pg::ConnectParams server, const std::string& problem = {});
  ~HeadOfficeWindow() override;  // waits for a read still under way (each step bounded)

  // Reads the chosen day again.
  void refresh();
  void display(const HeadOfficeDay& day);

  QDateEdit& day() { return *day_; }
  QTableWidget& registers() { return *registers_; }
  QTableWidget& rates() { return *rates_; }
  QLabel& status() { return *status_; }
  QLabel& total() { return *total_; }

 private:
  platform::pg::ConnectParams server_;
  int reading_ = 0;
  std::thread reader_;
  QDateEdit* day_ = nullptr;
  QPushButton* refresh_ = nullptr;
  QTableWidget *registers_ = nullptr, *rates_ = nullptr;
  QLabel *status_ = nullptr, *total_ = nullptr;
};

}  // namespace zeko::shipping::qt
