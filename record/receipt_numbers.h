// Receipt numbers that no two registers sharing a records folder hand out twice.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "runtime/platform/platform.h"

namespace zeko::record {

// Reserves the day's next receipt number, at least `atLeast`: the last number reserved for the
// date is kept in "YYYY-MM-DD.receipts" in the folder, read and replaced under a lock of its own,
// so a number once reserved is never given again, printed or not. A lock another register
// holds is tried again for up to kReserveWaitMilliseconds. nullopt when the file or its lock cannot
// be had, `why` (when given) then says what stood in the way: no receipt may go out with a number
// that is not reserved, as another register may be giving the same one.
inline constexpr int kReserveWaitMilliseconds = 300;
std::optional<std::int64_t> ReserveReceiptNumber(const std::filesystem::path& folder,
                                                 std::string_view date, std::int64_t atLeast,
                                                 platform::Status* why = nullptr);

}  // namespace zeko::record
