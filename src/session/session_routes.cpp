/*
 * Assembles the hosted session's router from the API rows for the role, the role query and the
 * presence socket.
 */
#include "session/session_routes.hpp"

#include <optional>
#include <string>
#include <utility>

#include "http_api/answers.hpp"
#include "http_api/api_routes.hpp"
#include "http_api/api_state.hpp"
#include "http_api/router.hpp"
#include "net/http_message.hpp"
#include "records/field_table.hpp"
#include "session/presence_rate.hpp"
#include "session/session_socket_route.hpp"

namespace tes::session {

TES_RECORD_TABLE(SessionInfo, req("role", &R::role));

bool is_editor_role(std::string_view role) { return role == "editor"; }

http_api::RouteHandler api_session_info(std::string role) {
  // The text is made once, with the route, and served for every request.
  return [body = records::to_text(SessionInfo{std::move(role)})](http_api::RouteRequest, net::Reply reply) {
    reply(http_api::json_answer(200, body));
  };
}

http_api::Router session_router(const http_api::ApiState& state, const std::string& role,
                                std::optional<PresenceRate> presence_rate) {
  using namespace http_api;
  // A role such as "Editor" is not an exact match and gets the viewer rows.
  Router r = api_router(state, is_editor_role(role) ? kSessionEditor : kSessionViewer);
  r.route("GET", "/api/session", api_session_info(role));
  // The handler copies the state's presence channel here, so it must be set before the router is
  // built.
  r.route("GET", "/ws", api_session_socket(state, presence_rate));
  return r;
}

}  // namespace tes::session
