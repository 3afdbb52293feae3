/*
 * Turns a graph file into the active tab, reusing a tab that already saves to that file. A fresh
 * open reads and decodes the file first, then builds a new tab database, imports the document and
 * registers the tab. The state lock is held from the search for an existing tab to the final
 * announcement, so no second call can open the same file in between.
 */
#include "commands/graph_open.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/app_state.hpp"
#include "app/event_sink.hpp"
#include "app/recent_projects.hpp"
#include "app/tab_database.hpp"
#include "app/workspace_file.hpp"
#include "commands/graph_export.hpp"
#include "commands/graph_import.hpp"
#include "commands/tabs.hpp"
#include "db/schema.hpp"
#include "db/sqlite.hpp"
#include "records/graph_export.hpp"
#include "util/random.hpp"
#include "util/result.hpp"
#include "util/scope_exit.hpp"

namespace tes {

std::string tab_name_from_path(std::string_view path) {
  // "dir/" has an empty file name; "graph.v2.json" gives "graph.v2".
  const std::filesystem::path file = std::filesystem::path(path).filename();
  if (file.empty() || file == "." || file == "..") return "Project";
  return file.stem().string();  // ".tessarin" is its own stem
}

Result<TabList> open_path_as_tab(SharedAppState& state, EventSink& events, std::string path) {
  const std::string name = tab_name_from_path(path);
  const auto canonical = canonical_graph_path(path);

  auto guard = TRY(state.lock_sound());
  AppState& app = *guard;
  for (auto& [id, tab] : app.tabs) {
    // A tab without a save path never matches, so it cannot be mistaken for the file.
    if (!tab.save_path || !same_graph_file(*tab.save_path, path, canonical)) continue;
    app.active_tab_id = id;  // already open: only brought forward
    push_recent_project(app.projects_dir, name, path);
    return save_and_announce_tabs(app, events);
  }

  const std::string text = TRY(read_text_file(std::filesystem::path(path)));
  const GraphExport graph = TRY(decode_graph_export_json(text));
  std::string id = new_uuid_v4();
  const std::filesystem::path db_path = app.projects_dir / (id + ".db");
  // Until the tab is registered, a failure takes away the files it made.
  ScopeExit remove_files([&] { remove_tab_database_files(db_path); });
  // Declared after `remove_files`, so on failure the connection closes before its files are
  // removed.
  db::Connection conn = TRY(db::Connection::open(db_path));
  TRY(db::init_schema(conn));
  TRY(import_graph_export(conn, graph));
  push_recent_project(app.projects_dir, name, path);
  const std::uint64_t order = next_tab_order(app);
  // Must be read before `conn` is moved into the tab.
  const std::optional<std::uint64_t> saved_hash = graph_hash_of(conn);  // absent: reads dirty until saved
  app.tabs.insert_or_assign(id, OpenTab{id, name, path, order, std::move(conn), saved_hash, false});
  app.active_tab_id = id;
  // The tab now owns the files: a failing save or announcement below must not delete them.
  remove_files.release();
  return save_and_announce_tabs(app, events);
}

}  // namespace tes
