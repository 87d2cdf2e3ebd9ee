// What the record's window needs of the register: the total as the operator sees it, the rates
// in the settings, and one request, a carry-over into a total of "0". The program fills it in;
// the window knows no screen.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zeko::record {

class RegisterLink {
 public:
  virtual ~RegisterLink() = default;
  // 合計金額 on the register screen; nullopt while that screen is not shown.
  virtual std::optional<std::string> visibleTotal() const = 0;
  // 合計金額 as it stands, shown or kept aside while the settings screen is up.
  virtual std::string total() const = 0;
  // The standard consumption tax rate in the settings, in percent.
  virtual int standardRate() const = 0;
  // The reduced rate in the settings (軽減), in percent.
  virtual int reducedRate() const = 0;
  // The program has ended: nothing goes into the register any more.
  virtual bool ended() const = 0;
  // Puts `total` into the register as an event of its own, run by the runtime like an operator's
  // action; `accepted` runs once it is sure to go in, before the register shows it, so the record
  // can say where it came from first. False when it did not go in (another event is running, the
  // program ended, or the register no longer shows "0").
  virtual bool carryIn(std::string_view total, const std::function<void()>& accepted) = 0;
  // Takes `amount` (the sales voided, 取消) off the register's total as an event of its own, as
  // carryIn puts one in; `accepted` runs with the total it becomes, before the register shows
  // it. False when it did not go in.
  virtual bool takeBack(std::string_view amount,
                        const std::function<void(const std::string&)>& accepted) = 0;
};

}  // namespace zeko::record
