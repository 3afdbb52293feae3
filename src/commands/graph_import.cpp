#include "commands/graph_import.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/app_state.hpp"
#include "app/tabs.hpp"
#include "commands/edge_rows.hpp"
#include "db/column_rows.hpp"
#include "db/sqlite.hpp"
#include "records/edge.hpp"
#include "records/graph_export.hpp"
#include "records/graph_settings.hpp"
#include "records/node.hpp"
#include "records/preset.hpp"
#include "records/region.hpp"
#include "util/random.hpp"
#include "util/result.hpp"
#include "util/time.hpp"

namespace tes {

namespace {

using DefMap = std::unordered_map<std::string, std::string>;  // document definition id -> database id

// Writes rows (the record's columns, then `extra`) through the connection's statement
// cache; each statement is looked up there once, on its first row, so that a graph of many
// rows neither prepares nor looks up a statement per row.
class RowWriter {
 public:
  explicit RowWriter(db::Connection& conn) : conn_(conn) {}

  // `sql` is a long-lived string: its address names its statement.
  template <class Table, class... A>
  Status insert(const std::string& sql, const Table& table, const typename Table::record_type& record,
                const A&... extra) {
    db::Statement* stmt = TRY(statement(sql));
    int next = db::bind_row(table, *stmt, record);
    (stmt->bind(next++, extra), ...);
    auto ran = stmt->run();
    stmt->reset();
    if (!ran) return fail(std::move(ran.error()));
    return {};
  }

 private:
  Result<db::Statement*> statement(const std::string& sql) {
    for (const auto& [known, stmt] : statements_)
      if (known == &sql) return stmt;
    db::Statement* stmt = TRY(conn_.prepare_cached(sql));
    statements_.emplace_back(&sql, stmt);
    return stmt;
  }

