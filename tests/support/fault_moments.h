// The moments at which a file fault can strike an operator session, and the row of a table of
// faults struck at them: shared by the file-fault suites of every system.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "support/session.h"

namespace zeko::test {

enum class At {
  StartUp,   // the first load
  Return,    // 戻る: the register screen's load runs again
  Cancel,    // キャンセル: Pref_Load
  Save,      // 変更確定 with field 1 keyed to 25
  Defaults,  // デフォルト
};

inline const char* Name(At at) {
  static constexpr std::array<const char*, 5> kNames = {"StartUp", "Return", "Cancel", "Save",
                                                        "Defaults"};
  return kNames.at(static_cast<std::size_t>(at));
}

// Brings the session to the moment, then strikes and runs it.
inline void RunAt(Session& s, At at, const std::function<void()>& strike) {
  frmWari_Settei& w = s.set;
  if (at == At::StartUp) {
    strike();
    s.start();
    return;
  }
  s.start();
  s.press(s.reg.btnWari_Settei);
  switch (at) {
    case At::Return:
      s.press(w.btnCancel);  // 戻る works on a settled screen
      strike();
      s.press(w.btnQuit);
      break;
    case At::Cancel:
      strike();
      s.press(w.btnCancel);
      break;
    case At::Save:
      s.press(w.btnEdit[1]).keypad("25");
      strike();
      s.press(w.btnUpdate);
      break;
    case At::Defaults:
      strike();
      s.press(w.btnDefault);
      break;
    case At::StartUp:
      break;
  }
}

// One fault struck at one moment, and how the session must come out of it.
template <class Fault>
struct FaultCase {
  std::string name;
  Fault fault;
  At at;
  std::vector<rt::Box> boxes;  // after the start-up, which shows none
  bool ends;
  // The bytes, "<missing>", or nullptr where what the fault put in the file's place stays.
  const char* fileAfter;
};

template <class Fault>
void PrintTo(const FaultCase<Fault>& c, std::ostream* os) {
  *os << c.name;
}

template <class Fault>
FaultCase<Fault> Row(Fault fault, const char* faultName, At at, std::vector<rt::Box> boxes,
                     bool ends, const char* fileAfter) {
  return FaultCase<Fault>{
      std::string(faultName) + "At" + Name(at), fault, at, std::move(boxes), ends, fileAfter};
}

}  // namespace zeko::test
