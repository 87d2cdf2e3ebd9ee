// Receipts sent to printers that work, refuse, stop taking bytes or drop the connection half way:
// over TCP to a test printer on 127.0.0.1, and to a device file (a pseudo terminal standing in
// for a serial port). Deadlines are given short, so a stalled printer costs a fraction of a
// second here; the program's own bound is platform::kPrinterBound.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "record/escpos.h"
#include "record/receipt.h"
#include "runtime/platform/printer.h"
#include "support/by_name.h"
#include "support/escpos_decoder.h"
#include "support/temp_folder.h"
#include "support/test_printer_posix.h"

namespace zeko::test {
namespace {

// A row prints as its name; GoogleTest finds this through the row's namespace.
using test::PrintTo;  // NOLINT(misc-unused-using-decls)

using platform::PrinterAddress;
using platform::SendStatus;
using std::chrono::milliseconds;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

PrinterAddress Network(std::uint16_t port) {
  PrinterAddress a;
  a.host = "127.0.0.1";
  a.port = port;
  return a;
}

PrinterAddress Device(const std::filesystem::path& path, std::uint32_t baud = 0) {
  PrinterAddress a;
  a.kind = PrinterAddress::Kind::Device;
  a.device = path;
  a.baud = baud;
  return a;
}

record::Receipt TwoRates() {
  record::Receipt r;
  r.shop = {"さくら商店", "T9234567890123", {"東京都千代田区1-2-3"}, "ありがとうございました"};
  r.time = {2026, 12, 24, 10, 15, 0, 540};
  r.number = 17;
  r.items = {{"1,000  税込8%", rt::TextToMoney("1080"), "8", true},
             {"1,000  税込10%", rt::TextToMoney("1100"), "10", false}};
  r.tendered = rt::TextToMoney("3000");
  return r;
}

std::string ReceiptBytes(const record::Receipt& r) {
  return record::EscPosBytes(
      record::LayOut(r, record::kColumns80mm),
      [](std::string_view c) { return platform::ToShiftJis(c); }, true);
}

// The acceptance receipt, as the printer on the other end of the socket receives it.
TEST(PrinterNetwork, TheTwoRateReceiptArrivesWholeAndDecodes) {
  TestPrinter printer({TestPrinter::ReadAll()});
  const std::string bytes = ReceiptBytes(TwoRates());
  const platform::SendResult sent = platform::SendToPrinter(Network(printer.port()), bytes);
  EXPECT_EQ(sent, (platform::SendResult{SendStatus::Ok, ""}));
  ASSERT_THAT(printer.received(), ElementsAre(bytes));

  const DecodedReceipt d = DecodeEscPos(printer.received()[0]);
  for (const char* expected :
       {"登録番号 T9234567890123", "2026年12月24日 10:15", "※1,000  税込8%", "※は軽減税率対象",
        "8%対象 1,080 (内消費税 80)", "10%対象 1,100 (内消費税 100)"}) {
    EXPECT_THAT(d.text, HasSubstr(expected));
  }
  EXPECT_THAT(d.text, ::testing::ContainsRegex("合計 +2,180\n"));
  EXPECT_THAT(d.text, ::testing::ContainsRegex("お預かり +3,000\n"));
  EXPECT_THAT(d.text, ::testing::ContainsRegex("お釣り +820\n"));
  // FS C 1 and FS & come before the first byte of Japanese; the cut and the drawer at the end.
  const std::string raw = printer.received()[0];
  const std::size_t firstJapanese = static_cast<std::size_t>(
      std::find_if(raw.begin(), raw.end(), [](char c) { return (c & 0x80) != 0; }) - raw.begin());
  EXPECT_LT(raw.find("\x1C\x43\x01"), firstJapanese);
  EXPECT_LT(raw.find("\x1C\x26"), firstJapanese);
  EXPECT_THAT(std::vector<std::string>(d.commands.end() - 3, d.commands.end()),
              ElementsAre("ESC d 4", "GS V 1", "ESC p 0 25 250"));
}

struct FailureCase {
  std::string name;
  std::vector<TestPrinter::Behaviour> script;  // empty: a closed port
  std::size_t payload;                         // 0: the receipt
  SendStatus status;
  std::string reason;  // with PORT for the port
};

class PrinterNetworkFailure : public ::testing::TestWithParam<FailureCase> {};

// Each failure comes back as its value with its message, within the deadline; a retry after it
// sends every byte again, and a working printer then gets all of them.
TEST_P(PrinterNetworkFailure, ReportedInTimeAndARetrySendsEverythingAgain) {
  const FailureCase& c = GetParam();
  std::optional<TestPrinter> printer;
  std::uint16_t port = 0;
  if (c.script.empty()) {
    port = ClosedPort();
  } else {
    std::vector<TestPrinter::Behaviour> script = c.script;
    script.push_back(TestPrinter::ReadAll());
    printer.emplace(script);
    port = printer->port();
  }
  const std::string bytes = c.payload == 0 ? ReceiptBytes(TwoRates()) : std::string(c.payload, 'x');
  const milliseconds bound(300);
  const auto start = std::chrono::steady_clock::now();
  const platform::SendResult first = platform::SendToPrinter(Network(port), bytes, bound);
  const auto took = std::chrono::steady_clock::now() - start;
  std::string reason = c.reason;
  reason.replace(reason.find("PORT"), 4, std::to_string(port));
  EXPECT_EQ(first, (platform::SendResult{c.status, reason}));
  EXPECT_LT(took, bound + milliseconds(700));
  if (!printer) return;

  const std::string retry = ReceiptBytes(TwoRates());
  EXPECT_EQ(platform::SendToPrinter(Network(port), retry, bound).status, SendStatus::Ok);
  const std::vector<std::string> received = printer->received();
  ASSERT_EQ(received.size(), 2u);
  EXPECT_LT(received[0].size(), bytes.size()) << "the first attempt was not taken whole";
  EXPECT_EQ(received[1], retry);
}

INSTANTIATE_TEST_SUITE_P(
    Printers, PrinterNetworkFailure,
    ::testing::ValuesIn(std::vector<FailureCase>{
        {"Refuses",
         {},
         0,
         SendStatus::Refused,
         "プリンター 127.0.0.1:PORT "
         "に接続できません（接続を拒否されたか、ネットワークが届きません）。"},
        // Accepts and never reads: enough bytes that they cannot all wait in the two buffers.
        {"AcceptsAndStalls",
         {TestPrinter::Stall()},
         16u << 20,
         SendStatus::TimedOut,
         "プリンター 127.0.0.1:PORT が 1 秒以内に応答しないか、データを受け取りません。"},
        {"ClosesHalfWayThroughTheReceipt",
         {TestPrinter::CloseAfter(200)},
         0,
         SendStatus::Broken,
         "プリンター 127.0.0.1:PORT が送信の途中で接続を切りました。"},
        {"ClosesHalfWayThroughMuchMore",
         {TestPrinter::CloseAfter(100'000)},
         8u << 20,
         SendStatus::Broken,
         "プリンター 127.0.0.1:PORT が送信の途中で接続を切りました。"},
    }),
    ByName{});

TEST(PrinterNetwork, TheReasonNamesTheWholeBound) {
  const std::uint16_t port = ClosedPort();
  EXPECT_EQ(platform::detail::Failure(SendStatus::TimedOut, Network(port), platform::kPrinterBound)
                .reason,
            "プリンター 127.0.0.1:" + std::to_string(port) +
                " が 3 秒以内に応答しないか、データを受け取りません。");
}

// ---------------------------------------------------------------------------------------------
// Device files

// A pseudo terminal: its far end is the "printer" that reads (or does not).
class Terminal {
 public:
  Terminal() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0) {
      path_ = ::ptsname(master_);
    }
  }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;
  ~Terminal() { closeMaster(); }
  bool ok() const { return !path_.empty(); }
  const std::string& path() const { return path_; }
  int master() const { return master_; }
  void closeMaster() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }

