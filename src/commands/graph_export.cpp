/*
 * Gathers the graph of a project database into one document, either as a record in memory or as
 * text appended row by row, and saves that document to a file. Both forms start from the same
 * frame of settings, definitions, bookmarks and notes; only the three record lists are read
 * differently. A save takes the state lock twice, first to read the graph and then to mark the
 * tab, and writes the file and computes the hash between the two without it.
 */
#include "commands/graph_export.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/app_state.hpp"
#include "app/tabs.hpp"
#include "commands/edge_rows.hpp"
#include "commands/graph_file.hpp"
#include "commands/graph_hash.hpp"
#include "commands/node_rows.hpp"
#include "commands/region_rows.hpp"
#include "commands/settings_loader.hpp"
#include "db/sqlite.hpp"
#include "json/write.hpp"
#include "records/field_table.hpp"
#include "records/graph_export.hpp"
#include "records/graph_settings.hpp"
#include "util/result.hpp"
#include "util/time.hpp"

namespace tes {

std::optional<std::string> read_export_setting(db::Connection& conn, std::string_view key) {
  auto value = conn.query_value<std::string>("SELECT value FROM app_settings WHERE key=?1", key);
  if (!value) return std::nullopt;
  return std::move(*value);
}

namespace {

// The document but for its nodes, edges and regions.
Result<GraphExport> graph_export_frame(db::Connection& conn) {
  GraphSettings settings = TRY(load_graph_settings(conn));
  GraphExport graph;
  graph.version = kGraphFileVersion;
  graph.settings.preset_name = "Unnamed";
  for (const Preset& preset : settings.presets)
    if (preset.id == settings.active_preset_id) {
      graph.settings.preset_name = preset.name;
      break;
    }
  graph.exported_at = now_rfc3339();
  graph.bookmarks = read_export_setting(conn, "canvas_bookmarks");
  graph.graph_notes = read_export_setting(conn, "graph_notes");
  graph.settings.param_defs = std::move(settings.param_defs);
  graph.settings.edge_param_defs = std::move(settings.edge_param_defs);
  return graph;
}

// A list of the document as an array, each record written as it is read.
template <class R>
Status write_rows(json::Writer& w, db::Connection& conn,
                  Status (*each)(db::Connection&, const std::function<void(R&)>&), std::string& out,
                  const std::function<void(std::string&)>& written) {
  // At this point `out` already ends with the list's key, so a callback that takes the text gets
  // everything before the array, even when the list turns out to be empty.
  if (written) written(out);
  w.begin_array();
  Status listed = each(conn, [&](R& record) {
    records::write(w, record);
    if (written) written(out);
  });
  // The array is closed even after a failed read; the status returned here is what tells the
  // caller that the list is incomplete.
  w.end_array();
  return listed;
}

}  // namespace

Result<GraphExport> build_graph_export(db::Connection& conn) {
  GraphExport graph = TRY(graph_export_frame(conn));
  graph.nodes = TRY(load_all_nodes(conn));
  graph.edges = TRY(load_all_edges(conn));
  graph.regions = TRY(load_all_regions(conn));
  return graph;
}

Status append_graph_export(db::Connection& conn, std::string& out, const std::function<void(std::string&)>& written) {
  // Loaded before the first byte is appended, so a failure in the settings leaves `out` as it was.
  const GraphExport frame = TRY(graph_export_frame(conn));
  json::Writer w(out, json::Style::Compact);
  w.begin_object();
  for (const records::FieldDef& field : GraphExport::table().fields) {
    w.key(field.key);
    // The frame's own three lists are empty, so these keys must be caught here; the generic field
    // writer would give an empty array for them.
    if (field.key == "nodes") TRY(write_rows(w, conn, each_node, out, written));
    else if (field.key == "edges") TRY(write_rows(w, conn, each_edge, out, written));
    else if (field.key == "regions") TRY(write_rows(w, conn, each_region, out, written));
    else field.write(w, field, &frame);
  }
  w.end_object();
  return {};
}

Result<std::uint64_t> current_graph_hash(db::Connection& conn) {
  return graph_content_hash(TRY(build_graph_export(conn)));
}

std::optional<std::uint64_t> graph_hash_of(db::Connection& conn) {
  auto hash = current_graph_hash(conn);
  return hash ? std::optional<std::uint64_t>(*hash) : std::nullopt;
}

Result<std::string> save_graph_to_path(SharedAppState& state, std::string path) {
  TRY(create_parent_folders(path));
  std::string tab_id;
  GraphExport graph;
  {
    // The tab id and the graph are taken under one lock, so both belong to the same tab even if
    // the user switches during the write.
    auto guard = TRY(state.lock_sound());
    db::Connection* conn = TRY(active_connection(*guard));
    tab_id = guard->active_tab_id;
    graph = TRY(build_graph_export(*conn));
  }
  TRY(write_graph_file(path, graph));
  // Hashed from the copy that was written, not from the database, which may have been edited since
  // the lock was released.
  const std::uint64_t hash = graph_content_hash(graph);
  {
    auto guard = state.lock();
    if (!guard.poisoned()) mark_tab_saved(*guard, tab_id, hash);  // a poisoned lock skips only this
  }
  return path;
}

void mark_tab_saved(AppState& state, std::string_view tab_id, std::uint64_t hash) {
  if (auto found = state.tabs.find(std::string(tab_id)); found != state.tabs.end()) {
    found->second.saved_hash_later = {};  // the saved content is now this one
    found->second.saved_hash = hash;
    found->second.saved_stamp.reset();  // the content may have moved on since it was read
    found->second.dirty = false;
  }
}

}  // namespace tes
