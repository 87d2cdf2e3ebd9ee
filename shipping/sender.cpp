/*
 * Moves lines from the day files to the server in tries, each of which runs on one thread from
 * start to end. A try looks for changed files, gets a connection and a current schema, asks how
 * far the server has each file, then sends the rest in batches and the closes last. The worker
 * repeats tries with a wait between them. connection_, files_ and status_ are used without a lock,
 * so tryOnce() must not be called while the worker runs. Other threads see told_, a copy of
 * status_ made under mutex_, which also guards the listener and the stop and wake flags.
 */
#include "shipping/sender.h"

#include <algorithm>
#include <cstring>
#include <iostream>
#include <system_error>
#include <utility>

#include "record/close_file.h"
#include "record/day_file.h"
#include "shipping/migrations.h"
#include "shipping/rows.h"

namespace zeko::shipping {

namespace fs = std::filesystem;
using platform::pg::Code;
using platform::pg::Result;
using platform::pg::Value;

// The port and the TLS mode become text because libpq takes its parameters as strings.
platform::pg::ConnectParams ParamsOf(const ServerSettings& s) {
  platform::pg::ConnectParams p;
  p.host = s.host;
  p.port = std::to_string(s.port);
  p.database = s.database;
  p.user = s.user;
  p.password = s.password;
  p.sslmode = std::string(TlsModeName(s.tls));
  p.sslrootcert = s.ca;
  p.connectSeconds = s.timeoutSeconds;
  return p;
}

// The parts join in a fixed order: three waiting lines, a refusal and one conflict give " — 送信待ち 3
// 行 — 本部サーバーに接続を拒否されました — 送信後に変わった行 1 行". Offline and Failed add no words of their own, so with
// nothing waiting and no conflicts they read as "".
std::string SenderNote(const SenderStatus& s) {
  using State = SenderStatus::State;
  std::string note;
  if (s.waiting > 0) note = " — 送信待ち " + std::to_string(s.waiting) + " 行";
  switch (s.state) {
    case State::Refused:
      note += " — 本部サーバーに接続を拒否されました";
      break;
    case State::NoSchema:
      note += " — 本部サーバーの準備ができていません";
      break;
    case State::Starting:
    case State::UpToDate:
    case State::Offline:
    case State::Failed:
      break;
  }
  if (!s.conflicts.empty()) {
    note += " — 送信後に変わった行 " + std::to_string(s.conflicts.size()) + " 行";
  }
  return note;
}

Sender::Sender(SenderOptions options) : options_(std::move(options)) {}

// A std::thread destroyed while still joinable ends the program, so the worker is joined before
// the members go.
Sender::~Sender() {
  stop();
}

void Sender::start() {
  std::lock_guard lock(mutex_);
  // A second start() while the worker exists does nothing. After stop() the thread is no longer
  // joinable, so the sender can be started again.
  if (worker_.joinable()) return;
  stopping_ = false;
  worker_ = std::thread([this] { loop(); });
}

void Sender::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  // Joined without the lock, since the worker needs mutex_ to see stopping_. The flag is read
  // between tries, so this can last as long as the try under way. The worker cannot join itself,
  // so a listener must not call stop().
  if (worker_.joinable()) worker_.join();
}

void Sender::wake() {
  {
    std::lock_guard lock(mutex_);
    // The flag keeps a wake that arrives in the middle of a try: the loop finds it set when it
    // comes to wait, and after a good try goes round again at once.
    woken_ = true;
  }
  wake_.notify_all();
}

SenderStatus Sender::status() const {
  std::lock_guard lock(mutex_);
  return told_;
}

void Sender::setListener(std::function<void(const SenderStatus&)> listener) {
  std::lock_guard lock(mutex_);
  // A new listener is not told the present status, only the next change; status() gives the
  // present one.
  listener_ = std::move(listener);
}

