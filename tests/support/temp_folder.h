// A fresh folder under the system's temporary folder, and what a test reads back from one. Only
// the standard library: the platform layer's own tests use it too.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace zeko::test {

// Made on construction, removed with all it holds on destruction.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const char* name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// The names of what a folder holds, sorted.
std::vector<std::string> Names(const std::filesystem::path& folder);

}  // namespace zeko::test