 private:
  int master_ = -1;
  std::string path_;
};

std::string ReadFrom(int fd, std::size_t n) {
  std::string got;
  char buffer[4096];
  while (got.size() < n) {
    const ssize_t r = ::read(fd, buffer, std::min(sizeof buffer, n - got.size()));
    if (r <= 0) break;
    got.append(buffer, static_cast<std::size_t>(r));
  }
  return got;
}

TEST(PrinterDevice, ASerialPortGetsItsSpeedAndRawBytes) {
  Terminal t;
  if (!t.ok()) GTEST_SKIP() << "no pseudo terminals here";
  const std::string bytes = ReceiptBytes(TwoRates());
  std::string got;
  std::thread reader([&] { got = ReadFrom(t.master(), bytes.size()); });
  const platform::SendResult sent =
      platform::SendToPrinter(Device(t.path(), 19200), bytes, milliseconds(2000));
  reader.join();
  EXPECT_EQ(sent.status, SendStatus::Ok) << sent.reason;
  EXPECT_EQ(got, bytes) << "LF must not become CR LF on the way";
  const int fd = ::open(t.path().c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  termios now{};
  ASSERT_EQ(::tcgetattr(fd, &now), 0);
  EXPECT_EQ(::cfgetospeed(&now), static_cast<speed_t>(B19200));
  ::close(fd);
}

TEST(PrinterDevice, AStalledOrVanishedDeviceIsReportedInTime) {
  Terminal stalled;
  if (!stalled.ok()) GTEST_SKIP() << "no pseudo terminals here";
  const auto start = std::chrono::steady_clock::now();
  const platform::SendResult r = platform::SendToPrinter(
      Device(stalled.path(), 9600), std::string(1u << 20, 'x'), milliseconds(200));
  EXPECT_EQ(r.status, SendStatus::TimedOut);
  EXPECT_LT(std::chrono::steady_clock::now() - start, milliseconds(1200));

  Terminal vanishing;
  std::thread reader([&] {
    ReadFrom(vanishing.master(), 100);
    vanishing.closeMaster();
  });
  const platform::SendResult broken = platform::SendToPrinter(
      Device(vanishing.path(), 9600), std::string(1u << 20, 'x'), milliseconds(2000));
  reader.join();
  EXPECT_EQ(broken.status, SendStatus::Broken);
}

TEST(PrinterDevice, WhatIsNoPrinterIsSaidSo) {
  TempFolder folder;
  std::ofstream(folder / "file.txt") << "x";
  const auto send = [](const PrinterAddress& a) {
    return platform::SendToPrinter(a, "x", milliseconds(200));
  };
  EXPECT_EQ(send(Device(folder / "lp9")),
            (platform::SendResult{SendStatus::NotFound,
                                  "プリンター " + (folder / "lp9").string() +
                                      " が見つかりません（接続と電源を確認してください）。"}));
  EXPECT_EQ(send(Device(folder / "file.txt")).status, SendStatus::NotAPrinter);
  EXPECT_EQ(send(Device(folder.path())).status, SendStatus::NotAPrinter);
  // A speed asks for a serial port; /dev/null is a device but none.
  EXPECT_EQ(
      send(Device("/dev/null", 9600)),
      (platform::SendResult{SendStatus::NotAPrinter,
                            "プリンター /dev/null (9600 bps) はプリンターの装置ではありません。"}));
  EXPECT_EQ(send(Device("/dev/null")).status, SendStatus::Ok);
}

TEST(PrinterDevice, ADeniedDeviceNamesTheGroupToJoin) {
  const auto reason = [](const char* path) {
    return platform::detail::Failure(SendStatus::Denied, Device(path), milliseconds(3000)).reason;
  };
  EXPECT_EQ(
      reason("/dev/usb/lp0"),
      "プリンター /dev/usb/lp0 を開く権限がありません（利用者をグループ lp に加えてください）。");
  EXPECT_EQ(reason("/dev/ttyUSB0"),
            "プリンター /dev/ttyUSB0 を開く権限がありません（利用者をグループ "
            "dialout に加えてください）。");
  if (::geteuid() == 0) GTEST_SKIP() << "root opens any device";
  TempFolder folder;
  Terminal t;
  if (!t.ok()) GTEST_SKIP() << "no pseudo terminals here";
  ::chmod(t.path().c_str(), 0);
  EXPECT_EQ(platform::SendToPrinter(Device(t.path()), "x", milliseconds(200)).status,
            SendStatus::Denied);
}

}  // namespace
}  // namespace zeko::test
