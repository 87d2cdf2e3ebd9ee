// The register's arithmetic on field texts, and the plan of a sale built from it. Pure: texts
// and flags in, new texts or the reason for a refusal out; the screen applies the outcome.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "runtime/numeric.h"
#include "runtime/services.h"

namespace zeko {

// The field whose text an amount operation could not read.
enum class Fault { None, Sales, Quantity };

// A new sales text, or the fault that stopped it.
struct Amount {
  std::string text;
  Fault fault = Fault::None;
};

// Money times the quantity read as a whole number; the amount's decimals stay.
Amount TimesQuantity(std::string_view sales, std::string_view quantity);
// Worked in Double, then everything after the point dropped.
Amount LessDiscount(std::string_view sales, double rate);
// The tax goes on the whole units; the result keeps four decimals.
Amount WithTax(std::string_view sales, double taxRate);

// --- what one operation applied to the item ---
// Each outcome carries the new sales text and what the sales record says of it, so the register's
// note of the item (SaleMemo) follows from the outcomes it showed, never from a second account.

struct Multiplied {
  std::string quantity;  // as typed
  std::int32_t count;    // the whole number it multiplied by
  std::string sales;     // the sales text afterwards
};
struct Discounted {
  double rate;
  std::string sales;
  std::string rateText;  // the rate as the record gives it: as typed, or the preset's
  int preset = 0;        // 1 to 3 for a preset button, 0 for the typed rate
};
struct Taxed {
  rt::TaxKind kind;
  std::string percent;  // the rate added, as the record gives it
  std::string sales;
};

// The rate a tax key adds: 税込 the settings' standard rate, 軽減 the reduced one.
struct TaxKey {
  rt::TaxKind kind;
  std::int16_t percent;
  double fraction;  // percent / 100, as the settings keep it
};

template <class Applied>
using Outcome = std::variant<Applied, Fault>;

Outcome<Multiplied> Multiply(std::string_view sales, std::string_view quantity);
Outcome<Discounted> Discount(std::string_view sales, double rate, std::string_view rateText,
                             int preset);
Outcome<Taxed> Tax(std::string_view sales, const TaxKey& key);

// A typed discount rate, or the warning that refuses it.
struct Rate {
  double value = 0;
  std::optional<std::string_view> refusal;
};
// The exact value must lie within 0 to 100: rounding first would let "100.4" through.
Rate ReadRate(std::string_view text);

// --- 売上 ---

struct SaleInput {
  std::string_view sales, discount, quantity, total;
  bool quantityApplied = false;  // Enter has already multiplied the amount
  bool discountApplied = false;  // Enter has already taken the typed rate off
};

// Why nothing of the sale happens.
struct SaleRefused {
  enum class Why { NoSales, NotANumber, TotalFull } why;
  Fault field = Fault::None;  // NotANumber: the text that could not be read
};

// The steps 売上 takes itself, in order, and what it registers.
struct SaleSteps {
  using Multiplied = zeko::Multiplied;
  using Discounted = zeko::Discounted;
  std::optional<Multiplied> quantity;           // a quantity Enter had not applied
  std::optional<std::string_view> rateRefusal;  // a typed rate it cannot take: this warning
  std::optional<Discounted> discount;           // a typed rate Enter had not applied
  rt::Money amount;                             // registered
  rt::Money total;                              // the running total with it
};

using SalePlan = std::variant<SaleSteps, SaleRefused>;

// Everything the sale would convert is converted here first, so a text it cannot read or a total
// that would overflow refuses the whole sale before anything on the screen changes.
SalePlan PlanSale(const SaleInput& in);

}  // namespace zeko
