#include "app/program.h"

namespace zeko {

Program::Program(rt::Services services) : runtime(std::move(services)) {
  module.attach(frmWari_Settei);
  frmWari_Settei.attach(frmZekoFunc);
  // An error no trap catches is reported like a trapped one, and the program ends.
  runtime.unhandledError = [this](int number) {
    runtime.msgBox(UnexpectedErrorMessage(number), "エラートラップ", rt::Icon::Error);
  };
}

void Program::start() {
  runtime.saleLog().started();
  runtime.start([this] { frmZekoFunc.show(); });
}

}  // namespace zeko
