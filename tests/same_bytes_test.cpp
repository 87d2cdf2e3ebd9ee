// One operator session whose settings file must come out byte for byte the same on every system
// the core is built for: this file runs in the Linux suites and, built for Windows, under Wine.
// The bytes are compared whole, so a line end written in text mode ("\r\r\n") or a byte-order
// mark would show.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/session.h"

namespace zeko::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

struct Step {
  const char* doing;
  std::function<void(Session&)> act;
  const char* file;
};

TEST(SameBytesEverywhere, ASessionOfSavesWritesTheseBytes) {
  Session s(std::nullopt);  // a first start: the defaults are written
  frmWari_Settei& w = s.set;
  const std::vector<Step> script = {
      {"the first start", [](Session&) {}, "10;20;30;5;\r\n"},
      {"preset 1 becomes 12.5 and is saved",
       [&](Session& t) {
         t.press(t.reg.btnWari_Settei).press(w.btnEdit[1]).keypad("12.5").press(w.btnUpdate);
       },
       "12.5;20;30;5;\r\n"},
      {"the tax becomes 8",
       [&](Session& t) { t.press(w.btnEdit[4]).keypad("8").press(w.btnUpdate); },
       "12.5;20;30;8;\r\n"},
      {"preset 3 becomes 0",
       [&](Session& t) { t.press(w.btnEdit[3]).keypad("0").press(w.btnUpdate); },
       "12.5;20;0;8;\r\n"},
      {"デフォルト", [&](Session& t) { t.press(w.btnDefault); }, "10;20;30;5;\r\n"},
      {"back on the register, and again to the settings: preset 2 becomes 45",
       [&](Session& t) {
         t.press(w.btnQuit).press(t.reg.btnWari_Settei);
         t.press(w.btnEdit[2]).keypad("45").press(w.btnUpdate);
       },
       "10;45;30;5;\r\n"},
  };
  EXPECT_EQ(s.takeBoxes().size(), 1u) << "the first start says it writes the defaults";
  for (const Step& step : script) {
    step.act(s);
    EXPECT_EQ(s.file(), step.file) << step.doing;
    EXPECT_THAT(s.takeBoxes(), IsEmpty()) << step.doing;
    EXPECT_FALSE(s.runtime.ended()) << step.doing;
  }
  // Saves leave nothing beside the file but, where a system uses one, its lock file.
  std::vector<std::string> names = Names(s.folder.path());
  std::erase(names, "ZekoPref.txt.lock");
  EXPECT_THAT(names, ElementsAre("ZekoPref.txt"));
}

}  // namespace
}  // namespace zeko::test
