// The program without its windows: the runtime, the settings and the two screens.
#pragma once

#include "record/register_link.h"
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

  // The register as the record's window sees it.
  record::RegisterLink& registerLink() { return link_; }

 private:
  class Link final : public record::RegisterLink {
   public:
    explicit Link(Program& program) : program_(program) {}
    std::optional<std::string> visibleTotal() const override;
    std::string total() const override;
    int standardRate() const override;
    int reducedRate() const override;
    bool ended() const override;
    bool carryIn(std::string_view total, const std::function<void()>& accepted) override;
    bool takeBack(std::string_view amount,
                  const std::function<void(const std::string&)>& accepted) override;

   private:
    Program& program_;
  };
  Link link_{*this};
};

}  // namespace zeko
