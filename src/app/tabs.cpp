#include "app/tabs.hpp"

#include <cstdint>
#include <optional>
#include <vector>

#include "app/app_state.hpp"
#include "db/sqlite.hpp"
#include "records/field_table.hpp"
#include "util/result.hpp"

namespace tes {

TES_RECORD_TABLE(TabInfo, req("id", &R::id), req("name", &R::name), opt("savePath", &R::save_path),
                 req("order", &R::order), req("isActive", &R::is_active), req("dirty", &R::dirty));

Result<db::Connection*> active_connection(AppState& state) {
  auto found = state.tabs.find(state.active_tab_id);
  if (found == state.tabs.end()) return fail("No active tab");
  return &found->second.connection;
}

void settle_saved_hash(OpenTab& tab) {
  if (!tab.saved_hash_later.valid()) return;
  tab.saved_hash = tab.saved_hash_later.get();
  tab.saved_hash_later = {};
}

namespace {

// The content hash known without reading the graph: that of the last check while nothing has
// been written since (each get_tabs after an edit would otherwise read the whole graph again).
std::optional<std::uint64_t> checked_hash_at(const OpenTab& tab, GraphHashFn hash,
                                             const std::optional<db::ContentStamp>& stamp) {
  const auto& checked = tab.checked_hash;
  if (checked && stamp && checked->by == hash && checked->stamp == *stamp) return checked->hash;
  return std::nullopt;
}

// Nothing written since the saved hash was taken: the content is the saved one, and hashing
// it again (a whole read of the graph) would find the same hash.
bool saved_at(const OpenTab& tab, const std::optional<db::ContentStamp>& stamp) {
  return tab.saved_hash && tab.saved_stamp && tab.saved_stamp == stamp;
}

}  // namespace

bool tab_dirty_needs_hash(const OpenTab& tab, GraphHashFn hash, const std::optional<db::ContentStamp>& stamp) {
  return !saved_at(tab, stamp) && !checked_hash_at(tab, hash, stamp);
}

void settle_tab_dirty(OpenTab& tab, GraphHashFn hash) {
  const std::optional<db::ContentStamp> stamp = tab.connection.content_stamp();
  if (saved_at(tab, stamp)) {
    tab.dirty = false;
    return;
  }
  std::optional<std::uint64_t> current = checked_hash_at(tab, hash, stamp);
  if (!current) {
    current = hash(tab.connection);
    if (!current) return;
    if (stamp) tab.checked_hash = OpenTab::CheckedHash{*current, hash, *stamp};
  }
  tab.dirty = !tab.saved_hash || *tab.saved_hash != *current;
}

void compute_tab_dirty(AppState& state, GraphHashFn hash) {
  auto found = state.tabs.find(state.active_tab_id);
  if (found == state.tabs.end()) return;
  settle_saved_hash(found->second);
  settle_tab_dirty(found->second, hash);
}

std::vector<TabInfo> sorted_tab_infos(const AppState& state) {
  std::vector<TabInfo> infos;
  infos.reserve(state.tabs.size());
  for (const auto& [id, tab] : state.tabs)
    infos.push_back({tab.id, tab.name, tab.save_path, tab.order, tab.id == state.active_tab_id, tab.dirty});
  sort_by_order(infos);
  return infos;
}

}  // namespace tes
