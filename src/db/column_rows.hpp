#pragma once
// SQL from a record's column table (records/columns.hpp): the column lists with their
// numbered parameters, the strict read of a row and the binds of a record.
//
//   select(kNodeLinkColumns, "node_links", "WHERE node_id = ?1")
//       SELECT id, node_id, url, label FROM node_links WHERE node_id = ?1
//   insert(kNodeLinkColumns, "INSERT OR REPLACE INTO node_links")
//       INSERT OR REPLACE INTO node_links (id, node_id, url, label) VALUES (?1, ?2, ?3, ?4)
//   update(kParamValueColumns, "UPDATE node_param_values", set_mask, key_mask)
//       UPDATE node_param_values SET value = ?3, … WHERE node_id = ?1 AND param_def_id = ?2
//   read_row(kNodeLinkColumns, row)        the record from a row of that SELECT
//   bind_row(kNodeLinkColumns, stmt, link) the members to ?1 … ?4; answers 5
//
// Reads are strict (db/sqlite.hpp): a text column needs TEXT in valid UTF-8 and fails with
// "Conversion error from type Text at index: 2, invalid utf-8 sequence of 1 bytes from index
// 0" otherwise, the other kinds fail as `get<T>` does ("Invalid column type Text at index: 0, name: value"). Every mask
// and list keeps the table's order.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "db/sqlite.hpp"
#include "json/reader.hpp"
#include "records/columns.hpp"
#include "records/field_table.hpp"
#include "util/result.hpp"
#include "util/utf8.hpp"

