// Random operator sessions through the runtime, over both screens or on the register screen
// alone: presses, typing (digits, letters, "-", ".", full-width characters, nothing), Enter, Esc,
// Tab, Back, Space, clicks into fields, screen switches, closing and random answers to every box.
// After every action the invariants below must hold; a failing seed is shrunk to the shortest
// action list that still fails and printed.
//
// CI runs a fixed set of seeds (shorter under Wine). A long run by hand:
//   ZEKO_SESSION_SEEDS=100 ZEKO_SESSION_ACTIONS=10000 zeko_tests --gtest_filter='*RandomSession*'
// (ZEKO_SESSION_SEEDS is a count from seed 1, or "first-last").
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/program.h"
#include "runtime/utf8.h"
#include "settings/module_zeko.h"
#include "support/by_name.h"
#include "support/session.h"
#include "support/shrink.h"

namespace zeko::test {
namespace {

namespace fs = std::filesystem;

// DamageFile is never generated: it writes half a line over the file, to show that the checks
// see it.
enum class Kind {
  Switch,
  Press,
  Type,
  Key,
  Focus,
  SelectAll,
  Edit,
  AccessKey,
  CloseWindow,
  Quit,
  DamageFile
};

struct Action {
  Kind kind = Kind::Press;
  std::uint32_t pick = 0;     // which control, resolved on the active screen when the action runs
  std::string text;           // Type, Edit
  int code = 0;               // Key
  bool shift = false;         // Key
  std::uint32_t answers = 0;  // seeds the answers to the boxes this action shows
};

// What the operator types: numbers of every shape, signs and points alone, letters, full-width
// digits and signs, nothing, numbers past every type's range, and Enter as a character.
const std::vector<std::string>& Tokens() {
  static const std::vector<std::string> tokens = {
      // clang-format off
      "0", "1", "5", "9", "12", "100", "150", "1000", "12.5", "0.5", "-5", "-", ".", "-.", "12.",
      "a", "abc", "12a", "x", "１２３", "５", "ー", "－", "．", "", " ", "00", "007", "+3", "3,5",
      "¥", "1e5", "100.4", "-0.4", "99999999999", "9999999999999999999999", "\r",
      // The edges of Integer, Long and Money, and Doubles near their largest.
      "32767", "32768", "2147483647", "2147483648", "922337203685477", "-922337203685477",
      "1" + std::string(308, '0'), std::string(309, '9')};
  // clang-format on
  return tokens;
}

// Where the operator goes: both screens, or the register screen alone with nothing that leaves
// it (the settings button, the exit button and its Alt+C, the close box), so that the program
// must never end.
enum class Scope { BothScreens, RegisterOnly };

bool Leaves(Kind kind) {
  return kind == Kind::Switch || kind == Kind::Quit || kind == Kind::CloseWindow ||
         kind == Kind::AccessKey;
}

std::vector<Action> Generate(std::uint64_t seed, int count, Scope scope = Scope::BothScreens) {
  std::mt19937_64 gen(seed);
  // Weights, in the order of Kind: mostly presses; typing and keys often; the few actions that
  // end the program rarely, so that sessions grow long.
  std::vector<double> weights = {4, 52, 12, 14, 9, 3, 3, 0.5, 0.2, 0.3};
  if (scope == Scope::RegisterOnly) {
    for (std::size_t k = 0; k < weights.size(); ++k) {
      if (Leaves(static_cast<Kind>(k))) weights[k] = 0;
    }
  }
  std::discrete_distribution<int> kind(weights.begin(), weights.end());
  std::uniform_int_distribution<std::uint32_t> any;
  std::uniform_int_distribution<std::size_t> token(0, Tokens().size() - 1);
  std::discrete_distribution<int> key({30, 12, 14, 4, 18, 10, 12});  // see the switch below
  std::vector<Action> out;
  out.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    Action a;
    a.kind = static_cast<Kind>(kind(gen));
    a.pick = any(gen);
    a.answers = any(gen);
    if (a.kind == Kind::Type || a.kind == Kind::Edit) a.text = Tokens()[token(gen)];
    if (a.kind == Kind::Key) {
      switch (key(gen)) {
        case 0:
          a.code = rt::kKeyEnter;
          break;
        case 1:
          a.code = rt::kKeyEsc;
          break;
        case 2:
          a.code = rt::kKeyTab;
          break;
        case 3:
          a.code = rt::kKeyTab;
          a.shift = true;
          break;
        case 4:
          a.code = rt::kKeyBack;
          break;
        case 5:
          a.code = rt::kKeySpace;
          break;
        default:
          a.code = '0' + static_cast<int>(a.pick % 10);  // a digit key into the focused field
          break;
      }
    }
    out.push_back(std::move(a));
  }
  return out;
}

std::string Quoted(std::string_view s) {
  return "\"" + std::string(s) + "\"";
}

std::string ControlLabel(const rt::Control* c) {
  return c ? c->screen().name() + "." + rt::ControlName(*c) : "nothing";
}

// Answers every box: OK boxes with OK, the question with Yes, No or Cancel at random.
class RandomBoxes : public rt::MessageBoxes {
 public:
  rt::Answer show(const rt::Box& box) override {
    log.push_back(box);
    if (box.buttons == rt::Buttons::Ok) return rt::Answer::Ok;
    static constexpr rt::Answer kChoices[] = {rt::Answer::Yes, rt::Answer::No, rt::Answer::Cancel};
    return kChoices[gen() % 3];
  }
  std::vector<rt::Box> log;
  std::mt19937 gen;
};

// What the sessions reached, printed with ZEKO_SESSION_STATS=1 to see that the generator gets
// everywhere.
struct Stats {
  long actions = 0, onSettings = 0, restarts = 0, fileChanges = 0, sales = 0, boxes = 0;
};
Stats& SessionStats() {
  static Stats s;
  return s;
}

struct Failure {
  std::size_t index;  // of the action after which it failed
  std::string invariant, detail;
};

// The settings file as the loader reads it; nullopt when the loader would fail on it.
std::optional<std::array<std::int16_t, 5>> LoaderValues(const fs::path& path,
                                                        int* error = nullptr) {
  try {
    rt::Files files;
    const std::string field = ReadLastField(files, path);
    std::array<std::int16_t, 10> registerValues{};
    ParsePrefField(field, registerValues);
    std::array<std::int16_t, 5> values{};
    ParsePrefField(field, values);
    return values;
  } catch (const rt::Error& e) {
    if (error) *error = e.number();
    return std::nullopt;
  }
}

// One session: a temporary folder with the default file and the program in it, restarted on
// the same folder whenever the operator ends it.
class RandomSession {
 public:
  explicit RandomSession(Scope scope = Scope::BothScreens) : scope_(scope) {
    std::ofstream(folder_.path() / kPrefFileName, std::ios::binary) << kDefaultFile;
    startProgram();
  }

