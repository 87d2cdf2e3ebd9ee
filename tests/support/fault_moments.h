// The moments at which a file fault can strike an operator session, and the row of a table of
// faults struck at them: shared by the file-fault suites of every system.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/messages.h"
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

// The rows that come out alike on every system: the folder gone (every load ends with the path
// box; a save says it failed with 76 and goes on), and a folder in the file's place (75).
template <class Fault>
std::vector<FaultCase<Fault>> FolderRows(Fault folderGone, Fault fileIsFolder) {
  const rt::Box e75 = TrapBox(75);
  const rt::Box save75 = SaveFailedBox(75);
  const rt::Box path = BadPathBox();
  return {
      Row(folderGone, "FolderGone", At::StartUp, {path}, true, "<missing>"),
      Row(folderGone, "FolderGone", At::Return, {path}, true, "<missing>"),
      Row(folderGone, "FolderGone", At::Cancel, {path}, true, "<missing>"),
      Row(folderGone, "FolderGone", At::Save, {SaveFailedBox(76)}, false, "<missing>"),
      Row(folderGone, "FolderGone", At::Defaults, {path}, true, "<missing>"),
      Row(fileIsFolder, "FileIsFolder", At::StartUp, {e75}, true, nullptr),
      Row(fileIsFolder, "FileIsFolder", At::Return, {e75}, true, nullptr),
      Row(fileIsFolder, "FileIsFolder", At::Cancel, {e75}, true, nullptr),
      Row(fileIsFolder, "FileIsFolder", At::Save, {save75}, false, nullptr),
      Row(fileIsFolder, "FileIsFolder", At::Defaults, {e75}, true, nullptr),
  };
}

// A file that may be read but not written, whatever makes it so on the system: it loads, and
// every write fails with 75 and leaves it whole.
template <class Fault>
std::vector<FaultCase<Fault>> UnwritableFileRows(Fault fault, const char* name) {
  const char* old = kDefaultFile.data();
  return {
      Row(fault, name, At::StartUp, {}, false, old),
      Row(fault, name, At::Return, {}, false, old),
      Row(fault, name, At::Cancel, {}, false, old),
      Row(fault, name, At::Save, {SaveFailedBox(75)}, false, old),
      Row(fault, name, At::Defaults, {TrapBox(75)}, true, old),
  };
}

// A row of a fault table, on a session over the default file that is not started yet.
template <class Fault>
class FaultAtMoment : public ::testing::TestWithParam<FaultCase<Fault>> {
 protected:
  const FaultCase<Fault>& c = this->GetParam();
  Session s{kDefaultFile, false};
  const std::filesystem::path folder = s.folder.path();
};

// The boxes, the end and the file the case expects once its moment has run; `stands` checks the
// file's place where the case expects what the fault put there to stay.
template <class Fault>
void ExpectOutcome(Session& s, const FaultCase<Fault>& c, const std::function<void()>& stands) {
  EXPECT_EQ(s.takeBoxes(), c.boxes);
  EXPECT_EQ(s.runtime.ended(), c.ends);
  if (c.fileAfter) {
    EXPECT_EQ(s.file(), c.fileAfter);
  } else {
    stands();
  }
}

// After a save at At::Save that the fault made fail: the keyed 25 is still on screen, and the
// save goes through once the fault is mended.
inline void ExpectTheEditSavesOnceMended(Session& s, const std::function<void()>& mend) {
  EXPECT_EQ(s.set.txt固定割引率と消費税[1].text(), "25");
  mend();
  s.press(s.set.btnUpdate);
  EXPECT_THAT(s.takeBoxes(), ::testing::IsEmpty());
  EXPECT_EQ(s.file(), "25;20;30;5;\r\n");
}

// ---------------------------------------------------------------------------------------------
// Savers in other processes, and a save killed half-way.

// The two contents a killed saver writes by turns.
inline const std::string kSaverLines[] = {"10;20;30;5;", "15;25;35;8;"};

// The operator keys 40 into field 2 of a file a killed saver left and saves: it goes through,
// over whichever of the two contents the file held.
inline void ExpectField2SavesOverEither(Session& s) {
  s.press(s.reg.btnWari_Settei).press(s.set.btnEdit[2]).keypad("40").press(s.set.btnUpdate);
  EXPECT_THAT(s.takeBoxes(), ::testing::IsEmpty());
  EXPECT_THAT(s.file(), ::testing::AnyOf("10;40;30;5;\r\n", "15;40;35;8;\r\n"));
}

// What one saver reported, a line a save: "saved <line>" where it went through, anything else
// where it failed.
struct SaverTally {
  std::string last;  // the file its last save left, "" when none went through
  int failed = 0;
};

// Tallies a saver's reports and adds each file it saved to `saved`.
inline SaverTally TallySaves(const std::vector<std::string>& reports,
                             std::set<std::string>& saved) {
  SaverTally tally;
  for (const std::string& line : reports) {
    if (line.rfind("saved ", 0) == 0) {
      tally.last = line.substr(6) + "\r\n";
      saved.insert(tally.last);
    } else {
      ++tally.failed;
    }
  }
  return tally;
}

// The lines of `all`, each ended by `end`; what follows the last end is left out.
inline std::vector<std::string> LinesOf(const std::string& all, std::string_view end = "\n") {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t at; (at = all.find(end, start)) != std::string::npos; start = at + end.size()) {
    lines.push_back(all.substr(start, at - start));
  }
  return lines;
}

}  // namespace zeko::test
