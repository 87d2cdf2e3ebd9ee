/*
 * Brings the server's schema up to the newest migration built into the program. Migrate takes a
 * lock, reads the version with SchemaVersion, then runs each newer script and records it, all in
 * one transaction, so a failure on the way is rolled back whole. LatestVersion lets a caller see
 * beforehand whether anything is lacking.
 */
#include "shipping/migrations.h"

#include <string>

namespace zeko::shipping {

using platform::pg::Code;
using platform::pg::Result;
using platform::pg::Value;

int LatestVersion() {
  const auto all = Migrations();
  return all.empty() ? 0 : all.back().version;
}

std::optional<int> SchemaVersion(platform::pg::Connection& c) {
  const Result exists = c.exec("SELECT to_regclass('zeko.schema_migrations') IS NOT NULL");
  if (!exists.ok() || exists.rows.empty()) return std::nullopt;
  // to_regclass gives null for a missing table instead of an error, so a fresh server reads as
  // version 0.
  if (exists.rows[0][0] != Value("t")) return 0;
  const Result version = c.exec("SELECT coalesce(max(version), 0) FROM zeko.schema_migrations");
  if (!version.ok() || version.rows.empty() || !version.rows[0][0]) return std::nullopt;
  return std::stoi(*version.rows[0][0]);
}

Result Migrate(platform::pg::Connection& c) {
  Result r = c.exec("BEGIN");
  if (!r.ok()) return r;
  auto fail = [&c](Result failed) {
    c.exec("ROLLBACK");
    return failed;
  };
  // One key for every zeko on the server; the text is a constant, not anything a setting says.
  r = c.exec("SELECT pg_advisory_xact_lock(hashtext('zeko.schema_migrations'))");
  if (!r.ok()) return fail(r);
  r = c.script(
      "CREATE SCHEMA IF NOT EXISTS zeko;"
      "CREATE TABLE IF NOT EXISTS zeko.schema_migrations ("
      "  version integer PRIMARY KEY, name text NOT NULL,"
      "  applied_at timestamptz NOT NULL DEFAULT now())");
  if (!r.ok()) return fail(r);
  // Read only once the lock is held, so that a second program that waited for it sees what the
  // first recorded.
  const std::optional<int> at = SchemaVersion(c);
  if (!at) return fail(Result{Code::Lost, {}, {}, 0, "schema version unreadable"});
  for (const Migration& m : Migrations()) {
    // At version 2, with migrations 1 to 4, this skips 1 and 2 and runs 3 and 4 in order.
    if (m.version <= *at) continue;
    r = c.script(m.sql);
    if (!r.ok()) {
      r.detail = std::string(m.name) + ": " + r.detail;
      return fail(r);
    }
    const Value params[] = {std::to_string(m.version), std::string(m.name)};
    r = c.exec("INSERT INTO zeko.schema_migrations (version, name) VALUES ($1, $2)", params);
    if (!r.ok()) return fail(r);
  }
  return c.exec("COMMIT");
}

}  // namespace zeko::shipping
