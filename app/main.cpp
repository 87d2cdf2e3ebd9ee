// Start-up: the Qt application, the runtime's Qt services and front end, and the program.
#include <QApplication>
#include <filesystem>
#include <memory>

#include "app/program.h"
#include "record/qt/record_window.h"
#include "record/writer.h"
#include "runtime/platform/platform.h"
#include "runtime/qt/front_end.h"
#include "runtime/qt/qt_services.h"
#include "runtime/qt/translations.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  zeko::qt::InstallJapaneseTranslations(app);
  // The settings file lives beside the program. The platform layer names the folder, so a
  // Japanese folder name survives on Windows too (a UTF-8 std::string would not).
  const std::filesystem::path folder = zeko::platform::ProgramFolder();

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
  zeko::record::qt::RecordWindowOpener recordWindow(std::move(window));
  zeko::record::qt::ConnectRecordWindow(recordWindow, frontEnd, program.frmZekoFunc, record.get());

  program.start();
  return QApplication::exec();
}
