// The event rules of the forms runtime, each on a small screen that logs its events.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "runtime/forms.h"
#include "support/session.h"

namespace zeko::rt {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Two fields and three buttons. Field a refuses "bad" when it loses the focus, with a box.
struct Probe : Screen {
  // The tab order is a, b, go, cancel, quit, and the tests on Tab and on passing the focus rely on
  // it. The buttons log no focus events, so a move from a field to a button shows up as the
  // field's LostFocus alone.
  explicit Probe(Runtime& runtime, std::string name = "probe")
      : Screen(runtime, std::move(name), "probe", {0, 0, 3000, 3000}) {
    a.tabIndex = 0;
    b.tabIndex = 1;
    go.tabIndex = 2;
    cancel.tabIndex = 3;
    quit.tabIndex = 4;
    // Esc clicks the button marked this way, wherever the focus is.
    cancel.isCancel = true;
    Load = [this] { log.push_back("Load"); };
    Activate = [this] { log.push_back("Activate"); };
    Unload = [this] { log.push_back("Unload"); };
    for (TextBox* t : {&a, &b}) {
      // The name is copied into each handler, since this string is gone after its turn of the loop
      // while the handlers live on.
      const std::string n = t->name();
      t->GotFocus = [this, n] { log.push_back(n + ".GotFocus"); };
      t->Change = [this, t, n] { log.push_back(n + ".Change " + t->text()); };
      t->KeyPress = [this, n](int code) { log.push_back(n + ".KeyPress " + std::to_string(code)); };
    }
    // The event is logged before the box opens, so the log shows that the handler ran even when
    // the box uses up the press.
    a.LostFocus = [this] {
      log.push_back("a.LostFocus");
      if (a.text() == "bad") this->runtime().msgBox("refused", "エラー", Icon::Warning);
    };
    b.LostFocus = [this] { log.push_back("b.LostFocus"); };
    go.Click = [this] { log.push_back("go.Click"); };
    cancel.Click = [this] { log.push_back("cancel.Click"); };
    quit.Click = [this] { close(); };
  }
  // Returns the events so far and leaves the log empty, so each check sees just what happened
  // since the last call.
  std::vector<std::string> take() { return std::exchange(log, {}); }

