#pragma once
// The whole open graph for scripts: its row counts, its document, and replacing it with a
// document.
#include <cstddef>

#include "http_api/api_state.hpp"
#include "http_api/router.hpp"

namespace tes::http_api {

// GET /api/stats: 200 with the five row counts as GraphStats.
void api_stats(RouteRequest request, ApiState state, net::Reply reply);
// GET /api/graph: 200 with the graph document as compact JSON.
void api_get_graph(RouteRequest request, ApiState state, net::Reply reply);
// POST /api/import: the body as a GraphExport (2 MiB at most) replaces the open graph;
// 204 with no body and "api:graph-changed" on success.
void api_import_graph(RouteRequest request, ApiState state, net::Reply reply);
// The import route for a server with another body limit.
void import_graph(RouteRequest request, ApiState state, net::Reply reply, std::size_t body_limit);

}  // namespace tes::http_api
