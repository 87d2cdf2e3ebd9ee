// Memory over a long session of message boxes, with the real Qt front end: presses the register
// screen's copy button again and again, from the application's own event loop as an operator's
// clicks would come, and answers each box (a real QMessageBox, run modally) with its OK button
// as soon as it is up. Every `every` boxes it prints the count, the resident memory and the heap
// in use, in kB, so a reader sees whether memory levels off or keeps growing.
//   QT_QPA_PLATFORM=offscreen box_memory [boxes=6000] [every=500]
#include <malloc.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/program.h"
#include "bench_support.h"
#include "runtime/qt/front_end.h"
#include "runtime/qt/qt_services.h"
#include "runtime/qt/translations.h"

namespace {

using zeko::bench::ResidentKb;

long HeapInUseKb() {
  const struct mallinfo2 info = ::mallinfo2();
  return static_cast<long>((info.uordblks + info.hblkhd) / 1024);
}

// Answers the box that is up, once the nested loop of its exec() runs.
void AnswerTheBoxWhenUp() {
  QTimer::singleShot(0, [] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) {
      AnswerTheBoxWhenUp();  // not shown yet: look again on the next turn of the loop
      return;
    }
    box->defaultButton()->click();
  });
}

// Shows each box as the program does, and has it answered.
class AnsweredBoxes final : public zeko::rt::MessageBoxes {
 public:
  zeko::rt::Answer show(const zeko::rt::Box& box) override {
    ++shown;
    AnswerTheBoxWhenUp();
    return real_.show(box);
  }
  long shown = 0;

 private:
  zeko::qt::QtMessageBoxes real_;
};

}  // namespace

int main(int argc, char** argv) {
  const long boxes = argc > 1 ? std::atol(argv[1]) : 6000;
  const long every = argc > 2 ? std::atol(argv[2]) : 500;
  QApplication app(argc, argv);
  zeko::qt::InstallJapaneseTranslations(app);
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("zeko-box-memory-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);

  auto keys = std::make_shared<zeko::qt::QtKeySender>();
  zeko::rt::Services services = zeko::qt::QtServices(folder, keys);
  auto answered = std::make_shared<AnsweredBoxes>();
  services.boxes = answered;
  zeko::Program program(services);
  zeko::qt::QtFrontEnd frontEnd(program.runtime);
  keys->attach(frontEnd);
  program.start();  // the first start writes the default file: one box, answered too
  const long atStart = answered->shown;

  std::printf("boxes,rss_kb,heap_kb\n");
  std::printf("%ld,%ld,%ld\n", 0L, ResidentKb(), HeapInUseKb());
  QTimer press;
  press.setInterval(0);
  QObject::connect(&press, &QTimer::timeout, [&] {
    program.runtime.press(program.frmZekoFunc.btnCopy);
    const long done = answered->shown - atStart;
    if (done % every == 0) {
      std::printf("%ld,%ld,%ld\n", done, ResidentKb(), HeapInUseKb());
      std::fflush(stdout);
    }
    if (done >= boxes) {
      press.stop();
      QApplication::quit();
    }
  });
  press.start();
  const int code = QApplication::exec();
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  return code;
}
