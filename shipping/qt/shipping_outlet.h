// The sender and head office's figures as the program runs them: what app/ wires into the
// register. Built with or without libpq; without it, a folder that names a server is told so.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

class QWidget;

namespace zeko::shipping::qt {

// The running sender; ends its worker when destroyed.
class Outlet {
 public:
  virtual ~Outlet() = default;
  // The note for the register's title (" — 送信待ち 3 行") and the window's line.
  virtual std::string titleNote() const = 0;
  virtual std::string windowLine() const = 0;
};

// Starts the sender when the program's folder holds the register's identity and a server;
// nullptr otherwise (a register on its own). `changed` runs on the UI thread after each change.
// What keeps a file from being used goes to standard error, never with a password.
std::unique_ptr<Outlet> StartShipping(const std::filesystem::path& folder,
                                      const std::filesystem::path& records,
                                      std::function<void()> changed);

// Whether head office's figures can be read from this folder: ZekoHeadOffice.txt, or the
// register's own ZekoServer.txt.
bool HeadOfficeConfigured(const std::filesystem::path& folder);
// The 本部集計 window for the folder's server settings; built at the first call and kept.
void OpenHeadOffice(const std::filesystem::path& folder);
// The 本部集計 window once opened; nullptr before.
QWidget* TheHeadOfficeWindow();

}  // namespace zeko::shipping::qt
