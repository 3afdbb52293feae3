#pragma once
// The local API's guard over the application's own api_config.json.
#include <cstdint>

#include "http_api/api_state.hpp"
#include "http_api/local_api_guard.hpp"

namespace tes::http_api {

// The switch and the token, read from api_config.json under the AppState lock (a poisoned
// lock is used as if it were sound). Nothing is cached.
ApiAccess current_api_config(SharedAppState& app);

// The guard in front of `next`, for a server listening at `port`.
net::Handler guard_local_api(ApiState state, std::uint16_t port, net::Handler next);

}  // namespace tes::http_api
