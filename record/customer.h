// Which lines of the record make a customer's receipt, and the number it takes. Pure: lines in,
// a receipt or the reason there is none out; the window shows the one and prints the other.
//
// A customer is one run's sales after its last クリア, start or receipt: the register's total
// belongs to the run that shows it, so other runs' lines never count. A reprint ends no customer
// (it may be printed while the next one is being served).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "record/clock.h"
#include "record/day_file.h"
#include "record/line.h"
#include "record/receipt.h"

namespace zeko::record {

struct ReceiptPlan {
  std::optional<Receipt> receipt;  // without the shop: the output fills it in
  rt::Money total;
  std::string refusal;  // why there is no receipt, for the operator; "" with one
};

// The receipt of `instance`'s current customer. Its total must be the register's: anything else
// (a carried-over total, a sale the record has not taken yet) would print a wrong receipt.
// tendered: the panel's お預かり text ("" for none); it must cover the total.
ReceiptPlan CurrentReceipt(std::span<const Line> day, std::string_view instance,
                           std::string_view registerTotal, std::string_view tendered,
                           const LocalTime& now, std::int64_t number);

// The receipt recorded for the customer of row `row` (one of its sales, or its receipt line, or a
// reprint of it) again, marked as a reprint: its number, time, items and tender as they were.
ReceiptPlan ReprintReceipt(std::span<const Line> day, std::size_t row);

// The same from the day's file: only the lines from the customer's start on are read, so a
// receipt costs the customer, not the day.
ReceiptPlan CurrentReceipt(const DayRead& day, std::string_view instance,
                           std::string_view registerTotal, std::string_view tendered,
                           const LocalTime& now, std::int64_t number);

// The next number on `date` (a DateKey): one more than the highest of that day's receipts in
// its record and than `lastGiven`, this run's last number (given to a receipt still on its way
// to the printer, so not in the record yet). Only the day's 領収書 lines are read.
std::int64_t NextReceiptNumber(const DayRead& day, std::int32_t date, std::int64_t lastGiven);

// A 売上 line of the record as an item, worded as the tape words it; `reduced` says whether its
// rate was the reduced one.
ReceiptItem ItemFromLine(const Line& sale, bool reduced);

// "2026-12-22T19:20:05+09:00" as a LocalTime; nullopt for any other text.
std::optional<LocalTime> ParseLocalTime(std::string_view text);

}  // namespace zeko::record
