/*
 * Reads and writes the key=value files that name the register and its server. Entries splits the
 * bytes into numbered pairs, the two parsers check the values and collect problems, and the
 * loaders add file checks and put the file's name before each problem. LoadShippingSetup joins
 * both results. The formatters write the same keys the parsers read, and Save turns a runtime
 * error into a number.
 */
#include "settings/register_identity.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "runtime/error.h"
#include "runtime/files.h"
#include "runtime/platform/platform.h"

namespace zeko {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// key and value are views into the bytes given to Entries, which must outlive them; the parsers
// copy what they keep.
struct Entry {
  int line = 0;
  std::string_view key, value;
};

// "key=value" lines; a byte-order mark, empty lines and "#" lines skipped, CR LF or LF.
std::vector<Entry> Entries(std::string_view bytes) {
  // Left in place, the mark would become part of the first key, or hide the "#" of a first comment
  // line.
  if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
  std::vector<Entry> out;
  int number = 0;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    // A last line without LF takes the rest, which also ends the loop.
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    // Counted before any line is skipped, so problems give the line number an editor shows.
    ++number;
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    // Splits at the first "=", so a password such as "a=b" stays whole. Nothing is trimmed: "port
    // =1" has the key "port ", which no parser matches.
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      // A bare "host" therefore acts like "host=".
      out.push_back({number, line, {}});
      continue;
    }
    out.push_back({number, line.substr(0, eq), line.substr(eq + 1)});
  }
  return out;
}

template <typename T>
bool ParseNumber(std::string_view text, T& out) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  // The whole text must be the number and fit T: "54x" fails at the end check, 70000 fails for a
  // 16-bit port. On "54x" out has already become 54, so a caller that goes on after false has to
  // reset it.
  return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

std::string At(int line) {
  return std::to_string(line) + " 行目: ";
}

bool OneLine(std::string_view value) {
  return value.find_first_of("\r\n") == std::string_view::npos;
}

// Read in both directions, by TlsModeName and by ParseServer, so a written mode reads back as the
// same one.
constexpr std::pair<TlsMode, std::string_view> kTlsModes[] = {
    {TlsMode::Prefer, "prefer"},
    {TlsMode::Require, "require"},
    {TlsMode::VerifyCa, "verify-ca"},
    {TlsMode::VerifyFull, "verify-full"},
};

int Save(const std::filesystem::path& file, const std::string& bytes) {
  try {
    rt::ReplaceWholeFile(file, bytes);
  } catch (const rt::Error& e) {
    return e.number();
  }
  return 0;
}

}  // namespace

std::string IdentityText(const RegisterIdentity& identity) {
  return identity.shop + "-" + std::to_string(identity.number);
}

bool IsShopCode(std::string_view text) {
  return !text.empty() && text.size() <= 16 && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
  });
}

IdentityParse ParseIdentity(std::string_view bytes) {
  IdentityParse parse;
  RegisterIdentity id;
  // Each tells whether the latest line for its key was good. A later bad line therefore cancels an
  // earlier good one, and no identity results.
  bool shop = false, number = false;
  for (const Entry& e : Entries(bytes)) {
    if (e.key == "shop") {
      shop = IsShopCode(e.value);
      if (shop) {
        id.shop = std::string(e.value);
      } else {
        parse.problems.push_back(
            At(e.line) + "店コードは英数字と _ - の 16 文字までです: " + std::string(e.value));
      }
    } else if (e.key == "register") {
      number = ParseNumber(e.value, id.number) && id.number >= 1 && id.number <= kMaxRegisterNumber;
      if (!number) {
        parse.problems.push_back(At(e.line) +
                                 "レジ番号は 1 から 9999 です: " + std::string(e.value));
      }
    }
  }
  if (shop && number) parse.identity = id;
  return parse;
}

std::string FormatIdentity(const RegisterIdentity& identity) {
  return "# zeko: このレジの店コードとレジ番号\r\nshop=" + identity.shop +
         "\r\nregister=" + std::to_string(identity.number) + "\r\n";
}

std::string_view TlsModeName(TlsMode mode) {
  for (const auto& [m, name] : kTlsModes) {
    if (m == mode) return name;
  }
  return "prefer";
}

