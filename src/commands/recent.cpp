/*
 * Lists, adds and removes recent projects by way of the helpers that keep the list under
 * projects_dir. Each command holds the state lock until it returns and takes projects_dir from it;
 * the listing also asks the file system about each path.
 */
#include "commands/recent.hpp"

#include <sys/stat.h>

#include <string>
#include <utility>
#include <vector>

#include "app/app_state.hpp"
#include "app/recent_projects.hpp"
#include "records/field_table.hpp"
#include "util/result.hpp"

namespace tes {

TES_RECORD_TABLE(RecentProjectInfo, req("name", &R::name), req("path", &R::path), req("missing", &R::missing));

namespace {

// Whether the file system can tell anything about the path (a folder counts as present).
bool path_is_reachable(const std::string& path) {
  // c_str() is read only up to the first NUL, so "/a" followed by a NUL and more text would
  // otherwise be tested as "/a".
  if (path.find('\0') != std::string::npos) return false;
  struct stat info;
  return ::stat(path.c_str(), &info) == 0;
}

}  // namespace

Result<std::vector<RecentProjectInfo>> get_recent_projects(SharedAppState& state) {
  auto guard = TRY(state.lock_sound());
  std::vector<RecentProjectInfo> out;
  for (RecentProject& entry : load_recent_projects(guard->projects_dir)) {
    // Tested before the next line moves the path out of the entry.
    bool missing = !path_is_reachable(entry.path);
    out.push_back({std::move(entry.name), std::move(entry.path), missing});
  }
  return out;
}

Status record_recent_project(SharedAppState& state, std::string name, std::string path) {
  auto guard = TRY(state.lock_sound());
  push_recent_project(guard->projects_dir, std::move(name), std::move(path));
  return {};
}

Status remove_recent_project(SharedAppState& state, std::string_view path) {
  auto guard = TRY(state.lock_sound());
  drop_recent_project(guard->projects_dir, path);
  return {};
}

}  // namespace tes
