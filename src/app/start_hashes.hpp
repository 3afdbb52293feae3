#pragma once
// The saved hashes of the tabs reopened at start-up. Each tab's content is pinned in a read
// snapshot before anything can write to it; one thread owned by the application then hashes
// the snapshots in turn, off the window's thread. Destroying the owner stops and joins it.
#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>

#include "app/app_state.hpp"
#include "app/tabs.hpp"

namespace tes {

// A tab's saved hash still being computed (OpenTab::saved_hash_later).
using SavedHashLater = std::shared_future<std::optional<std::uint64_t>>;

// Opens the database at `path` apart and pins a read snapshot of it: its reads see the content
// as it is now, whatever is written meanwhile, until "ROLLBACK".
Result<db::Connection> pin_read_snapshot(const std::filesystem::path& path);

class StartHashes {
 public:
  StartHashes() = default;
  StartHashes(const StartHashes&) = delete;
  StartHashes& operator=(const StartHashes&) = delete;
  // Stops the hashing (a snapshot being read gives up at its next step; its hash and those
  // not yet taken are absent) and joins the thread.
  ~StartHashes();

  // Pins a read snapshot of the database at `path`; the answer gets its hash once taken.
  Result<SavedHashLater> pin(const std::filesystem::path& path);
  // Hashes the pinned snapshots on the thread, in pin order; call once, after the pins.
  void start(GraphHashFn hash);

 private:
  struct Pinned {
    db::Connection reader;
    std::promise<std::optional<std::uint64_t>> hash;
  };

  std::vector<Pinned> pinned_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace tes
