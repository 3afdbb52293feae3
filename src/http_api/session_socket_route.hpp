#pragma once
// GET /ws of the hosted-session server: the presence socket.
#include "http_api/api_state.hpp"
#include "http_api/router.hpp"

namespace tes::http_api {

// Hands the connection of a WebSocket opening handshake to a presence connection of the
// state's presence channel; without a channel answers 404 with an empty body.
RouteHandler api_session_socket(const ApiState& state);

}  // namespace tes::http_api
