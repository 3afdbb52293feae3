#pragma once
// A small RAII layer over SQLite for the project databases.
//
//   auto conn = TRY(db::Connection::open(projects / "tab.db"));   // flags 0x8046, FKs on, WAL
//   TRY(conn.exec("CREATE TABLE t (a TEXT); CREATE TABLE u (b INTEGER);"));
//   std::int64_t changed = TRY(conn.execute("UPDATE t SET a = ?1 WHERE a = ?2", "new", "old"));
//   std::string a = TRY(conn.query_value<std::string>("SELECT a FROM t WHERE rowid = ?1", 1));
//   auto rows = TRY(conn.query_rows("SELECT a, b FROM t, u", [](const db::Statement& r)
//       -> Result<Pair> { Pair p; p.a = TRY(r.get<std::string>(0)); p.b = TRY(r.get<std::int64_t>(1)); return p; }));
//   (Fill records field by field: g++ skips the destructors of members already built when a
//   TRY returns early out of a braced initialiser.)
//   TRY(conn.transaction([&]() -> Status { TRY(conn.execute(...)); return {}; }));
//
// Rules every caller can rely on:
// - SQL takes numbered parameters only (?1, ?2, …); `bind(n, v)` binds ?n. A failed bind is
//   kept and reported by the next step, so binds chain.
// - Column reads are strict: `get<T>(i)` checks the stored type before converting and fails
//   with "Invalid column type Text at index: 0, name: value" (found type, index, name).
//   std::optional<T> also accepts NULL; double also accepts an INTEGER.
// - Errors are the engine's own message (sqlite3_errmsg); a single-row read that finds no row
//   fails with "Query returned no rows".
// - A Connection is used by one thread at a time (it is opened without SQLite's own mutex);
//   the caller's lock serialises it.
#include <sqlite3.h>

#include <concepts>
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
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "util/result.hpp"
#include "util/scope_exit.hpp"

namespace tes::db {

// The fixed error text of a single-row read that finds no row.
inline constexpr std::string_view kNoRows = "Query returned no rows";

// Read-write, create, URI file names, no per-connection mutex.
inline constexpr int kOpenFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
static_assert(kOpenFlags == 0x8046);

// A BLOB parameter (bytes are copied when bound).
struct Blob {
  std::span<const std::uint8_t> bytes;
};

namespace detail {
template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};
template <class T>
struct is_result : std::false_type {};
template <class T>
struct is_result<Result<T>> : std::true_type {};
struct StmtDeleter {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
struct DbDeleter {
  void operator()(sqlite3* d) const { sqlite3_close_v2(d); }
};
}  // namespace detail

// One prepared statement. Bind ?n with bind(n, value), step, read columns of the current row.
class Statement {
 public:
  Statement() = default;
  explicit Statement(sqlite3_stmt* stmt) : stmt_(stmt) {}

  Statement& bind(int index, std::nullptr_t);
  Statement& bind(int index, bool value);
  Statement& bind(int index, double value);
  Statement& bind(int index, std::string_view value);
  Statement& bind(int index, const std::string& value) { return bind(index, std::string_view(value)); }
  Statement& bind(int index, const char* value) { return bind(index, std::string_view(value)); }
  Statement& bind(int index, Blob value);
  template <std::integral T>
    requires(!std::same_as<T, bool>)
  Statement& bind(int index, T value) {
    if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(std::int64_t)) {
      if (value > static_cast<T>(INT64_MAX)) return bind_error("integer out of range for a parameter");
    }
    return bind_int64(index, static_cast<std::int64_t>(value));
  }
  template <class T>
  Statement& bind(int index, const std::optional<T>& value) {
    return value ? bind(index, *value) : bind(index, nullptr);
  }
  // Binds the values to ?1, ?2, … in order.
  template <class... A>
  Statement& bind_all(const A&... values) {
    int n = 0;
    (bind(++n, values), ...);
    return *this;
  }

  // The first failed bind since the last reset, as the next step would report it.
  Status bind_status() const {
    if (bind_error_) return fail(*bind_error_);
    return {};
  }

  // Fails with "Wrong number of parameters passed to query. Got {given}, needed {n}" unless
  // the statement takes exactly `given` parameters (n is its highest ?n).
  Status expect_parameter_count(int given) const;