  // Runs one action and checks every invariant; describes the action as it was resolved.
  std::optional<Failure> step(std::size_t index, const Action& a, std::string& described) {
    boxes_->gen.seed(a.answers);
    const std::size_t boxesBefore = boxes_->log.size();
    expectedTotal_ = Total();
    fault_.reset();
    // Enter or Space on the focused exit button is the exit by keyboard.
    const bool exitKey = a.kind == Kind::Key &&
                         (a.code == rt::kKeyEnter || a.code == rt::kKeySpace) &&
                         program_->runtime.focused() == &program_->frmZekoFunc.btnQuit;
    try {
      described = act(a);
    } catch (const std::exception& e) {
      return Failure{index, "no exception leaves the runtime", e.what()};
    } catch (...) {
      return Failure{index, "no exception leaves the runtime", "unknown exception"};
    }
    if (fault_) return Failure{index, fault_->first, fault_->second};
    for (std::size_t i = boxesBefore; i < boxes_->log.size(); ++i) {
      const rt::Box& b = boxes_->log[i];
      if (b.title != "エラー" && b.title != "不正文字検出" && b.title != "合計金額取得" &&
          b.title != "合計金額クリア") {
        return Failure{index, "only input warnings and the total's boxes are shown",
                       b.title + ": " + b.text};
      }
    }
    Stats& st = SessionStats();
    ++st.actions;
    st.boxes += static_cast<long>(boxes_->log.size() - boxesBefore);
    if (const std::optional<std::string> f = fileFault()) {
      return Failure{index, "the file is always whole and readable", *f};
    }
    Program& p = *program_;
    if (p.runtime.ended() && !Leaves(a.kind) && !exitKey) {
      return Failure{index, "only the exit button, Alt+C and the close box end the program",
                     described};
    }
    if (p.runtime.ended()) {
      // The operator ended it; the program starts again on the same file, without a box.
      ++st.restarts;
      startProgram();
      if (!boxes_->log.empty() || program_->runtime.ended()) {
        return Failure{index, "a restart on the saved file shows no box",
                       boxes_->log.empty() ? "ended" : boxes_->log.back().text};
      }
      return std::nullopt;
    }
    const bool regShown = p.frmZekoFunc.visible(), setShown = p.frmWari_Settei.visible();
    if (regShown == setShown) {
      return Failure{index, "exactly one screen is visible",
                     std::string("register ") + (regShown ? "shown" : "hidden") + ", settings " +
                         (setShown ? "shown" : "hidden")};
    }
    if (p.frmZekoFunc.loaded() && !rt::IsNumericText(p.frmZekoFunc.txt合計金額.text())) {
      return Failure{index, "the total field holds a number",
                     Quoted(p.frmZekoFunc.txt合計金額.text())};
    }
    if (Total() != expectedTotal_) {
      return Failure{index, "the total changes only by 売上 and クリア",
                     rt::MoneyToText(expectedTotal_) + " became " + rt::MoneyToText(Total())};
    }
    int error = 0;
    const std::optional<std::array<std::int16_t, 5>> loaded = LoaderValues(prefPath(), &error);
    if (!loaded) {
      return Failure{index, "the file is always whole and readable",
                     "a second load fails with " + std::to_string(error) + " on " +
                         Quoted(ReadFileBytes(prefPath()).value_or("")) + Later()};
    }
    const std::array<std::int16_t, 5>& file = *loaded;
    if (setShown) ++st.onSettings;
    if (file != lastFile_) ++st.fileChanges;
    lastFile_ = file;
    if (setShown && settled()) {
      for (int j = 1; j <= 4; ++j) {
        const std::string& text = p.frmWari_Settei.txt固定割引率と消費税[j].text();
        const auto want = file[static_cast<std::size_t>(j)];
        if (!rt::IsNumericText(text) || rt::TextToInteger(text) != want) {
          return Failure{index, "a settled settings screen shows what the file holds",
                         "field " + std::to_string(j) + " " + Quoted(text) + ", file " +
                             rt::IntegerToText(want)};
        }
      }
    }
    if (regShown) {
      for (int k = 1; k <= 3; ++k) {
        const std::string& caption = p.frmZekoFunc.btn割引率[k].caption();
        if (caption != rt::IntegerToText(file[static_cast<std::size_t>(k)])) {
          return Failure{index, "the preset captions follow the file",
                         "button " + std::to_string(k) + " " + Quoted(caption) + ", file " +
                             Quoted(ReadFileBytes(prefPath()).value_or("<missing>")) + " in " +
                             prefPath().parent_path().filename().string()};
        }
      }
      if (p.module.dbl消費税率 != file[4] / 100.0) {
        return Failure{index, "the tax rate follows the file",
                       std::to_string(p.module.dbl消費税率)};
      }
    }
    return std::nullopt;
  }

