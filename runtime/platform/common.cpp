// The parts of the platform layer that std::filesystem answers alike on every system.
#include <system_error>

#include "runtime/platform/platform.h"

namespace zeko::platform {

namespace fs = std::filesystem;

fs::path LinkTarget(const fs::path& path) {
  fs::path at = path;
  // As many links as the kernel follows before it gives up; a loop ends at its last link.
  for (int hop = 0; hop < 40; ++hop) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(at, ec))) break;
    const fs::path next = fs::read_symlink(at, ec);
    if (ec) break;
    at = next.is_absolute() ? next : at.parent_path() / next;
  }
  return at;
}

}  // namespace zeko::platform
