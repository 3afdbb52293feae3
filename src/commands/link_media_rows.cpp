/*
 * Reads and inserts the link and media rows of nodes on a connection the caller holds. Lookups by
 * id come in two forms over the same SQL: the query functions treat a missing row as an error, the
 * find functions answer it with an empty optional. Inserts complete the record first, with a new
 * id for a link or the next sort order for a media item, and return that record without reading it
 * back. Lists go through lenient_rows, so one bad row does not cost the caller the rest.
 */
#include "commands/link_media_rows.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "commands/settings_loader.hpp"
#include "db/column_rows.hpp"
#include "db/sqlite.hpp"
#include "records/node.hpp"
#include "util/random.hpp"
#include "util/result.hpp"

namespace tes {

namespace {

// The first row mapped by `read`, or nothing when there is none: a missing row told apart from
// a failing one without reading the error text.
template <class F>
auto query_optional_row(db::Connection& conn, const std::string& sql, F&& read, std::string_view id)
    -> Result<std::optional<typename std::invoke_result_t<F, const db::Statement&>::value_type>> {
  using R = typename std::invoke_result_t<F, const db::Statement&>::value_type;
  // `sql` needs a single placeholder, which takes `id`, and `read` must return a Result, since its
  // value_type becomes the type inside the optional.
  db::Statement stmt = TRY(conn.prepare(sql));
  stmt.bind_all(id);
  // Only a step that succeeds without a row gives the empty optional; a failing step returns its
  // error through TRY.
  if (!TRY(stmt.step())) return std::optional<R>{};
  return std::optional<R>(TRY(read(static_cast<const db::Statement&>(stmt))));
}

// Built on the first call and shared by the query and find forms, so both read the same columns in
// the order row_reader expects.
const std::string& media_row_sql() {
  static const std::string sql = db::select(kNodeMediaColumns, "node_media", "WHERE id = ?1");
  return sql;
}

const std::string& link_row_sql() {
  static const std::string sql = db::select(kNodeLinkColumns, "node_links", "WHERE id = ?1");
  return sql;
}

}  // namespace

Result<NodeMedia> query_node_media_row(db::Connection& conn, std::string_view id) {
  return conn.query_row(media_row_sql(), db::row_reader(kNodeMediaColumns), id);
}

Result<std::optional<NodeMedia>> find_node_media_row(db::Connection& conn, std::string_view id) {
  return query_optional_row(conn, media_row_sql(), db::row_reader(kNodeMediaColumns), id);
}

Result<NodeLink> query_node_link_row(db::Connection& conn, std::string_view id) {
  return conn.query_row(link_row_sql(), db::row_reader(kNodeLinkColumns), id);
}

Result<std::optional<NodeLink>> find_node_link_row(db::Connection& conn, std::string_view id) {
  return query_optional_row(conn, link_row_sql(), db::row_reader(kNodeLinkColumns), id);
}

// Orders 0, 1 and 4 give 5: gaps are not filled. Without rows MAX is NULL, NULL+1 stays NULL, and
// COALESCE turns it into 0.
Result<std::int64_t> query_next_media_sort_order(db::Connection& conn, std::string_view node_id) {
  return conn.query_value<std::int64_t>("SELECT COALESCE(MAX(sort_order)+1, 0) FROM node_media WHERE node_id=?1",
                                        node_id);
}

Result<std::optional<std::pair<std::string, std::string>>> find_media_source(db::Connection& conn,
                                                                             std::string_view id) {
  // The column order here must match the indexes 0 and 1 read below.
  static const std::string sql = "SELECT src, src_type FROM node_media WHERE id=?1";
  return query_optional_row(
      conn, sql,
      [](const db::Statement& row) -> Result<std::pair<std::string, std::string>> {
        std::string src = TRY(db::text_at(row, 0));
        std::string src_type = TRY(db::text_at(row, 1));
        return std::pair{std::move(src), std::move(src_type)};
      },
      id);
}

Result<NodeLink> insert_node_link(db::Connection& conn, std::string node_id, std::string url,
                                  std::optional<std::string> label) {
  // The arguments are moved into the record, so from here on only `link` holds them.
  NodeLink link{new_uuid_v4(), std::move(node_id), std::move(url), std::move(label)};
  static const std::string sql = db::insert(kNodeLinkColumns, "INSERT INTO node_links");
  TRY(db::write_row(conn, sql, kNodeLinkColumns, link));
  return link;
}

Result<NodeMedia> insert_node_media(db::Connection& conn, NodeMedia media) {
  // Overwrites any sort order the caller set. The read and the insert are two statements, so the
  // caller's hold on the connection is what keeps two adds from taking the same number.
  media.sort_order = TRY(query_next_media_sort_order(conn, media.node_id));
  static const std::string sql = db::insert(kNodeMediaColumns, "INSERT INTO node_media");
  TRY(db::write_row(conn, sql, kNodeMediaColumns, media));
  return media;
}

Result<std::vector<NodeMedia>> list_node_media(db::Connection& conn, std::string_view node_id) {
  static const std::string sql =
      db::select(kNodeMediaColumns, "node_media", "WHERE node_id = ?1 ORDER BY sort_order ASC");
  return lenient_rows(conn, sql, db::row_reader(kNodeMediaColumns), node_id);
}

Result<std::vector<NodeLink>> list_node_links(db::Connection& conn, std::string_view node_id) {
  // Links have no sort column in this query; rowid stands in for the order of adding.
  static const std::string sql = db::select(kNodeLinkColumns, "node_links", "WHERE node_id = ?1 ORDER BY rowid ASC");
  return lenient_rows(conn, sql, db::row_reader(kNodeLinkColumns), node_id);
}

}  // namespace tes
