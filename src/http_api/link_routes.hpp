#pragma once
// The routes of a node's links: list and add under the node's path, change and remove under
// the link's own. The changing ones emit "api:graph-changed" after a success.
#include "http_api/api_state.hpp"
#include "http_api/router.hpp"

namespace tes::http_api {

// GET /api/nodes/{id}/links: 200 with the node's links in the order they were added; [] for
// a node without links or no node at all.
void api_list_node_links(RouteRequest request, ApiState state, net::Reply reply);
// POST /api/nodes/{id}/links: 201 with the new link as stored; a missing node fails on its
// foreign key.
void api_add_node_link(RouteRequest request, ApiState state, net::Reply reply);
// PATCH /api/links/{id}: 200 with the link as stored; 404 "Link '{id}' not found".
void api_patch_link(RouteRequest request, ApiState state, net::Reply reply);
// DELETE /api/links/{id}: 204, whether or not the link existed.
void api_delete_link(RouteRequest request, ApiState state, net::Reply reply);

}  // namespace tes::http_api
