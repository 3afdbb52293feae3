#include "http_api/web_view_events.hpp"

#include <string>
#include <string_view>
#include <utility>

#include "http_api/api_state.hpp"

namespace tes::http_api {

namespace {
void emit(const ApiState& state, std::string_view name, std::string payload) {
  if (!state.events) return;
  try {
    state.events->emit(name, std::move(payload));
  } catch (...) {
    // An event that cannot be sent is dropped; the answer stays as it is.
  }
}
}  // namespace

void emit_graph_changed(const ApiState& state) { emit(state, kGraphChangedEvent, "null"); }

void emit_tabs_changed(const ApiState& state, std::string tab_list_json) {
  emit(state, kTabsChangedEvent, std::move(tab_list_json));
}

}  // namespace tes::http_api
