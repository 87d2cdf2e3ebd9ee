// The 売上記録 window's place in the program: built when first asked for, set beside the register,
// and wired to the front end and the writer.
#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <iostream>
#include <string>

#include "record/qt/record_window.h"
#include "runtime/qt/front_end.h"

namespace zeko::record::qt {

RecordWindowOpener::RecordWindowOpener(RecordWindowContext context)
    : context_(std::move(context)) {}

RecordWindowOpener::~RecordWindowOpener() = default;

void RecordWindowOpener::open() {
  if (!window_) {
    window_ = std::make_unique<RecordWindow>(context_);
    placeBesideRegister();
  } else if (!window_->isVisible() && window_->shownDate() != context_.today()) {
    // Kept while hidden: a new day is read whole; the same day takes in what its file gained
    // as the window shows again (showEvent).
    window_->showDay(context_.today());
  }
  window_->show();
  window_->shippingChanged();
  window_->raise();
  window_->activateWindow();
}

// To the right of the register, narrower if that is what it takes to leave the register's keys
// uncovered; only where even its narrowest does not fit, as far right as it goes. Never past the
// screen's edges with its frame: the frame is not known before the window is first shown, so the
// register's stands in for it, with room for the border a window manager gives a window that can
// be resized and the register, of a fixed size, lacks (openbox's handle is 4 pixels high).
void RecordWindowOpener::placeBesideRegister() {
  QWidget* reg = context_.registerWindow ? context_.registerWindow() : nullptr;
  if (!reg || !reg->screen()) return;
  const QRect screen = reg->screen()->availableGeometry();
  const QRect beside = reg->frameGeometry();
  const QRect inner = reg->geometry();
  constexpr int kResizeBorder = 6;
  const QSize frame(beside.width() - inner.width() + kResizeBorder,
                    beside.height() - inner.height() + kResizeBorder);
  QSize size = window_->size().boundedTo(screen.size() - frame);
  const int gap = 8;
  const int room = screen.right() - (beside.right() + gap) - frame.width();
  if (room < size.width() && room >= window_->minimumSizeHint().width()) size.setWidth(room);
  window_->resize(size);
  const QSize outer = size + frame;
  int left = beside.right() + gap;
  if (left + outer.width() - 1 > screen.right()) {
    left = std::max(screen.left(), screen.right() + 1 - outer.width());
  }
  int top = std::max(screen.top(), beside.top());
  if (top + outer.height() - 1 > screen.bottom()) {
    top = std::max(screen.top(), screen.bottom() + 1 - outer.height());
  }
  window_->move(left, top);
}

void RecordWindowOpener::registerChanged() {
  if (window_ && window_->isVisible()) window_->registerChanged();
}

void RecordWindowOpener::lineAdded(const Line& line) {
  if (window_ && window_->isVisible()) window_->lineAdded(line);
}

void RecordWindowOpener::failureChanged() {
  if (window_ && window_->isVisible()) window_->failureChanged();
}

namespace {

// How often lines that could not be written are tried again.
constexpr int kRetryMilliseconds = 5000;

std::string Utf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace

std::string WaitingNote(std::size_t unwritten) {
  if (unwritten == 0) return {};
  return " — 記録待ち " + std::to_string(unwritten) + " 行";
}

void ConnectRecordWindow(RecordWindowOpener& opener, zeko::qt::QtFrontEnd& frontEnd,
                         const rt::Screen& registerScreen, Writer* writer) {
  frontEnd.setSideWindow(registerScreen, [&opener] { opener.open(); });
  frontEnd.rendered = [&opener] { opener.registerChanged(); };
  if (!writer) return;
  writer->setListener([&opener](const Line& line) { opener.lineAdded(line); });
  auto* retry = new QTimer(QApplication::instance());
  retry->setInterval(kRetryMilliseconds);
  QObject::connect(retry, &QTimer::timeout, retry, [writer, retry] {
    if (writer->flush()) retry->stop();
  });
  opener.retitle_ = [&opener, &frontEnd, &registerScreen, writer] {
    frontEnd.setTitleNote(registerScreen,
                          WaitingNote(writer->failure().unwritten) + opener.shippingNote());
  };
  writer->setFailureListener([&opener, &frontEnd, &registerScreen, writer,
                              retry](const Writer::Failure& failure) {
    frontEnd.setTitleNote(registerScreen, WaitingNote(failure.unwritten) + opener.shippingNote());
    if (failure.unwritten > 0) {
      std::cerr << "zeko: 売上記録: " << failure.unwritten
                << " 行を書き込めません: " << failure.reason << " (" << Utf8(writer->folder())
                << ")\n";
      if (!retry->isActive()) retry->start();
    } else {
      std::cerr << "zeko: 売上記録: 書き込めなかった行をすべて書き込みました\n";
    }
    opener.failureChanged();
  });
}

}  // namespace zeko::record::qt
