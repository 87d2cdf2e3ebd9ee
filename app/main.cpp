// Start-up: the Qt application, the runtime's Qt services and front end, and the program.
#include <QApplication>
#include <filesystem>
#include <memory>

#include "app/program.h"
#include "record/record.h"
#include "runtime/qt/front_end.h"
#include "runtime/qt/qt_services.h"
#include "runtime/qt/translations.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  zeko::qt::installJapaneseTranslations(app);
  // The settings file lives beside the program.
  const std::filesystem::path folder = QCoreApplication::applicationDirPath().toStdString();

  auto keys = std::make_shared<zeko::qt::QtKeySender>();
  zeko::rt::Services services = zeko::qt::qtServices(folder, keys);
  // The sales record goes to a folder beside the settings file.
  auto record = std::make_shared<zeko::record::Writer>(folder / "records");
  services.saleLog = record;
  zeko::Program program(std::move(services));
  zeko::qt::QtFrontEnd frontEnd(program.runtime);
  keys->attach(frontEnd);

  program.start();
  return QApplication::exec();
}
