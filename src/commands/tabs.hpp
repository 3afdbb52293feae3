#pragma once
// The tab commands: list the tabs (recomputing the active tab's dirty flag), create, rename,
// switch, mark, attach a save path to and close tabs. Every command that changes the tab
// strip writes tabs.json and, only when that succeeded, sends "tabs:changed" with the list
// it answers, all while the AppState lock is held.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_state.hpp"
#include "app/event_sink.hpp"
#include "app/tabs.hpp"
#include "util/result.hpp"

namespace tes {

using TabList = std::vector<TabInfo>;

inline constexpr std::string_view kTabsChangedEvent = "tabs:changed";

// get_tabs and recompute_active_tab_dirty: recompute the active tab's dirty flag, answer the list.
// The graph is hashed outside the state lock (refresh_active_tab_dirty); both run off the window's
// thread, which never reads the whole graph after an edit.
Result<TabList> get_tabs(SharedAppState& state);
inline Result<TabList> recompute_active_tab_dirty(SharedAppState& state) { return get_tabs(state); }

Result<TabList> create_tab(SharedAppState& state, EventSink& events, std::string_view name, std::string_view preset_id);
Result<TabList> rename_tab(SharedAppState& state, EventSink& events, std::string_view id, std::string name);
Result<TabList> switch_tab(SharedAppState& state, EventSink& events, std::string_view id);
// Marks a tab; an id that names no tab changes nothing. Writes nothing, sends nothing.
Result<TabList> set_tab_dirty(SharedAppState& state, std::string_view id, bool dirty);
// Gives the tab `path` as its save path (none when absent); any other tab saving to the
// same graph file loses its save path, so one file belongs to at most one tab.
Result<TabList> set_tab_save_path(SharedAppState& state, EventSink& events, std::string_view id,
                                  std::optional<std::string> path);
Result<TabList> close_tab(SharedAppState& state, EventSink& events, std::string_view id, bool delete_db);

// "Tab '{id}' not found".
std::string tab_not_found_text(std::string_view id);

// The order of a tab added at the end of the strip: the largest open order plus one, 0
// when no tab is open.
std::uint64_t next_tab_order(const AppState& state);

// The file system's final path of an existing file; none when it cannot be had.
std::optional<std::filesystem::path> canonical_graph_path(std::string_view path);

// Whether a tab's save path designates the graph file `path`: equal texts, or, when `path`
// has a canonical form (worked out once by the caller), equal canonical paths.
bool same_graph_file(std::string_view save_path, std::string_view path,
                     const std::optional<std::filesystem::path>& canonical);

// Sends "tabs:changed" with the tab list and answers it.
TabList announce_tabs(const AppState& state, EventSink& events);
// Writes tabs.json; on success sends "tabs:changed" and answers the list. The common end
// of every command that changes the tab strip.
Result<TabList> save_and_announce_tabs(AppState& state, EventSink& events);

}  // namespace tes
