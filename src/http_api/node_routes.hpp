#pragma once
// The node routes: reading, creating, upserting, changing, moving, deleting and restoring
// nodes of the active tab's graph. Each hands its database work to a blocking job; the
// changing ones tell the web view "api:graph-changed" after a success.
#include "http_api/api_state.hpp"
#include "http_api/router.hpp"

namespace tes::http_api {

// GET /api/nodes: the list, filtered by `externalId`, else by `tag` and `search`.
void api_list_nodes(RouteRequest request, ApiState state, net::Reply reply);
// GET /api/nodes/{id}: the node, or 404 "Node '{id}' not found".
void api_get_node(RouteRequest request, ApiState state, net::Reply reply);
// GET /api/nodes/{id}/edges: the edges that touch the node.
void api_node_edges(RouteRequest request, ApiState state, net::Reply reply);
// GET /api/nodes/{id}/neighbors: the nodes at the far ends, by `direction`.
void api_node_neighbors(RouteRequest request, ApiState state, net::Reply reply);

// POST /api/nodes: 201 with the new node.
void api_create_node(RouteRequest request, ApiState state, net::Reply reply);
// POST /api/nodes/batch: 201 with the new nodes in body order; all are stored or none.
void api_create_nodes_batch(RouteRequest request, ApiState state, net::Reply reply);

}  // namespace tes::http_api
