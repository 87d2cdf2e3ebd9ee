/*
 * Runs SQL over a libpq connection and turns each outcome into a Result with a code and either
 * rows or an error text. open makes the connection; exec, script and copyIn then send through the
 * handle it owns. Take converts a single PGresult, and Drain reads a command's results to the end,
 * which libpq needs before the next command can start. AppendCopyField writes fields in the text
 * format of COPY, the form copyIn can send.
 */
#include "runtime/platform/pg_client.h"

#include <libpq-fe.h>

#include <array>
#include <cstring>
#include <utility>

namespace zeko::platform::pg {

// PQfinish is also due after a failed connect, so open can simply return and let this destructor
// release the PGconn.
struct Connection::Handle {
  PGconn* conn = nullptr;
  ~Handle() {
    if (conn != nullptr) PQfinish(conn);
  }
};

namespace {

struct ResultDeleter {
  void operator()(PGresult* r) const { PQclear(r); }
};
using Owned = std::unique_ptr<PGresult, ResultDeleter>;

// A broken connection outranks the SQLSTATE, since no further command can run on it. An empty
// state on a working connection ends as Failed.
Code CodeOf(std::string_view sqlstate, bool broken) {
  if (broken) return Code::Lost;
  if (sqlstate == "57014") return Code::Timeout;  // query_canceled: statement_timeout
  if (sqlstate == "42501") return Code::Denied;   // insufficient_privilege, RLS included
  // admin_shutdown, crash_shutdown, cannot_connect_now, connection exceptions
  if (sqlstate.starts_with("57P") || sqlstate.starts_with("08")) return Code::Lost;
  return Code::Failed;
}

std::string ErrorText(PGconn* conn) {
  std::string text = PQerrorMessage(conn);
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// Takes ownership of raw. Null, which libpq returns when it could not send or ran out of memory,
// counts as a fatal error whose text comes from the connection.
Result Take(PGconn* conn, PGresult* raw) {
  Owned r(raw);
  Result out;
  const ExecStatusType status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
    out.code = Code::Ok;
    const char* tuples = PQcmdTuples(r.get());
    // Commands that count no rows, such as CREATE TABLE, give an empty string here, on which
    // stoull would throw.
    out.affected = tuples != nullptr && *tuples != '\0' ? std::stoull(tuples) : 0;
    const int rows = PQntuples(r.get());
    const int cols = PQnfields(r.get());
    out.rows.reserve(static_cast<std::size_t>(rows));
    for (int i = 0; i < rows; ++i) {
      Row row;
      row.reserve(static_cast<std::size_t>(cols));
      for (int j = 0; j < cols; ++j) {
        // PQgetvalue returns an empty string for NULL too, so this test is what keeps the two
        // apart.
        if (PQgetisnull(r.get(), i, j)) {
          row.emplace_back(std::nullopt);
        } else {
          row.emplace_back(std::string(PQgetvalue(r.get(), i, j),
                                       static_cast<std::size_t>(PQgetlength(r.get(), i, j))));
        }
      }
      out.rows.push_back(std::move(row));
    }
    return out;
  }
  // Errors raised by libpq itself carry no SQLSTATE, so the field can be null.
  const char* state = r ? PQresultErrorField(r.get(), PG_DIAG_SQLSTATE) : nullptr;
  out.sqlstate = state != nullptr ? state : "";
  out.detail = r ? PQresultErrorMessage(r.get()) : ErrorText(conn);
  if (out.detail.empty()) out.detail = ErrorText(conn);
  while (!out.detail.empty() && out.detail.back() == '\n') out.detail.pop_back();
  out.code = CodeOf(out.sqlstate, PQstatus(conn) != CONNECTION_OK);
  return out;
}

// What remains of a command after its result: libpq wants every result read.
Result Drain(PGconn* conn) {
  Result last;
  last.code = Code::Ok;
  while (PGresult* r = PQgetResult(conn)) {
    Result one = Take(conn, r);
    // A later success never replaces an error: ok, error, ok reports the error. With no error, the
    // last result stands.
    if (!one.ok() || last.ok()) last = std::move(one);
  }
  // The connection can drop without leaving an error result, so its status is checked as well.
  if (PQstatus(conn) != CONNECTION_OK && last.ok()) {
    last.code = Code::Lost;
    last.detail = ErrorText(conn);
  }
  return last;
}

}  // namespace

Connection::Connection(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
// Defined here because unique_ptr needs the complete Handle to destroy it.
Connection::~Connection() = default;

// Blocks until connected or failed. On failure it returns nullptr and fills `failed`; on success
// `failed` is left untouched.
std::unique_ptr<Connection> Connection::open(const ConnectParams& p, Result& failed) {
  const std::string timeout = std::to_string(p.connectSeconds);
  // The bound for each statement, given to the server with the connection itself.
  const std::string options = "-c statement_timeout=" + std::to_string(p.statementMillis);
  // Keywords and values apart: nothing in a setting can add a keyword of its own.
  std::array<const char*, 16> keys{};
  // The fifteen keywords below and the closing null fill all 16 slots; another put needs larger
  // arrays.
  std::array<const char*, 16> values{};
  std::size_t n = 0;
  // Values must outlive the connect: the settings' own strings, or literals.
  auto put = [&](const char* key, const char* value) {
    // An empty setting is left out, so libpq falls back to its environment variables and defaults.
    if (*value == '\0') return;
    keys[n] = key;
    values[n] = value;
    ++n;
  };
  // In milliseconds, where connect_timeout takes seconds: 5 gives "5000" here and "5" there.
  const std::string userTimeout = std::to_string(p.connectSeconds * 1000);
  put("host", p.host.c_str());
  put("port", p.port.c_str());
  put("dbname", p.database.c_str());
  put("user", p.user.c_str());
  put("password", p.password.c_str());
  put("sslmode", p.sslmode.c_str());
  put("sslrootcert", p.sslrootcert.c_str());
  put("connect_timeout", timeout.c_str());
  put("options", options.c_str());
  put("application_name", p.application.c_str());
  // A network that stops answering ends the connection instead of hanging a send.
  put("keepalives_idle", "5");
  // By the keepalive settings alone, a silent peer is given up after about 5 + 3 × 2 = 11 seconds.
  put("keepalives_interval", "2");
  put("keepalives_count", "3");
  put("tcp_user_timeout", userTimeout.c_str());
  put("client_encoding", "UTF8");
  keys[n] = nullptr;
  values[n] = nullptr;
  auto handle = std::make_unique<Handle>();
  // The closing 0 keeps dbname a plain name; otherwise libpq would expand a connection string
  // found in it.
  handle->conn = PQconnectdbParams(keys.data(), values.data(), 0);
  if (handle->conn == nullptr) {
    failed = Result{};
    failed.code = Code::Unreachable;
    failed.detail = "out of memory";
    return nullptr;
  }
  if (PQstatus(handle->conn) != CONNECTION_OK) {
    failed = Result{};
    failed.detail = ErrorText(handle->conn);
    // libpq tells an answer that refused us apart only by whether a server took part.
    const bool answered = PQconnectionNeedsPassword(handle->conn) ||
                          PQconnectionUsedPassword(handle->conn) ||
                          failed.detail.find("FATAL") != std::string::npos;
    failed.code = answered ? Code::Refused : Code::Unreachable;
    return nullptr;
  }
  return std::unique_ptr<Connection>(new Connection(std::move(handle)));
}

// Values travel apart from the SQL as text for $1, $2 and so on, and an empty Value becomes NULL.
// The pointers refer to the caller's strings, which must last until the call returns. libpq
// accepts a single statement per call here.
Result Connection::exec(std::string_view sql, std::span<const Value> params) {
  std::vector<const char*> values;
  values.reserve(params.size());
  for (const Value& v : params) values.push_back(v ? v->c_str() : nullptr);
  const std::string text(sql);
  return Take(handle_->conn,
              PQexecParams(handle_->conn, text.c_str(), static_cast<int>(params.size()), nullptr,
                           values.data(), nullptr, nullptr, 0));
}

// Takes several statements separated by semicolons, which exec cannot. Without transaction
// commands of its own, the server runs the text as one transaction.
Result Connection::script(std::string_view sql) {
  const std::string text(sql);
  if (PQsendQuery(handle_->conn, text.c_str()) == 0) {
    Result r;
    r.code = broken() ? Code::Lost : Code::Failed;
    r.detail = ErrorText(handle_->conn);
    return r;
  }
  return Drain(handle_->conn);
}

Result Connection::copyIn(std::string_view copySql, std::string_view data) {
  PGconn* conn = handle_->conn;
  const std::string text(copySql);
  Owned start(PQexec(conn, text.c_str()));
  // release hands the result over to Take, so it is not cleared twice.
  if (!start || PQresultStatus(start.get()) != PGRES_COPY_IN) return Take(conn, start.release());
  start.reset();
  // In pieces, so that one COPY of a day never needs libpq to buffer it twice.
  constexpr std::size_t kPiece = 1u << 20;
  while (!data.empty()) {
    const std::string_view piece = data.substr(0, kPiece);
    if (PQputCopyData(conn, piece.data(), static_cast<int>(piece.size())) != 1) break;
    data.remove_prefix(piece.size());
  }
  // Data left over means a piece failed to send. The message then makes the server fail the COPY
  // instead of keeping the rows that did arrive.
  const char* failure = data.empty() ? nullptr : "send failed";
  if (PQputCopyEnd(conn, failure) != 1) {
    Result r;
    r.code = Code::Lost;
    r.detail = ErrorText(conn);
    return r;
  }
  // The server's verdict on the rows, such as a malformed value, arrives only now.
  return Drain(conn);
}

bool Connection::usesTls() const {
  return PQsslInUse(handle_->conn) == 1;
}

// Reports what libpq has already noticed and asks the server nothing, so a dropped connection may
// show only after a call has failed.
bool Connection::broken() const {
  return PQstatus(handle_->conn) != CONNECTION_OK;
}

// NULL is written as \N, while a value that itself holds \N gets its backslash doubled and stays
// text. Tabs and line ends are escaped because they separate fields and rows; the caller adds
// those separators.
void AppendCopyField(std::string& out, const Value& value) {
  if (!value) {
    out += "\\N";
    return;
  }
  for (const char c : *value) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
}

}  // namespace zeko::platform::pg
