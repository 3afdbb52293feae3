#include "http_api/local_api_routes.hpp"

#include "http_api/answers.hpp"
#include "http_api/change_events.hpp"
#include "http_api/edge_routes.hpp"
#include "http_api/graph_routes.hpp"
#include "http_api/handler_frame.hpp"
#include "http_api/link_routes.hpp"
#include "http_api/media_routes.hpp"
#include "http_api/node_routes.hpp"
#include "http_api/region_routes.hpp"
#include "http_api/semantic_search_route.hpp"
#include "http_api/settings_routes.hpp"
#include "http_api/tab_routes.hpp"
#include "http_api/trace_route.hpp"

namespace tes::http_api {

void api_ping(RouteRequest, net::Reply reply) {
  static const std::string body = records::to_text(PingReply{"ok", "1.0"});
  reply(json_answer(200, body));
}

Router local_api_router(const ApiState& state) {
  Router r;
  r.route("GET", "/api/ping", api_ping);
  r.route("GET", "/api/events", api_events(state));
  r.route("GET", "/api/tabs", with_state(state, api_list_tabs));
  r.route("POST", "/api/tabs", with_state(state, api_create_tab));
  r.route("POST", "/api/tabs/{id}/activate", with_state(state, api_activate_tab));
  r.route("DELETE", "/api/tabs/{id}", with_state(state, api_close_tab));
  r.route("GET", "/api/stats", with_state(state, api_stats));
  r.route("GET", "/api/graph", with_state(state, api_get_graph));
  r.route("POST", "/api/import", with_state(state, api_import_graph));
  r.route("GET", "/api/settings", with_state(state, api_get_settings));
  r.route("GET", "/api/settings/app", with_state(state, api_get_app_settings));
  r.route("PUT", "/api/settings/app", with_state(state, api_put_app_setting));
  r.route("GET", "/api/nodes", with_state(state, api_list_nodes));
  r.route("POST", "/api/nodes", with_state(state, api_create_node));
  r.route("PUT", "/api/nodes", with_state(state, api_upsert_nodes));
  r.route("POST", "/api/nodes/batch", with_state(state, api_create_nodes_batch));
  r.route("PATCH", "/api/nodes/batch-positions", with_state(state, api_move_nodes_batch));
  r.route("GET", "/api/nodes/{id}", with_state(state, api_get_node));
  r.route("PATCH", "/api/nodes/{id}", with_state(state, api_patch_node));
  r.route("DELETE", "/api/nodes/{id}", with_state(state, api_delete_node));
  r.route("GET", "/api/nodes/{id}/edges", with_state(state, api_node_edges));
  r.route("GET", "/api/nodes/{id}/neighbors", with_state(state, api_node_neighbors));
  r.route("GET", "/api/nodes/{id}/links", with_state(state, api_list_node_links));
  r.route("POST", "/api/nodes/{id}/links", with_state(state, api_add_node_link));
  r.route("GET", "/api/nodes/{id}/media", with_state(state, api_list_node_media));
  r.route("POST", "/api/nodes/{id}/media", with_state(state, api_add_node_media));
  r.route("DELETE", "/api/links/{id}", with_state(state, api_delete_link));
  r.route("PATCH", "/api/links/{id}", with_state(state, api_patch_link));
  r.route("DELETE", "/api/media/{id}", with_state(state, api_delete_media));
  r.route("PATCH", "/api/media/{id}", with_state(state, api_patch_media));
  r.route("GET", "/api/edges", with_state(state, api_list_edges));
  r.route("POST", "/api/edges", with_state(state, api_create_edge));
  r.route("PUT", "/api/edges", with_state(state, api_upsert_edges));
  r.route("POST", "/api/edges/batch", with_state(state, api_create_edges_batch));
  r.route("GET", "/api/edges/{id}", with_state(state, api_get_edge));
  r.route("PATCH", "/api/edges/{id}", with_state(state, api_patch_edge));
  r.route("DELETE", "/api/edges/{id}", with_state(state, api_delete_edge));
  r.route("GET", "/api/trace", with_state(state, api_trace));
  r.route("POST", "/api/search/semantic", with_state(state, api_semantic_search));
  r.route("GET", "/api/regions", with_state(state, api_list_regions));
  r.route("POST", "/api/regions", with_state(state, api_create_region));
  r.route("GET", "/api/regions/{id}", with_state(state, api_get_region));
  r.route("PATCH", "/api/regions/{id}", with_state(state, api_patch_region));
  r.route("DELETE", "/api/regions/{id}", with_state(state, api_delete_region));
  return r;
}

}  // namespace tes::http_api
