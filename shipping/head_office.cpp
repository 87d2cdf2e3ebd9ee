/*
 * Reads one day's figures in three queries over one connection: the registers, the sums per shop
 * and rate, and the grand total. Each result is checked before its rows are copied as text into a
 * HeadOfficeDay, and the first query that fails ends the reading with its code and detail. Callers
 * must look at code first, since figures read before the failure stay in the result.
 */
#include "shipping/head_office.h"

#include <map>
#include <utility>

namespace zeko::shipping {

using platform::pg::Result;
using platform::pg::Value;

namespace {

// A null column and a row with too few columns both read as "".
std::string At(const platform::pg::Row& row, std::size_t i) {
  return i < row.size() && row[i] ? *row[i] : std::string();
}

}  // namespace

HeadOfficeDay ReadHeadOfficeDay(platform::pg::Connection& c, const std::string& day) {
  HeadOfficeDay out;
  out.day = day;
  auto failed = [&out](const Result& r) {
    out.code = r.code;
    out.detail = r.detail;
    return out;
  };
  const Value params[] = {day};
  // Every register the server knows of, whether or not it sent a line of the day: a register
  // that is late shows with nothing.
  const Result regs = c.exec(
      "SELECT s.shop, s.register_no, coalesce(d.sales, 0), coalesce(d.sales_amount, 0), "
      "coalesce(d.without_tax, 0), s.last_day, s.last_number, s.last_recorded_time, "
      "to_char(s.last_received_at, 'YYYY-MM-DD HH24:MI:SS'), "
      "to_char(s.clock_offset, 'FMHH24:MI:SS'), coalesce(s.clock_disagrees, false), "
      "d.last_received_at IS NULL OR d.last_received_at < now() - interval '10 minutes' "
      "FROM zeko.register_status s LEFT JOIN (SELECT * FROM zeko.register_days "
      "WHERE day = $1::date) d ON d.shop = s.shop AND d.register_no = s.register_no "
      "UNION ALL "
      "SELECT d.shop, d.register_no, d.sales, d.sales_amount, d.without_tax, NULL, NULL, NULL, "
      "NULL, NULL, false, false FROM zeko.register_days d WHERE d.day = $1::date AND NOT EXISTS "
      "(SELECT 1 FROM zeko.register_status s WHERE s.shop = d.shop AND "
      "s.register_no = d.register_no) "
      "ORDER BY 1, 2",
      params);
  // The day is filtered inside the joined subquery, since a WHERE after the LEFT JOIN would drop
  // the registers with no line that day. The half after UNION ALL adds registers that have figures
  // for the day but no status row.
  if (!regs.ok()) return failed(regs);
  for (const auto& row : regs.rows) {
    RegisterDay r;
    r.shop = At(row, 0);
    r.number = std::stoi(At(row, 1));
    r.sales = At(row, 2);
    r.amount = At(row, 3);
    r.withoutTax = At(row, 4);
    r.lastDay = At(row, 5);
    r.lastNumber = At(row, 6);
    r.lastTime = At(row, 7);
    r.lastReceived = At(row, 8);
    r.clockOffset = At(row, 9);
    // PostgreSQL writes a boolean as t or f in its text form; a null reads as false here.
    r.clockDisagrees = At(row, 10) == "t";
    r.late = At(row, 11) == "t";
    out.registers.push_back(std::move(r));
  }
  // Per shop and rate, then every shop together: each register's tax rounded once for its
  // rate, as its own figures do, and added up.
  const Result rates = c.exec(
      "SELECT shop, tax_rate, tax_kind, sales, amount, tax FROM zeko.shop_day_rates "
      "WHERE day = $1::date "
      "UNION ALL SELECT NULL, tax_rate, tax_kind, sum(sales), sum(amount), sum(tax) "
      "FROM zeko.shop_day_rates WHERE day = $1::date GROUP BY tax_rate, tax_kind "
      "ORDER BY 1 NULLS LAST, 2, 3",
      params);
  if (!rates.ok()) return failed(rates);
  for (const auto& row : rates.rows) {
    // Filled by position, so the query's columns must keep the order of RateDay's fields. The sums
    // over every shop have a null shop, which becomes "".
    out.rates.push_back({At(row, 0), At(row, 1), At(row, 2), At(row, 3), At(row, 4), At(row, 5)});
  }
  const Result total = c.exec(
      "SELECT coalesce(sum(sales), 0), coalesce(sum(sales_amount), 0) FROM zeko.shop_days "
      "WHERE day = $1::date",
      params);
  if (!total.ok()) return failed(total);
  if (!total.rows.empty()) {
    out.sales = At(total.rows[0], 0);
    out.amount = At(total.rows[0], 1);
  }
  return out;
}

}  // namespace zeko::shipping
