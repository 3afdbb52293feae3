#pragma once
// The settings for scripts: the active tab's graph settings, and single app settings, of
// which only four table keys may be written.
#include "http_api/api_state.hpp"
#include "http_api/router.hpp"

namespace tes::http_api {

// GET /api/settings: 200 with the GraphSettings of the active tab.
void api_get_settings(RouteRequest request, ApiState state, net::Reply reply);
// GET /api/settings/app?key=…: 200 with {key, value}; the API's own keys come from
// api_config.json and need no tab, others from the active tab (null when absent).
void api_get_app_settings(RouteRequest request, ApiState state, net::Reply reply);
// PUT /api/settings/app: 204 for a writable key, 403 for any other.
void api_put_app_setting(RouteRequest request, ApiState state, net::Reply reply);

}  // namespace tes::http_api
