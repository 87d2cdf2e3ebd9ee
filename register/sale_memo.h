// What has been applied to the item being keyed, noted where each operation is applied, so
// that 売上 can tell the sales record exactly what it registered.
#pragma once

#include <string>
#include <string_view>

#include "runtime/error.h"
#include "runtime/numeric.h"
#include "runtime/services.h"

namespace zeko {

class SaleMemo {
 public:
  // Before an operation changes the sales text: the first one keeps the text as keyed.
  void before(std::string_view sales) {
    if (started_) return;
    entry_.keyed = std::string(sales);
    started_ = true;
  }
  // Each use multiplies again, so the record shows each factor: "2×3".
  void multiplied(std::string_view quantity) { Join(entry_.quantity, quantity, "×"); }
  // A typed rate may be taken off more than once ("10+5"); a fixed rate only once. A rate of 0
  // changes nothing and is no discount.
  void discounted(std::string_view rate, int preset) {
    if (IsZero(rate)) return;
    Join(entry_.discountRate, rate, "+");
    entry_.preset = preset;
  }
  void taxed(std::string_view ratePercent) { entry_.taxRate = std::string(ratePercent); }

  // The record's entry for the registration; `sales` is the sales text when 売上 began, the
  // amount as keyed when nothing was applied before.
  rt::SaleRecordEntry entry(std::string_view sales, std::string amount, std::string total) const {
    rt::SaleRecordEntry e = entry_;
    if (!started_) e.keyed = std::string(sales);
    e.amount = std::move(amount);
    e.total = std::move(total);
    return e;
  }
  void clear() { *this = SaleMemo{}; }

 private:
  static void Join(std::string& to, std::string_view part, std::string_view between) {
    if (!to.empty()) to += between;
    to += part;
  }
  static bool IsZero(std::string_view rate) {
    try {
      return rt::TextToDouble(rate) == 0.0;
    } catch (const rt::Error&) {
      return false;
    }
  }

  rt::SaleRecordEntry entry_;
  bool started_ = false;
};

}  // namespace zeko
