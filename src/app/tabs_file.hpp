#pragma once
// tabs.json: which tabs are open, in which order, under which names, where each saves, and
// which one is active.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_state.hpp"
#include "records/field_table.hpp"

namespace tes {

inline constexpr std::string_view kTabsFileName = "tabs.json";

struct TabRecord {
  std::string id;
  std::string name;
  std::optional<std::string> save_path;  // absent reads as null; always written
  std::uint64_t order = 0;
  static const records::Table<TabRecord>& table();
  friend bool operator==(const TabRecord&, const TabRecord&) = default;
};

struct TabsFile {
  std::string active_tab_id;
  std::vector<TabRecord> tabs;
  static const records::Table<TabsFile>& table();
  friend bool operator==(const TabsFile&, const TabsFile&) = default;
};

// The file's text: two-blank indented JSON, no line break after the final brace.
std::string tabs_file_text(const TabsFile& file);
// Replaces {projects}/tabs.json with the file's text (atomically: a temporary file, flushed,
// renamed over it); the error is the operating system's text.
Status write_tabs_file(const std::filesystem::path& projects_dir, const TabsFile& file);
// Writes tabs.json from the state: its tabs sorted by order and the active tab id.
Status save_tabs_file(const AppState& state);
// Reads the whole text of tabs.json; errors carry " at line L column C".
Result<TabsFile> decode_tabs_file_json(std::string_view text);

}  // namespace tes