  // Advances: true when a row is ready to read, false when the statement is done.
  Result<bool> step();
  // Steps to the end, ignoring rows; answers the number of rows changed.
  Result<std::int64_t> run();
  // Makes the statement ready to run again; clears the bindings too.
  void reset();

  // Strict reads of the current row's columns (0-based).
  template <class T>
  Result<T> get(int column) const;

  int column_count() const { return sqlite3_column_count(stmt_.get()); }
  std::string column_name(int column) const;
  // The stored type of a column of the current row: SQLITE_INTEGER, _FLOAT, _TEXT, _BLOB, _NULL.
  int column_type(int column) const { return sqlite3_column_type(stmt_.get(), column); }
  // A column of the current row as one value, whose type and content are read from it
  // without a call on the statement for each (valid until the statement steps or resets);
  // null for a column the row does not have.
  sqlite3_value* value_at(int column) const {
    return column >= 0 && column < column_count() ? sqlite3_column_value(stmt_.get(), column) : nullptr;
  }

  sqlite3_stmt* handle() const { return stmt_.get(); }

 private:
  Statement& bind_int64(int index, std::int64_t value);
  Statement& bind_result(int rc);
  Statement& bind_error(std::string message);
  std::string engine_message() const;
  // The column's value once its stored type is one of `accepted`, else the strict-read error.
  // Its type, content and length are then read from the value rather than by a statement call
  // each (connections are opened without a mutex, so the value needs no protection).
  Result<sqlite3_value*> typed_value(int column, std::initializer_list<int> accepted) const {
    if (sqlite3_value* value = value_at(column)) {
      const int type = sqlite3_value_type(value);
      for (int ok : accepted)
        if (type == ok) return value;
    }
    return type_error(column);
  }
  std::unexpected<std::string> type_error(int column) const;
  Result<std::int64_t> read_int64(int column) const {
    return sqlite3_value_int64(TRY(typed_value(column, {SQLITE_INTEGER})));
  }
  Result<double> read_double(int column) const {
    return sqlite3_value_double(TRY(typed_value(column, {SQLITE_FLOAT, SQLITE_INTEGER})));
  }
  // The stored text, valid until the statement steps or resets.
  Result<std::string_view> read_text(int column) const {
    sqlite3_value* value = TRY(typed_value(column, {SQLITE_TEXT}));
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return std::string_view(text ? text : "", static_cast<std::size_t>(sqlite3_value_bytes(value)));
  }
  Result<std::vector<std::uint8_t>> read_blob(int column) const;
  // The stored bytes, valid until the statement steps or resets.
  Result<std::span<const std::uint8_t>> read_blob_view(int column) const;

  std::unique_ptr<sqlite3_stmt, detail::StmtDeleter> stmt_;
  std::optional<std::string> bind_error_;
};

template <class T>
Result<T> Statement::get(int column) const {
  if constexpr (detail::is_optional<T>::value) {
    if (column_type(column) == SQLITE_NULL) return T{};
    return T{TRY(get<typename T::value_type>(column))};
  } else if constexpr (std::same_as<T, std::string>) {
    return std::string(TRY(read_text(column)));
  } else if constexpr (std::same_as<T, std::string_view>) {
    return read_text(column);
  } else if constexpr (std::same_as<T, bool>) {
    return TRY(read_int64(column)) != 0;
  } else if constexpr (std::same_as<T, double>) {
    return read_double(column);
  } else if constexpr (std::same_as<T, std::vector<std::uint8_t>>) {
    return read_blob(column);
  } else if constexpr (std::same_as<T, std::span<const std::uint8_t>>) {
    return read_blob_view(column);
  } else if constexpr (std::integral<T>) {
    std::int64_t v = TRY(read_int64(column));
    if (!std::in_range<T>(v))
      return fail("Integer " + std::to_string(v) + " out of range at index " + std::to_string(column));
    return static_cast<T>(v);
  } else {
    static_assert(sizeof(T) == 0, "unsupported column type");
  }
}

