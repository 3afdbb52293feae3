#pragma once
// Events that successful changing routes send to the web view: fire-and-forget, after the
// job succeeded and before the answer leaves the handler.
#include <string>

#include "http_api/api_state.hpp"

namespace tes::http_api {

inline constexpr std::string_view kGraphChangedEvent = "api:graph-changed";
inline constexpr std::string_view kTabsChangedEvent = "tabs:changed";

// "api:graph-changed" with no payload (JSON null).
void emit_graph_changed(const ApiState& state);
// "tabs:changed" with the tab list as JSON text.
void emit_tabs_changed(const ApiState& state, std::string tab_list_json);

}  // namespace tes::http_api
