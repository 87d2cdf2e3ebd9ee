// What the benchmark programs share: boxes that are counted rather than shown, a folder of the
// run's own, the program started on the default settings in one, and the resident memory.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "app/program.h"
#include "runtime/services.h"
#include "settings/module_zeko.h"

namespace zeko::bench {

// Counts the boxes, so that a run that met a warning is not taken for a measurement.
class CountedBoxes : public rt::MessageBoxes {
 public:
  rt::Answer show(const rt::Box&) override {
    ++shown;
    return rt::Answer::Ok;
  }
  int shown = 0;
};

// A folder of its own under `base`, named for the run, removed with all it holds.
class OwnFolder {
 public:
  OwnFolder(const std::filesystem::path& base, std::string_view prefix)
      : path_(base / (std::string(prefix) + "-" + std::to_string(::getpid()) + "-" +
                      std::to_string(++made_))) {
    std::filesystem::create_directories(path_);
  }
  ~OwnFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  OwnFolder(const OwnFolder&) = delete;
  OwnFolder& operator=(const OwnFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  static inline int made_ = 0;
  std::filesystem::path path_;
};

// The program started on the default settings file, in a folder of its own, its boxes counted.
class StartedProgram {
 public:
  // Anything else the program runs on is set by `more`, given the services and the folder.
  using More = std::function<void(rt::Services&, const std::filesystem::path&)>;

  StartedProgram(const std::filesystem::path& base, std::string_view prefix, const More& more = {})
      : folder_(base, prefix), boxes_(std::make_shared<CountedBoxes>()) {
    std::ofstream(folder_.path() / kPrefFileName, std::ios::binary) << "10;20;30;5;\r\n";
    rt::Services services;
    services.boxes = boxes_;
    services.appFolder = folder_.path();
    if (more) more(services, folder_.path());
    program_ = std::make_unique<Program>(services);
    program_->start();
  }

  Program& program() { return *program_; }
  const Program& program() const { return *program_; }
  int boxesShown() const { return boxes_->shown; }
  const std::filesystem::path& folder() const { return folder_.path(); }

 private:
  // Declared first, so the program is gone before its folder is removed.
  OwnFolder folder_;
  std::shared_ptr<CountedBoxes> boxes_;
  std::unique_ptr<Program> program_;
};

// This process's resident memory in kB, or -1 where the system does not say.
inline long ResidentKb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

}  // namespace zeko::bench
