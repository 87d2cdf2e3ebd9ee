// Receipt numbers that no two registers sharing a records folder hand out twice.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace zeko::record {

// Reserves the day's next receipt number, at least `atLeast`: the last number reserved for the
// date is kept in "YYYY-MM-DD.receipts" in the folder, read and replaced under a lock of its own,
// so a number once reserved is never given again, printed or not. The lock is tried, not waited
// for, a few times over some milliseconds. nullopt when the file or its lock cannot be had.
std::optional<std::int64_t> ReserveReceiptNumber(const std::filesystem::path& folder,
                                                 std::string_view date, std::int64_t atLeast);

}  // namespace zeko::record
