#pragma once
// The hosted-session server's routes: the rows of the API's route list (http_api/api_routes)
// open to the session's role, plus the role query. An editor session serves every session
// row, any other role the rows open to both roles.
#include <optional>
#include <string>
#include <string_view>

#include "http_api/api_state.hpp"
#include "http_api/router.hpp"
#include "records/field_table.hpp"
#include "session/presence_rate.hpp"

namespace tes::session {

// {"role": the role text as the host gave it}.
struct SessionInfo {
  std::string role;
  static const records::Table<SessionInfo>& table();
};

// Exactly "editor" (no trimming, no case folding).
bool is_editor_role(std::string_view role);

// GET /api/session: answers the role text it was made with.
http_api::RouteHandler api_session_info(std::string role);

// The rows for the role, in list order, each handler given `state`; then GET /api/session and
// the presence socket, whose peers are held to `presence_rate` (none: no limit).
http_api::Router session_router(const http_api::ApiState& state, const std::string& role,
                                std::optional<PresenceRate> presence_rate = kPresenceRate);

}  // namespace tes::session