namespace tes::db {

using records::ColumnMask;

// A required text column as stored (valid until the row moves on): TEXT holding valid
// UTF-8; anything else fails the row.
inline Result<std::string_view> text_view_at(const Statement& row, int column) {
  std::string_view text = TRY(row.get<std::string_view>(column));
  if (auto error = utf8_error(text))
    return fail("Conversion error from type Text at index: " + std::to_string(column) + ", " + *error);
  return text;
}

// The same as a string of its own.
inline Result<std::string> text_at(const Statement& row, int column) {
  return std::string(TRY(text_view_at(row, column)));
}

// An optional text column: NULL is absent, otherwise as `text_at`.
inline Result<std::optional<std::string>> opt_text_at(const Statement& row, int column) {
  if (row.column_type(column) == SQLITE_NULL) return std::optional<std::string>{};
  return std::optional<std::string>(TRY(text_at(row, column)));
}

// Hands every readable row of a prepared, bound statement, mapped by `read`, to `take` as it
// is read (`take` may move from it); an unreadable row is left out and a failing step ends
// the rows.
template <class F, class G>
void each_readable_row(Statement& stmt, F&& read, G&& take) {
  while (true) {
    auto more = stmt.step();
    if (!more || !*more) break;
    if (auto item = read(static_cast<const Statement&>(stmt))) take(*item);
  }
}

// Every readable row as `each_readable_row` reads them, in a list with room for `expected`.
template <class F>
auto readable_rows(Statement& stmt, F&& read, std::size_t expected = 0) {
  std::vector<typename std::invoke_result_t<F, const Statement&>::value_type> out;
  out.reserve(expected);
  each_readable_row(stmt, read, [&out](auto& item) { out.push_back(std::move(item)); });
  return out;
}

// The number of rows of a fixed table of the system, as room to reserve; 0 when unknown.
inline std::size_t row_count(Connection& conn, std::string_view table) {
  auto count = conn.query_value<std::int64_t>("SELECT count(*) FROM " + std::string(table));
  return count && *count > 0 ? static_cast<std::size_t>(*count) : 0;
}

namespace detail {

template <class T>
struct optional_of {
  using type = void;
};
template <class T>
struct optional_of<std::optional<T>> {
  using type = T;
};

template <class C>
Status read_column(const Statement& row, int index, const C& column, typename C::record_type& record) {
  using T = typename C::member_type;
  T& out = record.*column.member;
  if constexpr (C::kind == records::ColumnKind::Json) {
    std::optional<std::string_view> text;
    if (row.column_type(index) != SQLITE_NULL) text = TRY(text_view_at(row, index));
    if constexpr (std::is_void_v<typename optional_of<T>::type>) {
      // A plain list of strings (the usual tags) is read over the record's own room.
      if constexpr (std::is_same_v<T, std::vector<std::string>>)
        if (text && json::read_plain_string_array(*text, out)) return {};
      out = T{};
      if (text)
        if (auto value = records::decode_json<T>(*text)) out = std::move(*value);
    } else {
      out.reset();
      if (text)
        if (auto value = records::decode_json<typename optional_of<T>::type>(*text)) out = std::move(*value);
    }
  } else if constexpr (std::is_same_v<T, std::string>) {
    // Assigned in place: a record read again for each row keeps its strings' room.
    out.assign(TRY(text_view_at(row, index)));
  } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
    if (row.column_type(index) == SQLITE_NULL) {
      out.reset();
    } else {
      std::string_view text = TRY(text_view_at(row, index));
      if (out) out->assign(text);
      else out.emplace(text);
    }
  } else {
    out = TRY(row.get<T>(index));
  }
  return {};
}

template <class C>
void bind_column(Statement& stmt, int index, const C& column, const typename C::record_type& record) {
  using T = typename C::member_type;
  const T& value = record.*column.member;
  if constexpr (C::kind == records::ColumnKind::Json) {
    if constexpr (std::is_void_v<typename optional_of<T>::type>) {
      stmt.bind(index, records::to_text(value));
    } else if (value) {
      stmt.bind(index, records::to_text(*value));
    } else {
      stmt.bind(index, nullptr);
    }
  } else {
    stmt.bind(index, value);
  }
}

constexpr bool in_mask(ColumnMask mask, std::size_t k) { return (mask >> k) & 1; }

constexpr int count(ColumnMask mask) {
  int n = 0;
  for (; mask != 0; mask &= mask - 1) ++n;
  return n;
}

// "?first, ?first+1, …", `count` of them.
inline std::string parameters(int first, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += (i ? ", ?" : "?") + std::to_string(first + i);
  return out;
}

// The masked names joined by ", ", each after `qualifier` and a dot when there is one.
template <class Table>
std::string names_of(const Table& table, ColumnMask mask, std::string_view qualifier) {
  std::string out;
  table.each([&](const auto& c, std::size_t k) {
    if (!in_mask(mask, k)) return;
    if (!out.empty()) out += ", ";
    if (!qualifier.empty()) out.append(qualifier).append(".");
    out += c.name;
  });
  return out;
}

// "a = ?n, b = ?n+1" pairs of the masked columns joined by `separator`, numbered on from `next`.
template <class Table>
std::string assignments(const Table& table, ColumnMask mask, int& next, std::string_view separator) {
  std::string out;
  table.each([&](const auto& c, std::size_t k) {
    if (!in_mask(mask, k)) return;
    if (!out.empty()) out += separator;
    out += c.name;
    out += " = ?" + std::to_string(next++);
  });
  return out;
}

}  // namespace detail

// "a, b, c": the masked column names in table order; "t.a, t.b, t.c" with the qualifier "t"
// (a query that joins tables).
template <class Table>
std::string column_names(const Table& table, ColumnMask mask = Table::all, std::string_view qualifier = {}) {
  return detail::names_of(table, mask, qualifier);
}

// "SELECT {columns} FROM {from}", then a blank and `tail` when there is one.
template <class Table>
std::string select(const Table& table, std::string_view from, std::string_view tail = {}) {
  std::string sql = "SELECT " + column_names(table) + " FROM " + std::string(from);
  if (!tail.empty()) sql += " " + std::string(tail);
  return sql;
}

