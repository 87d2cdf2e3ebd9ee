#include "app/program.h"

#include "settings/messages.h"

namespace zeko {

Program::Program(rt::Services services) : runtime(std::move(services)) {
  // An error that no trap catches gets the trap's own box before the program ends.
  runtime.unhandledError = [this](int number) {
    runtime.msgBox(UnexpectedErrorMessage(number), pref_text::kTrapTitle, rt::Icon::Error);
  };
}

void Program::start() {
  runtime.start([this] { frmZekoFunc.show(); });
}

}  // namespace zeko
