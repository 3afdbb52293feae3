#include "commands/link_media_rows.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "commands/settings_loader.hpp"
#include "db/column_rows.hpp"
#include "db/sqlite.hpp"
#include "records/node.hpp"
#include "util/result.hpp"

namespace tes {

Result<NodeMedia> query_node_media_row(db::Connection& conn, std::string_view id) {
  static const std::string sql = db::select(kNodeMediaColumns, "node_media", "WHERE id = ?1");
  return conn.query_row(sql, db::row_reader(kNodeMediaColumns), id);
}

Result<NodeLink> query_node_link_row(db::Connection& conn, std::string_view id) {
  static const std::string sql = db::select(kNodeLinkColumns, "node_links", "WHERE id = ?1");
  return conn.query_row(sql, db::row_reader(kNodeLinkColumns), id);
}

std::int64_t query_next_media_sort_order(db::Connection& conn, std::string_view node_id) {
  return cached_integer_or_zero(conn, "SELECT COALESCE(MAX(sort_order)+1, 0) FROM node_media WHERE node_id=?1",
                                node_id);
}

Result<std::pair<std::string, std::string>> query_media_source(db::Connection& conn, std::string_view id) {
  return conn.query_row(
      "SELECT src, src_type FROM node_media WHERE id=?1",
      [](const db::Statement& row) -> Result<std::pair<std::string, std::string>> {
        std::string src = TRY(db::text_at(row, 0));
        std::string src_type = TRY(db::text_at(row, 1));
        return std::pair{std::move(src), std::move(src_type)};
      },
      id);
}

Result<std::vector<NodeMedia>> list_node_media(db::Connection& conn, std::string_view node_id) {
  static const std::string sql =
      db::select(kNodeMediaColumns, "node_media", "WHERE node_id = ?1 ORDER BY sort_order ASC");
  return lenient_rows(conn, sql, db::row_reader(kNodeMediaColumns), node_id);
}

Result<std::vector<NodeLink>> list_node_links(db::Connection& conn, std::string_view node_id) {
  static const std::string sql = db::select(kNodeLinkColumns, "node_links", "WHERE node_id = ?1 ORDER BY rowid ASC");
  return lenient_rows(conn, sql, db::row_reader(kNodeLinkColumns), node_id);
}

}  // namespace tes
