/*
 * Gives each test a folder of its own, named from the process id and a random number and removed
 * with its contents when the object goes, plus a sorted listing that a test can compare directly.
 */
#include "support/temp_folder.h"

#include <unistd.h>

#include <algorithm>
#include <random>
#include <system_error>

namespace zeko::test {

namespace fs = std::filesystem;

TempFolder::TempFolder() {
  std::random_device rd;
  const fs::path base = fs::temp_directory_path();
  for (;;) {
    path_ = base / ("zeko-test-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
    // False means the name is already taken, so the loop draws another number; other failures
    // throw.
    if (fs::create_directory(path_)) break;
  }
}

TempFolder::~TempFolder() {
  std::error_code ec;
  // A test may have left the folder read-only, which would stop the removal of its entries; the
  // error code keeps both calls from throwing out of the destructor.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // directory_iterator promises no order.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace zeko::test
