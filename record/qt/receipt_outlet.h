// Where the record window's receipts go out, seen from the window: it makes the receipt from the
// record, this gives it out (a printer, a PDF) and says how it went. The program fills it in with
// the shop's details and output, which the window never reads itself.
#pragma once

#include <functional>
#include <string>

#include "record/receipt.h"

class QWidget;

namespace zeko::record::qt {

class ReceiptOutlet {
 public:
  struct Outcome {
    enum class State { Given, Cancelled, Failed };
    State state = State::Failed;
    std::string message;     // Given: where it went (a PDF's path) or ""; Failed: why
    bool retryable = false;  // Failed: retry() sends the very same receipt again
  };
  using Done = std::function<void(const Outcome&)>;

  virtual ~ReceiptOutlet() = default;
  // Gives the receipt out with the shop's details filled in. `done` runs once on the GUI
  // thread, before this returns or later (a printer on the network): never after this object
  // is gone.
  virtual void give(Receipt receipt, QWidget* parent, Done done) = 0;
  // Sends the last receipt that failed again, with its number; false when there is none.
  virtual bool retry() = 0;
  // A receipt is on its way: no other is given out meanwhile.
  virtual bool busy() const = 0;
  // Opens the shop's details for editing, beside `parent`, without holding up the register.
  virtual void editShop(QWidget* parent) = 0;
};

}  // namespace zeko::record::qt