  std::vector<std::string> log;
  int kept = 0;  // a screen variable: survives closing
  TextBox a{*this, "a"};
  TextBox b{*this, "b"};
  Button go{*this, "go", "Go"};
  Button cancel{*this, "cancel", "Cancel"};
  Button quit{*this, "quit", "終了(&C)"};
};

// Every test starts with the probe shown, the focus in field a and an empty log. The members are
// built in the order they are declared: the runtime takes the boxes, and the probe takes the
// runtime, so that order must stay.
class RuntimeRules : public ::testing::Test {
 protected:
  RuntimeRules() {
    runtime.start([this] {
      probe.show();
      runtime.setFocus(probe.a);
    });
    probe.take();
  }
  std::shared_ptr<test::ScriptedBoxes> boxes = std::make_shared<test::ScriptedBoxes>();
  Runtime runtime{[this] {
    Services s;
    s.boxes = boxes;
    return s;
  }()};
  Probe probe{runtime};
};

TEST_F(RuntimeRules, PressTakesTheFocusFirstThenClicks) {
  runtime.press(probe.go);
  EXPECT_THAT(probe.take(), ElementsAre("a.LostFocus", "go.Click"));
  EXPECT_EQ(runtime.focused(), &probe.go);
  runtime.press(probe.go);  // already focused: no focus events
  EXPECT_THAT(probe.take(), ElementsAre("go.Click"));
}

// The second press logs a click without another a.LostFocus: the first press did move the focus to
// the button, and only its click was lost.
TEST_F(RuntimeRules, ABoxInLostFocusUsesThePressUp) {
  runtime.type("bad");
  probe.take();
  runtime.press(probe.go);
  EXPECT_THAT(probe.take(), ElementsAre("a.LostFocus"));
  EXPECT_EQ(boxes->log.size(), 1u);
  runtime.press(probe.go);
  EXPECT_THAT(probe.take(), ElementsAre("go.Click"));
}

// Esc differs from a press in that the focus stays put, so no a.LostFocus comes before
// cancel.Click.
TEST_F(RuntimeRules, EnterAndSpaceClickTheFocusedButtonEscClicksCancelInPlace) {
  runtime.press(probe.go);
  probe.take();
  runtime.key(kKeyEnter);
  runtime.key(kKeySpace);
  EXPECT_THAT(probe.take(), ElementsAre("go.Click", "go.Click"));
  runtime.setFocus(probe.a);
  probe.take();
  runtime.key(kKeyEsc);
  EXPECT_THAT(probe.take(), ElementsAre("cancel.Click"));
  EXPECT_EQ(runtime.focused(), &probe.a);
}

// KeyPress comes before Change and carries the character's code: 49 for "1", 120 for "x". Enter
// gives KeyPress 13 and changes no text.
TEST_F(RuntimeRules, KeysAndTypingGoToTheFocusedField) {
  runtime.key(kKeyEnter);
  runtime.type("1x");
  EXPECT_THAT(probe.take(), ElementsAre("a.KeyPress 13", "a.KeyPress 49", "a.Change 1",
                                        "a.KeyPress 120", "a.Change 1x"));
  // Selecting one character from 0 covers the "1" of "1x", so typing "9" gives "9x" with the caret
  // at 1. Back then removes the "9" before the caret, and the space goes in ahead of the "x".
  runtime.select(probe.a, 0, 1);
  runtime.type("9");  // replaces the selection at the caret
  EXPECT_EQ(probe.a.text(), "9x");
  EXPECT_EQ(probe.a.selStart(), 1);
  runtime.key(kKeyBack);
  EXPECT_EQ(probe.a.text(), "x");
  runtime.key(kKeySpace);
  runtime.type("１");  // full-width characters go in whole and leave whole
  EXPECT_EQ(probe.a.text(), " １x");
  runtime.key(kKeyBack);
  EXPECT_EQ(probe.a.text(), " x");
  probe.a.setReadOnly(true);
  runtime.type("7");
  EXPECT_EQ(probe.a.text(), " x");
}

// With b disabled, Tab goes from a straight to go. The second argument of key() reverses the
// direction, which leads back to a.
TEST_F(RuntimeRules, TabFollowsTheTabOrderAndSkipsDisabledControls) {
  probe.b.setEnabled(false);
  runtime.key(kKeyTab);
  EXPECT_EQ(runtime.focused(), &probe.go);
  runtime.key(kKeyTab, true);
  EXPECT_EQ(runtime.focused(), &probe.a);
  EXPECT_THAT(probe.take(), ElementsAre("a.LostFocus", "a.GotFocus"));
}

TEST_F(RuntimeRules, FocusFromCodeRunsLostThenGotBeforeReturning) {
  std::vector<std::string> seen;
  probe.go.Click = [&] {
    runtime.setFocus(probe.b);
    // The log is copied inside the handler, because a check after the press could not tell whether
    // the events ran before setFocus returned.
    seen = probe.log;
  };
  runtime.press(probe.go);
  EXPECT_THAT(seen, ElementsAre("a.LostFocus", "b.GotFocus"));
}

// The handler set here replaces the logging one, so a.LostFocus is absent from the log. The click
// still runs although the focus ended up in b; unlike a box, a moved focus does not use the press
// up.
TEST_F(RuntimeRules, ALostFocusThatMovesTheFocusWins) {
  probe.a.LostFocus = [this] { runtime.setFocus(probe.b); };
  runtime.press(probe.go);
  EXPECT_EQ(runtime.focused(), &probe.b);
  EXPECT_THAT(probe.take(), ElementsAre("b.GotFocus", "go.Click"));
}

TEST_F(RuntimeRules, FocusToADisabledControlRaisesFive) {
  probe.b.setEnabled(false);
  int number = 0;
  probe.go.Click = [&] {
    // The error is caught inside the handler, since one that leaves a handler ends the program.
    try {
      runtime.setFocus(probe.b);
    } catch (const Error& e) {
      number = e.number();
    }
  };
  runtime.press(probe.go);
  EXPECT_EQ(number, kInvalidCall);
}

TEST_F(RuntimeRules, DisablingTheFocusedControlPassesTheFocusOn) {
  // Esc runs this handler while a keeps the focus, so the control being disabled is the focused
  // one. The focus passes to b, the next in the tab order.
  probe.cancel.Click = [this] { probe.a.setEnabled(false); };
  runtime.key(kKeyEsc);
  EXPECT_EQ(runtime.focused(), &probe.b);
  EXPECT_THAT(probe.take(), ElementsAre("a.LostFocus", "b.GotFocus"));
}

TEST_F(RuntimeRules, ControlsDisabledInARowPassTheFocusOnceWhenTheHandlerIsDone) {
  runtime.press(probe.go);
  probe.take();
  std::vector<std::string> during;
  // Were the focus passed on at once, it would go to cancel, which is disabled a line later.
  // Waiting for the end of the handler takes it from go past cancel to quit in one step.
  probe.go.Click = [&] {
    probe.go.setEnabled(false);
    probe.cancel.setEnabled(false);
    during = probe.log;
  };
  runtime.key(kKeyEnter);
  EXPECT_THAT(during, IsEmpty()) << "disabling raises no event while the handler runs";
  EXPECT_EQ(runtime.focused(), &probe.quit);
}

// The second setText("5") finds the same text and raises nothing, and neither does disabling the
// field.
TEST_F(RuntimeRules, ChangeRunsOnlyForADifferentText) {
  probe.go.Click = [this] {
    probe.b.setText("5");
    probe.b.setText("5");
    probe.b.setEnabled(false);
  };
  runtime.press(probe.go);
  EXPECT_THAT(probe.take(), ElementsAre("a.LostFocus", "b.Change 5"));
}

// The box presses the button that opened it while it is still open. If that press were taken, each
// click would open a further box; the count of one shows it was dropped.
TEST_F(RuntimeRules, InputWhileABoxIsOpenIsIgnored) {
  struct Reentrant : MessageBoxes {
    Runtime* runtime = nullptr;
    Button* button = nullptr;
    Answer show(const Box&) override {
      runtime->press(*button);
      return Answer::Ok;
    }
  };
  auto reentrant = std::make_shared<Reentrant>();
  Services s;
  s.boxes = reentrant;
  Runtime rt(std::move(s));
  Probe p(rt);
  // The pointers are filled in afterwards because the runtime needs its boxes before it and the
  // button exist.
  reentrant->runtime = &rt;
  reentrant->button = &p.go;
  p.go.Click = [&] { rt.msgBox("x", "y", Icon::Information); };
  rt.start([&] { p.show(); });
  p.take();
  rt.press(p.go);
  EXPECT_EQ(rt.boxesShown(), 1u) << "the press made while the box was open clicked again";
}

// Setting a text on a screen not yet loaded runs its Load first and then the Change. It stays
// hidden, so it gets no focus events and no Activate.
TEST(RuntimeLifecycle, UsingAControlLoadsItsScreenHidden) {
  Runtime runtime{Services{}};
  Probe main(runtime, "main"), other(runtime, "other");
  runtime.start([&] {
    main.show();
    other.b.setText("x");
  });
  EXPECT_THAT(main.take(), ElementsAre("Load", "a.GotFocus", "Activate"));
  EXPECT_THAT(other.take(), ElementsAre("Load", "b.Change x"));
  EXPECT_TRUE(other.loaded());
  EXPECT_FALSE(other.visible());
}

// Closing resets what belongs to the controls, here the typed text and the disabled button, while
// a plain member such as `kept` holds its 7. Load runs again on the next show. The program goes on
// after the close because main is still visible.
TEST(RuntimeLifecycle, ClosingPutsControlsBackAndKeepsVariables) {
  Runtime runtime{Services{}};
  Probe main(runtime, "main"), other(runtime, "other");
  runtime.start([&] {
    main.show();
    other.show();
    other.a.setText("typed");
    other.go.setEnabled(false);
    other.kept = 7;
    other.close();
  });
  EXPECT_FALSE(runtime.ended());
  EXPECT_EQ(runtime.activeScreen(), &main);
  other.take();
  runtime.start([&] { other.show(); });
  EXPECT_THAT(other.take(), ElementsAre("Load", "a.GotFocus", "Activate"));
  EXPECT_EQ(other.a.text(), "");
  EXPECT_TRUE(other.go.enabled());
  EXPECT_EQ(other.kept, 7);
}

TEST(RuntimeLifecycle, ClosingTheLastVisibleScreenEndsTheProgram) {
  Runtime runtime{Services{}};
  Probe main(runtime, "main"), hidden(runtime, "hidden");
  bool ranOn = false;
  runtime.start([&] {
    main.show();
    // A screen that is loaded but not shown does not keep the program alive.
    hidden.load();
  });
  main.quit.Click = [&] {
    main.close();
    ranOn = true;  // End stops the handler where it stands
  };
  // The letter comes from the "&C" in the caption of quit, and the lower-case key matches it.
  runtime.accessKey('c');
  EXPECT_TRUE(runtime.ended());
  EXPECT_FALSE(ranOn);
  // The log also holds the events since the screen was shown, so Unload is looked for among them.
  EXPECT_THAT(main.take(), ::testing::Contains("Unload"));
  runtime.press(main.go);
  EXPECT_THAT(main.take(), IsEmpty()) << "no input after the end";
}

TEST(RuntimeLifecycle, AnErrorNoTrapCatchesIsReportedAndEnds) {
  Runtime runtime{Services{}};
  Probe main(runtime);
  int reported = 0;
  // The hook receives the error's number, and the program ends even though the hook itself returns
  // normally.
  runtime.unhandledError = [&](int n) { reported = n; };
  main.go.Click = [] { throw Error(kOverflow); };
  runtime.start([&] { main.show(); });
  runtime.press(main.go);
  EXPECT_EQ(reported, kOverflow);
  EXPECT_TRUE(runtime.ended());
}

TEST(RuntimeArrays, AnIndexOutsideTheArrayRaisesNine) {
  Runtime runtime{Services{}};
  Probe main(runtime);
  // The bounds are inclusive, so 1 to 3 makes three buttons; the function is given each index and
  // builds the button for it. Index 3 is the last valid one and 4 raises the error.
  ControlArray<Button, 1, 3> buttons{
      [&](int i) { return std::make_unique<Button>(main, "btn", std::to_string(i), i); }};
  EXPECT_EQ(buttons[3].index(), 3);
  try {
    buttons[4];
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), kSubscriptOutOfRange);
  }
}

}  // namespace
}  // namespace zeko::rt