 private:
  fs::path prefPath() const { return folder_.path() / kPrefFileName; }

  bool settled() const {
    const frmWari_Settei& w = program_->frmWari_Settei;
    return !w.btnUpdate.enabled() && !w.btnCancel.enabled() && w.btnQuit.enabled();
  }

  // The running total: the field's value while the register screen is loaded, otherwise what
  // its unload kept.
  rt::Money Total() const {
    const frmZekoFunc& r = program_->frmZekoFunc;
    if (!r.loaded()) return r.tmp_合計金額;
    const std::string& text = r.txt合計金額.text();
    return rt::IsNumericText(text) ? rt::TextToMoney(text) : rt::Money::fromRaw(-1);
  }

  void startProgram() {
    boxes_ = std::make_shared<RandomBoxes>();
    program_.reset();
    rt::Services services;
    services.boxes = boxes_;
    services.appFolder = folder_.path();
    program_ = std::make_unique<Program>(services);
    Program& p = *program_;
    const auto report = p.runtime.unhandledError;
    p.runtime.unhandledError = [this, report](int number) {
      fault_.emplace("no error reaches the dispatch boundary", "error " + std::to_string(number));
      report(number);
    };
    // 売上 adds the amount it registered, kept in cur販売金額, or changes nothing; クリア sets
    // 0 or changes nothing; nothing else may change the total.
    watch(p.frmZekoFunc.btnUpdate, [this](rt::Money before, rt::Money after) {
      const rt::Money added = program_->module.cur販売金額;
      if (after != before) ++SessionStats().sales;
      return after == before || after == rt::MoneyAdd(before, added);
    });
    watch(p.frmZekoFunc.btnCLear2,
          [](rt::Money before, rt::Money after) { return after == before || after.raw == 0; });
    p.start();
    expectedTotal_ = rt::Money{};
  }

