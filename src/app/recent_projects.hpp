#pragma once
// recent.json: the graph files worked with last, newest first, at most 10 after a push.
// Every operation reads the file afresh and none reports a failure.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "records/field_table.hpp"

namespace tes {

inline constexpr std::string_view kRecentFileName = "recent.json";
inline constexpr std::size_t kMaxRecentProjects = 10;

struct RecentProject {
  std::string name;
  std::string path;
  static const records::Table<RecentProject>& table();
  friend bool operator==(const RecentProject&, const RecentProject&) = default;
};

// The list as stored; empty when the file is missing, unreadable or malformed in any entry.
std::vector<RecentProject> load_recent_projects(const std::filesystem::path& projects_dir);
// Puts {name, path} first, drops other entries of that path, cuts at 10, always saves.
void push_recent_project(const std::filesystem::path& projects_dir, std::string name, std::string path);
// Removes every entry of that path; saves only when something was removed.
void drop_recent_project(const std::filesystem::path& projects_dir, std::string_view path);
// Replaces recent.json with the list (atomically); a failure is ignored.
void save_recent_projects(const std::filesystem::path& projects_dir, const std::vector<RecentProject>& list);
// Removes from the list every entry whose path equals `path` byte for byte.
void retain_other_recent_projects(std::vector<RecentProject>& list, std::string_view path);

}  // namespace tes
