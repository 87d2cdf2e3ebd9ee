#include "app/program.h"

#include "runtime/numeric.h"
#include "settings/messages.h"

namespace zeko {

Program::Program(rt::Services services) : runtime(std::move(services)) {
  // An error that no trap catches gets the trap's own box before the program ends.
  runtime.unhandledError = [this](int number) {
    runtime.msgBox(UnexpectedErrorMessage(number), pref_text::kTrapTitle, rt::Icon::Error);
  };
}

void Program::start() {
  runtime.saleLog().started();
  runtime.start([this] {
    frmZekoFunc.show();
    // What the record has to say comes once the register is up, and the register goes on.
    for (const rt::Box& notice : runtime.saleLog().startNotices()) {
      runtime.msgBox(notice.text, notice.title, notice.icon, notice.buttons);
    }
  });
}

std::optional<std::string> Program::Link::visibleTotal() const {
  const zeko::frmZekoFunc& reg = program_.frmZekoFunc;
  // Reading a control of a closed screen would load it: only a shown register is read.
  if (!reg.loaded() || !reg.visible()) return std::nullopt;
  return reg.txt合計金額.text();
}

std::string Program::Link::total() const {
  // While the settings screen is up, the register keeps its total aside until it comes back.
  if (auto shown = visibleTotal()) return *shown;
  return rt::MoneyToText(program_.frmZekoFunc.tmp_合計金額);
}

int Program::Link::standardRate() const {
  return program_.module.int固定割引率と消費税[4];
}

int Program::Link::reducedRate() const {
  return program_.module.reduced.percent();
}

bool Program::Link::ended() const {
  return program_.runtime.ended();
}

bool Program::Link::carryIn(std::string_view total, const std::function<void()>& accepted) {
  bool done = false;
  program_.runtime.deliver([&] { done = program_.frmZekoFunc.carryIn(total, accepted); });
  return done;
}

bool Program::Link::takeBack(std::string_view amount,
                             const std::function<void(const std::string&)>& accepted) {
  bool done = false;
  program_.runtime.deliver([&] { done = program_.frmZekoFunc.takeBack(amount, accepted); });
  return done;
}

}  // namespace zeko
