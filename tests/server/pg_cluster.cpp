/*
 * Runs a private PostgreSQL server through its own command line programs and hands out ways to
 * connect to it. Make goes step by step, since each step needs the one before: find the programs,
 * make a folder, give it to another user when run as root, write the password, initdb, start.
 * start and stop work on the same data folder, so a test can take the server down and bring it
 * back with its data. The destructor stops the server before it deletes the folder.
 */
#include "server/pg_cluster.h"

#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace zeko::test {

namespace fs = std::filesystem;

namespace {

constexpr const char* kAdmin = "zeko_admin";
constexpr const char* kAdminPassword = "test-admin-only";  // a throwaway cluster's own

// ZEKO_PG_BIN wins and is taken unchecked. Otherwise the version folder whose path is greatest as
// text and that holds initdb is used, so 16 is chosen over 15.
std::string ServerBin() {
  if (const char* bin = std::getenv("ZEKO_PG_BIN")) return bin;
  std::error_code ec;
  std::string best;
  // With an error code, a folder that isn't there gives an empty walk instead of an exception, and
  // Make then reports the programs as missing.
  for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ec)) {
    const fs::path initdb = entry.path() / "bin" / "initdb";
    if (fs::exists(initdb, ec) && entry.path().string() > best) best = entry.path().string();
  }
  return best.empty() ? std::string() : best + "/bin";
}

}  // namespace

std::unique_ptr<PgCluster> PgCluster::Make(std::string& why, bool& missing) {
  // Held from the first step, so each early return runs the destructor and clears up what was made
  // until then.
  std::unique_ptr<PgCluster> c(new PgCluster);
  c->bin_ = ServerBin();
  missing = c->bin_.empty();
  if (missing) {
    why = "PostgreSQL's server programs (initdb, pg_ctl) are not installed";
    return nullptr;
  }
  std::string pattern = (fs::temp_directory_path() / "zeko-pg-XXXXXX").string();
  // mkdtemp writes the real name over the X's in place, so pattern is the folder's path
  // afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) {
    why = "no temporary folder";
    return nullptr;
  }
  c->root_ = pattern;
  c->data_ = c->root_ + "/data";
  c->socket_ = c->root_;
  // The server refuses to run as root: as root, the cluster belongs to nobody.
  c->asOther_ = ::geteuid() == 0;
  if (c->asOther_) {
    const passwd* nobody = ::getpwnam("nobody");
    // mkdtemp's folder is open to its owner alone; without the new owner, nobody could not enter
    // it.
    if (nobody == nullptr || ::chown(c->root_.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) {
      why = "no unprivileged user to run the server as";
      return nullptr;
    }
  }
  {
    // The block closes the stream, so the password is on disk before initdb reads it.
    std::ofstream pw(c->root_ + "/pw");
    pw << kAdminPassword << "\n";
  }
  if (c->asOther_) {
    // Root made this file after the folder changed hands, so it needs its own change of owner.
    const passwd* nobody = ::getpwnam("nobody");
    if (::chown((c->root_ + "/pw").c_str(), nobody->pw_uid, nobody->pw_gid) != 0) return nullptr;
  }
  if (!c->run("initdb", "-D " + c->data_ + " -U " + kAdmin + " --pwfile=" + c->root_ +
                            "/pw --auth=scram-sha-256 -E UTF8 --locale=C.UTF-8 --no-sync "
                            ">" +
                            c->root_ + "/initdb.log 2>&1")) {
    why = "initdb failed (" + c->root_ + "/initdb.log)";
    return nullptr;
  }
  if (!c->start()) {
    why = "the server did not start (" + c->root_ + "/server.log)";
    return nullptr;
  }
  return c;
}

PgCluster::~PgCluster() {
  // Nothing here is kept, so a clean shutdown would only cost time. The result is ignored because
  // a test may have stopped the server already.
  if (!data_.empty()) stop("immediate");
  std::error_code ec;
  if (!root_.empty()) fs::remove_all(root_, ec);
}

bool PgCluster::run(const std::string& program, const std::string& arguments) const {
  // Paths made here, no outside text: a shell line is enough for a test's own cluster.
  std::string line = bin_ + "/" + program + " " + arguments;
  // The -- ends runuser's own options, so those that follow reach the program.
  if (asOther_) line = "runuser -u nobody -- " + line;
  return std::system(line.c_str()) == 0;
}

bool PgCluster::start() {
  // -w waits until the server takes connections, so a caller may connect as soon as this returns
  // true.
  return run("pg_ctl", "-D " + data_ + " -l " + root_ + "/server.log -w -t 60 -o \"-k " + socket_ +
                           " -c listen_addresses= -c fsync=off -c max_connections=40\" start "
                           ">/dev/null 2>&1");
}

bool PgCluster::stop(const char* mode) {
  return run("pg_ctl", "-D " + data_ + " -w -t 60 -m " + mode + " stop >/dev/null 2>&1");
}

platform::pg::ConnectParams PgCluster::admin() const {
  return as(kAdmin, kAdminPassword);
}

platform::pg::ConnectParams PgCluster::as(const std::string& role,
                                          const std::string& password) const {
  platform::pg::ConnectParams p;
  p.host = socket_;
  p.database = "postgres";
  p.user = role;
  p.password = password;
  p.sslmode = "prefer";
  p.connectSeconds = 2;
  return p;
}

std::unique_ptr<platform::pg::Connection> PgCluster::connect() const {
  platform::pg::Result failed;
  auto c = platform::pg::Connection::open(admin(), failed);
  // A success clears the text of an earlier failure.
  lastError_ = c ? std::string() : failed.detail;
  return c;
}

bool PgCluster::addRegister(const std::string& role, const std::string& password,
                            const std::string& shop, int number) const {
  auto c = connect();
  // Needs the migrated schema: the zeko_register role and the zeko.registers table must exist by
  // now.
  if (!c) return false;
  // Role names and passwords of the tests' own making; the server's format() quotes them.
  const platform::pg::Value create[] = {role, password};
  // CREATE ROLE takes no bound parameters, so the server first builds the statement as text and
  // the next exec runs it.
  const auto made = c->exec(
      "SELECT format('CREATE ROLE %I LOGIN PASSWORD %L IN ROLE zeko_register', $1::text, "
      "$2::text)",
      create);
  if (!made.ok()) return false;
  if (!c->exec(*made.rows[0][0]).ok()) return false;
  const platform::pg::Value row[] = {role, shop, std::to_string(number)};
  return c
      ->exec("INSERT INTO zeko.registers (role_name, shop, register_no) VALUES ($1, $2, $3)", row)
      .ok();
}

std::string Scalar(platform::pg::Connection& c, const std::string& sql) {
  const auto r = c.exec(sql);
  if (!r.ok()) return "failed: " + r.detail;
  // No row at all also gives "", the same as NULL.
  if (r.rows.empty() || r.rows[0].empty() || !r.rows[0][0]) return "";
  return *r.rows[0][0];
}

}  // namespace zeko::test
