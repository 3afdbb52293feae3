/*
 * Creates and closes tabs, keeping three things in step: the database files on disk, the tab map
 * with its active id, and tabs.json. Both paths change the state first and write tabs.json last,
 * so the file describes the state already reached. Opening guards its new files until the tab is
 * in the map.
 */
#include "app/tab_database.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/app_state.hpp"
#include "app/recent_projects.hpp"
#include "app/tabs.hpp"
#include "app/tabs_file.hpp"
#include "db/schema.hpp"
#include "db/sqlite.hpp"
#include "util/random.hpp"
#include "util/result.hpp"
#include "util/scope_exit.hpp"

namespace tes {

namespace {

std::filesystem::path database_path(const AppState& state, std::string_view id) {
  return state.projects_dir / (std::string(id) + ".db");
}

}  // namespace

Result<std::string> open_tab_database(AppState& state, std::string_view name, std::string_view preset_id,
                                      GraphHashFn hash) {
  std::string id = new_uuid_v4();
  const std::filesystem::path db_path = database_path(state, id);
  // Until the tab is registered, a failure takes away the files it made (on a full disk an
  // empty {id}.db would stay behind otherwise).
  ScopeExit remove_files([&] { remove_tab_database_files(db_path); });
  // Declared after the guard, so an early return destroys the connection before the guard removes
  // its files.
  db::Connection conn = TRY(db::Connection::open(db_path));
  TRY(db::init_schema(conn));
  (void)conn.execute("INSERT OR REPLACE INTO app_settings (key, value) VALUES ('active_preset_id', ?1)", preset_id);
  std::uint64_t order = 0;
  // Open orders 0, 2 and 5 give 6: gaps are not refilled, so the new tab sorts last.
  if (!state.tabs.empty()) {
    for (const auto& [key, tab] : state.tabs) order = std::max(order, tab.order);
    ++order;
  }
  // Taken before the connection moves into the tab; it is the content later dirty checks compare
  // with.
  std::optional<std::uint64_t> saved_hash = hash(conn);
  state.tabs.insert_or_assign(id,
                              OpenTab{id, std::string(name), std::nullopt, order, std::move(conn), saved_hash, false});
  state.active_tab_id = id;
  // Must come before the save: a failure there would otherwise delete the files of a tab that is
  // now open.
  remove_files.release();
  TRY(save_tabs_file(state));
  return id;
}

void remove_tab_database_files(const std::filesystem::path& db_path) {
  for (const char* suffix : {"", "-wal", "-shm"}) (void)::unlink((db_path.string() + suffix).c_str());
}

bool tab_id_names_plain_file(std::string_view id) {
  if (id == "." || id == "..") return false;
  // The length 4 makes the NUL one of the characters searched for; without it the view would end
  // at the colon.
  return id.find_first_of(std::string_view("/\\:\0", 4)) == std::string_view::npos;
}

Status close_tab_database(AppState& state, std::string_view id, bool delete_db) {
  // An own copy, since `id` may view a string inside the tab erased below.
  std::string key(id);
  auto found = state.tabs.find(key);
  if (found != state.tabs.end() && found->second.save_path)
    push_recent_project(state.projects_dir, found->second.name, *found->second.save_path);
  const std::filesystem::path db_path = database_path(state, key);
  const bool was_open = found != state.tabs.end();
  if (was_open) state.tabs.erase(found);  // closes the connection first

  // Only the files of the tab closed here: an id that is not open may name the one copy of
  // a project closed earlier.
  if (delete_db && was_open && tab_id_names_plain_file(key)) {
    remove_tab_database_files(db_path);
  }

  if (state.active_tab_id == key) {
    const OpenTab* next = nullptr;
    for (const auto& [tab_id, tab] : state.tabs)
      if (!next || tab.order < next->order) next = &tab;
    state.active_tab_id = next ? next->id : std::string();
  }
  return save_tabs_file(state);
}

}  // namespace tes
