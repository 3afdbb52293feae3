#pragma once
// The access check of the hosted-session server: every request must carry the session's
// join token, as a Bearer token or, without one, as the query parameter "token".
#include <string>

#include "net/http_message.hpp"

namespace tes::http_api {

inline constexpr std::string_view kSessionTokenRequired = "Valid session token required.";

// The token a request presents: the Bearer token of its first `authorization` header
// when that counts, else the percent-decoded value of the first query pair that begins
// with "token=", else the empty text.
std::string presented_session_token(const net::HttpRequest& request);

// Whether the request presents `expected`; an empty `expected` accepts nothing.
bool session_token_accepted(const net::HttpRequest& request, std::string_view expected);

// Passes requests that present `expected` (never an empty one) to `next`; answers the
// others 401 with {"error":"Valid session token required."}.
net::Handler require_session_token(std::string expected, net::Handler next);

}  // namespace tes::http_api
