#pragma once
// Opening a graph file as a tab: the tab that already saves to the file is brought forward,
// otherwise the file is imported into a new tab database.
#include <string>
#include <string_view>

#include "app/app_state.hpp"
#include "app/event_sink.hpp"
#include "commands/tabs.hpp"
#include "util/result.hpp"

namespace tes {

// Command open_path_as_tab: answers the tab list and sends it as "tabs:changed"; either way
// the file becomes the newest recent project and tabs.json is written.
Result<TabList> open_path_as_tab(SharedAppState& state, EventSink& events, std::string path);

// The name of a tab opened from `path`: the file name without its last extension (a name
// whose only dot leads stays whole), "Project" when the path has no file name.
std::string tab_name_from_path(std::string_view path);

}  // namespace tes
