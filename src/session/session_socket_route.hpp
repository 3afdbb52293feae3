#pragma once
// GET /ws of the hosted-session server: the presence socket.
#include "http_api/api_state.hpp"
#include "http_api/router.hpp"

namespace tes::session {

// Hands the connection of a WebSocket opening handshake to a presence connection of the
// state's presence channel; without a channel answers 404 with an empty body.
http_api::RouteHandler api_session_socket(const http_api::ApiState& state);

}  // namespace tes::session