  void watch(rt::Button& button, const std::function<bool(rt::Money, rt::Money)>& allowed) {
    button.Click = [this, &button, inner = button.Click, allowed] {
      const rt::Money before = Total();
      if (before != expectedTotal_ && !fault_) {
        fault_.emplace("the total changes only by 売上 and クリア",
                       rt::MoneyToText(expectedTotal_) + " became " + rt::MoneyToText(before) +
                           " before " + button.caption());
      }
      inner();
      const rt::Money after = Total();
      if (!allowed(before, after) && !fault_) {
        fault_.emplace("売上 adds what it registered, クリア clears",
                       button.caption() + ": " + rt::MoneyToText(before) + " became " +
                           rt::MoneyToText(after));
      }
      expectedTotal_ = after;
    };
  }

  // The file on disk: one line of four values the loader reads, ended by CR LF.
  // How the file reads a moment after a failed read: tells a passing fault from a lasting one.
  std::string Later() const {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    int error = 0;
    const bool loads = LoaderValues(prefPath(), &error).has_value();
    return " (200 ms later: " + std::string(ReadFileBytes(prefPath()) ? "read" : "missing") +
           ", the loader " + (loads ? "reads it" : "fails with " + std::to_string(error)) + ")";
  }

  std::optional<std::string> fileFault() const {
    const std::optional<std::string> read = ReadFileBytes(prefPath());
    if (!read) return "missing" + Later();
    const std::string& bytes = *read;
    if (bytes.empty()) return "empty";
    const std::size_t end = bytes.find_first_of("\r\n,");
    if (end == std::string::npos || bytes.substr(end) != "\r\n") return Quoted(bytes);
    if (std::count(bytes.begin(), bytes.end(), ';') != 4 || bytes[end - 1] != ';') {
      return Quoted(bytes);
    }
    int error = 0;
    if (!LoaderValues(prefPath(), &error)) {
      return "the loader fails with " + std::to_string(error) + " on " + Quoted(bytes) + Later();
    }
    return std::nullopt;
  }

  template <class T>
  static std::vector<T*> Of(const rt::Screen& screen) {
    std::vector<T*> out;
    for (rt::Control* c : screen.controls())
      if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
    return out;
  }

  std::string act(const Action& a) {
    rt::Runtime& rt = program_->runtime;
    rt::Screen* screen = rt.activeScreen();
    if (!screen) return "no active screen";
    auto* focusedBox = dynamic_cast<rt::TextBox*>(rt.focused());
    switch (a.kind) {
      case Kind::Switch: {
        // The operator leaves the screen: the settings button, or キャンセル when needed and
        // then 戻る.
        frmZekoFunc& r = program_->frmZekoFunc;
        frmWari_Settei& w = program_->frmWari_Settei;
        if (screen == &r) {
          rt.press(r.btnWari_Settei);
          return "press frmZekoFunc.btnWari_Settei";
        }
        std::string what;
        if (!w.btnQuit.enabled()) {
          rt.press(w.btnCancel);
          what = "press frmWari_Settei.btnCancel, then ";
        }
        if (rt.activeScreen() == &w) rt.press(w.btnQuit);
        return what + "press frmWari_Settei.btnQuit";
      }
      case Kind::Press: {
        // Every button but the register's exit, which Quit presses, and the settings button
        // where the operator stays on the register screen.
        std::vector<rt::Button*> buttons = Of<rt::Button>(*screen);
        std::erase(buttons, &program_->frmZekoFunc.btnQuit);
        if (scope_ == Scope::RegisterOnly)
          std::erase(buttons, &program_->frmZekoFunc.btnWari_Settei);
        rt::Button& b = *buttons[a.pick % buttons.size()];
        // Described first: reading a control of a closed screen would load it again.
        std::string what = "press " + ControlLabel(&b) + " " + Quoted(b.caption());
        rt.press(b);
        return what;
      }
      case Kind::Type:
        rt.type(a.text);
        return "type " + Quoted(a.text) + " into " + ControlLabel(focusedBox);
      case Kind::Key:
        rt.key(a.code, a.shift);
        if (a.code == rt::kKeyEnter) return "key Enter";
        if (a.code == rt::kKeyEsc) return "key Esc";
        if (a.code == rt::kKeyTab) return a.shift ? "key Shift+Tab" : "key Tab";
        if (a.code == rt::kKeyBack) return "key Back";
        if (a.code == rt::kKeySpace) return "key Space";
        return "key " + std::string(1, static_cast<char>(a.code));
      case Kind::Focus: {
        const std::vector<rt::TextBox*> boxes = Of<rt::TextBox>(*screen);
        rt::TextBox& b = *boxes[a.pick % boxes.size()];
        rt.focus(b);
        return "click into " + ControlLabel(&b);
      }
      case Kind::SelectAll:
        if (!focusedBox) return "select all, nothing focused";
        rt.select(*focusedBox, 0, focusedBox->length());
        return "select all of " + ControlLabel(focusedBox);
      case Kind::Edit:
        if (!focusedBox) return "edit, nothing focused";
        rt.edit(*focusedBox, a.text, rt::utf8::length(a.text));
        return "edit " + ControlLabel(focusedBox) + " to " + Quoted(a.text);
      case Kind::AccessKey:
        rt.accessKey('C');
        return "Alt+C";
      case Kind::CloseWindow:
        rt.close(*screen);
        return "close box of " + screen->name();
      case Kind::Quit:
        if (screen != &program_->frmZekoFunc) return "exit, register not shown";
        rt.press(program_->frmZekoFunc.btnQuit);
        return "press frmZekoFunc.btnQuit";
      case Kind::DamageFile:
        std::ofstream(prefPath(), std::ios::binary | std::ios::trunc) << "10;2";
        return "half a line written over the file";
    }
    return "";
  }