// "{head} ({columns}, {extra}) VALUES (?1, …, ?n)": the masked columns, then the extra
// columns a caller binds after them (`bind_row` answers the first free number).
template <class Table>
std::string insert(const Table& table, std::string_view head, std::initializer_list<std::string_view> extra = {},
                   ColumnMask mask = Table::all) {
  std::string names = column_names(table, mask);
  for (std::string_view name : extra) names += ", " + std::string(name);
  const int count = detail::count(mask) + static_cast<int>(extra.size());
  return std::string(head) + " (" + names + ") VALUES (" + detail::parameters(1, count) + ")";
}

// "a = excluded.a, …" for every column outside `skip` (an upsert's DO UPDATE SET list).
template <class Table>
std::string set_excluded(const Table& table, ColumnMask skip) {
  std::string out;
  table.each([&](const auto& c, std::size_t k) {
    if (detail::in_mask(skip, k)) return;
    if (!out.empty()) out += ", ";
    out += std::string(c.name) + " = excluded." + std::string(c.name);
  });
  return out;
}

// "{head} SET s = ?k+1, … WHERE k1 = ?1 AND …": the key columns take the first numbers
// (bind with `bind_update`).
template <class Table>
std::string update(const Table& table, std::string_view head, ColumnMask set, ColumnMask key) {
  int next = detail::count(key) + 1;
  std::string sets = detail::assignments(table, set, next, ", ");
  next = 1;
  std::string where = detail::assignments(table, key, next, " AND ");
  return std::string(head) + " SET " + sets + " WHERE " + where;
}

// Reads a row of the table's SELECT strictly, column by column, over the table's members of
// `record` (reused from row to row, its strings keep their room); after a failure the
// members are partly overwritten.
template <class Table>
Status read_row_into(const Table& table, const Statement& row, typename Table::record_type& record) {
  Status read;
  // Only a failure is kept: the columns read stop at it.
  const auto column_read = [&](int index, const auto& c) {
    Status one = detail::read_column(row, index, c, record);
    if (!one) read = std::move(one);
    return read.has_value();
  };
  std::apply(
      [&](const auto&... c) {
        int index = 0;
        (void)(column_read(index++, c) && ...);
      },
      table.entries());
  return read;
}

// The record from a row of the table's SELECT, read strictly column by column.
template <class Table>
Result<typename Table::record_type> read_row(const Table& table, const Statement& row) {
  typename Table::record_type record;
  TRY(read_row_into(table, row, record));
  return record;
}

// `read_row` of the table as a function of the row (for `query_row` and `readable_rows`).
template <class Table>
auto row_reader(const Table& table) {
  return [&table](const Statement& row) { return read_row(table, row); };
}

// Binds the masked members in table order to ?first, ?first+1, …; answers the next number.
template <class Table>
int bind_row(const Table& table, Statement& stmt, const typename Table::record_type& record,
             ColumnMask mask = Table::all, int first = 1) {
  table.each([&](const auto& c, std::size_t k) {
    if (detail::in_mask(mask, k)) detail::bind_column(stmt, first++, c, record);
  });
  return first;
}

// The binds of an `update` statement: the key members first, then the set members.
template <class Table>
void bind_update(const Table& table, Statement& stmt, const typename Table::record_type& record, ColumnMask set,
                 ColumnMask key) {
  bind_row(table, stmt, record, set, bind_row(table, stmt, record, key));
}

// Prepares `sql` (an `insert` or `update` of the table), binds the record as `bind_update`
// does and runs it; answers the number of rows changed.
template <class Table>
Result<std::int64_t> write_row(Connection& conn, std::string_view sql, const Table& table,
                               const typename Table::record_type& record, ColumnMask set = Table::all,
                               ColumnMask key = 0) {
  Statement stmt = TRY(conn.prepare(sql));
  bind_update(table, stmt, record, set, key);
  return stmt.run();
}

}  // namespace tes::db
