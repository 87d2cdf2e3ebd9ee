// The describer and player of operator scripts, shared by the headless sessions and the
// real-window desk: both describe the active screen in one line, the same way, and play a
// script step by step against it. Only how a control is read differs: the runtime's state
// headless, the widgets on the desk.
//
// Register: "sales <945> rate [0] qty <1> total 0 | presets [10] [20] [30] tax off | focus btnTax"
// Settings: "[10] <25> [30] [5] sel 2 edited | focus btnNUM(5)"
// An enabled control's text is in <>, a disabled one's in []. "sel" is the selected field;
// "edited" is 変更確定 and キャンセル enabled with 戻る disabled, "settled" the reverse, otherwise
// "buttons" and the three states. The focus is named as rt::ControlName spells it.
#pragma once

#include <string>
#include <vector>

#include "runtime/forms.h"
#include "support/script_step.h"
#include "support/session.h"

namespace zeko::test {

class Reader {
 public:
  virtual ~Reader() = default;
  virtual bool enabled(const rt::Control& control) = 0;
  virtual std::string text(const rt::TextBox& box) = 0;
  virtual std::string caption(const rt::Button& button) = 0;
  virtual const rt::Control* focus(const rt::Screen& screen) = 0;  // nullptr: none
};

// Reads the runtime's own state.
class RuntimeReader : public Reader {
 public:
  explicit RuntimeReader(const rt::Runtime& runtime) : runtime_(runtime) {}
  bool enabled(const rt::Control& control) override { return control.enabled(); }
  std::string text(const rt::TextBox& box) override { return box.text(); }
  std::string caption(const rt::Button& button) override { return button.caption(); }
  const rt::Control* focus(const rt::Screen& screen) override;

 private:
  const rt::Runtime& runtime_;
};

std::string Describe(Bench& bench, Reader& reader);
std::string Describe(Bench& bench);  // through the runtime
// Any loaded screen, shown or hidden, through the runtime.
std::string Describe(Bench& bench, const rt::Screen& screen);

// Plays the steps in order; after each, the screen, the boxes shown during the step and, where
// the step names it, the settings file's bytes must be as written.
void Play(Bench& bench, Reader& reader, const std::vector<ScriptStep>& script);
void Play(Bench& bench, const std::vector<ScriptStep>& script);  // through the runtime

}  // namespace zeko::test
