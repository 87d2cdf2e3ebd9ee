// The receipts' outlet the program gives the record window: it reads the shop's file at each
// receipt and gives the receipt out where the file says, as a PDF in the receipts folder, on a
// system printer, or to an ESC/POS printer on a worker thread.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>

#include "record/qt/receipt_outlet.h"
#include "runtime/platform/printer.h"

namespace zeko::record::qt {

class ReceiptPrintJob;

// "領収書-20261224-0001.pdf", a reprint "領収書-20261224-0001-再発行.pdf".
std::filesystem::path ReceiptPdfName(const Receipt& receipt);

class ShopReceiptOutlet final : public ReceiptOutlet {
 public:
  // shopFile: ZekoShop.txt; receipts: the folder the PDFs go to, made when the first is saved.
  ShopReceiptOutlet(std::filesystem::path shopFile, std::filesystem::path receipts,
                    std::chrono::milliseconds bound = platform::kPrinterBound);
  ~ShopReceiptOutlet() override;
  ShopReceiptOutlet(const ShopReceiptOutlet&) = delete;
  ShopReceiptOutlet& operator=(const ShopReceiptOutlet&) = delete;

  void give(Receipt receipt, QWidget* parent, Done done) override;
  bool retry() override;
  bool busy() const override;
  void editShop(QWidget* parent) override;

 private:
  std::filesystem::path shopFile_, receipts_;
  std::chrono::milliseconds bound_;
  std::unique_ptr<ReceiptPrintJob> job_;  // the last receipt sent to an ESC/POS printer
  Done jobDone_;
};

}  // namespace zeko::record::qt
