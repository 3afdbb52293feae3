#pragma once
// The layers around every route of the hosted-session server, outermost first: CORS (any
// origin, any method, the headers "authorization" and "content-type"), the join-token check,
// the change publisher. The body limit is the handlers' (the state's `body_limit`).
#include <string>

#include "http_api/api_state.hpp"
#include "http_api/router.hpp"
#include "net/http_message.hpp"
#include "net/http_server.hpp"

namespace tes::session {

// OPTIONS with an Origin and an Access-Control-Request-Method.
bool is_cors_preflight(const net::HttpRequest& request);

// Answers preflights itself (200, allowing any origin, any method and the two headers) and
// marks every other answer of `next` as readable by any origin.
net::Handler allow_any_origin(net::Handler next);

// The routes behind the publisher, the token check and CORS.
net::Handler session_layers(http_api::ApiState state, std::string token, http_api::Router routes);

// The token check on a request's head, before any body is read or "100 Continue" is sent:
// preflights pass (CORS answers them), a request without the token gets the 401 at once.
net::HeadCheck session_head_check(std::string token);

}  // namespace tes::session
