/*
 * Brings a database to the current shape at open: it creates missing tables, adds missing columns,
 * builds indexes, seeds presets and runs the data migrations. One static table list supplies both
 * the CREATE batch and the ALTER statements, so a column's definition is written once. The steps
 * depend on their order, since indexes and migrations use columns that may only just have been
 * added. They can be repeated on a database that is already current.
 */
#include "db/schema.hpp"

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/migrations.hpp"
#include "db/seed.hpp"
#include "db/sqlite.hpp"
#include "util/result.hpp"

namespace tes::db {

namespace {

// The definition is pasted into CREATE TABLE and, for added columns, into ALTER TABLE as well.
// SQLite refuses to add a PRIMARY KEY or UNIQUE column, and a NOT NULL one needs a non-null
// default, as tags has with '[]'.
struct ColumnDef {
  std::string_view name;
  std::string_view definition;  // type, constraints and default, as declared
};

// A column added to a table here reaches existing databases only when it is also listed in
// kAddedColumns, because CREATE TABLE IF NOT EXISTS leaves a table that exists as it is.
struct TableDef {
  std::string_view name;
  std::vector<ColumnDef> columns;
  std::vector<std::string_view> constraints;  // foreign keys, then the UNIQUE constraint
};

// The current column set of every table, in creation order; one source for the CREATE
// statements and the column additions.
const std::vector<TableDef>& tables() {
  // Node and edge options have the same columns.
  static const std::vector<ColumnDef> option_columns = {{"id", "TEXT PRIMARY KEY"},
                                                        {"param_def_id", "TEXT NOT NULL"},
                                                        {"value_slug", "TEXT NOT NULL"},
                                                        {"label", "TEXT NOT NULL"},
                                                        {"color", "TEXT"},
                                                        {"sort_order", "INTEGER NOT NULL DEFAULT 0"}};
  // Editing a definition changes newly created tables only. The UNIQUE pair on node_param_values
  // is also what lets the legacy column copy run repeatedly without making second values.
  static const std::vector<TableDef> defs = {
      {"nodes",
       {{"id", "TEXT PRIMARY KEY"},
        {"title", "TEXT NOT NULL"},
        {"description", "TEXT"},
        {"event_date", "TEXT"},
        {"date_added", "TEXT NOT NULL"},
        {"x", "REAL NOT NULL DEFAULT 0"},
        {"y", "REAL NOT NULL DEFAULT 0"},
        {"color", "TEXT"},
        {"confidence", "INTEGER"},
        {"impact_magnitude", "INTEGER"},
        {"external_id", "TEXT"},
        {"tags", "TEXT NOT NULL DEFAULT '[]'"},
        {"data_source", "TEXT"},
        {"is_pinned", "INTEGER NOT NULL DEFAULT 0"},
        {"is_expand_pinned", "INTEGER NOT NULL DEFAULT 0"},
        {"z_order", "INTEGER NOT NULL DEFAULT 0"},
        {"kind", "TEXT NOT NULL DEFAULT 'standard'"},
        {"width", "REAL"},
        {"height", "REAL"},
        {"render_markdown", "INTEGER NOT NULL DEFAULT 1"},
        {"show_thumbnail", "INTEGER NOT NULL DEFAULT 1"}},
       {}},
      {"node_links",
       {{"id", "TEXT PRIMARY KEY"}, {"node_id", "TEXT NOT NULL"}, {"url", "TEXT NOT NULL"}, {"label", "TEXT"}},
       {"FOREIGN KEY (node_id) REFERENCES nodes(id) ON DELETE CASCADE"}},
      {"node_embeddings",
       {{"node_id", "TEXT PRIMARY KEY"},
        {"model", "TEXT NOT NULL"},
        {"src_hash", "TEXT NOT NULL"},
        {"dim", "INTEGER NOT NULL"},
        {"vec", "BLOB NOT NULL"}},
       {"FOREIGN KEY (node_id) REFERENCES nodes(id) ON DELETE CASCADE"}},
      {"edges",
       {{"id", "TEXT PRIMARY KEY"},
        {"source_id", "TEXT NOT NULL"},
        {"target_id", "TEXT NOT NULL"},
        {"label", "TEXT"},
        {"source_handle", "TEXT"},
        {"target_handle", "TEXT"},
        {"waypoints", "TEXT"},
        {"external_id", "TEXT"},
        {"color", "TEXT"},
        {"created_at", "TEXT NOT NULL"}},
       {"FOREIGN KEY (source_id) REFERENCES nodes(id) ON DELETE CASCADE",
        "FOREIGN KEY (target_id) REFERENCES nodes(id) ON DELETE CASCADE"}},
      {"presets",
       {{"id", "TEXT PRIMARY KEY"},
        {"name", "TEXT NOT NULL"},
        {"is_builtin", "INTEGER NOT NULL DEFAULT 0"},
        {"created_at", "TEXT NOT NULL"}},
       {}},
      {"app_settings", {{"key", "TEXT PRIMARY KEY"}, {"value", "TEXT NOT NULL"}}, {}},
      {"node_param_defs",
       {{"id", "TEXT PRIMARY KEY"},
        {"preset_id", "TEXT NOT NULL"},
        {"display_name", "TEXT NOT NULL"},
        {"param_type", "TEXT NOT NULL DEFAULT 'text'"},
        {"default_value", "TEXT"},
        {"drives_color", "INTEGER NOT NULL DEFAULT 0"},
        {"show_on_card_default", "INTEGER NOT NULL DEFAULT 0"},
        {"sort_order", "INTEGER NOT NULL DEFAULT 0"}},
       {"FOREIGN KEY (preset_id) REFERENCES presets(id) ON DELETE CASCADE"}},
      {"node_param_options",
       option_columns,
       {"FOREIGN KEY (param_def_id) REFERENCES node_param_defs(id) ON DELETE CASCADE"}},
      {"node_param_values",
       {{"id", "TEXT PRIMARY KEY"},
        {"node_id", "TEXT NOT NULL"},
        {"param_def_id", "TEXT NOT NULL"},
        {"value", "TEXT"},
        {"is_enabled", "INTEGER NOT NULL DEFAULT 1"},
        {"show_on_card", "INTEGER NOT NULL DEFAULT 0"}},
       {"FOREIGN KEY (node_id) REFERENCES nodes(id) ON DELETE CASCADE",
        "FOREIGN KEY (param_def_id) REFERENCES node_param_defs(id) ON DELETE CASCADE",
        "UNIQUE (node_id, param_def_id)"}},
      {"edge_param_defs",
       {{"id", "TEXT PRIMARY KEY"},
        {"preset_id", "TEXT NOT NULL"},
        {"display_name", "TEXT NOT NULL"},
        {"param_type", "TEXT NOT NULL DEFAULT 'text'"},
        {"default_value", "TEXT"},
        {"drives_arrow", "INTEGER NOT NULL DEFAULT 0"},
        {"drives_style", "INTEGER NOT NULL DEFAULT 0"},
        {"drives_color", "INTEGER NOT NULL DEFAULT 0"},
        {"drives_width", "INTEGER NOT NULL DEFAULT 0"},
        {"sort_order", "INTEGER NOT NULL DEFAULT 0"}},
       {"FOREIGN KEY (preset_id) REFERENCES presets(id) ON DELETE CASCADE"}},
      {"edge_param_options",
       option_columns,
       {"FOREIGN KEY (param_def_id) REFERENCES edge_param_defs(id) ON DELETE CASCADE"}},
      {"edge_param_values",
       {{"id", "TEXT PRIMARY KEY"},
        {"edge_id", "TEXT NOT NULL"},
        {"param_def_id", "TEXT NOT NULL"},
        {"value", "TEXT"},
        {"is_enabled", "INTEGER NOT NULL DEFAULT 1"}},
       {"FOREIGN KEY (edge_id) REFERENCES edges(id) ON DELETE CASCADE",
        "FOREIGN KEY (param_def_id) REFERENCES edge_param_defs(id) ON DELETE CASCADE",
        "UNIQUE (edge_id, param_def_id)"}},
      {"regions",
       {{"id", "TEXT PRIMARY KEY"},
        {"title", "TEXT NOT NULL DEFAULT 'Region'"},
        {"x", "REAL NOT NULL DEFAULT 0"},
        {"y", "REAL NOT NULL DEFAULT 0"},
        {"width", "REAL NOT NULL DEFAULT 400"},
        {"height", "REAL NOT NULL DEFAULT 300"},
        {"color", "TEXT"},
        {"z_order", "INTEGER NOT NULL DEFAULT 0"},
        {"is_locked", "INTEGER NOT NULL DEFAULT 0"},
        {"is_minimized", "INTEGER NOT NULL DEFAULT 0"},
        {"created_at", "TEXT NOT NULL"}},
       {}},
      {"node_media",
       {{"id", "TEXT PRIMARY KEY"},
        {"node_id", "TEXT NOT NULL"},
        {"label", "TEXT NOT NULL DEFAULT ''"},
        {"src", "TEXT NOT NULL"},
        {"src_type", "TEXT NOT NULL DEFAULT 'file'"},
        {"media_type", "TEXT NOT NULL DEFAULT 'image'"},
        {"sort_order", "INTEGER NOT NULL DEFAULT 0"},
        {"show_on_card", "INTEGER NOT NULL DEFAULT 1"}},
       {"FOREIGN KEY (node_id) REFERENCES nodes(id) ON DELETE CASCADE"}},
  };
  return defs;
}

// Columns that older databases may lack, in the order they are added.
constexpr std::pair<std::string_view, std::string_view> kAddedColumns[] = {
    {"edges", "source_handle"},
    {"edges", "target_handle"},
    {"edges", "waypoints"},
    {"edges", "label"},
    {"edges", "color"},
    {"regions", "z_order"},
    {"regions", "is_locked"},
    {"regions", "is_minimized"},
    {"nodes", "is_pinned"},
    {"nodes", "is_expand_pinned"},
    {"nodes", "z_order"},
    {"nodes", "kind"},
    {"nodes", "width"},
    {"nodes", "height"},
    {"nodes", "render_markdown"},
    {"nodes", "show_thumbnail"},
    {"nodes", "confidence"},
    {"nodes", "impact_magnitude"},
    {"node_param_defs", "drives_color"},
    {"node_param_values", "show_on_card"},
    {"node_param_defs", "show_on_card_default"},
    {"node_media", "show_on_card"},
    {"nodes", "external_id"},
    {"nodes", "tags"},
    {"nodes", "data_source"},
    {"edges", "external_id"},
};

std::string_view column_definition(std::string_view table, std::string_view column) {
  for (const TableDef& t : tables())
    if (t.name == table)
      for (const ColumnDef& c : t.columns)
        if (c.name == column) return c.definition;
  // Reached when kAddedColumns names a pair absent from tables(), such as a misspelt column. That
  // is a programming error, so it is thrown while the ALTER list is first built, not returned as a
  // Status.
  throw std::logic_error("unknown column in the schema table");
}

// An external id is unique among the rows that have one; NULL rows stay out of the index, but two
// empty strings would clash. These are separate statements because ALTER TABLE cannot add a UNIQUE
// column.
constexpr std::string_view kIndexes[] = {
    "CREATE UNIQUE INDEX IF NOT EXISTS idx_nodes_external_id ON nodes(external_id) WHERE "
    "external_id IS NOT NULL",
    "CREATE UNIQUE INDEX IF NOT EXISTS idx_edges_external_id ON edges(external_id) WHERE "
    "external_id IS NOT NULL",
};

// A node's links, media, parameter values and edges are read and deleted by node (deleting a node
// deletes its edges through the foreign keys: without these, each delete reads every edge).
constexpr std::string_view kNodeIdIndexes[] = {
    "CREATE INDEX IF NOT EXISTS idx_node_links_node_id ON node_links(node_id)",
    "CREATE INDEX IF NOT EXISTS idx_node_media_node_id ON node_media(node_id)",
    "CREATE INDEX IF NOT EXISTS idx_node_param_values_node_id ON node_param_values(node_id)",
    "CREATE INDEX IF NOT EXISTS idx_edges_source_id ON edges(source_id)",
    "CREATE INDEX IF NOT EXISTS idx_edges_target_id ON edges(target_id)",
};

}  // namespace

const std::string& schema_batch_sql() {
  static const std::string sql = [] {
    std::string out = "PRAGMA journal_mode=WAL;\nPRAGMA foreign_keys=ON;\n";
    for (const TableDef& t : tables()) {
      out += "CREATE TABLE IF NOT EXISTS ";
      out += t.name;
      out += " (";
      bool first = true;
      // Places the comma before every item but the first, so columns and constraints share one
      // list with no trailing comma: "id TEXT PRIMARY KEY", then ",\n  node_id TEXT NOT NULL" and
      // so on.
      auto item = [&](std::string_view text) {
        out += first ? "\n  " : ",\n  ";
        out += text;
        first = false;
      };
      for (const ColumnDef& c : t.columns) item(std::string(c.name) + " " + std::string(c.definition));
      // Constraints follow all the columns because SQLite's grammar accepts no column definition
      // after a table constraint.
      for (std::string_view k : t.constraints) item(k);
      out += "\n);\n";
    }
    return out;
  }();
  return sql;
}

// One statement per added column, built once: the pair edges, source_handle becomes "ALTER TABLE
// edges ADD COLUMN source_handle TEXT". SQLite has no IF NOT EXISTS for this, so running one
// against a column that exists is an error the caller has to expect.
const std::vector<std::string>& column_addition_sql() {
  static const std::vector<std::string> sql = [] {
    std::vector<std::string> out;
    for (auto [table, column] : kAddedColumns)
      out.push_back("ALTER TABLE " + std::string(table) + " ADD COLUMN " + std::string(column) + " " +
                    std::string(column_definition(table, column)));
    return out;
  }();
  return sql;
}

bool column_exists(Connection& conn, std::string_view table, std::string_view column) {
  // The table name goes into the text unescaped and must not contain a quote. The column is bound
  // and compared case-sensitively, so "Notes" does not find "notes". An unknown table yields no
  // rows and so reads as false.
  std::string sql = "SELECT 1 FROM pragma_table_info('" + std::string(table) + "') WHERE name = ?1";
  auto stmt = conn.prepare(sql);
  if (!stmt) return false;
  stmt->bind(1, column);
  auto row = stmt->step();
  // A failed step also answers false, so callers cannot tell an error from a missing column.
  return row && *row;
}

Status init_schema(Connection& conn) {
  TRY(conn.exec(schema_batch_sql()));
  // Results are dropped because a column that is already there makes its statement fail; on a
  // freshly created database that happens for every one of them.
  for (const std::string& add : column_addition_sql()) (void)conn.exec(add);
  // The current nodes table has no created_at, and dropping a missing column is an error, hence
  // the check. Unlike the additions, a failure here stops the open.
  if (column_exists(conn, "nodes", "created_at")) TRY(conn.exec("ALTER TABLE nodes DROP COLUMN created_at"));
  // Must follow the additions, which may have just created external_id. Rows that already share an
  // external id make the unique index fail, and the open then continues without it.
  for (std::string_view index : kIndexes) (void)conn.exec(index);
  // These only speed up lookups and cascades, so a failure changes no results.
  for (std::string_view index : kNodeIdIndexes) (void)conn.exec(index);
  // Comes before the migrations because the copied category and status values refer to parameter
  // definitions through a foreign key.
  TRY(seed_builtin_presets(conn));
  TRY(migrate_legacy_category_status(conn));
  // Runs after the legacy copy, which leaves show_on_card at its default of 0. As this migration
  // happens once, the reverse order would leave values copied during the same open hidden even
  // when their definition drives the colour.
  TRY(migrate_show_on_card(conn));
  TRY(migrate_edge_labels(conn));
  return {};
}

}  // namespace tes::db
