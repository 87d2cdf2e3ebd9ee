// A headless session with the sales record on, writing into the session's own folder.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "record/clock.h"
#include "record/day_file.h"
#include "record/figures.h"
#include "record/line.h"
#include "record/writer.h"
#include "support/session.h"

namespace zeko::test {

// Passes the program's events on to a writer made once the session's folder exists.
class LateLog : public rt::SaleLog {
 public:
  void started() override { writer->started(); }
  void registered(const rt::SaleRecordEntry& sale) override { writer->registered(sale); }
  void cleared(std::string_view total) override { writer->cleared(total); }
  void ended() override { writer->ended(); }
  std::vector<rt::Box> startNotices() override { return writer->startNotices(); }
  rt::Unwritten unwritten() const override { return writer->unwritten(); }
  bool retry() override { return writer->retry(); }
  bool saveUnwritten(const std::filesystem::path& file) override {
    return writer->saveUnwritten(file);
  }
  std::unique_ptr<record::Writer> writer;
};

inline constexpr record::LocalTime kRecordTime{2026, 12, 22, 10, 15, 0, 540};
inline constexpr std::string_view kRecordDay = "2026-12-22.csv";

// The default settings (or the given ZekoPref.txt), the record at a fixed time under the
// instance "0a1b2c3d", in the session's folder unless another records folder is given.
struct Recorded {
  explicit Recorded(std::optional<std::filesystem::path> elsewhere = std::nullopt,
                    std::string instance = "0a1b2c3d", std::string_view pref = kDefaultFile)
      : s(pref, false, log) {
    records_ = elsewhere ? *elsewhere : s.folder.path() / "records";
    log->writer = std::make_unique<record::Writer>(
        records_, [] { return kRecordTime; }, std::move(instance));
    s.start();
  }
  const std::filesystem::path& records() const { return records_; }
  std::string file() const { return ReadFileBytes(records() / kRecordDay).value_or("<missing>"); }
  record::Writer& writer() { return *log->writer; }

  // Keys the amount on the keypad and registers it.
  Recorded& sell(std::string_view amount) {
    s.keypad(amount).press(s.reg.btnUpdate);
    return *this;
  }

  std::shared_ptr<LateLog> log = std::make_shared<LateLog>();
  Session s;

 private:
  std::filesystem::path records_;
};

}  // namespace zeko::test
