// Receipts through Qt: as a PDF of the roll's width, on a system printer, and sent to an ESC/POS
// printer on a worker thread so that a stalled printer never holds up the register.
#pragma once

#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "record/receipt.h"
#include "runtime/platform/printer.h"
#include "settings/shop_details.h"

class QObject;
class QPagedPaintDevice;
class QWidget;

namespace zeko::record::qt {

// The shop's details as its receipts show them.
ReceiptShop ToReceiptShop(const ShopDetails& details);

// Draws the receipt's lines on the device in a fixed-pitch Japanese font sized so that the
// roll's columns fill the printable width; pages follow as the lines need them. false when the
// device cannot be painted on.
bool PaintReceipt(const Receipt& receipt, Paper paper, QPagedPaintDevice& device);

// A PDF of one page of the roll's width and the receipt's length. "" when written, else the
// reason in Japanese.
std::string WriteReceiptPdf(const Receipt& receipt, Paper paper, const QString& path);

// The system's print dialog, set to the roll's width, then the receipt on the chosen printer.
enum class PrintOutcome { Printed, Cancelled, Failed };
PrintOutcome PrintReceiptWithDialog(const Receipt& receipt, Paper paper, QWidget* parent);

// One receipt on its way to an ESC/POS printer. Its bytes are made once, from a receipt whose
// number is already given, so a retry sends exactly the same receipt and takes no new number.
// Each send runs on a thread of its own and is bounded by `bound`; `done` is then called on the
// thread that owns `context` (the GUI thread), never after this object is gone.
class ReceiptPrintJob {
 public:
  using Done = std::function<void(const platform::SendResult& result)>;
  ReceiptPrintJob(Receipt receipt, const ShopDetails& details, Done done,
                  std::chrono::milliseconds bound = platform::kPrinterBound);
  ~ReceiptPrintJob();
  ReceiptPrintJob(const ReceiptPrintJob&) = delete;
  ReceiptPrintJob& operator=(const ReceiptPrintJob&) = delete;

  // The first attempt, or a retry after a failure. false (and nothing sent) while an attempt is
  // still on its way or after the receipt was printed.
  bool send();
  bool sending() const;
  bool printed() const;
  int attempts() const;
  const Receipt& receipt() const { return receipt_; }
  const std::string& bytes() const { return bytes_; }

 private:
  struct Shared;
  Receipt receipt_;
  platform::PrinterAddress address_;
  std::string bytes_;
  std::chrono::milliseconds bound_;
  std::shared_ptr<Shared> shared_;
  std::unique_ptr<QObject> context_;
};

}  // namespace zeko::record::qt
