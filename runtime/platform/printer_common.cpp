// What both systems say about a printer: its address in a message and why a send failed.
#include <string>

#include "runtime/platform/printer.h"

namespace zeko::platform {

std::string DescribeAddress(const PrinterAddress& to) {
  if (to.kind == PrinterAddress::Kind::Network) {
    // An IPv6 address in brackets, so its colons do not run into the port's.
    const bool v6 = to.host.find(':') != std::string::npos;
    return (v6 ? "[" + to.host + "]" : to.host) + ":" + std::to_string(to.port);
  }
  const std::u8string path = to.device.u8string();
  std::string text(path.begin(), path.end());
  if (to.baud > 0) text += " (" + std::to_string(to.baud) + " bps)";
  return text;
}

namespace detail {

namespace {

// The group a Debian user needs for the device, if its path says which.
std::string GroupHint(const PrinterAddress& to) {
  const std::string path = to.device.generic_string();
  if (path.rfind("/dev/usb/lp", 0) == 0 || path.rfind("/dev/lp", 0) == 0) {
    return "（利用者をグループ lp に加えてください）";
  }
  if (path.rfind("/dev/tty", 0) == 0) return "（利用者をグループ dialout に加えてください）";
  return "";
}

}  // namespace

SendResult Failure(SendStatus status, const PrinterAddress& to, std::chrono::milliseconds bound) {
  const std::string where = "プリンター " + DescribeAddress(to);
  const std::string seconds = std::to_string((bound.count() + 999) / 1000);
  std::string reason;
  switch (status) {
    case SendStatus::Ok:
      return {SendStatus::Ok, ""};
    case SendStatus::NoSuchHost:
      reason = where + " のホスト名が見つかりません。";
      break;
    case SendStatus::Refused:
      reason = where + " に接続できません（接続を拒否されたか、ネットワークが届きません）。";
      break;
    case SendStatus::TimedOut:
      reason = where + " が " + seconds + " 秒以内に応答しないか、データを受け取りません。";
      break;
    case SendStatus::Broken:
      reason = where + " が送信の途中で接続を切りました。";
      break;
    case SendStatus::NotFound:
      reason = where + " が見つかりません（接続と電源を確認してください）。";
      break;
    case SendStatus::Denied:
      reason = where + " を開く権限がありません" + GroupHint(to) + "。";
      break;
    case SendStatus::NotAPrinter:
      reason = where + " はプリンターの装置ではありません。";
      break;
    case SendStatus::Failed:
      reason = where + " に送信できませんでした。";
      break;
  }
  return {status, reason};
}

}  // namespace detail

}  // namespace zeko::platform
