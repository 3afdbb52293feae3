#pragma once
// The application state: the open tabs with their database connections and the active tab,
// behind one poisonable lock. Every operation on it takes the state already locked.
#include <cstdint>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <unordered_map>

#include "db/sqlite.hpp"
#include "records/inputs/item_inputs.hpp"
#include "util/poison_mutex.hpp"

namespace tes {

// One open tab; it owns its connection, which closes when the tab leaves AppState::tabs.
struct OpenTab {
  std::string id;
  std::string name;
  std::optional<std::string> save_path;
  std::uint64_t order = 0;
  db::Connection connection;
  // The graph content hash taken when the tab was opened or last saved; absent when no
  // export could be built then.
  std::optional<std::uint64_t> saved_hash;
  bool dirty = false;
  // A saved hash still being computed (tabs reopened at start-up): when valid, it replaces
  // `saved_hash` once it is needed (settle_saved_hash).
  std::shared_future<std::optional<std::uint64_t>> saved_hash_later;
  // The connection's content stamp when the content that the saved hash is taken of was
  // current; while the stamp is the same, that is still the content. Absent when not known.
  std::optional<db::ContentStamp> saved_stamp;
  // The content hash the last dirty check took, by which function and at which content
  // stamp: while the stamp is the same, the content hashes the same.
  struct CheckedHash {
    std::uint64_t hash = 0;
    std::optional<std::uint64_t> (*by)(db::Connection&) = nullptr;
    db::ContentStamp stamp;
  };
  std::optional<CheckedHash> checked_hash;
  // The first pieces of one restore of many records, kept until the piece that ends it writes
  // them all with its own in one transaction (stage_restore_items, restore_items).
  struct StagedRestore {
    std::string batch;
    ItemRecords items;
  };
  std::optional<StagedRestore> staged_restore;
};

struct AppState {
  // The active tab's id; empty when none. An id that names no open tab counts as empty.
  std::string active_tab_id;
  // The `projects` folder: tabs.json, the workspace files and one {id}.db per tab.
  std::filesystem::path projects_dir;
  // Keyed by tab id; iteration order is unspecified.
  std::unordered_map<std::string, OpenTab> tabs;
};

// The shared, registered form of the state.
using SharedAppState = PoisonMutex<AppState>;

}  // namespace tes
