// The operating system's side of receipt printers: the code page they print Japanese in, and
// the way bytes reach them (a TCP socket, a USB printer's device file or a serial port).
//
// printer_posix.cpp and printer_win32.cpp implement it. Every wait is bounded by a deadline the
// caller gives (kPrinterBound unless a test gives a shorter one), and every failure comes back as
// a value with its reason in Japanese for the operator's message: nothing here throws, blocks
// past the deadline or kills the program on a closed connection (no SIGPIPE).
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zeko::platform {

// ---------------------------------------------------------------------------------------------
// Code page 932 (Shift-JIS as Windows and Japanese printers know it)

// The bytes of one UTF-8 character (or a short run of them) in code page 932; nullopt when the
// code page holds no such character or the text is no valid UTF-8. No best-fit guess ever stands
// in for a character: the caller decides what to print instead.
std::optional<std::string> ToShiftJis(std::string_view utf8);

// Code page 932 bytes back to UTF-8; a byte or pair the code page does not define becomes
// U+FFFD, so nothing is dropped silently.
std::string ShiftJisToUtf8(std::string_view bytes);

// ---------------------------------------------------------------------------------------------
// Sending bytes to a printer

inline constexpr std::chrono::milliseconds kPrinterBound{3000};

struct PrinterAddress {
  enum class Kind { Network, Device };
  Kind kind = Kind::Network;
  std::string host;              // Network: a name or an address
  std::uint16_t port = 9100;     // Network
  std::filesystem::path device;  // Device: /dev/usb/lp0, /dev/ttyUSB0, COM3, ...
  std::uint32_t baud = 0;        // Device: a serial port's speed; 0 leaves the port as set
  friend bool operator==(const PrinterAddress&, const PrinterAddress&) = default;
};

enum class SendStatus {
  Ok,
  NoSuchHost,   // the name does not resolve
  Refused,      // nothing listens at the address, or the network cannot reach it
  TimedOut,     // no connection, or the printer stopped taking bytes, before the deadline
  Broken,       // the printer closed the connection before it had taken every byte
  NotFound,     // no device at the path
  Denied,       // no permission to open the device
  NotAPrinter,  // a folder or a regular file at the path, or a speed set on no serial port
  Failed,       // anything else
};

struct SendResult {
  SendStatus status = SendStatus::Failed;
  std::string reason;  // in Japanese, for the message; "" when Ok
  friend bool operator==(const SendResult&, const SendResult&) = default;
};

// Sends all bytes and waits until the printer has taken them (over TCP: acknowledged them; on a
// device: the driver has written them out), all within `bound`. A failure or the deadline closes
// the connection; nothing is retried here, so a retry is the caller's and sends everything again.
SendResult SendToPrinter(const PrinterAddress& to, std::string_view bytes,
                         std::chrono::milliseconds bound = kPrinterBound);

// Where the address points, for messages: "192.168.1.50:9100", "/dev/usb/lp0 (19200 bps)".
std::string DescribeAddress(const PrinterAddress& to);

namespace detail {
// The failure value with its message, the same words on every system.
SendResult Failure(SendStatus status, const PrinterAddress& to, std::chrono::milliseconds bound);
}  // namespace detail

}  // namespace zeko::platform
