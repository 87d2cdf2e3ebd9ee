// A throwaway PostgreSQL cluster for one test: initdb into a temporary folder, the server on a
// Unix socket in that folder only (no TCP port, so tests of other engineers never meet it), run
// as an unprivileged user when the tests run as root. Removed with the object.
#pragma once

#include <memory>
#include <string>

#include "runtime/platform/pg_client.h"

namespace zeko::test {

class PgCluster {
 public:
  // nullptr with why in `why`; `missing` when the server's programs are not installed (the
  // test then skips; any other failure fails it).
  static std::unique_ptr<PgCluster> Make(std::string& why, bool& missing);
  ~PgCluster();
  PgCluster(const PgCluster&) = delete;
  PgCluster& operator=(const PgCluster&) = delete;

  bool start();
  // mode: "fast" (a clean shutdown) or "immediate" (as a crash).
  bool stop(const char* mode = "fast");

  // The superuser, with its password over the socket.
  platform::pg::ConnectParams admin() const;
  platform::pg::ConnectParams as(const std::string& role, const std::string& password) const;
  // A connection as the superuser; nullptr with lastError() when none.
  std::unique_ptr<platform::pg::Connection> connect() const;
  const std::string& lastError() const { return lastError_; }
  // Makes a register's role as head office does (README), with its password.
  bool addRegister(const std::string& role, const std::string& password, const std::string& shop,
                   int number) const;

 private:
  PgCluster() = default;
  bool run(const std::string& program, const std::string& arguments) const;
  std::string bin_, root_, data_, socket_;
  bool asOther_ = false;
  mutable std::string lastError_;
};

// The first value of the first row of a query; "" for NULL, "failed: ..." for a failure.
std::string Scalar(platform::pg::Connection& c, const std::string& sql);

}  // namespace zeko::test
