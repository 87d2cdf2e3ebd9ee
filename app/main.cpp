// Start-up: the command line, the Qt application, the runtime's Qt services and front end, and
// the program.
#include <QApplication>
#include <QIcon>
#include <QSocketNotifier>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "app/program.h"
#include "books/command.h"
#include "books/qt/export_dialog.h"
#include "record/qt/record_window.h"
#include "record/qt/shop_outlet.h"
#include "record/writer.h"
#include "runtime/platform/platform.h"
#include "runtime/qt/app_icon.h"
#include "runtime/qt/front_end.h"
#include "runtime/qt/qt_services.h"
#include "runtime/qt/translations.h"
#include "settings/shop_details.h"
#include "shipping/qt/shipping_outlet.h"
#include "zeko_version.h"

namespace {

// The command line is read before anything opens a window, reads the settings or writes the
// record: --help, --version and a refusal need no display and leave the program's folder as it
// is. Only Qt's own options reach QApplication.
std::optional<int> AnswerCommandLine(const zeko::app::CommandLine& line, const char* program) {
  if (!line.refusal.empty()) {
    std::fprintf(stderr, "zeko: %s\nTry 'zeko --help' for the options.\n", line.refusal.c_str());
    return 2;
  }
  if (line.has(zeko::app::OptionAction::Version)) {
    std::printf("zeko %.*s\n", static_cast<int>(zeko::kVersion.size()), zeko::kVersion.data());
    return 0;
  }
  if (line.has(zeko::app::OptionAction::Help)) {
    const std::string name = std::filesystem::path(program ? program : "zeko").filename().string();
    std::fputs(zeko::app::HelpText(name).c_str(), stdout);
    return 0;
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  // The night job answers before any window, setting or record is touched.
  if (const std::vector<std::string_view> args(argv + std::min(argc, 1), argv + argc);
      zeko::books::AsksForExport(args)) {
    return zeko::books::ExportCommand(args, zeko::platform::ProgramFolder(), std::cout, std::cerr);
  }
  const std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
  const zeko::app::CommandLine line = zeko::app::ParseCommandLine(arguments);
  if (const std::optional<int> answered = AnswerCommandLine(line, argc > 0 ? argv[0] : nullptr)) {
    return *answered;
  }
  // QApplication sees the program's name and Qt's own options, nothing of zeko's.
  std::vector<char*> qtArgv{argc > 0 ? argv[0] : nullptr};
  for (const std::size_t i : line.qtIndices) qtArgv.push_back(argv[i + 1]);
  int qtArgc = static_cast<int>(qtArgv.size());
  qtArgv.push_back(nullptr);
  QApplication app(qtArgc, qtArgv.data());
  QApplication::setApplicationVersion(
      QString::fromUtf8(zeko::kVersion.data(), static_cast<qsizetype>(zeko::kVersion.size())));
  QApplication::setWindowIcon(zeko::qt::AppIcon());
  zeko::qt::InstallJapaneseTranslations(app);
  // The settings file lives beside the program. The platform layer names the folder, so a
  // Japanese folder name survives on Windows too (a UTF-8 std::string would not).
  const std::filesystem::path folder = zeko::platform::ProgramFolder();
  // zeko --head-office: head office's window alone; no register, nothing written.
  if (line.has(zeko::app::OptionAction::HeadOffice)) {
    zeko::shipping::qt::OpenHeadOffice(folder);
    return QApplication::exec();
  }

  auto keys = std::make_shared<zeko::qt::QtKeySender>();
  zeko::rt::Services services = zeko::qt::QtServices(folder, keys);
  // The sales record goes to a folder beside the settings file.
  auto record = std::make_shared<zeko::record::Writer>(folder / "records");
  services.saleLog = record;
  zeko::Program program(std::move(services));
  zeko::qt::QtFrontEnd frontEnd(program.runtime);
  keys->attach(frontEnd);

  // The 売上記録 window: F2 or the register's background menu builds it the first time.
  zeko::record::qt::RecordWindowContext window;
  window.reg = &program.registerLink();
  window.writer = record.get();
  window.folder = record->folder();
  window.registerWindow = [&frontEnd, &program] { return frontEnd.window(program.frmZekoFunc); };
  // Receipts: the shop's file beside the settings, the PDFs in a folder beside the records.
  window.tenderNames = [folder] {
    const zeko::ShopLoad shop = zeko::LoadShopDetails(folder / std::string(zeko::kShopFileName));
    return zeko::record::ShopTenderNames(shop.details.tenders);
  };
  window.receipts = [folder]() -> std::unique_ptr<zeko::record::qt::ReceiptOutlet> {
    return std::make_unique<zeko::record::qt::ShopReceiptOutlet>(
        folder / std::string(zeko::kShopFileName), folder / "receipts");
  };
  // The sender to head office, where the folder sets one up: its note goes to the register's
  // title and the record window; the window also opens 本部集計.
  zeko::record::qt::RecordWindowOpener* opener = nullptr;
  std::unique_ptr<zeko::shipping::qt::Outlet> shipping =
      zeko::shipping::qt::StartShipping(folder, record->folder(), [&opener, &shipping] {
        if (opener && shipping) opener->shippingChanged(shipping->titleNote());
      });
  if (shipping) {
    window.shipping = [&shipping] { return shipping->windowLine(); };
  }
  if (shipping || zeko::shipping::qt::HeadOfficeConfigured(folder)) {
    window.headOffice = [folder] { zeko::shipping::qt::OpenHeadOffice(folder); };
  }
  // The close's report is headed by the shop's name, read from its file at each report.
  window.shopName = [folder] {
    return zeko::LoadShopDetails(folder / std::string(zeko::kShopFileName)).details.name;
  };
  // エクスポート in the 点検・精算 window: the journal export over the records and the names
  // file beside the program.
  window.exportBooks = [folder, today = window.today](QWidget* parent) {
    zeko::books::qt::OpenExportDialog(
        parent, {folder / "records", folder / std::string(zeko::kBooksFileName), today(), {}});
  };
  zeko::record::qt::RecordWindowOpener recordWindow(std::move(window));
  zeko::record::qt::ConnectRecordWindow(recordWindow, frontEnd, program.frmZekoFunc, record.get());
  opener = &recordWindow;

  // What the record could not write is saved to a file the next start names, never lost.
  auto saveUnwritten = [&record]() noexcept {
    try {
      record->flush();
      if (const auto saved = record->saveToFallback()) {
        const std::u8string where = saved->u8string();
        std::cerr << "zeko: 売上記録: 書き込めなかった行を保存しました: "
                  << std::string(where.begin(), where.end()) << "\n";
      } else if (record->unwritten().lines > 0) {
        std::cerr << "zeko: 売上記録: 書き込めなかった " << record->unwritten().lines
                  << " 行を保存できませんでした\n";
      }
    } catch (...) {
      // Out of memory at the very end: nothing more can be done than the save already tried.
    }
  };

  // Asked to end by the system (SIGTERM at a shutdown): the lines are saved and the program
  // ends there, whatever box is up; the handler itself only wakes the event loop.
  const std::intptr_t endRequests = zeko::platform::WatchEndRequests();
  std::unique_ptr<QSocketNotifier> endNotifier;
  if (endRequests >= 0) {
    endNotifier = std::make_unique<QSocketNotifier>(endRequests, QSocketNotifier::Read);
    QObject::connect(endNotifier.get(), &QSocketNotifier::activated, &app,
                     [endRequests, &saveUnwritten] {
                       if (!zeko::platform::TakeEndRequest(endRequests)) return;
                       saveUnwritten();
                       std::fflush(nullptr);
                       std::_Exit(128 + 15);  // as a SIGTERM ends a program
                     });
  }

  program.start();
  const int exitCode = QApplication::exec();
  // 終了 past the question about unwritten lines.
  saveUnwritten();
  return exitCode;
}
