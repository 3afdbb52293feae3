/*
 * Copies the open tabs into plain records and turns these into JSON text, and such text back into
 * records. Only lasting fields are copied, so dirty flags, hashes and connections are not stored.
 * The field tables serve both directions: a key changed there changes what is written and what is
 * accepted.
 */
#include "app/tabs_file.hpp"

#include <filesystem>
#include <string>

#include "app/app_state.hpp"
#include "app/tabs.hpp"
#include "records/field_table.hpp"
#include "util/file_write.hpp"
#include "util/result.hpp"

namespace tes {

TES_RECORD_TABLE(TabRecord, req("id", &R::id), req("name", &R::name), opt("savePath", &R::save_path),
                 req("order", &R::order));

TES_RECORD_TABLE(TabsFile, req("activeTabId", &R::active_tab_id), req("tabs", &R::tabs));

std::string tabs_file_text(const TabsFile& file) { return records::to_pretty_text(file); }

Status write_tabs_file(const std::filesystem::path& projects_dir, const TabsFile& file) {
  return write_file_atomic(projects_dir / kTabsFileName, tabs_file_text(file));
}

Status save_tabs_file(const AppState& state) {
  TabsFile file{state.active_tab_id, {}};
  file.tabs.reserve(state.tabs.size());
  for (const auto& [id, tab] : state.tabs) file.tabs.push_back({tab.id, tab.name, tab.save_path, tab.order});
  // The map is walked by its key, the id, not by tab order.
  sort_by_order(file.tabs);
  return write_tabs_file(state.projects_dir, file);
}

Result<TabsFile> decode_tabs_file_json(std::string_view text) { return records::decode_json<TabsFile>(text); }

}  // namespace tes