void Sender::loop() {
  std::chrono::milliseconds backoff = options_.backoffFirst;
  for (;;) {
    const bool ok = tryOnce();
    const auto next = std::chrono::steady_clock::now() + (ok ? options_.idle : backoff);
    // With the default settings, failures in a row wait 1, 2, 4, 8, 16, 32 and then 60 seconds, as
    // 64 is cut to backoffMost. One good try sets the wait back to backoffFirst.
    backoff = ok ? options_.backoffFirst : std::min(backoff * 2, options_.backoffMost);
    for (;;) {
      std::unique_lock lock(mutex_);
      if (stopping_) return;
      // A new line shortens the wait only while the server answers; a failing server is not
      // asked again before its backoff ends, but the count of what waits still follows the
      // record at each idle step.
      const auto step = std::min(next, std::chrono::steady_clock::now() + options_.idle);
      wake_.wait_until(lock, step, [&] { return stopping_ || (ok && woken_); });
      if (stopping_) return;
      // The wait also ends at an idle step inside a longer backoff. With 8 s of backoff and 2 s of
      // idle, the worker recounts about every 2 s and tries again once the 8 s are over.
      const bool now = (ok && woken_) || std::chrono::steady_clock::now() >= next;
      // Dropping a wake during backoff loses no line: the wake carries no data, and scan() finds
      // the line by the file's new size or time.
      woken_ = false;
      if (now) break;
      // recount() ends in publish(), which takes mutex_ itself; holding it here would deadlock.
      lock.unlock();
      recount();
    }
  }
}

void Sender::recount() {
  scan();
  countWaiting();
  // Keeps the state and detail of the last try, as recounting says nothing new about the server.
  report(status_.state, status_.detail);
}

// While the server is away, the count of what waits is still kept up to date.
void Sender::countWaiting() {
  for (auto& [name, file] : files_) {
    // A count stays good until the file changes or the server's last number is asked again; both
    // clear `counted`. Without this, each idle step would read whole files again.
    if (!file.changed || file.counted) continue;
    file.counted = true;
    const record::DayRead day = record::ReadDay(file.path);
    file.waiting = 0;
    for (std::size_t i = 0; i < day.size(); ++i) {
      if (day.damaged(i)) continue;
      const std::optional<record::Line> line = record::ParseLine(day.text(i));
      // Until the server has been asked, serverLast is 0, so after a start without a connection
      // each readable line numbered from 1 counts as waiting.
      if (line && line->number > file.serverLast) ++file.waiting;
    }
  }
}

void Sender::report(SenderStatus::State state, std::string detail) {
  status_.state = state;
  status_.detail = std::move(detail);
  status_.waiting = 0;
  // Summed afresh over all known files, so a change to one file's count needs no matching change
  // to the total.
  for (const auto& [name, file] : files_) status_.waiting += file.waiting;
  publish();
}

void Sender::publish() {
  std::function<void(const SenderStatus&)> listener;
  SenderStatus now;
  {
    std::lock_guard lock(mutex_);
    // Several steps of one try may report the same thing; an equal status is not told twice.
    if (told_ == status_) return;
    told_ = status_;
    now = told_;
    listener = listener_;
  }
  // Called on a copy and outside the lock, so the listener may itself call status(), wake() or
  // setListener().
  if (listener) listener(now);
}

// Which day files there are, and which of them changed since they were last read.
bool Sender::scan() {
  bool any = false;
  for (const std::string& day : record::RecordedDays(options_.records)) {
    for (const fs::path& path : record::DayFiles(options_.records, day)) {
      std::error_code ec;
      const std::uint64_t size = fs::file_size(path, ec);
      // A file that went away after the folder was listed is passed over; what is known of it
      // stays in files_.
      if (ec) continue;
      const auto mtime = fs::last_write_time(path, ec);
      const std::u8string u8 = path.filename().u8string();
      // The name is kept as UTF-8 bytes, the form in which it is sent as the file column and
      // looked up again in the server's answer.
      const std::string name(u8.begin(), u8.end());
      FileState& file = files_[name];
      // An empty name marks an entry that operator[] has just made. It starts as changed, so a new
      // file is read even if its size is 0.
      if (file.name.empty()) {
        file.name = name;
        file.day = day;
        file.path = path;
      }
      // Size and time are noted before the file is read. A line added during or after the reading
      // makes them differ at the next scan, so it is picked up then.
      if (file.size != size || file.mtime != mtime) {
        file.size = size;
        file.mtime = mtime;
        file.changed = true;
        file.counted = false;
      }
      any = any || file.changed;
    }
  }
  std::error_code ec;
  const fs::path closes = options_.records / record::kCloseFileName;
  const std::uint64_t size = fs::file_size(closes, ec);
  // With no closes file there is nothing to compare, and closesChanged_ stays as it was.
  if (!ec) {
    const auto mtime = fs::last_write_time(closes, ec);
    if (size != closesSize_ || mtime != closesTime_) {
      closesSize_ = size;
      closesTime_ = mtime;
      closesChanged_ = true;
    }
  }
  return any;
}

