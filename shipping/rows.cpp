/*
 * Turns record lines into rows of COPY's text format for the server. AppendLineRow writes one
 * line, with amounts through Decimal, empty optional texts as null and the hash through HashValue;
 * DayOfFile takes the day from a file's name. The functions keep no state: the caller brings the
 * place, the hash and the buffer that rows are added to.
 */
#include "shipping/rows.h"

#include <cstring>

#include "runtime/money.h"
#include "runtime/platform/pg_client.h"

namespace zeko::shipping {

std::uint64_t LineHash(std::string_view text) {
  std::uint64_t h = 14695981039346656037ull;
  for (const char c : text) {
    // char may be signed; the cast keeps bytes from 0x80 up, as in Japanese text, from changing
    // the high bits of the hash too.
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  return h;
}

// Copies the bits unchanged: a hash of all ones becomes -1.
std::int64_t HashValue(std::uint64_t hash) {
  std::int64_t value = 0;
  std::memcpy(&value, &hash, sizeof value);
  return value;
}

// "-12.5" has raw -125000; the magnitude 125000 gives 12 and remainder 5000, hence "-12.5000". The
// sign is written apart, since -0.5 has the whole part 0 and would lose it.
std::optional<std::string> Decimal(std::string_view amount) {
  if (amount.empty()) return std::nullopt;
  const std::optional<rt::Money> money = rt::MoneyOf(amount);
  if (!money) return std::nullopt;
  const std::int64_t raw = money->raw;
  // The magnitude as unsigned, so that the smallest amount does not overflow on negation.
  const std::uint64_t magnitude =
      raw < 0 ? ~static_cast<std::uint64_t>(raw) + 1 : static_cast<std::uint64_t>(raw);
  const auto scale = static_cast<std::uint64_t>(rt::Money::kScale);
  std::string fraction = std::to_string(magnitude % scale);
  // A remainder of 500 must become "0500", or 0.05 would read as 0.5. The padding counts on kScale
  // being no more than 10000.
  fraction.insert(0, 4 - fraction.size(), '0');
  return (raw < 0 ? "-" : "") + std::to_string(magnitude / scale) + "." + fraction;
}

std::optional<std::string> DayOfFile(std::string_view name) {
  if (!name.ends_with(".csv") || name.size() < 14 || !record::StartsWithDate(name)) {
    return std::nullopt;
  }
  // 14 is the 10 characters of the date and the 4 of ".csv", so "2026-12-24-2.csv" leaves "-2" and
  // a plain day file leaves nothing.
  const std::string_view rest = name.substr(10, name.size() - 14);
  if (!rest.empty()) {
    // "-2", "-3", ...: a later part of the same day.
    if (rest.size() < 2 || rest[0] != '-') return std::nullopt;
    for (const char c : rest.substr(1)) {
      if (c < '0' || c > '9') return std::nullopt;
    }
  }
  return std::string(name.substr(0, 10));
}

// The order must match that of fields in AppendLineRow, as COPY pairs columns and values by
// position.
std::string_view LineColumns() {
  return "shop, register_no, day, file, number, recorded_time, instance, kind, keyed, quantity, "
         "discount_rate, discount_kind, tax_rate, tax_kind, amount, total, reference, "
         "prior_total, line_hash";
}

namespace {

std::string_view SourceText(const record::Line& line) {
  switch (line.discountSource) {
    case record::DiscountSource::None:
      return {};
    case record::DiscountSource::Typed:
      return "任意";
    case record::DiscountSource::Preset:
      break;
  }
  static constexpr std::string_view kPresets[] = {"固定1", "固定2", "固定3"};
  // A preset outside 1 to 3 gives an empty text, which is sent as null, instead of reading past
  // the array.
  return line.preset >= 1 && line.preset <= 3 ? kPresets[line.preset - 1] : std::string_view();
}

platform::pg::Value Text(std::string_view text) {
  if (text.empty()) return std::nullopt;
  return std::string(text);
}

}  // namespace

void AppendLineRow(std::string& out, const RegisterIdentity& id, const Place& place,
                   const record::Line& line, std::uint64_t hash) {
  using record::Kind;
  // The kind decides what the reference column holds: a receipt's number, the reason for money
  // paid in or out, and fromInstance for the other kinds.
  const std::string_view reference = line.kind == Kind::Receipt ? line.receiptNumber
                                     : (line.kind == Kind::PaidIn || line.kind == Kind::PaidOut)
                                         ? line.reason
                                         : line.fromInstance;
  const platform::pg::Value fields[] = {
      id.shop,
      std::to_string(id.number),
      place.day,
      place.file,
      std::to_string(line.number),
      line.time,
      line.instance,
      std::string(record::KindText(line.kind)),
      Text(line.keyed),
      Text(line.quantity),
      Text(line.discountRate),
      Text(SourceText(line)),
      line.taxRate.empty() ? std::nullopt : Decimal(line.taxRate),
      line.kind == Kind::Receipt ? Text(line.reprint ? record::kReprintWord : "")
                                 : Text(line.taxKind),
      Decimal(line.amount),
      Decimal(line.total),
      Text(reference),
      Decimal(line.priorTotal),
      std::to_string(HashValue(hash)),
  };
  bool first = true;
  for (const platform::pg::Value& f : fields) {
    if (!first) out += '\t';
    first = false;
    platform::pg::AppendCopyField(out, f);
  }
  out += '\n';
}

}  // namespace zeko::shipping
