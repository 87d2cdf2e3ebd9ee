// One step of an operator script: what the operator does, and what must show afterwards.
#pragma once

#include <functional>
#include <vector>

#include "runtime/services.h"

namespace zeko::test {

struct ScriptStep {
  const char* doing;
  std::function<void()> act;
  const char* state;  // the screen, as the script's describer writes it
  std::vector<rt::Box> boxes = {};
  const char* file = nullptr;  // the file's bytes afterwards; nullptr: not looked at
};

}  // namespace zeko::test
