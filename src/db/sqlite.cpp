/*
 * Wraps the SQLite C calls so that failures come back as results carrying the engine's message and
 * handles are released by their owners. A connection compiles text into statements; a statement is
 * bound, stepped and read, and run() drives it to the end. Bind failures are held in the statement
 * until the next step, while column reads check the stored type first.
 */
#include "db/sqlite.hpp"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "util/result.hpp"

namespace tes::db {

namespace {

const char* type_name(int type) {
  switch (type) {
    case SQLITE_INTEGER:
      return "Integer";
    case SQLITE_FLOAT:
      return "Real";
    case SQLITE_TEXT:
      return "Text";
    case SQLITE_BLOB:
      return "Blob";
    default:
      return "Null";
  }
}

}  // namespace

// ---- Statement ----

std::string Statement::engine_message() const { return sqlite3_errmsg(sqlite3_db_handle(stmt_.get())); }

// Keeps the first failure and copies its message at once, because a later call on the connection
// can replace the engine's text.
Statement& Statement::bind_result(int rc) {
  if (rc != SQLITE_OK && !bind_error_) bind_error_ = engine_message();
  return *this;
}

// Takes failures found before the engine is called, such as an unsigned value above INT64_MAX.
Statement& Statement::bind_error(std::string message) {
  if (!bind_error_) bind_error_ = std::move(message);
  return *this;
}

Statement& Statement::bind(int index, std::nullptr_t) { return bind_result(sqlite3_bind_null(stmt_.get(), index)); }

Statement& Statement::bind(int index, bool value) { return bind_int64(index, value ? 1 : 0); }

Statement& Statement::bind_int64(int index, std::int64_t value) {
  return bind_result(sqlite3_bind_int64(stmt_.get(), index, value));
}

Statement& Statement::bind(int index, double value) {
  return bind_result(sqlite3_bind_double(stmt_.get(), index, value));
}

// SQLITE_TRANSIENT makes the engine copy the text, so the caller's string may go away before the
// step.
Statement& Statement::bind(int index, std::string_view value) {
  return bind_result(
      sqlite3_bind_text64(stmt_.get(), index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
}

Statement& Statement::bind(int index, Blob value) {
  // The engine binds NULL for a null pointer: an empty blob still needs one that is not null.
  static constexpr std::uint8_t kNoBytes = 0;
  const std::uint8_t* bytes = value.bytes.empty() ? &kNoBytes : value.bytes.data();
  return bind_result(sqlite3_bind_blob64(stmt_.get(), index, bytes, value.bytes.size(), SQLITE_TRANSIENT));
}

Status Statement::expect_parameter_count(int given) const {
  const int needed = sqlite3_bind_parameter_count(stmt_.get());
  if (given != needed)
    return fail("Wrong number of parameters passed to query. Got " + std::to_string(given) + ", needed " +
                std::to_string(needed));
  return {};
}

Result<bool> Statement::step() {
  // After a failed bind the statement is not executed, since the parameter would otherwise count
  // as NULL.
  if (bind_error_) return fail(*bind_error_);
  int rc = sqlite3_step(stmt_.get());
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // The message is copied before the reset, which ends the failed execution and lets the statement
  // be stepped again with its bindings kept.
  std::string message = engine_message();
  sqlite3_reset(stmt_.get());
  return fail(std::move(message));
}

Result<std::int64_t> Statement::run() {
  while (TRY(step())) {}
  // The engine counts the last INSERT, UPDATE or DELETE completed on the connection, so after a
  // SELECT or CREATE TABLE this is the count of an earlier statement.
  return sqlite3_changes64(sqlite3_db_handle(stmt_.get()));
}

void Statement::reset() {
  // The returned code only repeats the last step's error, so it is dropped. Bindings survive this
  // call and need the separate clear.
  sqlite3_reset(stmt_.get());
  sqlite3_clear_bindings(stmt_.get());
  bind_error_.reset();
}

std::string Statement::column_name(int column) const {
  const char* name = sqlite3_column_name(stmt_.get(), column);
  return name ? name : "";
}

std::unexpected<std::string> Statement::type_error(int column) const {
  sqlite3_value* value = value_at(column);
  if (!value) return fail("Invalid column index: " + std::to_string(column));
  return fail(std::string("Invalid column type ") + type_name(sqlite3_value_type(value)) +
              " at index: " + std::to_string(column) + ", name: " + column_name(column));
}

Result<std::vector<std::uint8_t>> Statement::read_blob(int column) const {
  const std::span<const std::uint8_t> bytes = TRY(read_blob_view(column));
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

Result<std::span<const std::uint8_t>> Statement::read_blob_view(int column) const {
  sqlite3_value* value = TRY(typed_value(column, {SQLITE_BLOB}));
  auto* bytes = static_cast<const std::uint8_t*>(sqlite3_value_blob(value));
  int size = sqlite3_value_bytes(value);
  // The engine gives a null pointer for a blob of length zero; a NULL column has already failed
  // the type check.
  if (!bytes) return std::span<const std::uint8_t>{};
  return std::span<const std::uint8_t>(bytes, static_cast<std::size_t>(size));
}

// ---- Connection ----

std::optional<ContentStamp> Connection::content_stamp() {
  ContentStamp stamp{.own_changes = sqlite3_total_changes64(db_.get())};
  // The pragma reads, and a read is where the connection learns of other connections' commits.
  auto others = query_value<std::int64_t>("PRAGMA data_version");
  if (!others) return std::nullopt;
  stamp.other_commits = *others;
  if (sqlite3_file_control(db_.get(), "main", SQLITE_FCNTL_DATA_VERSION, &stamp.own_commits) != SQLITE_OK)
    return std::nullopt;
  return stamp;
}

Result<Connection> Connection::open(const std::filesystem::path& path, int flags) {
  const std::string& native = path.native();
  // The engine reads the path as a C string and would open the shorter name before the NUL.
  if (native.find('\0') != std::string::npos) return fail("path contains a NUL byte");
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(native.c_str(), &raw, flags, nullptr);
  // A failed open usually still yields a handle, which must be closed; owning it before the check
  // covers both outcomes. Without a handle, only the code can supply the message.
  Connection conn(raw);
  if (rc != SQLITE_OK) return fail(raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));
  // A batch of many records stays in the page cache until its commit instead of spilling pages to the
  // log file mid-transaction, and the change log's temporary table lives in memory.
  TRY(conn.exec(
      "PRAGMA foreign_keys=ON; PRAGMA journal_mode=WAL; PRAGMA cache_size=-65536; PRAGMA temp_store=MEMORY;"));
  return conn;
}

std::string Connection::error_message() const { return sqlite3_errmsg(db_.get()); }

Result<Statement> Connection::prepare(std::string_view sql) {
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(db_.get(), sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(raw);
    return fail(error_message());
  }
  // Blank or comment-only text compiles without an error but gives no statement.
  if (!raw) return fail("not a statement: the text holds no SQL");
  return Statement(raw);
}

Result<Statement*> Connection::prepare_cached(std::string_view sql) {
  auto found = cache_.find(std::string(sql));
  if (found != cache_.end()) {
    // Clears the bindings and any half-read rows of the previous use.
    found->second->reset();
    return found->second.get();
  }
  auto stmt = std::make_unique<Statement>(TRY(prepare(sql)));
  Statement* out = stmt.get();
  // Entries are not evicted, so values belong in parameters rather than in the text, where each
  // would add another statement.
  cache_.emplace(std::string(sql), std::move(stmt));
  return out;
}

Status Connection::exec(std::string_view sql) {
  const char* next = sql.data();
  const char* end = sql.data() + sql.size();
  while (next < end) {
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    // Each statement is compiled only after the one before it has run, so it can use a table that
    // was just created.
    int rc = sqlite3_prepare_v2(db_.get(), next, static_cast<int>(end - next), &raw, &tail);
    if (rc != SQLITE_OK) {
      sqlite3_finalize(raw);
      return fail(error_message());
    }
    next = tail ? tail : end;
    if (!raw) continue;  // blanks or a comment
    Statement stmt(raw);
    TRY(stmt.run());
  }
  return {};
}

}  // namespace tes::db
