#pragma once
// GET /api/trace: the impact trace of the open graph from one seed node.
#include "http_api/api_state.hpp"
#include "http_api/router.hpp"

namespace tes::http_api {

// Query `from` (required) and `direction` ("downstream" when absent, else exactly
// "downstream" or "upstream", or 400 before any database work); 404 "Node '{from}' not
// found" for a seed that no node has; 200 with the TraceResult. With TESSARIN_DEBUG set, the
// line "[api trace] seed={} reached={} maxHop={}" on stderr.
void api_trace(RouteRequest request, ApiState state, net::Reply reply);

}  // namespace tes::http_api