bool Sender::connect() {
  // A connection is kept from one try to the next. The test sees only what the client already
  // knows; tryOnce() asks the server itself with a small query.
  if (connection_ && !connection_->broken()) return true;
  connection_.reset();
  Result failed;
  connection_ = platform::pg::Connection::open(options_.server, failed);
  if (!connection_) {
    report(
        failed.code == Code::Refused ? SenderStatus::State::Refused : SenderStatus::State::Offline,
        failed.detail);
    return false;
  }
  status_.tls = connection_->usesTls();
  // The staging table lives as long as the connection; its rows as long as a transaction.
  const Result staged = connection_->exec(
      "CREATE TEMP TABLE IF NOT EXISTS zeko_stage (LIKE zeko.lines INCLUDING DEFAULTS) "
      "ON COMMIT DELETE ROWS");
  // The staging table copies the shape of zeko.lines, so on a database without that table it
  // cannot be made. The schema is then created or brought up to date and the statement repeated.
  // When ensureSchema() returns false it has already reported why and dropped the connection.
  if (!staged.ok() && !ensureSchema()) return false;
  if (!staged.ok()) {
    const Result again = connection_->exec(
        "CREATE TEMP TABLE IF NOT EXISTS zeko_stage (LIKE zeko.lines INCLUDING DEFAULTS) "
        "ON COMMIT DELETE ROWS");
    if (!again.ok()) {
      report(SenderStatus::State::Failed, again.detail);
      connection_.reset();
      return false;
    }
  }
  return true;
}

bool Sender::ensureSchema() {
  const std::optional<int> version = SchemaVersion(*connection_);
  if (!version) {
    report(SenderStatus::State::Offline, "schema version unreadable");
    connection_.reset();
    return false;
  }
  if (*version >= LatestVersion()) return true;
  if (options_.migrate) {
    const Result migrated = Migrate(*connection_);
    if (migrated.ok()) return true;
    // A role that may not migrate is no failed statement: it falls through to NoSchema, as when
    // migration is switched off.
    if (migrated.code != Code::Denied) {
      report(SenderStatus::State::Failed, migrated.detail);
      connection_.reset();
      return false;
    }
  }
  report(SenderStatus::State::NoSchema, "schema at version " + std::to_string(*version));
  connection_.reset();
  return false;
}

