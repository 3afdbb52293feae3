#pragma once
// The edge routes of both HTTP servers: list, read, create one or a list, upsert by external
// id, change and delete, and the whole-edge restore that only the session server serves. The
// changing routes emit "api:graph-changed" after a success, before answering.
#include "http_api/api_state.hpp"
#include "http_api/router.hpp"

namespace tes::http_api {

// GET /api/edges: 200 with the edges passing the query's filters, oldest first.
void api_list_edges(RouteRequest request, ApiState state, net::Reply reply);
// GET /api/edges/{id}: 200 with the edge; 404 "Edge '{id}' not found", also when it cannot be read.
void api_get_edge(RouteRequest request, ApiState state, net::Reply reply);
// POST /api/edges: 201 with the new edge.
void api_create_edge(RouteRequest request, ApiState state, net::Reply reply);
// PUT /api/edges: 201 with a new edge, 200 with the edge found by its externalId and updated;
// 400 without a non-empty externalId.
void api_upsert_edges(RouteRequest request, ApiState state, net::Reply reply);
// POST /api/edges/batch: 201 with the new edges in body order.
void api_create_edges_batch(RouteRequest request, ApiState state, net::Reply reply);
// PATCH /api/edges/{id}: 200 with the changed edge; 404 "Edge '{id}' not found".
void api_patch_edge(RouteRequest request, ApiState state, net::Reply reply);
// PUT /api/edges/{id} (the hosted-session server's alone): the whole update_edge input, so a
// label or colour left out or null is cleared and the values are replaced; 200 with the edge,
// 404 for an unknown id, 422 when the body's id is another.
void api_put_edge(RouteRequest request, ApiState state, net::Reply reply);
// DELETE /api/edges/{id}: 204, whether or not the edge existed.
void api_delete_edge(RouteRequest request, ApiState state, net::Reply reply);
// POST /api/edges/restore: 200 with the edge written back whole under its own id.
void api_restore_edge(RouteRequest request, ApiState state, net::Reply reply);

}  // namespace tes::http_api
