// The register's identity and the server it ships its record to: two small settings files of
// their own beside the program. Without them zeko is a register on its own, as it always was.
//
// ZekoRegister.txt (UTF-8, one "key=value" a line, CR LF written, LF read, "#" lines skipped):
//
//   shop=S001        the shop's code: 1 to 16 of A-Z a-z 0-9 _ -
//   register=1       the register's number in the shop: 1 to 9999
//
// ZekoServer.txt, the head office's PostgreSQL server; only its owner may read it (0600), as it
// holds a password. A file others may read is refused (and nothing is sent) rather than used.
//
//   host=db.example.com   a name, an address, or a folder holding the server's Unix socket
//   port=5432
//   database=zeko
//   user=zeko_s001_r1     the register's own role (see README "Head office")
//   password=...
//   tls=prefer            prefer (TLS when the server offers it), require, verify-ca, verify-full
//   ca=                   verify-ca / verify-full: the certificate authority's file
//   timeout=5             seconds a connection may take, 2 to 60
//
// Both go through rt::ReadWholeFile and rt::ReplaceWholeFile: regular files only, at most
// rt::kMaxFileBytes, replaced atomically under their lock files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zeko {

inline constexpr std::string_view kRegisterFileName = "ZekoRegister.txt";
inline constexpr std::string_view kServerFileName = "ZekoServer.txt";

struct RegisterIdentity {
  std::string shop;
  int number = 0;
  friend bool operator==(const RegisterIdentity&, const RegisterIdentity&) = default;
};
// "S001-1": how the register names itself on screen and in a close.
std::string IdentityText(const RegisterIdentity& identity);
bool IsShopCode(std::string_view text);
inline constexpr int kMaxRegisterNumber = 9999;

struct IdentityParse {
  std::optional<RegisterIdentity> identity;  // nullopt unless both keys hold good values
  std::vector<std::string> problems;         // "2 行目: ..." for each value not taken
};
IdentityParse ParseIdentity(std::string_view bytes);
std::string FormatIdentity(const RegisterIdentity& identity);

enum class TlsMode { Prefer, Require, VerifyCa, VerifyFull };
std::string_view TlsModeName(TlsMode mode);  // libpq's sslmode for it

struct ServerSettings {
  std::string host;
  std::uint16_t port = 5432;
  std::string database = "zeko";
  std::string user;
  std::string password;
  TlsMode tls = TlsMode::Prefer;
  std::string ca;
  int timeoutSeconds = 5;
  friend bool operator==(const ServerSettings&, const ServerSettings&) = default;
};

struct ServerParse {
  std::optional<ServerSettings> settings;  // nullopt without a host and a user
  std::vector<std::string> problems;       // never quotes the password
};
ServerParse ParseServer(std::string_view bytes);
std::string FormatServer(const ServerSettings& settings);

// Head office's own connection for the 本部集計 window (a role that reads the views), in the
// server file's format and with its rules; without it the window uses ZekoServer.txt.
inline constexpr std::string_view kHeadOfficeFileName = "ZekoHeadOffice.txt";

struct ServerLoad {
  std::optional<ServerSettings> settings;  // nullopt: missing, refused or incomplete
  std::vector<std::string> problems;       // each starting with the file's name
};
// Reads a server file, refusing one that others than its owner may read. A missing file gives
// nothing and no problem.
ServerLoad LoadServerFile(const std::filesystem::path& file);

// What the program found beside itself.
struct ShippingSetup {
  std::optional<RegisterIdentity> identity;
  std::optional<ServerSettings> server;
  // Why a file that is there was not taken, one line each, for standard error and the window:
  // never holds a password.
  std::vector<std::string> problems;
};
// Reads both files from the program's folder; a missing file is no problem (a register on its
// own). The server file is refused when others than its owner may read it.
ShippingSetup LoadShippingSetup(const std::filesystem::path& folder);

// 0 when saved, else the runtime's error number; the old file is then untouched. The server's
// file is made readable by its owner only before the first byte of it is written.
int SaveIdentity(const std::filesystem::path& folder, const RegisterIdentity& identity);
int SaveServer(const std::filesystem::path& folder, const ServerSettings& settings);

}  // namespace zeko
