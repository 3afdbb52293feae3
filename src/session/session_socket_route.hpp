#pragma once
// GET /ws of the hosted-session server: the presence socket.
#include <optional>

#include "http_api/api_state.hpp"
#include "http_api/router.hpp"
#include "session/presence_rate.hpp"

namespace tes::session {

// Hands the connection of a WebSocket opening handshake to a presence connection of the
// state's presence channel, each peer held to `rate` (none: no limit); without a channel
// answers 404 with an empty body.
http_api::RouteHandler api_session_socket(const http_api::ApiState& state,
                                          std::optional<PresenceRate> rate = kPresenceRate);

}  // namespace tes::session
