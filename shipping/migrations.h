// The server's schema as numbered SQL files kept in the tree (shipping/migrations/NNNN_*.sql),
// built into the program and applied in order, each recorded in zeko.schema_migrations.
#pragma once

#include <span>
#include <string_view>

#include "runtime/platform/pg_client.h"

namespace zeko::shipping {

struct Migration {
  int version = 0;
  std::string_view name;  // the file's name
  std::string_view sql;
};
// Every migration, lowest version first (made at build time from the folder).
std::span<const Migration> Migrations();
int LatestVersion();

// The version the server's schema is at: 0 when it has none yet; nullopt when it cannot be
// read (the connection failed).
std::optional<int> SchemaVersion(platform::pg::Connection& connection);
// Applies the migrations the server lacks, in one transaction under a lock, so that two
// registers starting at once do not both apply one. Denied when this role may not change the
// schema (a register's own role): head office migrates then.
platform::pg::Result Migrate(platform::pg::Connection& connection);

}  // namespace zeko::shipping