  Scope scope_;
  TempFolder folder_;
  std::shared_ptr<RandomBoxes> boxes_;
  std::unique_ptr<Program> program_;
  rt::Money expectedTotal_;
  std::optional<std::pair<std::string, std::string>> fault_;
  std::array<std::int16_t, 5> lastFile_{0, 10, 20, 30, 5};
};

// Plays the actions on a fresh session up to the first failure.
std::optional<Failure> Play(const std::vector<Action>& actions,
                            std::vector<std::string>* described = nullptr,
                            Scope scope = Scope::BothScreens) {
  RandomSession session(scope);
  for (std::size_t i = 0; i < actions.size(); ++i) {
    std::string what;
    std::optional<Failure> f = session.step(i, actions[i], what);
    if (described) described->push_back(what);
    if (f) return f;
  }
  return std::nullopt;
}

// Fails as the original did: the same invariant.
std::function<bool(const std::vector<Action>&)> FailsWith(const std::string& invariant,
                                                          Scope scope = Scope::BothScreens) {
  return [invariant, scope](const std::vector<Action>& candidate) {
    const std::optional<Failure> f = Play(candidate, nullptr, scope);
    return f && f->invariant == invariant;
  };
}

std::string Report(std::uint64_t seed, const Failure& first, const std::vector<Action>& actions,
                   Scope scope) {
  std::vector<std::string> described;
  const std::optional<Failure> f = Play(actions, &described, scope);
  std::ostringstream out;
  out << "seed " << seed << ": after action " << first.index + 1 << ", \"" << first.invariant
      << "\" failed: " << first.detail << "\nshortest reproduction (" << actions.size()
      << " actions";
  if (f) out << ", fails with: " << f->detail;
  out << "):\n";
  for (std::size_t i = 0; i < described.size(); ++i) {
    out << "  " << i + 1 << ". " << described[i];
    if (actions[i].answers != 0) out << "  [answers " << actions[i].answers % 3 << "]";
    out << "\n";
  }
  return out.str();
}

std::pair<std::uint64_t, std::uint64_t> SeedRange(std::uint64_t seeds) {
  const char* env = std::getenv("ZEKO_SESSION_SEEDS");
  if (!env || !*env) return {1, seeds};
  const std::string s(env);
  const std::size_t dash = s.find('-');
  if (dash == std::string::npos) return {1, std::stoull(s)};
  return {std::stoull(s.substr(0, dash)), std::stoull(s.substr(dash + 1))};
}

// Under Wine every file call is a round trip to its server, which a dozen test programs share at
// full parallelism: a session there runs a third of CI's length, so that it (and the shrink of a
// failure) fits its timeout on a busy machine.
#ifdef ZEKO_TESTS_UNDER_WINE
constexpr int kShareOfLength = 3;
#else
constexpr int kShareOfLength = 1;
#endif

int ActionCount(int actions) {
  const char* env = std::getenv("ZEKO_SESSION_ACTIONS");
  return env && *env ? std::stoi(env) : actions / kShareOfLength;
}

// CI's seeds and session length for each scope; the environment overrides both.
struct ScopeRow {
  const char* name;
  Scope scope;
  std::uint64_t seeds;
  int actions;
};

// A row prints as its name; GoogleTest finds this through the row's namespace.
using test::PrintTo;  // NOLINT(misc-unused-using-decls)

class RandomSessions : public ::testing::TestWithParam<ScopeRow> {};

TEST_P(RandomSessions, InvariantsHoldAfterEveryAction) {
  const ScopeRow& row = GetParam();
  const auto [first, last] = SeedRange(row.seeds);
  const int count = ActionCount(row.actions);
  for (std::uint64_t seed = first; seed <= last; ++seed) {
    const std::vector<Action> actions = Generate(seed, count, row.scope);
    const std::optional<Failure> f = Play(actions, nullptr, row.scope);
    if (!f) continue;
    std::vector<Action> prefix(actions.begin(), actions.begin() + static_cast<long>(f->index + 1));
    ADD_FAILURE() << Report(seed, *f, Shrink(std::move(prefix), FailsWith(f->invariant, row.scope)),
                            row.scope);
  }
  if (std::getenv("ZEKO_SESSION_STATS")) {
    const Stats& st = SessionStats();
    std::printf(
        "%ld actions, %ld on the settings screen, %ld restarts, %ld file changes, "
        "%ld sales that changed the total, %ld boxes\n",
        st.actions, st.onSettings, st.restarts, st.fileChanges, st.sales, st.boxes);
  }
}

INSTANTIATE_TEST_SUITE_P(Operator, RandomSessions,
                         ::testing::Values(ScopeRow{"BothScreens", Scope::BothScreens, 12, 3000},
                                           // Random presses, keys, clicks and typing on the
                                           // register screen alone: the program never ends.
                                           ScopeRow{"RegisterOnly", Scope::RegisterOnly, 20, 400}),
                         ByName{});

// The same seed gives the same actions, so a printed seed replays.
TEST(RandomSession, SameSeedSameActions) {
  const std::vector<Action> a = Generate(7, 500), b = Generate(7, 500);
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_TRUE(a[i].kind == b[i].kind && a[i].pick == b[i].pick && a[i].text == b[i].text &&
                a[i].code == b[i].code && a[i].answers == b[i].answers)
        << "action " << i;
  }
}

