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

void compute_tab_dirty(AppState& state, GraphHashFn hash) {
  auto found = state.tabs.find(state.active_tab_id);
  if (found == state.tabs.end()) return;
  OpenTab& tab = found->second;
  settle_saved_hash(tab);
  // Nothing written since the saved hash was taken: the content is the saved one, and
  // hashing it again (a whole read of the graph) would find the same hash.
  const std::optional<db::ContentStamp> stamp = tab.connection.content_stamp();
  if (tab.saved_hash && tab.saved_stamp && tab.saved_stamp == stamp) {
    tab.dirty = false;
    return;
  }
  // Nothing written since the last check: its hash is the content's (each get_tabs after an
  // edit would otherwise read the whole graph again on the window's thread).
  std::optional<std::uint64_t> current;
  const auto& checked = tab.checked_hash;
  if (checked && stamp && checked->by == hash && checked->stamp == *stamp) {
    current = checked->hash;
  } else {
    current = hash(tab.connection);
    if (!current) return;
    if (stamp) tab.checked_hash = OpenTab::CheckedHash{*current, hash, *stamp};
  }
  tab.dirty = !tab.saved_hash || *tab.saved_hash != *current;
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
