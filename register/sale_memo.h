// What has been applied to the item being keyed, so that 売上 can tell the sales record exactly
// what it registered. It is folded from the outcomes the screen showed (sale_plan.h), each with
// the sales text it replaced; nothing else writes it.
#pragma once

#include <string>
#include <string_view>

#include "keypad/keypad_rules.h"
#include "register/sale_plan.h"
#include "runtime/services.h"

namespace zeko {

class SaleMemo {
 public:
  // Each use multiplies again, so the record shows each factor: "2×3".
  void add(std::string_view before, const Multiplied& applied) {
    start(before);
    join(entry_.quantity, applied.quantity, "×");
    shown_ = applied.sales;
  }
  // A typed rate may be taken off more than once ("10+5"); a fixed rate only once. A rate of 0
  // changes nothing and is no discount.
  void add(std::string_view before, const Discounted& applied) {
    start(before);
    shown_ = applied.sales;
    if (applied.rate == 0.0) return;
    join(entry_.discountRate, applied.rateText, "+");
    entry_.preset = applied.preset;
  }
  void add(std::string_view before, const Taxed& applied) {
    start(before);
    entry_.taxRate = applied.percent;
    entry_.taxKind = applied.kind;
    shown_ = applied.sales;
  }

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

  // The sales field as it stands now. Once the operator has typed over what the last outcome
  // showed, nothing noted describes the amount any more: the item starts again from the new
  // text. The Cut key (which 税込 presses itself) only drops the fraction, and keeps the note.
  void follow(std::string_view sales) {
    if (started_ && sales != shown_ && sales != CutAtPoint(shown_)) clear();
  }

 private:
  // The first outcome keeps the text it replaced: the amount as keyed.
  void start(std::string_view before) {
    follow(before);
    if (started_) return;
    entry_.keyed = std::string(before);
    started_ = true;
  }
  static void join(std::string& to, std::string_view part, std::string_view between) {
    if (!to.empty()) to += between;
    to += part;
  }

  rt::SaleRecordEntry entry_;
  bool started_ = false;
  std::string shown_;  // the sales text the last outcome left
};

}  // namespace zeko