bool Sender::tryOnce() {
  // Runs before connecting, so that the waiting count is right even when no server answers.
  scan();
  if (!connect()) {
    countWaiting();
    // connect() has already set the cause; reporting it again with the same state brings in the
    // new count.
    report(status_.state, status_.detail);
    return false;
  }
  // A connection kept from the last try may have died with a server restart since: one
  // fresh connection is tried before the try counts as failed.
  Result r = connection_->exec("SELECT 1");
  if (!r.ok()) {
    connection_.reset();
    if (!connect()) {
      countWaiting();
      report(status_.state, status_.detail);
      return false;
    }
  }
  // Needed on a good connection too: an older schema that already has zeko.lines lets connect()
  // succeed, and a kept connection may outlive a change on the server.
  if (!ensureSchema()) {
    countWaiting();
    report(status_.state, status_.detail);
    return false;
  }
  const std::string reg = std::to_string(options_.identity.number);
  {
    // The register's clock beside the server's: head office sees a clock that is off.
    const Value params[] = {options_.identity.shop, reg, record::TimeText(options_.clock())};
    // One row per register, overwritten at each try that gets this far, whether or not there are
    // lines to send.
    r = connection_->exec(
        "INSERT INTO zeko.register_contacts (shop, register_no, register_clock, server_clock) "
        "VALUES ($1, $2, $3, now()) ON CONFLICT (shop, register_no) DO UPDATE SET "
        "register_clock = excluded.register_clock, server_clock = excluded.server_clock",
        params);
    if (!r.ok()) {
      report(r.code == Code::Denied ? SenderStatus::State::Refused : SenderStatus::State::Failed,
             r.detail);
      connection_.reset();
      return false;
    }
  }
  // What the server holds of each changed file, in one question.
  std::string days = "{";
  for (const auto& [name, file] : files_) {
    // An unchanged file whose last number is known needs no question. For two days the text
    // becomes "{2026-12-01,2026-12-02}", a PostgreSQL array; a day named twice does no harm to
    // ANY.
    if (!file.changed && file.serverKnown) continue;
    if (days.size() > 1) days += ',';
    days += file.day;
  }
  days += '}';
  // More than the two braces: at least one day is in the list.
  if (days.size() > 2) {
    const Value params[] = {options_.identity.shop, reg, days};
    r = connection_->exec(
        "SELECT file, max(number) FROM zeko.lines WHERE shop = $1 AND register_no = $2 "
        "AND day = ANY($3::date[]) GROUP BY file",
        params);
    if (!r.ok()) {
      connection_.reset();
      countWaiting();
      report(SenderStatus::State::Failed, r.detail);
      return false;
    }
    for (auto& [name, file] : files_) {
      if (!file.changed && file.serverKnown) continue;
      // A file the server holds no line of gives no row in the answer, so each is set to 0 before
      // the rows are read.
      file.serverLast = 0;
      file.serverKnown = true;
      // The count depends on serverLast, so it is no longer good.
      file.counted = false;
    }
    for (const auto& row : r.rows) {
      auto it = files_.find(row[0].value_or(""));
      if (it != files_.end() && row[1]) it->second.serverLast = std::stoll(*row[1]);
    }
  }
  for (auto& [name, file] : files_) {
    if (!file.changed) continue;
    if (!sendFile(file)) {
      // sendFile() can fail inside an open transaction. Closing the connection makes the server
      // roll it back, and the next try starts on a new one.
      connection_.reset();
      countWaiting();
      report(status_.state, status_.detail);
      return false;
    }
  }
  if (closesChanged_ && !sendCloses()) {
    connection_.reset();
    report(status_.state, status_.detail);
    return false;
  }
  report(SenderStatus::State::UpToDate, {});
  return true;
}

void Sender::noteConflict(FileState& file, std::int64_t number, std::uint64_t serverHash,
                          std::uint64_t diskHash, std::string_view text) {
  const Conflict c{file.name, number};
  // Each file and number is reported once a run, even though a changed file has all its lines
  // compared again.
  if (std::find(status_.conflicts.begin(), status_.conflicts.end(), c) != status_.conflicts.end()) {
    return;
  }
  status_.conflicts.push_back(c);
  std::cerr << "zeko: 送信: 送信済みの行がディスク上で変わっています: " << file.name << " 番号 "
            << number << "（サーバーの行はそのままです）\n";
  const Value params[] = {options_.identity.shop,
                          std::to_string(options_.identity.number),
                          file.day,
                          file.name,
                          std::to_string(number),
                          std::to_string(HashValue(serverHash)),
                          std::to_string(HashValue(diskHash)),
                          std::string(text)};
  // A report that does not reach the server now is made again at the next run's check.
  connection_->exec(
      "INSERT INTO zeko.line_conflicts (shop, register_no, day, file, number, sent_hash, "
      "disk_hash, disk_text) VALUES ($1, $2, $3, $4, $5, $6, $7, $8) ON CONFLICT DO NOTHING",
      params);
}

