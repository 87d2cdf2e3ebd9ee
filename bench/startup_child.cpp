// One start-up, for startup_bench: "zeko FOLDER" starts the program as main.cpp does, "minimal"
// shows a bare Qt window with the same widgets (kinds, captions, places) as the register screen.
// When the register window has been painted for the first time, it writes its resident memory
// in kB and the number of widgets in that window to file descriptor 3, and exits.
#include <unistd.h>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "app/program.h"
#include "bench_support.h"
#include "record/clock.h"
#include "record/day_file.h"
#include "record/figures.h"
#include "record/line.h"
#include "record/writer.h"
#include "runtime/qt/front_end.h"
#include "runtime/qt/qt_services.h"
#include "runtime/qt/translations.h"

namespace {

using zeko::bench::ResidentKb;

// Notes the first paint of the top-level window named "frmZekoFunc".
class FirstPaint : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->isWindow() && watched->objectName() == "frmZekoFunc") {
      window = static_cast<QWidget*>(watched);
    }
    return false;
  }
  QWidget* window = nullptr;
};

QRect Pixels(const zeko::rt::Rect& r) {
  return QRect(zeko::qt::ToPixels(r.left), zeko::qt::ToPixels(r.top), zeko::qt::ToPixels(r.width),
               zeko::qt::ToPixels(r.height));
}

// The same widgets as the register screen, built straight from its layout and shown: no
// runtime, no settings file, no fonts or translations of the program's own.
std::unique_ptr<QWidget> MinimalWindow() {
  zeko::Program layout{zeko::rt::Services{}};  // never started: only its control list is read
  const zeko::frmZekoFunc& screen = layout.frmZekoFunc;
  auto top = std::make_unique<QWidget>();
  top->setObjectName("frmZekoFunc");
  top->setWindowTitle(QString::fromStdString(screen.caption()));
  top->setFixedSize(Pixels(screen.client()).size());
  std::map<const zeko::rt::Control*, QWidget*> made;
  auto parentOf = [&](const zeko::rt::Control& c) -> QWidget* {
    const auto it = made.find(c.container);
    return it == made.end() ? top.get() : it->second;
  };
  for (const bool frames : {true, false}) {
    for (zeko::rt::Control* c : screen.controls()) {
      if ((c->kind() == zeko::rt::ControlKind::Frame) != frames) continue;
      QWidget* w = nullptr;
      QWidget* parent = parentOf(*c);
      switch (c->kind()) {
        case zeko::rt::ControlKind::Frame:
          w = new QGroupBox(QString::fromStdString(c->design().caption), parent);
          break;
        case zeko::rt::ControlKind::Label:
          w = new QLabel(QString::fromStdString(c->design().caption), parent);
          break;
        case zeko::rt::ControlKind::TextBox:
          w = new QLineEdit(parent);
          break;
        case zeko::rt::ControlKind::Button:
          w = new QPushButton(QString::fromStdString(c->design().caption), parent);
          break;
      }
      w->setGeometry(Pixels(c->place));
      made[c] = w;
    }
  }
  top->show();
  return top;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const bool zekoMode = std::strcmp(argv[1], "zeko") == 0;
  if (zekoMode && argc < 3) return 2;
  QApplication app(argc, argv);
  FirstPaint firstPaint;
  app.installEventFilter(&firstPaint);

  std::unique_ptr<QWidget> minimal;
  std::unique_ptr<zeko::Program> program;
  std::unique_ptr<zeko::qt::QtFrontEnd> frontEnd;
  if (zekoMode) {
    // As main.cpp starts it.
    zeko::qt::InstallJapaneseTranslations(app);
    auto keys = std::make_shared<zeko::qt::QtKeySender>();
    zeko::rt::Services services = zeko::qt::QtServices(argv[2], keys);
    services.saleLog =
        std::make_shared<zeko::record::Writer>(std::filesystem::path(argv[2]) / "records");
    program = std::make_unique<zeko::Program>(std::move(services));
    frontEnd = std::make_unique<zeko::qt::QtFrontEnd>(program->runtime);
    keys->attach(*frontEnd);
    program->start();
  } else {
    minimal = MinimalWindow();
  }
  while (!firstPaint.window) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

  const auto widgets = firstPaint.window->findChildren<QWidget*>().size();
  const std::string report = std::to_string(ResidentKb()) + " " + std::to_string(widgets) + "\n";
  if (::write(3, report.data(), report.size()) != static_cast<ssize_t>(report.size())) return 1;
  std::fflush(nullptr);
  ::_exit(0);  // the start-up is what is measured, not the teardown
}
