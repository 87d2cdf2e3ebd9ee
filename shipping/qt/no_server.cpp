// The program built without libpq: a folder that names a server is told that this zeko does not
// send, and the register goes on as a register on its own.
#include <iostream>

#include "settings/register_identity.h"
#include "shipping/qt/shipping_outlet.h"

namespace zeko::shipping::qt {

std::unique_ptr<Outlet> StartShipping(const std::filesystem::path& folder,
                                      const std::filesystem::path&, std::function<void()>) {
  std::error_code ec;
  if (std::filesystem::exists(folder / kServerFileName, ec)) {
    std::cerr << "zeko: 送信: この zeko は本部サーバーへの送信なしで作られています（"
              << kServerFileName << " は使いません）\n";
  }
  return nullptr;
}

bool HeadOfficeConfigured(const std::filesystem::path&) {
  return false;
}

void OpenHeadOffice(const std::filesystem::path&) {
  std::cerr << "zeko: 本部集計: この zeko は本部サーバーなしで作られています\n";
}

QWidget* TheHeadOfficeWindow() {
  return nullptr;
}

}  // namespace zeko::shipping::qt