bool Sender::sendFile(FileState& file) {
  const record::DayRead day = record::ReadDay(file.path);
  if (day.status != platform::Status::Ok) return true;  // gone or unreadable: next try
  const std::string reg = std::to_string(options_.identity.number);
  // The hashes of what the server holds, once a run for each file it holds lines of.
  if (file.serverLast > 0 && !file.hashesKnown) {
    const Value params[] = {options_.identity.shop, reg, file.day, file.name};
    const Result r = connection_->exec(
        "SELECT number, line_hash FROM zeko.lines WHERE shop = $1 AND register_no = $2 "
        "AND day = $3 AND file = $4",
        params);
    if (!r.ok()) {
      status_.state = SenderStatus::State::Failed;
      status_.detail = r.detail;
      return false;
    }
    file.sent.clear();
    for (const auto& row : r.rows) {
      if (!row[0] || !row[1]) continue;
      const std::int64_t value = std::stoll(*row[1]);
      std::uint64_t hash = 0;
      // The column comes back as a signed number while hashes are unsigned. Copying the bytes
      // keeps all 64 bits: -1 becomes 18446744073709551615.
      std::memcpy(&hash, &value, sizeof hash);
      file.sent[std::stoll(*row[0])] = hash;
    }
    file.hashesKnown = true;
  }
  // The lines to send: whole lines the server does not hold; a line still being written (no
  // line end yet) waits, as it may still become whole.
  struct ToSend {
    record::Line line;
    std::uint64_t hash;
  };
  std::vector<ToSend> lines;
  std::size_t damaged = 0;
  for (std::size_t i = 0; i < day.size(); ++i) {
    if (day.damaged(i)) {
      // A damaged last line without its line end is not counted. With 10 lines, a damaged tenth
      // counts only once its end is written; a damaged fourth counts at once.
      if (i + 1 < day.size() || day.lastLineEnded()) ++damaged;
      continue;
    }
    const std::string_view text = day.text(i);
    std::optional<record::Line> line = record::ParseLine(text);
    if (!line) continue;
    const std::uint64_t hash = LineHash(text);
    // Lines up to the server's last number are compared, not sent. This relies on numbers rising
    // through the file: batches go in file order, so the highest number held marks where an
    // interrupted try stopped.
    if (line->number <= file.serverLast) {
      const auto held = file.sent.find(line->number);
      if (held != file.sent.end() && held->second != hash) {
        noteConflict(file, line->number, held->second, hash, text);
      }
      continue;
    }
    lines.push_back({std::move(*line), hash});
  }
  status_.damaged = damaged;  // of the last file read; the window shows it for today
  // Told before the first batch, so a large backlog shows at once and then falls with each commit.
  file.waiting = lines.size();
  report(SenderStatus::State::UpToDate, {});

  const Place place{file.day, file.name};
  std::size_t batch = 0;
  // 12000 lines at 5000 a batch go as 5000, 5000 and 2000. batchLines must be above 0, or the loop
  // would not advance.
  for (std::size_t from = 0; from < lines.size(); from += options_.batchLines, ++batch) {
    const std::size_t to = std::min(lines.size(), from + options_.batchLines);
    std::string rows;
    rows.reserve((to - from) * 160);
    for (std::size_t i = from; i < to; ++i) {
      AppendLineRow(rows, options_.identity, place, lines[i].line, lines[i].hash);
    }
    // Sends no ROLLBACK, as the caller drops the connection on false.
    auto fail = [this](const Result& r) {
      status_.state =
          r.code == Code::Denied ? SenderStatus::State::Refused : SenderStatus::State::Failed;
      status_.detail = r.detail;
      return false;
    };
    Result r = connection_->exec("BEGIN");
    if (!r.ok()) return fail(r);
    const Value month[] = {file.day};
    r = connection_->exec("SELECT zeko.ensure_month($1::date)", month);
    if (!r.ok()) return fail(r);
    r = connection_->copyIn("COPY zeko_stage (" + std::string(LineColumns()) + ") FROM STDIN",
                            rows);
    if (!r.ok()) return fail(r);
    if (inBatch) inBatch(batch);
    r = connection_->exec("INSERT INTO zeko.lines (" + std::string(LineColumns()) + ") SELECT " +
                          std::string(LineColumns()) + " FROM zeko_stage ON CONFLICT DO NOTHING");
    if (!r.ok()) return fail(r);
    std::vector<std::pair<std::int64_t, std::uint64_t>> held;
    // Has to run before COMMIT, which empties the staging table the comparison reads.
    if (r.affected < to - from) {
      // Some keys were there already: from an earlier try that was cut off after its commit,
      // or a line that changed. The server's line stays; a different one is reported.
      const Result differ = connection_->exec(
          "SELECT s.number, l.line_hash FROM zeko_stage s JOIN zeko.lines l ON "
          "l.shop = s.shop AND l.register_no = s.register_no AND l.day = s.day AND "
          "l.file = s.file AND l.number = s.number WHERE l.line_hash <> s.line_hash");
      if (!differ.ok()) return fail(differ);
      for (const auto& row : differ.rows) {
        const std::int64_t value = std::stoll(row[1].value_or("0"));
        std::uint64_t hash = 0;
        std::memcpy(&hash, &value, sizeof hash);
        // Kept until after the commit: noteConflict() runs a statement of its own, and one that
        // failed inside the transaction would undo the whole batch.
        held.emplace_back(std::stoll(row[0].value_or("0")), hash);
      }
    }
    r = connection_->exec("COMMIT");
    if (!r.ok()) return fail(r);
    // Done after the commit, so that a batch rolled back is never taken as held by the server.
    for (std::size_t i = from; i < to; ++i) {
      file.sent[lines[i].line.number] = lines[i].hash;
      file.serverLast = std::max(file.serverLast, lines[i].line.number);
    }
    status_.sent += r.ok() ? to - from : 0;
    file.waiting = lines.size() - to;
    for (const auto& [number, hash] : held) {
      // Replaces the disk's hash, stored just above for the whole batch, with the one the server
      // really holds. The order matters: the other way round, the changed line would later pass as
      // equal.
      file.sent[number] = hash;
      const auto it = std::find_if(lines.begin() + static_cast<std::ptrdiff_t>(from),
                                   lines.begin() + static_cast<std::ptrdiff_t>(to),
                                   [n = number](const ToSend& s) { return s.line.number == n; });
      if (it != lines.end()) {
        noteConflict(file, number, hash, it->hash, record::FormatLine(it->line));
      }
    }
    report(SenderStatus::State::UpToDate, {});
  }
  // Reached after the last batch. A failure before it leaves the file marked, and the next try
  // goes on after the last number committed.
  file.changed = false;
  return true;
}

