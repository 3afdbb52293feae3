#pragma once
// The whole open graph for scripts: its row counts, its document, and replacing it with a
// document.
#include <cstddef>
#include <cstdint>

#include "db/sqlite.hpp"
#include "http_api/answers.hpp"
#include "http_api/api_state.hpp"
#include "http_api/router.hpp"
#include "records/graph_export.hpp"
#include "util/result.hpp"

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

// Nodes, edges, regions, links and media counted under the caller's lock, in that order;
// the first failing count ends it.
Result<GraphStats> db_stats(db::Connection& conn);
// Column 0 of the first row of a statement without parameters, as a signed 64-bit count.
Result<std::int64_t> query_table_row_count(db::Statement& statement);
Result<GraphExport> db_get_graph(db::Connection& conn);
// The version check, then the one transaction of the import.
Status db_import_graph(db::Connection& conn, const GraphExport& graph);

}  // namespace tes::http_api
