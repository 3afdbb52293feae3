#pragma once
// Tab operations on the locked application state: the active connection, the dirty flag of
// the active tab, and the tab list in tab order. None of them takes the lock.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/app_state.hpp"
#include "records/field_table.hpp"

namespace tes {

// One tab as listed to the web interface and the HTTP API.
struct TabInfo {
  std::string id;
  std::string name;
  std::optional<std::string> save_path;  // written as null when absent
  std::uint64_t order = 0;
  bool is_active = false;
  bool dirty = false;
  static const records::Table<TabInfo>& table();
  friend bool operator==(const TabInfo&, const TabInfo&) = default;
};

// The active tab's connection, or "No active tab".
Result<db::Connection*> active_connection(AppState& state);

// The content hash of the graph in a tab's database; absent when it cannot be computed.
using GraphHashFn = std::optional<std::uint64_t> (*)(db::Connection&);

// Takes a tab's saved hash that was still being computed, waiting for it if need be.
void settle_saved_hash(OpenTab& tab);

// Recomputes the active tab's dirty flag from its graph's content hash: dirty unless the
// saved hash is present and equal. When the graph cannot be hashed the flag stays. While the
// tab's content stamp is the saved one, the graph is not hashed: it is the saved content;
// while it is the stamp of the last check, that check's hash is taken again.
void compute_tab_dirty(AppState& state, GraphHashFn hash);

// compute_tab_dirty on one tab whose saved hash is settled.
void settle_tab_dirty(OpenTab& tab, GraphHashFn hash);

// True when settling the tab's flag at this content stamp would hash its graph.
bool tab_dirty_needs_hash(const OpenTab& tab, GraphHashFn hash, const std::optional<db::ContentStamp>& stamp);

// The open tabs, stably sorted by order.
std::vector<TabInfo> sorted_tab_infos(const AppState& state);

// Stable sort by order, compared as unsigned 64-bit numbers.
template <class T>
void sort_by_order(std::vector<T>& items) {
  std::stable_sort(items.begin(), items.end(), [](const T& a, const T& b) { return a.order < b.order; });
}

}  // namespace tes
