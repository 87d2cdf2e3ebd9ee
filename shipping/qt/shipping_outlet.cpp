// The sender in the running program: its status carried from the worker's thread to the UI's.
#include "shipping/qt/shipping_outlet.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <iostream>
#include <mutex>

#include "settings/register_identity.h"
#include "shipping/qt/head_office_window.h"
#include "shipping/sender.h"

namespace zeko::shipping::qt {

namespace {

// The state gives the base text; the counts and TLS are added whatever the state. UpToDate with 3
// lines waiting and 1 conflict over TLS gives 本部: 送信中（送信待ち 3 行）（送信後に変わった行 1 行） TLS, and with none
// waiting the base is すべて送信済み.
std::string WindowLineOf(const SenderStatus& s) {
  using State = SenderStatus::State;
  std::string line;
  switch (s.state) {
    case State::Starting:
      line = "本部: 接続中";
      break;
    case State::UpToDate:
      line = s.waiting == 0 ? "本部: すべて送信済み" : "本部: 送信中";
      break;
    case State::Offline:
      line = "本部: サーバーにつながりません";
      break;
    case State::Refused:
      line = "本部: 接続を拒否されました（設定とロールを確認してください）";
      break;
    case State::NoSchema:
      line = "本部: サーバーの準備ができていません";
      break;
    case State::Failed:
      line = "本部: 送信に失敗しました。あとで再試行します";
      break;
  }
  if (s.waiting > 0) line += "（送信待ち " + std::to_string(s.waiting) + " 行）";
  if (!s.conflicts.empty()) {
    line += "（送信後に変わった行 " + std::to_string(s.conflicts.size()) + " 行）";
  }
  if (s.tls) line += " TLS";
  return line;
}

// Ties a Sender to the UI: the listener only signals that something changed, and titleNote and
// windowLine ask the sender for its status when called. It must be built on the UI thread, because
// context_ belongs to the thread that makes it.
class SenderOutlet final : public Outlet {
 public:
  SenderOutlet(SenderOptions options, std::function<void()> changed)
      : sender_(std::move(options)), changed_(std::move(changed)) {
    sender_.setListener([this](const SenderStatus& status) {
      // On the worker's thread: only the status is kept; the UI reads it on its own thread.
      {
        std::lock_guard lock(mutex_);
        // A text that repeats, as when the same failure is reported again, is printed once. An
        // empty detail leaves lastDetail_ as it is.
        if (status.detail != lastDetail_ && !status.detail.empty()) {
          lastDetail_ = status.detail;
          // libpq's and the server's words, which never hold the password.
          std::cerr << "zeko: 送信: " << status.detail << "\n";
        }
      }
      QMetaObject::invokeMethod(
          &context_,
          [this] {
            if (changed_) changed_();
          },
          Qt::QueuedConnection);
    });
    // Started last, when the listener is set and the members it uses are built.
    sender_.start();
  }
  // Stopped before the members go: they are destroyed in reverse order, so mutex_ and lastDetail_,
  // which the listener uses, would go before sender_.
  ~SenderOutlet() override { sender_.stop(); }

  std::string titleNote() const override { return SenderNote(sender_.status()); }
  std::string windowLine() const override { return WindowLineOf(sender_.status()); }

 private:
  QObject context_;  // lives on the UI thread: queued calls run there, and die with it
  Sender sender_;
  std::function<void()> changed_;
  std::mutex mutex_;
  std::string lastDetail_;
};

}  // namespace

std::unique_ptr<Outlet> StartShipping(const std::filesystem::path& folder,
                                      const std::filesystem::path& records,
                                      std::function<void()> changed) {
  const ShippingSetup setup = LoadShippingSetup(folder);
  // Printed before the test below, so that the problems are told even when no sender starts.
  for (const std::string& problem : setup.problems) std::cerr << "zeko: 送信: " << problem << "\n";
  if (!setup.identity || !setup.server) return nullptr;
  SenderOptions options;
  options.identity = *setup.identity;
  options.server = ParamsOf(*setup.server);
  options.server.application = "zeko " + IdentityText(*setup.identity);
  options.records = records;
  return std::make_unique<SenderOutlet>(std::move(options), std::move(changed));
}

}  // namespace zeko::shipping::qt

namespace zeko::shipping::qt {

namespace {

// One window for the program: null until OpenHeadOffice builds it, and again once aboutToQuit
// resets it.
std::unique_ptr<HeadOfficeWindow>& TheWindow() {
  static std::unique_ptr<HeadOfficeWindow> window;
  return window;
}

}  // namespace

bool HeadOfficeConfigured(const std::filesystem::path& folder) {
  // With an error_code, a lookup that fails counts as no file instead of throwing.
  std::error_code ec;
  return std::filesystem::exists(folder / kHeadOfficeFileName, ec) ||
         std::filesystem::exists(folder / kServerFileName, ec);
}

void OpenHeadOffice(const std::filesystem::path& folder) {
  std::unique_ptr<HeadOfficeWindow>& window = TheWindow();
  if (!window) {
    ServerLoad load = LoadServerFile(folder / kHeadOfficeFileName);
    // The register's own file is tried only when the first gave neither settings nor problems; a
    // head office file with a problem is reported, not passed over.
    if (!load.settings && load.problems.empty()) load = LoadServerFile(folder / kServerFileName);
    std::string problem;
    for (const std::string& p : load.problems) {
      std::cerr << "zeko: 本部集計: " << p << "\n";
      // Each problem goes to standard error, but the window gets only the last one.
      problem = p;
    }
    if (!load.settings && problem.empty()) {
      problem = std::string(kHeadOfficeFileName) + " も " + std::string(kServerFileName) +
                " もありません";
    }
    platform::pg::ConnectParams params;
    if (load.settings) {
      params = ParamsOf(*load.settings);
      params.application = "zeko 本部集計";
    }
    window = std::make_unique<HeadOfficeWindow>(std::move(params),
                                                load.settings ? std::string() : problem);
    // Ends with the program, before the application object goes.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { TheWindow().reset(); });
  } else {
    // The folder is not read again: the window keeps the settings of the call that built it.
    window->refresh();
  }
  // Closing the window only hides it, so show() brings the same one back.
  window->show();
  window->raise();
  window->activateWindow();
}

QWidget* TheHeadOfficeWindow() {
  return TheWindow().get();
}

}  // namespace zeko::shipping::qt
