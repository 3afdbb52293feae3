#pragma once
// GET /api/trace: the impact trace of the open graph from one seed node.
#include <optional>
#include <string_view>

#include "db/sqlite.hpp"
#include "http_api/api_state.hpp"
#include "http_api/router.hpp"
#include "records/trace_result.hpp"
#include "util/result.hpp"

namespace tes::http_api {

// Query `from` (required) and `direction` ("downstream" when absent, else exactly
// "downstream" or "upstream", or 400 before any database work); 404 "Node '{from}' not
// found" for a seed that no node has; 200 with the TraceResult.
void api_trace(RouteRequest request, ApiState state, net::Reply reply);

// Under the caller's lock: the seed check, every edge loaded, the walk, and with `debug`
// the line "[api trace] seed={} reached={} maxHop={}" on stderr. No result: no such seed.
Result<std::optional<TraceResult>> db_trace(db::Connection& conn, std::string_view seed_id,
                                            TraceDirection direction, bool debug);

// Binds the seed id as ?1 and steps once: whether a row came back.
Result<bool> query_api_trace_seed_exists(db::Statement& statement, std::string_view seed_id);

}  // namespace tes::http_api
