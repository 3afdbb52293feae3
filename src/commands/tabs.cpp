/*
 * Keeps the set of open tabs, the saved tabs file and the listeners in step. A command takes the
 * state lock, changes the tab in memory, then saves and announces through save_and_announce_tabs;
 * creating and closing leave the saving to the tab database functions and only announce.
 * set_tab_dirty does neither. The path helpers at the end decide when two save paths mean the same
 * file.
 */
#include "commands/tabs.hpp"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "app/app_state.hpp"
#include "app/event_sink.hpp"
#include "app/tab_database.hpp"
#include "app/tab_dirty.hpp"
#include "app/tabs.hpp"
#include "app/tabs_file.hpp"
#include "commands/graph_export.hpp"
#include "records/field_table.hpp"
#include "util/result.hpp"

namespace tes {

namespace {

// The pointer goes into the tab map, so it may be used only while the lock is held and the tab
// stays open.
OpenTab* find_tab(AppState& state, std::string_view id) {
  auto found = state.tabs.find(std::string(id));
  return found == state.tabs.end() ? nullptr : &found->second;
}

}  // namespace

std::string tab_not_found_text(std::string_view id) { return "Tab '" + std::string(id) + "' not found"; }

TabList announce_tabs(const AppState& state, EventSink& events) {
  TabList list = sorted_tab_infos(state);
  events.emit(kTabsChangedEvent, records::to_text(list));
  return list;
}

// A failed save returns before the event, so listeners are not told of a tab list that was not
// written.
Result<TabList> save_and_announce_tabs(AppState& state, EventSink& events) {
  TRY(save_tabs_file(state));
  return announce_tabs(state, events);
}

Result<TabList> get_tabs(SharedAppState& state) {
  // Gets the shared state unlocked, since the hashing runs outside the lock. The lock for the list
  // is taken only afterwards.
  TRY(refresh_active_tab_dirty(state, graph_hash_of));
  return sorted_tab_infos(*TRY(state.lock_sound()));
}

Result<TabList> create_tab(SharedAppState& state, EventSink& events, std::string_view name,
                           std::string_view preset_id) {
  auto guard = TRY(state.lock_sound());
  TRY(open_tab_database(*guard, name, preset_id, graph_hash_of));  // writes tabs.json itself
  return announce_tabs(*guard, events);
}

Result<TabList> rename_tab(SharedAppState& state, EventSink& events, std::string_view id, std::string name) {
  auto guard = TRY(state.lock_sound());
  OpenTab* tab = find_tab(*guard, id);
  if (!tab) return fail(tab_not_found_text(id));
  tab->name = std::move(name);
  return save_and_announce_tabs(*guard, events);
}

Result<TabList> switch_tab(SharedAppState& state, EventSink& events, std::string_view id) {
  auto guard = TRY(state.lock_sound());
  OpenTab* tab = find_tab(*guard, id);
  if (!tab) return fail(tab_not_found_text(id));
  guard->active_tab_id = tab->id;
  return save_and_announce_tabs(*guard, events);
}

Result<TabList> set_tab_dirty(SharedAppState& state, std::string_view id, bool dirty) {
  auto guard = TRY(state.lock_sound());
  if (OpenTab* tab = find_tab(*guard, id)) tab->dirty = dirty;
  return sorted_tab_infos(*guard);
}

Result<TabList> set_tab_save_path(SharedAppState& state, EventSink& events, std::string_view id,
                                  std::optional<std::string> path) {
  auto guard = TRY(state.lock_sound());
  // The tab is looked up first, so an unknown id takes no other tab's save path away.
  OpenTab* tab = find_tab(*guard, id);
  if (!tab) return fail(tab_not_found_text(id));
  if (path) {
    // Resolved once before the loop, so that the file system is not asked about the new path again
    // for each tab.
    const auto canonical = canonical_graph_path(*path);
    for (auto& [other_id, other] : guard->tabs)
      if (other_id != id && other.save_path && same_graph_file(*other.save_path, *path, canonical))
        other.save_path.reset();
  }
  // Must follow the loop, which still reads `*path`. An absent path clears the tab's save path and
  // touches no other tab.
  tab->save_path = std::move(path);
  return save_and_announce_tabs(*guard, events);
}

Result<TabList> close_tab(SharedAppState& state, EventSink& events, std::string_view id, bool delete_db) {
  auto guard = TRY(state.lock_sound());
  TRY(close_tab_database(*guard, id, delete_db));  // writes tabs.json itself
  return announce_tabs(*guard, events);
}

// Orders 0, 2 and 5 give 6: gaps left by closed tabs are not filled, so the new tab sorts last.
std::uint64_t next_tab_order(const AppState& state) {
  if (state.tabs.empty()) return 0;
  std::uint64_t largest = 0;
  for (const auto& [id, tab] : state.tabs) largest = std::max(largest, tab.order);
  return largest + 1;
}

std::optional<std::filesystem::path> canonical_graph_path(std::string_view path) {
  // A path with an embedded NUL would be cut short at that byte by system calls that take C
  // strings, and could then name another file.
  if (path.empty() || path.find('\0') != std::string_view::npos) return std::nullopt;
  std::error_code ec;
  // The error_code overload reports a file that does not exist through `ec` instead of throwing.
  std::filesystem::path canonical = std::filesystem::canonical(std::filesystem::path(path), ec);
  if (ec) return std::nullopt;
  return canonical;
}

bool same_graph_file(std::string_view save_path, std::string_view path,
                     const std::optional<std::filesystem::path>& canonical) {
  // Equal texts match even when the file does not exist yet and so has no canonical form.
  if (save_path == path) return true;
  if (!canonical) return false;
  // Catches different spellings of one file: "/g/a.json" and "/g/sub/../a.json" match when both
  // resolve to "/g/a.json".
  auto other = canonical_graph_path(save_path);
  return other && *other == *canonical;  // path equality compares component by component
}

}  // namespace tes
