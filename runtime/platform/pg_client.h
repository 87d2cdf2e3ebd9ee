// A small PostgreSQL client over libpq: a connection made within a bounded time, statements
// with parameters only (no value is ever spliced into SQL text), and COPY ... FROM STDIN.
//
// It returns codes and values, never an operator's message. `detail` carries the server's or
// libpq's own words for a log; the connection's password is never part of it. Built only where
// libpq is found (ZEKO_SERVER); the core does not need it.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zeko::platform::pg {

struct ConnectParams {
  std::string host;  // a name, an address, or a folder with the server's Unix socket
  std::string port = "5432";
  std::string database;
  std::string user;
  std::string password;            // "" for none (a socket with peer or trust authentication)
  std::string sslmode = "prefer";  // libpq's: prefer, require, verify-ca, verify-full
  std::string sslrootcert;
  int connectSeconds = 5;        // libpq's connect_timeout
  int statementMillis = 10'000;  // the server ends a statement that runs longer
  std::string application = "zeko";
};

enum class Code {
  Ok,
  Unreachable,  // no server answered (down, no route, timed out)
  Refused,      // the server answered and would not let us in (password, role, database)
  Denied,       // a statement refused for want of a right (SQLSTATE class 42501, RLS)
  Lost,         // the connection broke, or the server is shutting down
  Timeout,      // the statement ran past its bound
  Failed,       // any other failed statement
};

using Value = std::optional<std::string>;  // nullopt is SQL NULL
using Row = std::vector<Value>;

struct Result {
  Code code = Code::Failed;
  std::string sqlstate;  // the server's five characters, "" when it did not answer
  std::vector<Row> rows;
  std::size_t affected = 0;  // rows a command touched or a COPY took
  std::string detail;        // for a log
  bool ok() const { return code == Code::Ok; }
};

class Connection {
 public:
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // A connection, or nullptr with the code and detail of why not in `failed`.
  static std::unique_ptr<Connection> open(const ConnectParams& params, Result& failed);

  Result exec(std::string_view sql, std::span<const Value> params = {});
  // Runs a COPY ... FROM STDIN statement and sends `data` (COPY's text format) as its rows.
  Result copyIn(std::string_view copySql, std::string_view data);
  // Several statements without parameters in one go (a migration's file).
  Result script(std::string_view sql);

  bool usesTls() const;
  bool broken() const;

 private:
  struct Handle;
  explicit Connection(std::unique_ptr<Handle> handle);
  std::unique_ptr<Handle> handle_;
};

// One field for COPY's text format: backslash, tab, line ends escaped; nullopt is \N.
void AppendCopyField(std::string& out, const Value& value);

}  // namespace zeko::platform::pg