  db::Connection& conn_;
  std::vector<std::pair<const std::string*, db::Statement*>> statements_;
};

struct DefRow {
  std::string id;
  std::string display_name;
};

// The built-in preset's definitions of one kind; unreadable rows are skipped.
std::vector<DefRow> builtin_defs(db::Connection& conn, std::string_view sql, std::string_view preset_id) {
  std::vector<DefRow> rows;
  auto stmt = conn.prepare(sql);
  if (!stmt) return rows;
  stmt->bind(1, preset_id);
  for (auto row = stmt->step(); row && *row; row = stmt->step()) {
    auto id = stmt->get<std::string>(0);
    auto name = stmt->get<std::string>(1);
    if (id && name) rows.push_back({std::move(*id), std::move(*name)});
  }
  return rows;
}

// Maps each document definition to the built-in row of the same display name (the last
// matching row wins); false when some document definition finds none, so that none of its
// values would be dropped silently.
template <class Def>
bool map_to_builtin(const std::vector<DefRow>& rows, const std::vector<Def>& defs, DefMap& map) {
  for (const DefRow& row : rows)
    for (const Def& def : defs)
      if (def.display_name == row.display_name) {
        map[def.id] = row.id;
        break;
      }
  for (const Def& def : defs)
    if (!map.contains(def.id)) return false;
  return true;
}

// The built-in preset whose name is the document's and which holds every definition the
// document names, with the definition maps filled; none otherwise.
std::optional<std::string> matching_builtin(db::Connection& conn, const GraphExportSettings& settings,
                                            DefMap& node_defs, DefMap& edge_defs) {
  auto id =
      conn.query_value<std::string>("SELECT id FROM presets WHERE is_builtin=1 AND name=?1", settings.preset_name);
  if (!id) return std::nullopt;
  DefMap nodes, edges;
  if (!map_to_builtin(builtin_defs(conn, "SELECT id, display_name FROM node_param_defs WHERE preset_id=?1", *id),
                      settings.param_defs, nodes) ||
      !map_to_builtin(builtin_defs(conn, "SELECT id, display_name FROM edge_param_defs WHERE preset_id=?1", *id),
                      settings.edge_param_defs, edges))
    return std::nullopt;
  node_defs = std::move(nodes);
  edge_defs = std::move(edges);
  return std::move(*id);
}

// The document's options of one definition under new ids.
template <ParamOwner Owner>
Status insert_options(db::Connection& conn, std::string_view table, const std::string& def_id,
                      const std::vector<ParamOption<Owner>>& options) {
  const std::string sql = db::insert(kParamOptionColumns<Owner>, "INSERT INTO " + std::string(table));
  for (ParamOption<Owner> option : options) {
    option.id = new_uuid_v4();
    option.param_def_id = def_id;
    TRY(db::write_row(conn, sql, kParamOptionColumns<Owner>, option));
  }
  return {};
}

// The document's definitions of one kind under new ids in the new preset, with their options.
template <class Table>
Status insert_defs(db::Connection& conn, const Table& columns, std::string_view defs, std::string_view options,
                   const std::string& preset_id, const std::vector<typename Table::record_type>& document,
                   DefMap& map) {
  const std::string sql = db::insert(columns, "INSERT INTO " + std::string(defs));
  for (auto def : document) {
    const std::string document_id = def.id;
    def.id = new_uuid_v4();
    def.preset_id = preset_id;
    map[document_id] = def.id;
    TRY(db::write_row(conn, sql, columns, def));
    TRY(insert_options(conn, options, def.id, def.options));
  }
  return {};
}

// A new, not built-in preset holding copies of the document's definitions and options.
Result<std::string> create_preset(db::Connection& conn, const GraphExportSettings& settings, const std::string& now,
                                  DefMap& node_defs, DefMap& edge_defs) {
  Preset preset;
  preset.id = new_uuid_v4();
  preset.name = settings.preset_name;
  preset.created_at = now;
  TRY(db::write_row(conn, db::insert(kPresetColumns, "INSERT INTO presets"), kPresetColumns, preset));
  TRY(insert_defs(conn, kNodeParamDefColumns, "node_param_defs", "node_param_options", preset.id, settings.param_defs,
                  node_defs));
  TRY(insert_defs(conn, kEdgeParamDefColumns, "edge_param_defs", "edge_param_options", preset.id,
                  settings.edge_param_defs, edge_defs));
  return preset.id;
}

// The sub-rows are written under the node's own id; the values under the database ids of
// their definitions and new ids, a value of a definition the document lacks left out.
Status insert_node(RowWriter& rows, const TesNode& n, const DefMap& defs) {
  static const std::string node_sql = db::insert(kNodeColumns, "INSERT INTO nodes");
  static const std::string link_sql = db::insert(kNodeLinkColumns, "INSERT INTO node_links");
  static const std::string value_sql = db::insert(kNodeParamValueColumns, "INSERT INTO node_param_values");
  static const std::string media_sql = db::insert(kNodeMediaColumns, "INSERT INTO node_media");
  TRY(rows.insert(node_sql, kNodeColumns, n));
  for (NodeLink link : n.links) {
    link.node_id = n.id;
    TRY(rows.insert(link_sql, kNodeLinkColumns, link));
  }
  for (NodeParamValue value : n.param_values) {
    auto def = defs.find(value.param_def_id);
    if (def == defs.end()) continue;
    value.id = new_uuid_v4();
    value.node_id = n.id;
    value.param_def_id = def->second;
    TRY(rows.insert(value_sql, kNodeParamValueColumns, value));
  }
  for (NodeMedia media : n.media) {
    media.node_id = n.id;
    TRY(rows.insert(media_sql, kNodeMediaColumns, media));
  }
  return {};
}

// The edge under the import's time; its values as the node's are.
Status insert_edge(RowWriter& rows, const TesEdge& e, const DefMap& defs, const std::string& now) {
  TRY(rows.insert(edge_insert_sql(), kEdgeColumns, e, now));
  for (EdgeParamValue value : e.param_values) {
    auto def = defs.find(value.param_def_id);
    if (def == defs.end()) continue;
    value.id = new_uuid_v4();
    value.edge_id = e.id;
    value.param_def_id = def->second;
    TRY(rows.insert(edge_param_value_insert_sql(false), kEdgeParamValueColumns, value));
  }
  return {};
}

// The region under the import's time.
Status insert_region(RowWriter& rows, TesRegion region, const std::string& now) {
  static const std::string sql = db::insert(kRegionColumns, "INSERT INTO regions");
  region.created_at = now;
  return rows.insert(sql, kRegionColumns, region);
}

Status delete_graph_rows(db::Connection& conn) {
  TRY(conn.execute("DELETE FROM edges"));
  TRY(conn.execute("DELETE FROM nodes"));
  TRY(conn.execute("DELETE FROM regions"));
  return {};
}

}  // namespace

Status import_graph_export(db::Connection& conn, const GraphExport& graph) {
  if (graph.version < 3 || graph.version > 10)
    return fail("Unsupported file version: " + std::to_string(graph.version) + ". Expected version 3\u201310.");
  const std::string now = now_rfc3339();
  // A COMMIT that fails and leaves the transaction open is rolled back by the wrapper.
  return conn.transaction([&]() -> Status {
    TRY(delete_graph_rows(conn));
    DefMap node_defs, edge_defs;
    std::optional<std::string> preset_id = matching_builtin(conn, graph.settings, node_defs, edge_defs);
    if (!preset_id) preset_id = TRY(create_preset(conn, graph.settings, now, node_defs, edge_defs));
    TRY(conn.execute("UPDATE app_settings SET value=?1 WHERE key='active_preset_id'", *preset_id));
    RowWriter rows(conn);
    for (const TesNode& node : graph.nodes) TRY(insert_node(rows, node, node_defs));
    for (const TesEdge& edge : graph.edges) TRY(insert_edge(rows, edge, edge_defs, now));
    for (const TesRegion& region : graph.regions) TRY(insert_region(rows, region, now));
    if (graph.bookmarks)
      TRY(conn.execute("INSERT OR REPLACE INTO app_settings (key, value) VALUES ('canvas_bookmarks', ?1)",
                       *graph.bookmarks));
    if (graph.graph_notes)
      TRY(conn.execute("INSERT OR REPLACE INTO app_settings (key, value) VALUES ('graph_notes', ?1)",
                       *graph.graph_notes));
    return {};
  });
}

Status new_graph(SharedAppState& state) {
  auto guard = TRY(state.lock_sound());
  db::Connection* conn = TRY(active_connection(*guard));
  return conn->transaction([&] { return delete_graph_rows(*conn); });
}

}  // namespace tes
