/*
 * Treats the recent list as one JSON file that is read, changed in memory and rewritten whole,
 * with no copy kept between calls. Push and drop share one filter that compares paths and ignores
 * names, so a project pushed again under a new name moves to the front with that name. A load that
 * fails counts as an empty list.
 */
#include "app/recent_projects.hpp"

#include <cstddef>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/workspace_file.hpp"
#include "records/field_table.hpp"
#include "util/file_write.hpp"

namespace tes {

TES_RECORD_TABLE(RecentProject, req("name", &R::name), req("path", &R::path));

std::vector<RecentProject> load_recent_projects(const std::filesystem::path& projects_dir) {
  auto list = read_workspace_file<std::vector<RecentProject>>(projects_dir / kRecentFileName);
  return list ? std::move(*list) : std::vector<RecentProject>{};
}

void retain_other_recent_projects(std::vector<RecentProject>& list, std::string_view path) {
  std::erase_if(list, [&](const RecentProject& p) { return p.path == path; });
}

void push_recent_project(const std::filesystem::path& projects_dir, std::string name, std::string path) {
  std::vector<RecentProject> list = load_recent_projects(projects_dir);
  retain_other_recent_projects(list, path);
  list.insert(list.begin(), RecentProject{std::move(name), std::move(path)});
  // With ten other paths stored, the insert makes eleven and the last, the oldest, goes.
  if (list.size() > kMaxRecentProjects) list.resize(kMaxRecentProjects);
  save_recent_projects(projects_dir, list);
}

void drop_recent_project(const std::filesystem::path& projects_dir, std::string_view path) {
  std::vector<RecentProject> list = load_recent_projects(projects_dir);
  std::size_t before = list.size();
  retain_other_recent_projects(list, path);
  if (list.size() != before) save_recent_projects(projects_dir, list);
}

void save_recent_projects(const std::filesystem::path& projects_dir, const std::vector<RecentProject>& list) {
  (void)write_file_atomic(projects_dir / kRecentFileName, records::to_pretty_text(list));
}

}  // namespace tes
