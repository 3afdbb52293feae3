#pragma once
// The local API's routes: the rows of the API's route list (api_routes) open to local callers,
// all under /api/.
#include "http_api/api_state.hpp"
#include "http_api/router.hpp"

namespace tes::http_api {

Router local_api_router(const ApiState& state);

// GET /api/ping: {"status":"ok","version":"1.0"}; uses no state and never fails.
void api_ping(RouteRequest request, net::Reply reply);

}  // namespace tes::http_api
