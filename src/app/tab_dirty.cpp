#include "app/tab_dirty.hpp"

#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <future>
#include <optional>
#include <string>
#include <utility>

#include "app/app_state.hpp"
#include "app/start_hashes.hpp"
#include "app/tabs.hpp"
#include "db/sqlite.hpp"
#include "util/result.hpp"

namespace tes {

namespace {

// Checks that find a write between the pin and the end of the hash, before one under the lock.
constexpr int kUnlockedTries = 3;

struct Pinned {
  std::string tab_id;
  db::ContentStamp stamp;
  db::Connection snapshot;
};

// Under the lock: settles what needs no graph read; else pins the snapshot to hash (absent when
// the flag is settled, or when the tab's file cannot be read apart and it was hashed in place).
// `later` gets a saved hash still being computed, to wait for first.
std::optional<Pinned> settle_or_pin(AppState& state, GraphHashFn hash, bool in_place, SavedHashLater& later) {
  auto found = state.tabs.find(state.active_tab_id);
  if (found == state.tabs.end()) return std::nullopt;
  OpenTab& tab = found->second;
  if (tab.saved_hash_later.valid() &&
      tab.saved_hash_later.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
    later = tab.saved_hash_later;
    return std::nullopt;
  }
  settle_saved_hash(tab);
  const std::optional<db::ContentStamp> stamp = tab.connection.content_stamp();
  const char* file = sqlite3_db_filename(tab.connection.handle(), "main");
  if (in_place || !stamp || !file || !*file || !tab_dirty_needs_hash(tab, hash, stamp)) {
    compute_tab_dirty(state, hash);
    return std::nullopt;
  }
  auto snapshot = pin_read_snapshot(file);
  if (!snapshot) {
    compute_tab_dirty(state, hash);
    return std::nullopt;
  }
  return Pinned{tab.id, *stamp, std::move(*snapshot)};
}

}  // namespace

Status refresh_active_tab_dirty(SharedAppState& state, GraphHashFn hash, bool through_poison) {
  auto lock = [&]() -> Result<SharedAppState::Guard> {
    if (through_poison) return state.lock();
    return state.lock_sound();
  };
  for (int tries = 0;;) {
    SavedHashLater later;
    std::optional<Pinned> pinned;
    {
      auto guard = TRY(lock());
      pinned = settle_or_pin(*guard, hash, tries == kUnlockedTries, later);
    }
    if (later.valid()) {  // the start-up hash of the saved content: waited for, then checked again
      later.wait();
      continue;
    }
    if (!pinned) return {};
    ++tries;
    const std::optional<std::uint64_t> current = hash(pinned->snapshot);
    (void)pinned->snapshot.exec("ROLLBACK");
    auto guard = TRY(lock());
    auto found = guard->tabs.find(pinned->tab_id);
    if (found == guard->tabs.end() || !current) return {};  // closed meanwhile, or no hash: the flag stays
    OpenTab& tab = found->second;
    if (tab.connection.content_stamp() != pinned->stamp) continue;  // written meanwhile: check again
    tab.checked_hash = OpenTab::CheckedHash{*current, hash, pinned->stamp};
    settle_tab_dirty(tab, hash);  // takes the hash just checked
    return {};
  }
}

}  // namespace tes