// What moves on when a database's content may have changed: the rows written through one
// connection, its own commits and those of other connections. Two equal stamps of one
// connection mean its content read the same at both times.
struct ContentStamp {
  std::int64_t own_changes = 0;
  unsigned own_commits = 0;
  std::int64_t other_commits = 0;
  friend bool operator==(const ContentStamp&, const ContentStamp&) = default;
};

// One open database. Movable; closing happens when it is destroyed.
class Connection {
 public:
  // Opens (creating when missing) with kOpenFlags, turns foreign keys on and the WAL journal
  // on. A path holding a NUL byte is refused before any system call.
  static Result<Connection> open(const std::filesystem::path& path, int flags = kOpenFlags);

  // Runs a text of one or more statements, each stepped to the end; rows are ignored. The
  // first failing statement ends the run with its error; the ones before it stay applied.
  Status exec(std::string_view sql);

  Result<Statement> prepare(std::string_view sql);
  // A statement kept in this connection's cache, reset and with cleared bindings; valid until
  // the connection is destroyed. Do not hold two uses of the same text at once.
  Result<Statement*> prepare_cached(std::string_view sql);

  // Prepares, binds ?1… to the values, runs; answers the number of rows changed.
  template <class... A>
  Result<std::int64_t> execute(std::string_view sql, const A&... params) {
    Statement stmt = TRY(prepare(sql));
    stmt.bind_all(params...);
    return stmt.run();
  }

  // The first row mapped by `read` (Statement const& -> Result<R>), or "Query returned no rows";
  // as many values as the statement has parameters, or the wrong-count error.
  template <class F, class... A>
  auto query_row(std::string_view sql, F&& read, const A&... params) -> std::invoke_result_t<F, const Statement&> {
    Statement stmt = TRY(prepare(sql));
    TRY(stmt.expect_parameter_count(static_cast<int>(sizeof...(A))));
    stmt.bind_all(params...);
    if (!TRY(stmt.step())) return fail(std::string(kNoRows));
    return read(static_cast<const Statement&>(stmt));
  }

  // Column 0 of the first row, read strictly as T.
  template <class T, class... A>
  Result<T> query_value(std::string_view sql, const A&... params) {
    return query_row(sql, [](const Statement& r) { return r.get<T>(0); }, params...);
  }

  // Every row mapped by `read` (Statement const& -> Result<R>); the first failure ends it.
  template <class F, class... A>
  auto query_rows(std::string_view sql, F&& read, const A&... params)
      -> Result<std::vector<typename std::invoke_result_t<F, const Statement&>::value_type>> {
    using R = typename std::invoke_result_t<F, const Statement&>::value_type;
    Statement stmt = TRY(prepare(sql));
    stmt.bind_all(params...);
    std::vector<R> out;
    while (TRY(stmt.step())) out.push_back(TRY(read(static_cast<const Statement&>(stmt))));
    return out;
  }

  // "BEGIN", the body, "COMMIT"; "ROLLBACK" when the body fails (or throws). A COMMIT that
  // fails and leaves the transaction open is rolled back, and its error is returned.
  template <class F>
  auto transaction(F&& body) -> std::invoke_result_t<F> {
    using R = std::invoke_result_t<F>;
    static_assert(detail::is_result<R>::value, "the body answers a Result");
    TRY(exec("BEGIN"));
    ScopeExit rollback([this] {
      if (in_transaction()) (void)exec("ROLLBACK");
    });
    R out = body();
    if (!out) return out;
    if (Status committed = exec("COMMIT"); !committed) return fail(committed.error());
    rollback.release();
    return out;
  }

  // True while an explicit transaction is open.
  bool in_transaction() const { return db_ && sqlite3_get_autocommit(db_.get()) == 0; }
  std::int64_t changes() const { return sqlite3_changes64(db_.get()); }
  // Absent when it cannot be read.
  std::optional<ContentStamp> content_stamp();
  std::string error_message() const;
  sqlite3* handle() const { return db_.get(); }

 private:
  explicit Connection(sqlite3* db) : db_(db) {}

  // Member order matters: cached statements are finalised before the handle closes.
  std::unique_ptr<sqlite3, detail::DbDeleter> db_;
  std::unordered_map<std::string, std::unique_ptr<Statement>> cache_;
};

}  // namespace tes::db
