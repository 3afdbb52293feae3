#pragma once
// The region routes: list, read, create, change and delete, and the whole-region restore that
// only the session server serves. The changing ones emit "api:graph-changed" after a success.
#include "http_api/api_state.hpp"
#include "http_api/router.hpp"

namespace tes::http_api {

// GET /api/regions: 200 with every region, oldest first.
void api_list_regions(RouteRequest request, ApiState state, net::Reply reply);
// POST /api/regions: 201 with the new region.
void api_create_region(RouteRequest request, ApiState state, net::Reply reply);
// GET /api/regions/{id}: 200 with the region; 404 "Region '{id}' not found", also for a row
// that cannot be read.
void api_get_region(RouteRequest request, ApiState state, net::Reply reply);
// PATCH /api/regions/{id}: 200 with the region as stored; 404 as for GET.
void api_patch_region(RouteRequest request, ApiState state, net::Reply reply);
// PUT /api/regions/{id} (the hosted-session server's alone): the whole update_region input, so
// a colour left out or null is cleared; 200 with the region, 404 for an unknown id, 422 when
// the body's id is another.
void api_put_region(RouteRequest request, ApiState state, net::Reply reply);
// DELETE /api/regions/{id}: 204, whether or not the region existed.
void api_delete_region(RouteRequest request, ApiState state, net::Reply reply);
// POST /api/regions/restore: 200 with the region written back whole under its own id.
void api_restore_region(RouteRequest request, ApiState state, net::Reply reply);

}  // namespace tes::http_api