// A file damaged in the middle of a random session is caught after that very action, and the
// shrink brings the session down to the damage alone.
TEST(RandomSession, ADamagedFileIsCaughtAndShrinksToItsCause) {
  std::vector<Action> actions = Generate(9, 300);
  Action damage;
  damage.kind = Kind::DamageFile;
  actions.insert(actions.begin() + 150, damage);
  const std::optional<Failure> f = Play(actions);
  ASSERT_TRUE(f.has_value());
  EXPECT_EQ(f->index, 150u);
  EXPECT_EQ(f->invariant, "the file is always whole and readable");
  const std::vector<Action> shortest = Shrink(actions, FailsWith(f->invariant));
  ASSERT_EQ(shortest.size(), 1u);
  EXPECT_EQ(shortest[0].kind, Kind::DamageFile);
}

// The shrink keeps exactly the actions a failure needs, in order, from a long list.
TEST(RandomSession, ShrinkKeepsOnlyTheNeededActions) {
  std::vector<Action> actions = Generate(11, 400);
  for (std::size_t i = 0; i < actions.size(); ++i) actions[i].pick = static_cast<std::uint32_t>(i);
  // Fails when actions 37, 120 and 333 are all still there, in that order.
  auto fails = [](const std::vector<Action>& candidate) {
    const std::uint32_t needed[] = {37, 120, 333};
    std::size_t found = 0;
    for (const Action& a : candidate)
      if (found < 3 && a.pick == needed[found]) ++found;
    return found == 3;
  };
  const std::vector<Action> shortest = Shrink(actions, fails);
  ASSERT_EQ(shortest.size(), 3u);
  EXPECT_EQ(shortest[0].pick, 37u);
  EXPECT_EQ(shortest[1].pick, 120u);
  EXPECT_EQ(shortest[2].pick, 333u);
}

}  // namespace
}  // namespace zeko::test
