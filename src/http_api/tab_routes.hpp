#pragma once
// The open tabs for scripts: list, create, activate and close. Every answer is the whole tab
// list; the changing routes tell the web view "tabs:changed" with that list, then
// "api:graph-changed", since the graph on screen may have changed.
#include "http_api/api_state.hpp"
#include "http_api/router.hpp"

namespace tes::http_api {

// GET /api/tabs: the active tab's dirty flag recomputed, 200 with the list; a poisoned lock
// is not a failure.
void api_list_tabs(RouteRequest request, ApiState state, net::Reply reply);
// POST /api/tabs: a new tab, made active; 201.
void api_create_tab(RouteRequest request, ApiState state, net::Reply reply);
// POST /api/tabs/{id}/activate: 200, or 404 when no open tab has the id.
void api_activate_tab(RouteRequest request, ApiState state, net::Reply reply);
// DELETE /api/tabs/{id}[?deleteDb=true]: 200, also for an id that is not open.
void api_close_tab(RouteRequest request, ApiState state, net::Reply reply);

}  // namespace tes::http_api