ServerParse ParseServer(std::string_view bytes) {
  ServerParse parse;
  ServerSettings s;
  for (const Entry& e : Entries(bytes)) {
    const std::string value(e.value);
    if (e.key == "host") {
      s.host = value;
    } else if (e.key == "port") {
      if (!ParseNumber(e.value, s.port) || s.port == 0) {
        parse.problems.push_back(At(e.line) + "ポート番号 " + value + " は使えません");
        // Needed because a failed parse may have stored part of the text, and "0" parses but is
        // refused.
        s.port = 5432;
      }
    } else if (e.key == "database") {
      s.database = value;
    } else if (e.key == "user") {
      s.user = value;
    } else if (e.key == "password") {
      s.password = value;  // never repeated in a problem
    } else if (e.key == "tls") {
      const auto* mode = std::find_if(std::begin(kTlsModes), std::end(kTlsModes),
                                      [&](const auto& m) { return m.second == e.value; });
      if (mode == std::end(kTlsModes)) {
        // A mistyped mode must not weaken what was meant: the strictest that needs no CA file.
        parse.problems.push_back(At(e.line) +
                                 "tls は prefer, require, verify-ca, verify-full です: " + value +
                                 "（require として扱います）");
        s.tls = TlsMode::Require;
      } else {
        s.tls = mode->first;
      }
    } else if (e.key == "ca") {
      s.ca = value;
    } else if (e.key == "timeout") {
      if (!ParseNumber(e.value, s.timeoutSeconds) || s.timeoutSeconds < 2 ||
          s.timeoutSeconds > 60) {
        parse.problems.push_back(At(e.line) + "timeout は 2 から 60 秒です: " + value);
        // The refused number is already stored, as 90 would be from "timeout=90", so the default
        // is put back.
        s.timeoutSeconds = 5;
      }
    }
  }
  // These two have no default. Faults in other keys leave the settings usable, with the
  // replacement values set above.
  if (s.host.empty() || s.user.empty()) {
    parse.problems.emplace_back("host と user が必要です");
  } else {
    parse.settings = std::move(s);
  }
  return parse;
}

std::string FormatServer(const ServerSettings& s) {
  std::string out = "# zeko: 本部のサーバー（PostgreSQL）。所有者だけが読めるファイルにします\r\n";
  auto put = [&out](std::string_view key, std::string_view value) {
    // On reading, a line break inside a value would start a new line and could pass for another
    // key.
    if (!OneLine(value)) return;  // a value is one line; a broken one is left out, not split
    out += key;
    out += '=';
    out += value;
    out += "\r\n";
  };
  put("host", s.host);
  put("port", std::to_string(s.port));
  put("database", s.database);
  put("user", s.user);
  put("password", s.password);
  put("tls", TlsModeName(s.tls));
  put("ca", s.ca);
  put("timeout", std::to_string(s.timeoutSeconds));
  return out;
}

ServerLoad LoadServerFile(const std::filesystem::path& file) {
  ServerLoad load;
  if (rt::FileMissing(file)) return load;
  const std::u8string u8 = file.filename().u8string();
  const std::string name(u8.begin(), u8.end());
  // Checked before the read, so a refused file's contents are not loaded at all.
  if (platform::OthersMayRead(file)) {
    load.problems.push_back(name + " は所有者以外も読めるため使いません（chmod 600 " + name + "）");
    return load;
  }
  try {
    // The bytes are a temporary that lives until this statement ends; the result holds copies, not
    // views into it.
    ServerParse parse = ParseServer(rt::ReadWholeFile(file));
    load.settings = std::move(parse.settings);
    // Gives lines such as "ZekoServer.txt 3 行目: ...".
    for (std::string& p : parse.problems) load.problems.push_back(name + " " + std::move(p));
  } catch (const rt::Error& e) {
    load.problems.push_back(name + " を読み込めませんでした（エラー番号 " +
                            std::to_string(e.number()) + "）");
  }
  return load;
}

ShippingSetup LoadShippingSetup(const std::filesystem::path& folder) {
  ShippingSetup setup;
  const std::filesystem::path idFile = folder / kRegisterFileName;
  if (!rt::FileMissing(idFile)) {
    try {
      IdentityParse parse = ParseIdentity(rt::ReadWholeFile(idFile));
      setup.identity = parse.identity;
      for (std::string& p : parse.problems) {
        setup.problems.push_back(std::string(kRegisterFileName) + " " + std::move(p));
      }
      // Covers a file where a key is absent, for example just "shop=S001": no value was bad, so
      // the parser reported nothing. With a bad value its own problem already explains the missing
      // identity.
      if (!setup.identity && parse.problems.empty()) {
        setup.problems.push_back(std::string(kRegisterFileName) + ": shop と register が必要です");
      }
    } catch (const rt::Error& e) {
      setup.problems.push_back(std::string(kRegisterFileName) +
                               " を読み込めませんでした（エラー番号 " + std::to_string(e.number()) +
                               "）");
    }
  }
  ServerLoad server = LoadServerFile(folder / kServerFileName);
  setup.server = std::move(server.settings);
  for (std::string& p : server.problems) setup.problems.push_back(std::move(p));
  // The settings stay in the result; this line tells why they lead to no sending. A missing
  // identity file alone is no problem, but it is one once a usable server is set.
  if (setup.server && !setup.identity) {
    setup.problems.push_back(std::string(kServerFileName) + " があっても " +
                             std::string(kRegisterFileName) + " がないため送りません");
  }
  return setup;
}

int SaveIdentity(const std::filesystem::path& folder, const RegisterIdentity& identity) {
  return Save(folder / kRegisterFileName, FormatIdentity(identity));
}

// If the mode cannot be set, nothing is written and the caller gets the access error's number,
// like any other failed save.
int SaveServer(const std::filesystem::path& folder, const ServerSettings& settings) {
  const std::filesystem::path file = folder / kServerFileName;
  // The save keeps the file's mode, so the password never lands in a file others may read.
  if (platform::MakeOwnerOnly(file) != platform::Status::Ok) return rt::kPathFileAccess;
  return Save(file, FormatServer(settings));
}

}  // namespace zeko
