#pragma once
// The rows of a whole sub-table grouped by the record they belong to, so that a list read
// row by row takes each record's rows as it comes to it.
#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "db/column_rows.hpp"

namespace tes {

// Every readable row of the sub-table's SELECT (`order` its tail), grouped by `owner`; a
// stable sort keeps each owner's rows in the SELECT's order.
template <class Table, class R = typename Table::record_type>
Result<std::vector<R>> owned_rows(db::Connection& conn, const Table& table, std::string_view from,
                                  std::string_view order, std::string R::* owner) {
  db::Statement stmt = TRY(conn.prepare(db::select(table, from, order)));
  std::vector<R> rows = db::readable_rows(stmt, db::row_reader(table), db::row_count(conn, from));
  std::ranges::stable_sort(rows, std::less<>{}, owner);
  return rows;
}

// Copies the rows of the owner `id` out of grouped rows into `list`, over its earlier rows,
// so that a list used again for every record keeps its room. (Moving them out would empty
// the owners that the search goes by.)
template <class R>
void take_owned_rows(const std::vector<R>& rows, std::string R::* owner, std::string_view id, std::vector<R>& list) {
  auto found = std::ranges::equal_range(rows, id, std::less<>{}, owner);
  list.assign(found.begin(), found.end());
}

// Reads every readable row of `stmt` into one record used again for every row and hands it
// to `take` once `attach` has given it its sub-rows. `read_sub_rows` runs at the first
// readable row (without one no sub-table is read); its failure ends the rows with its text.
template <class Table, class ReadSubRows, class Attach, class Take>
Status each_row_with_sub_rows(db::Statement& stmt, const Table& table, ReadSubRows read_sub_rows, Attach attach,
                              const Take& take) {
  typename Table::record_type record;
  std::optional<typename std::invoke_result_t<ReadSubRows>::value_type> sub_rows;
  Status read;
  const auto read_record = [&](const db::Statement& row) {
    return db::read_row_into(table, row, record) ? &record : nullptr;
  };
  db::each_readable_row(stmt, read_record, [&](typename Table::record_type& r) {
    if (!read) return;
    if (!sub_rows) {
      auto rows = read_sub_rows();
      if (!rows) return void(read = fail(std::move(rows.error())));
      sub_rows = std::move(*rows);
    }
    attach(*sub_rows, r);
    take(r);
  });
  return read;
}

// What `each` hands over, in a list with room for the rows of `table`.
template <class R>
Result<std::vector<R>> collect_rows(db::Connection& conn, std::string_view table,
                                    Status (*each)(db::Connection&, const std::function<void(R&)>&)) {
  std::vector<R> out;
  out.reserve(db::row_count(conn, table));
  TRY(each(conn, [&out](R& record) { out.push_back(std::move(record)); }));
  return out;
}

}  // namespace tes
