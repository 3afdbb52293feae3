/*
 * Moves values from legacy columns into the current ones with plain SQL updates. The category and
 * status copy may repeat at every open because it skips values already present, while the other
 * two migrations consult a marker row first and write it last.
 */
#include "db/migrations.hpp"

#include <string>
#include <string_view>

#include "db/schema.hpp"
#include "db/seed.hpp"
#include "db/sqlite.hpp"
#include "util/result.hpp"

namespace tes::db {

namespace {

// True only when the marker's value is exactly "done"; every error reads as not done.
bool marker_done(Connection& conn, std::string_view key) {
  std::string sql = "SELECT value FROM app_settings WHERE key = '" + std::string(key) + "'";
  auto value = conn.query_value<std::string>(sql);
  return value && *value == "done";
}

Status write_marker(Connection& conn, std::string_view key) {
  TRY(conn.exec("INSERT OR REPLACE INTO app_settings (key, value) VALUES ('" + std::string(key) + "', 'done')"));
  return {};
}

// One copy of a legacy node column into values of one definition.
Status copy_legacy_column(Connection& conn, std::string_view column, std::string_view def_id) {
  if (!column_exists(conn, "nodes", column)) return {};
  std::string c(column);
  // The UNIQUE (node_id, param_def_id) constraint makes OR IGNORE skip nodes that already have a
  // value. It does not cover foreign keys, so the definition must exist beforehand. A column name
  // cannot be a bound parameter, hence the concatenation.
  TRY(
      conn.execute("INSERT OR IGNORE INTO node_param_values (id, node_id, param_def_id, value, is_enabled) "
                   "SELECT lower(hex(randomblob(16))), id, ?1, " +
                       c + ", 1 FROM nodes WHERE " + c + " IS NOT NULL AND " + c + " != ''",
                   def_id));
  return {};
}

}  // namespace

Status migrate_legacy_category_status(Connection& conn) {
  TRY(copy_legacy_column(conn, "category", kDomainDefId));
  TRY(copy_legacy_column(conn, "status", kMacroStatusDefId));
  return {};
}

Status migrate_show_on_card(Connection& conn) {
  if (marker_done(conn, kShowOnCardMarker)) return {};
  // Runs once because a repeat would show values again that were hidden since. A failure returns
  // before the marker is written, so the next open tries again.
  TRY(conn.exec("UPDATE node_param_defs SET show_on_card_default = 1 WHERE drives_color = 1"));
  TRY(
      conn.exec("UPDATE node_param_values SET show_on_card = 1 WHERE param_def_id IN "
                "(SELECT id FROM node_param_defs WHERE drives_color = 1)"));
  return write_marker(conn, kShowOnCardMarker);
}

Status migrate_edge_labels(Connection& conn) {
  if (marker_done(conn, kEdgeLabelMarker)) return {};
  if (column_exists(conn, "edges", "notes"))
    (void)conn.exec("UPDATE edges SET label = notes WHERE (label IS NULL OR label = '') AND notes IS NOT NULL");
  return write_marker(conn, kEdgeLabelMarker);
}

}  // namespace tes::db
