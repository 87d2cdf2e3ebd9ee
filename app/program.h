// The program without its windows: the runtime, the settings and the two screens.
#pragma once

#include "register/frm_zeko_func.h"
#include "runtime/forms.h"
#include "settings/module_zeko.h"
#include "settings_screen/frm_wari_settei.h"

namespace zeko {

class Program {
 public:
  explicit Program(rt::Services services);
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Shows the register screen, the start-up screen.
  void start();

  rt::Runtime runtime;
  Module_Zeko module{runtime};
  zeko::frmWari_Settei frmWari_Settei{runtime, module};
  zeko::frmZekoFunc frmZekoFunc{runtime, module};
};

}  // namespace zeko
