/*
 * Wraps the session's routes so that a request meets CORS first, then the token check, then the
 * change publisher. Answers travel back out through the same layers, which is how each gains its
 * origin header. The head check applies the same token rule earlier, on the head alone, and so has
 * to add that header to its refusal itself.
 */
#include "session/session_layers.hpp"

#include <optional>
#include <string>
#include <utility>

#include "http_api/answers.hpp"
#include "http_api/api_state.hpp"
#include "http_api/change_publisher.hpp"
#include "http_api/require_session_token.hpp"
#include "http_api/router.hpp"
#include "net/http_message.hpp"
#include "net/http_server.hpp"

namespace tes::session {

namespace {

void allow_origin(net::HttpResponse& response) { response.headers.push_back({"access-control-allow-origin", "*"}); }

net::HttpResponse preflight_answer() {
  net::HttpResponse response;
  response.status = 200;
  allow_origin(response);
  response.headers.push_back({"access-control-allow-methods", "*"});
  response.headers.push_back({"access-control-allow-headers", "authorization,content-type"});
  return response;
}

}  // namespace

bool is_cors_preflight(const net::HttpRequest& request) {
  return request.method == "OPTIONS" && request.header("origin") && request.header("access-control-request-method");
}

net::Handler allow_any_origin(net::Handler next) {
  return [next = std::move(next)](net::HttpRequest request, net::Reply reply) {
    // Browsers send a preflight without the authorization header, so it must be answered before
    // the token check in `next`.
    if (is_cors_preflight(request)) return reply(preflight_answer());
    next(std::move(request), net::Reply([reply = std::move(reply)](net::HttpResponse response) mutable {
           allow_origin(response);
           reply(std::move(response));
         }));
  };
}

net::Handler session_layers(http_api::ApiState state, std::string token, http_api::Router routes) {
  auto published = http_api::publish_api_change(std::move(state), http_api::to_handler(std::move(routes)));
  // The publisher sits inside the token check, so a refused request does not reach it.
  return allow_any_origin(http_api::require_session_token(std::move(token), std::move(published)));
}

net::HeadCheck session_head_check(std::string token) {
  return [token = std::move(token)](const net::HttpRequest& head, net::Admit admit) {
    if (is_cors_preflight(head) || http_api::session_token_accepted(head, token)) return admit(std::nullopt);
    auto refusal = http_api::error_answer(401, http_api::kSessionTokenRequired);
    // Without this header a page of another origin could not read the 401.
    allow_origin(refusal);
    admit(std::move(refusal));
  };
}

}  // namespace tes::session
