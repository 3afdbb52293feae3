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
// PUT /api/nodes: upserts by the body's `externalId` (400 without a non-empty one); 201 when
// it inserted the node, 200 when it updated one.
void api_upsert_nodes(RouteRequest request, ApiState state, net::Reply reply);

// PATCH /api/nodes/{id}: writes the given fields; 200 with the node, or 404.
void api_patch_node(RouteRequest request, ApiState state, net::Reply reply);
// PUT /api/nodes/{id} (the hosted-session server's alone): the whole update_node input, so a
// field left out or null is cleared; 200 with the node, 404 for an unknown id, 422 when the
// body's id is another.
void api_put_node(RouteRequest request, ApiState state, net::Reply reply);
// PUT /api/nodes/{id}/size (the hosted-session server's alone): set_node_size's arguments, so
// a size left out or null is cleared; answered as PUT /api/nodes/{id} is.
void api_put_node_size(RouteRequest request, ApiState state, net::Reply reply);
// PATCH /api/nodes/batch-positions: moves the listed nodes in one transaction; 204.
void api_move_nodes_batch(RouteRequest request, ApiState state, net::Reply reply);
// DELETE /api/nodes/{id}: 204 whether or not the node existed; its edges go with it.
void api_delete_node(RouteRequest request, ApiState state, net::Reply reply);
// POST /api/nodes/restore (the hosted-session server's alone): writes the whole record back
// in place; 200 with the node as loaded back. A file item that would name a host file outside
// the session's media folder, and not the file its item had when this session deleted the node,
// is refused with 403 before anything is written.
void api_restore_node(RouteRequest request, ApiState state, net::Reply reply);

}  // namespace tes::http_api