bool Sender::sendCloses() {
  const platform::ReadResult read =
      platform::ReadRegularFile(options_.records / record::kCloseFileName, record::kMaxFileBytes);
  if (read.status == platform::Status::NotFound) {
    // If the file appears later, scan() sees its size or time and sets the flag again.
    closesChanged_ = false;
    return true;
  }
  if (read.status != platform::Status::Ok) return true;  // tried again when it changes
  std::string rows;
  std::string_view bytes = read.bytes;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find("\r\n");
    // The rest is left for a later try: finishing the row changes the file's size, which marks it
    // as changed.
    if (end == std::string_view::npos) break;  // a row without its line end is no close
    std::string_view text = bytes.substr(0, end);
    bytes.remove_prefix(end + 2);
    // The mark is taken off before parsing and hashing, so neither the stored text nor its hash
    // depends on it.
    if (text.starts_with(record::kByteOrderMark)) text.remove_prefix(record::kByteOrderMark.size());
    const std::optional<record::CloseRow> row = record::ParseCloseRow(text);
    if (!row) continue;
    const Value fields[] = {options_.identity.shop, std::to_string(options_.identity.number),
                            std::to_string(row->number), std::string(text),
                            std::to_string(HashValue(LineHash(text)))};
    bool first = true;
    for (const Value& f : fields) {
      // COPY's text format: a tab between fields and a line feed after each row.
      if (!first) rows += '\t';
      first = false;
      platform::pg::AppendCopyField(rows, f);
    }
    rows += '\n';
  }
  auto fail = [this](const Result& r) {
    connection_->exec("ROLLBACK");
    status_.state = SenderStatus::State::Failed;
    status_.detail = r.detail;
    return false;
  };
  Result r = connection_->exec("BEGIN");
  if (!r.ok()) return fail(r);
  // Made when closes are first sent on a connection. Every row of the file is staged each time;
  // those whose key the server already has are left as they are by the insert.
  r = connection_->exec(
      "CREATE TEMP TABLE IF NOT EXISTS zeko_close_stage (LIKE zeko.closes INCLUDING DEFAULTS) "
      "ON COMMIT DELETE ROWS");
  if (!r.ok()) return fail(r);
  r = connection_->copyIn(
      "COPY zeko_close_stage (shop, register_no, number, row_text, row_hash) FROM STDIN", rows);
  if (!r.ok()) return fail(r);
  r = connection_->exec(
      "INSERT INTO zeko.closes (shop, register_no, number, row_text, row_hash) SELECT shop, "
      "register_no, number, row_text, row_hash FROM zeko_close_stage ON CONFLICT DO NOTHING");
  if (!r.ok()) return fail(r);
  r = connection_->exec("COMMIT");
  if (!r.ok()) return fail(r);
  // Cleared after the commit, so a failed try sends the whole file again.
  closesChanged_ = false;
  return true;
}

}  // namespace zeko::shipping
