// The sender: ships the register's record to head office's server, off the UI thread.
//
// The day files stay the register's own record and are its outbox: the sender keeps nothing of
// its own that the record does not hold. Each try asks the server for the last 番号 it holds per
// (shop, register, day, file) and sends the lines after it in batches, each in one transaction
// (COPY into a staging table, then one INSERT ... ON CONFLICT DO NOTHING on the line's key), so
// a try cut off at any point, or repeated, leaves each line on the server exactly once.
//
// A line already sent that reads differently on disk (its hash) is reported, to the server's
// zeko.line_conflicts and in the status, and never sent over the one the server holds.
//
// Each try is bounded: the connection by its timeout, each statement by the server's statement
// timeout. After a failed try the next waits longer (backoff), up to a minute.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "record/clock.h"
#include "runtime/platform/pg_client.h"
#include "settings/register_identity.h"

namespace zeko::shipping {

// The connection's parameters for the settings: the password goes to libpq and nowhere else.
platform::pg::ConnectParams ParamsOf(const ServerSettings& settings);

struct Conflict {
  std::string file;
  std::int64_t number = 0;
  friend bool operator==(const Conflict&, const Conflict&) = default;
};

struct SenderStatus {
  enum class State {
    Starting,  // no try finished yet
    UpToDate,  // the server holds every line on disk
    Offline,   // the server did not answer; the lines wait
    Refused,   // the server would not let this register in (settings, role)
    NoSchema,  // the server's schema is older than this zeko and this role may not migrate it
    Failed,    // a statement failed; tried again later
  };
  State state = State::Starting;
  std::size_t waiting = 0;  // lines on disk the server is not known to hold
  std::size_t sent = 0;     // lines this run sent
  std::vector<Conflict> conflicts;
  std::size_t damaged = 0;  // lines of the record that read as no line, never sent
  bool tls = false;
  std::string detail;  // the last failure's words for the log; never the password
  friend bool operator==(const SenderStatus&, const SenderStatus&) = default;
};

// " — 送信待ち 3 行", or what keeps the lines from the server; "" when all is sent.
std::string SenderNote(const SenderStatus& status);

struct SenderOptions {
  RegisterIdentity identity;
  platform::pg::ConnectParams server;
  std::filesystem::path records;  // the records folder
  std::size_t batchLines = 5000;
  std::chrono::milliseconds idle{2000};  // between tries while all is well
  std::chrono::milliseconds backoffFirst{1000};
  std::chrono::milliseconds backoffMost{60000};
  record::Clock clock = record::SystemNow;
  bool migrate = true;  // bring an older schema up to date when this role may
};

class Sender {
 public:
  explicit Sender(SenderOptions options);
  ~Sender();  // stops the worker
  Sender(const Sender&) = delete;
  Sender& operator=(const Sender&) = delete;

  // Starts the worker thread; tries at once, then after each idle time or backoff.
  void start();
  void stop();
  // A line was written: try soon, unless the server failed just now (backoff holds).
  void wake();

  SenderStatus status() const;
  // Told on the worker's thread after each try that changed the status.
  void setListener(std::function<void(const SenderStatus&)> listener);

  // One try on the caller's thread (the worker's loop, tests, the benchmark). True when the
  // server holds every line afterwards.
  bool tryOnce();

  // Tests: called inside each batch's transaction, after its rows are staged and before they
  // are inserted and committed.
  std::function<void(std::size_t batch)> inBatch;

 private:
  struct FileState {
    std::string day, name;
    std::filesystem::path path;
    std::uint64_t size = 0;
    std::filesystem::file_time_type mtime{};
    bool changed = true;          // since the last try that read it
    bool counted = false;         // `waiting` counted at this size, time and serverLast
    std::int64_t serverLast = 0;  // the last number the server holds (0: none)
    bool serverKnown = false;     // serverLast came from the server in this run
    std::size_t waiting = 0;
    std::map<std::int64_t, std::uint64_t> sent;  // number -> hash of what the server holds
    bool hashesKnown = false;
  };
  bool scan();
  void recount();
  void countWaiting();
  bool connect();
  bool ensureSchema();
  bool sendFile(FileState& file);
  bool sendCloses();
  void report(SenderStatus::State state, std::string detail);
  void publish();
  void loop();
  void noteConflict(FileState& file, std::int64_t number, std::uint64_t serverHash,
                    std::uint64_t diskHash, std::string_view text);

  SenderOptions options_;
  std::unique_ptr<platform::pg::Connection> connection_;
  std::map<std::string, FileState> files_;  // by file name: days in order
  std::uint64_t closesSize_ = 0;
  std::filesystem::file_time_type closesTime_{};
  bool closesChanged_ = true;

  mutable std::mutex mutex_;
  SenderStatus status_;
  SenderStatus told_;
  std::function<void(const SenderStatus&)> listener_;
  std::condition_variable wake_;
  bool stopping_ = false;
  bool woken_ = false;
  std::thread worker_;
};

}  // namespace zeko::shipping
