/*
 * Puts a screen into the one line that operator scripts are compared with, and plays those
 * scripts. DescribeScreen picks the register or the settings wording and adds the focus, while the
 * values of the controls come through the Reader, so the wording is the same whichever reader is
 * passed. The overloads without a reader make a RuntimeReader for the length of the call.
 */
#include "support/describe.h"

#include <gtest/gtest.h>

namespace zeko::test {

const rt::Control* RuntimeReader::focus(const rt::Screen& screen) {
  const rt::Control* focused = runtime_.focused();
  // The runtime has one focused control at a time, so a screen that does not own it, such as a
  // hidden one, is described with "focus none".
  return focused && &focused->screen() == &screen ? focused : nullptr;
}

namespace {

std::string Marked(Reader& reader, const rt::Control& control, const std::string& text) {
  return reader.enabled(control) ? "<" + text + ">" : "[" + text + "]";
}

std::string Field(Reader& reader, const rt::TextBox& box) {
  return Marked(reader, box, reader.text(box));
}

std::string Register(frmZekoFunc& r, Reader& reader) {
  std::string out = "sales " + Field(reader, r.txt販売金額) + " rate " +
                    Field(reader, r.txt割引率) + " qty " + Field(reader, r.txt個数) + " total " +
                    reader.text(r.txt合計金額) + " | presets";
  for (int k = 1; k <= 3; ++k) {
    out += " " + Marked(reader, r.btn割引率[k], reader.caption(r.btn割引率[k]));
  }
  return out + " tax " + (reader.enabled(r.btnTax) ? "on" : "off");
}

std::string Settings(frmWari_Settei& w, Reader& reader) {
  std::string out;
  for (auto& f : w.txt固定割引率と消費税) out += Field(reader, *f) + " ";
  out += "sel " + std::to_string(w.selectedField());
  const bool update = reader.enabled(w.btnUpdate), cancel = reader.enabled(w.btnCancel),
             quit = reader.enabled(w.btnQuit);
  // Any mixture other than the two usual ones is spelled out as digits in the order update,
  // cancel, quit: all three enabled gives "buttons 111".
  if (update && cancel && !quit) return out + " edited";
  if (!update && !cancel && quit) return out + " settled";
  return out + " buttons " + std::to_string(update) + std::to_string(cancel) + std::to_string(quit);
}

std::string DescribeScreen(Bench& bench, Reader& reader, const rt::Screen& screen) {
  // Screens are told apart by address, and whatever is not the register is described from
  // bench.set. A third screen would need its own branch here.
  const std::string shown =
      &screen == &bench.reg ? Register(bench.reg, reader) : Settings(bench.set, reader);
  const rt::Control* focus = reader.focus(screen);
  return shown + " | focus " + (focus ? rt::ControlName(*focus) : "none");
}

}  // namespace

std::string Describe(Bench& bench, Reader& reader) {
  const rt::Screen* screen = bench.runtime.activeScreen();
  return screen ? DescribeScreen(bench, reader, *screen) : "no screen";
}

std::string Describe(Bench& bench, const rt::Screen& screen) {
  RuntimeReader reader(bench.runtime);
  return DescribeScreen(bench, reader, screen);
}

std::string Describe(Bench& bench) {
  RuntimeReader reader(bench.runtime);
  return Describe(bench, reader);
}

void Play(Bench& bench, Reader& reader, const std::vector<ScriptStep>& script) {
  for (const ScriptStep& step : script) {
    step.act();
    // ASSERT_FALSE returns from Play alone, so the remaining steps are skipped but the calling
    // test runs on.
    ASSERT_FALSE(bench.runtime.ended()) << step.doing;
    EXPECT_EQ(Describe(bench, reader), step.state) << step.doing;
    // Compared after each step, including those that expect no box, so an unexpected one fails at
    // the step that showed it.
    EXPECT_EQ(bench.takeBoxes(), step.boxes) << step.doing;
    if (step.file) {
      EXPECT_EQ(bench.file(), step.file) << step.doing;
    }
  }
}

void Play(Bench& bench, const std::vector<ScriptStep>& script) {
  RuntimeReader reader(bench.runtime);
  Play(bench, reader, script);
}

}  // namespace zeko::test
