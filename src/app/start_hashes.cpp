#include "app/start_hashes.hpp"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <utility>

#include "app/tabs.hpp"
#include "db/sqlite.hpp"
#include "util/result.hpp"

namespace tes {

namespace {

// Called by SQLite while a statement runs: a set stop flag interrupts it.
int stop_requested(void* stop) { return static_cast<const std::atomic<bool>*>(stop)->load() ? 1 : 0; }

constexpr int kStepsBetweenChecks = 1000;

}  // namespace

StartHashes::~StartHashes() {
  stop_.store(true);
  if (thread_.joinable()) thread_.join();
}

Result<db::Connection> pin_read_snapshot(const std::filesystem::path& path) {
  auto reader = TRY(db::Connection::open(path));
  TRY(reader.exec("BEGIN; SELECT count(*) FROM nodes;"));  // the snapshot starts with the first read
  return reader;
}

Result<SavedHashLater> StartHashes::pin(const std::filesystem::path& path) {
  auto reader = TRY(pin_read_snapshot(path));
  sqlite3_progress_handler(reader.handle(), kStepsBetweenChecks, stop_requested, &stop_);
  Pinned& pinned = pinned_.emplace_back(Pinned{std::move(reader), {}});
  return pinned.hash.get_future().share();
}

void StartHashes::start(GraphHashFn hash) {
  thread_ = std::thread([this, hash] {
    for (Pinned& pinned : pinned_) {
      std::optional<std::uint64_t> value;
      if (!stop_.load()) value = hash(pinned.reader);
      if (stop_.load()) value.reset();  // a read cut short is no hash of the content
      (void)pinned.reader.exec("ROLLBACK");
      pinned.hash.set_value(value);
    }
  });
}

}  // namespace tes
