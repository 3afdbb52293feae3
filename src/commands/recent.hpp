#pragma once
// The recent-project commands of the start screen: list recent.json with a flag for files
// that have gone, put an entry first, remove entries by path.
#include <string>
#include <string_view>
#include <vector>

#include "app/app_state.hpp"
#include "records/field_table.hpp"
#include "util/result.hpp"

namespace tes {

struct RecentProjectInfo {
  std::string name;
  std::string path;
  bool missing = false;  // the file system cannot find or reach `path`
  static const records::Table<RecentProjectInfo>& table();
  friend bool operator==(const RecentProjectInfo&, const RecentProjectInfo&) = default;
};

// The list in file order; nothing is written, entries of missing files stay.
Result<std::vector<RecentProjectInfo>> get_recent_projects(SharedAppState& state);
// Puts {name, path} first; a failure to write recent.json is not reported.
Status record_recent_project(SharedAppState& state, std::string name, std::string path);
// Removes every entry of that path; a failure to write recent.json is not reported.
Status remove_recent_project(SharedAppState& state, std::string_view path);

}  // namespace tes
