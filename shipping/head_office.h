// Head office's figures for a day, read from the server's views: per register (with its last
// line and its clock) and per shop and rate. Plain values, so that the window only shows them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "runtime/platform/pg_client.h"

namespace zeko::shipping {

struct RegisterDay {
  std::string shop;
  int number = 0;
  std::string sales = "0", amount = "0", withoutTax = "0";  // the server's numbers as text
  std::string lastDay, lastNumber, lastTime, lastReceived;  // "" when none arrived yet
  std::string clockOffset;  // the server's interval: register's clock minus the server's
  bool clockDisagrees = false;
  bool late = false;  // no line of the day, or none for ten minutes
  friend bool operator==(const RegisterDay&, const RegisterDay&) = default;
};

struct RateDay {
  std::string shop;  // "" for every shop together
  std::string rate, kind, sales, amount, tax;
  friend bool operator==(const RateDay&, const RateDay&) = default;
};

struct HeadOfficeDay {
  std::string day;
  std::vector<RegisterDay> registers;
  std::vector<RateDay> rates;  // per shop, then every shop together; lowest rate first
  std::string sales = "0", amount = "0";
  platform::pg::Code code = platform::pg::Code::Ok;
  std::string detail;
};

// The day's figures ("2026-12-24"); code says whether they could be read.
HeadOfficeDay ReadHeadOfficeDay(platform::pg::Connection& connection, const std::string& day);

}  // namespace zeko::shipping
