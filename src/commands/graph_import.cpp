#include "commands/graph_import.hpp"

#include <string>
#include <unordered_map>
#include <vector>

#include "app/tabs.hpp"
#include "commands/node_rows.hpp"
#include "records/edge.hpp"
#include "util/random.hpp"
#include "util/time.hpp"

namespace tes {

namespace {

using DefMap = std::unordered_map<std::string, std::string>;  // document definition id -> database id

// Runs one row's statement through the connection's cache, so that a graph of many rows
// prepares each statement once.
template <class... A>
Status run_cached(db::Connection& conn, std::string_view sql, const A&... params) {
  db::Statement* stmt = TRY(conn.prepare_cached(sql));
  stmt->bind_all(params...);
  auto ran = stmt->run();
  stmt->reset();
  if (!ran) return fail(std::move(ran.error()));
  return {};
}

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
  auto id = conn.query_value<std::string>("SELECT id FROM presets WHERE is_builtin=1 AND name=?1",
                                          settings.preset_name);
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

template <class Option>
Status insert_options(db::Connection& conn, std::string_view table, std::string_view def_id,
                      const std::vector<Option>& options) {
  const std::string sql = "INSERT INTO " + std::string(table) +
                          " (id, param_def_id, value_slug, label, color, sort_order) VALUES (?1, ?2, ?3, ?4, ?5, ?6)";
  for (const Option& option : options)
    TRY(conn.execute(sql, new_uuid_v4(), def_id, option.value_slug, option.label, option.color, option.sort_order));
  return {};
}

// A new, not built-in preset holding copies of the document's definitions and options.
Result<std::string> create_preset(db::Connection& conn, const GraphExportSettings& settings, const std::string& now,
                                  DefMap& node_defs, DefMap& edge_defs) {
  std::string preset_id = new_uuid_v4();
  TRY(conn.execute("INSERT INTO presets (id, name, is_builtin, created_at) VALUES (?1, ?2, 0, ?3)", preset_id,
                   settings.preset_name, now));
  for (const NodeParamDef& def : settings.param_defs) {
    std::string id = new_uuid_v4();
    node_defs[def.id] = id;
    TRY(conn.execute("INSERT INTO node_param_defs (id, preset_id, display_name, param_type, default_value, "
                     "drives_color, show_on_card_default, sort_order) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
                     id, preset_id, def.display_name, def.param_type, def.default_value, def.drives_color,
                     def.show_on_card_default, def.sort_order));
    TRY(insert_options(conn, "node_param_options", id, def.options));
  }
  for (const EdgeParamDef& def : settings.edge_param_defs) {
    std::string id = new_uuid_v4();
    edge_defs[def.id] = id;
    TRY(conn.execute("INSERT INTO edge_param_defs (id, preset_id, display_name, param_type, default_value, "
                     "drives_arrow, drives_style, drives_color, drives_width, sort_order) "
                     "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)",
                     id, preset_id, def.display_name, def.param_type, def.default_value, def.drives_arrow,
                     def.drives_style, def.drives_color, def.drives_width, def.sort_order));
    TRY(insert_options(conn, "edge_param_options", id, def.options));
  }
  return preset_id;
}

Status insert_node(db::Connection& conn, const TesNode& n, const DefMap& defs) {
  static const std::string node_sql = "INSERT INTO nodes (" + std::string(kNodeColumns) +
                                      ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, "
                                      "?16, ?17, ?18, ?19, ?20, ?21)";
  TRY(run_cached(conn, node_sql, n.id, n.title, n.description, n.event_date, n.date_added, n.x, n.y, n.color,
                 n.confidence, n.impact_magnitude, n.external_id, tags_to_json_text(n.tags),
                 optional_to_text(n.data_source), n.is_pinned, n.is_expand_pinned, n.z_order, n.kind, n.width,
                 n.height, n.render_markdown, n.show_thumbnail));
  for (const NodeLink& link : n.links)
    TRY(run_cached(conn, "INSERT INTO node_links (id, node_id, url, label) VALUES (?1, ?2, ?3, ?4)", link.id, n.id,
                     link.url, link.label));
  for (const NodeParamValue& value : n.param_values) {
    auto def = defs.find(value.param_def_id);
    if (def == defs.end()) continue;
    TRY(run_cached(conn, "INSERT INTO node_param_values (id, node_id, param_def_id, value, is_enabled, show_on_card) "
                     "VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                     new_uuid_v4(), n.id, def->second, value.value, value.is_enabled, value.show_on_card));
  }
  for (const NodeMedia& media : n.media)
    TRY(run_cached(conn, "INSERT INTO node_media (id, node_id, label, src, src_type, media_type, sort_order, show_on_card) "
                     "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
                     media.id, n.id, media.label, media.src, media.src_type, media.media_type, media.sort_order,
                     media.show_on_card));
  return {};
}

Status insert_edge(db::Connection& conn, const TesEdge& e, const DefMap& defs, const std::string& now) {
  std::optional<std::string> waypoints;
  if (e.waypoints) waypoints = serialize_waypoint_list_text(*e.waypoints);
  TRY(run_cached(conn, "INSERT INTO edges (id, source_id, target_id, source_handle, target_handle, external_id, label, "
                   "color, waypoints, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)",
                   e.id, e.source_id, e.target_id, e.source_handle, e.target_handle, e.external_id, e.label, e.color,
                   waypoints, now));
  for (const EdgeParamValue& value : e.param_values) {
    auto def = defs.find(value.param_def_id);
    if (def == defs.end()) continue;
    TRY(run_cached(conn, "INSERT INTO edge_param_values (id, edge_id, param_def_id, value, is_enabled) "
                     "VALUES (?1, ?2, ?3, ?4, ?5)",
                     new_uuid_v4(), e.id, def->second, value.value, value.is_enabled));
  }
  return {};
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
    for (const TesNode& node : graph.nodes) TRY(insert_node(conn, node, node_defs));
    for (const TesEdge& edge : graph.edges) TRY(insert_edge(conn, edge, edge_defs, now));
    for (const TesRegion& r : graph.regions)
      TRY(run_cached(conn, "INSERT INTO regions (id, title, x, y, width, height, color, z_order, is_locked, is_minimized, "
                       "created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)",
                       r.id, r.title, r.x, r.y, r.width, r.height, r.color, r.z_order, r.is_locked, r.is_minimized,
                       now));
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
