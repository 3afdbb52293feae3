#pragma once
// The layer that announces every successful change on the change bus: after a 2xx answer
// the request's method and path are turned into a ChangeEvent and sent.
#include <optional>
#include <string_view>

#include "app/change_bus.hpp"
#include "http_api/api_state.hpp"
#include "net/http_message.hpp"

namespace tes::http_api {

// The change a request of this method on this path (no query) makes, or none. The first
// segment after "/api/" names the kind; under "nodes" a later segment "links" or "media"
// (after the node id) names a link or media change, and under "tabs" a later "activate"
// an activation.
std::optional<ChangeEvent> classify_api_change(std::string_view method, std::string_view path);

// `next` wrapped so that its successful answers are announced on the state's bus; the
// answer itself is handed back unchanged.
net::Handler publish_api_change(ApiState state, net::Handler next);

}  // namespace tes::http_api
