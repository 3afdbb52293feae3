#include "startup/setup_app.hpp"

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "app/app_state.hpp"
#include "app/change_bus.hpp"
#include "app/config_files.hpp"
#include "app/crash_log.hpp"
#include "app/data_folder.hpp"
#include "app/session_slot.hpp"
#include "app/start_hashes.hpp"
#include "app/tabs_file.hpp"
#include "app/workspace_file.hpp"
#include "commands/graph_export.hpp"
#include "db/schema.hpp"
#include "db/sqlite.hpp"
#include "guest_bridge/bridge_slot.hpp"
#include "http_api/local_api_server.hpp"
#include "startup/run.hpp"
#include "util/file_write.hpp"
#include "util/random.hpp"
#include "util/result.hpp"

namespace tes {
namespace {

bool path_exists(const std::filesystem::path& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0;
}

Status copy_one_file(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code ec;
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) return fail(os_error_text(ec));
  return {};
}

Result<db::Connection> open_tab_connection(const std::filesystem::path& path) {
  auto conn = TRY(db::Connection::open(path));
  TRY(db::init_schema(conn));
  return conn;
}

// The files a first start writes, removed again unless the start goes through, so that a
// start that failed (a full disk) leaves nothing behind that the next one would take up.
class FirstStartFiles {
 public:
  FirstStartFiles() = default;
  FirstStartFiles(const FirstStartFiles&) = delete;
  FirstStartFiles& operator=(const FirstStartFiles&) = delete;
  ~FirstStartFiles() {
    std::error_code ignored;
    for (auto& path : paths_) std::filesystem::remove(path, ignored);
  }
  // A database with its journal, log and index files.
  void add_database(const std::filesystem::path& db) {
    paths_.push_back(db);
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
      auto companion = db;
      companion += suffix;
      paths_.push_back(std::move(companion));
    }
  }
  void add(std::filesystem::path path) { paths_.push_back(std::move(path)); }
  void keep() { paths_.clear(); }

 private:
  std::vector<std::filesystem::path> paths_;
};

// A first start: one tab "Project 1", from the legacy database when there is one.
Result<TabsFile> make_first_tab(const std::filesystem::path& projects, const std::filesystem::path& legacy_db,
                                FirstStartFiles& written) {
  std::string id = new_uuid_v4();
  auto db_path = projects / (id + ".db");
  written.add_database(db_path);
  if (path_exists(legacy_db)) {
    TRY(copy_one_file(legacy_db, db_path));
    // The legacy database's last commits may still be in its write-ahead log: copy it too
    // (never the -shm index, which SQLite rebuilds).
    auto wal = legacy_db;
    wal += "-wal";
    if (path_exists(wal)) {
      auto target = db_path;
      target += "-wal";
      TRY(copy_one_file(wal, target));
    }
  } else {
    TRY(open_tab_connection(db_path));
  }
  TabsFile file;
  file.active_tab_id = id;
  file.tabs.push_back(TabRecord{.id = id, .name = "Project 1", .save_path = std::nullopt, .order = 0});
  written.add(projects / kTabsFileName);
  TRY(write_tabs_file(projects, file));
  return file;
}

}  // namespace

Status setup_app(AppHandle app) {
  // The data folder, private to the user.
  auto data = TRY(data_folder_path());
  TRY(create_private_folder(data));
  // The crash log: `logs` may fail; the hook is installed all the same.
  auto logs = data / "logs";
  (void)create_folders(logs);
  install_crash_log_hook(logs / "crash.log");
  // The workspace folder and the paths in it.
  auto projects = data / "projects";
  TRY(create_folders(projects));
  auto tabs_path = projects / kTabsFileName;
  auto legacy_db = data / "tessarin.db";

  // The tab list, or a first tab.
  TabsFile file;
  FirstStartFiles first_start;
  if (path_exists(tabs_path)) {
    auto text = TRY(read_text_file(tabs_path));
    file = TRY(decode_tabs_file_json(text));
  } else {
    file = TRY(make_first_tab(projects, legacy_db, first_start));
  }

  // Reopen every listed tab in file order; a repeated id keeps the later record. Each tab's
  // saved hash is computed later, off this thread, from the content as it stands now.
  AppState state;
  state.projects_dir = projects;
  auto start_hashes = std::make_shared<StartHashes>();
  for (auto& record : file.tabs) {
    // A save of the tab's file that the last run did not finish left its temporary file.
    if (record.save_path) remove_leftover_temp_files(*record.save_path);
    const auto db_path = projects / (record.id + ".db");
    auto conn = TRY(open_tab_connection(db_path));
    SavedHashLater later = TRY(start_hashes->pin(db_path));
    const std::optional<db::ContentStamp> pinned = conn.content_stamp();  // the content the snapshot holds
    state.tabs.insert_or_assign(record.id, OpenTab{.id = record.id,
                                                   .name = record.name,
                                                   .save_path = record.save_path,
                                                   .order = record.order,
                                                   .connection = std::move(conn),
                                                   .saved_hash = std::nullopt,
                                                   .dirty = false,
                                                   .saved_hash_later = std::move(later),
                                                   .saved_stamp = pinned});
  }
  // The active tab: the listed one when open, else any open tab, else none.
  if (state.tabs.contains(file.active_tab_id)) state.active_tab_id = file.active_tab_id;
  else if (!state.tabs.empty()) state.active_tab_id = state.tabs.begin()->first;

  first_start.keep();

  // API settings of older versions, then the port (read once per start).
  migrate_api_settings(state);
  auto port = load_api_config(projects).port;

  // Register the shared state.
  app.states.app_state = std::make_shared<SharedAppState>(std::move(state));
  app.states.change_bus = std::make_shared<ChangeBus>();
  app.states.session_slot = std::make_shared<SessionSlot>();
  app.states.bridge_slot = std::make_shared<BridgeSlot>();

  // The saved hashes, from the snapshots pinned above, on the application's own thread: the
  // window paints meanwhile, and a tab's first dirty check waits for its hash.
  start_hashes->start(graph_hash_of);
  app.states.start_hashes = std::move(start_hashes);

  // The local API, detached; it reports binding on the standard error stream.
  http_api::serve_local_api_until_exit(app.events, app.states.app_state, app.states.change_bus, port);
  return {};
}

}  // namespace tes
