#include "session/session_routes.hpp"

#include "http_api/answers.hpp"
#include "http_api/change_events.hpp"
#include "http_api/edge_routes.hpp"
#include "http_api/graph_routes.hpp"
#include "http_api/handler_frame.hpp"
#include "http_api/link_routes.hpp"
#include "http_api/local_api_routes.hpp"
#include "http_api/media_file_routes.hpp"
#include "http_api/media_routes.hpp"
#include "http_api/node_routes.hpp"
#include "http_api/region_routes.hpp"
#include "session/session_socket_route.hpp"

namespace tes::session {

using http_api::with_state;

TES_RECORD_TABLE(SessionInfo, req("role", &R::role));

bool is_editor_role(std::string_view role) { return role == "editor"; }

http_api::RouteHandler api_session_info(std::string role) {
  return [body = records::to_text(SessionInfo{std::move(role)})](http_api::RouteRequest, net::Reply reply) {
    reply(http_api::json_answer(200, body));
  };
}

http_api::Router session_router(const http_api::ApiState& state, const std::string& role) {
  using namespace http_api;
  Router r;
  r.route("GET", "/api/ping", api_ping);
  r.route("GET", "/api/graph", with_state(state, api_get_graph));
  r.route("GET", "/api/events", api_events(state));
  r.route("GET", "/api/session", api_session_info(role));
  r.route("GET", "/ws", api_session_socket(state));
  r.route("GET", "/api/media/{id}/file", with_state(state, api_get_media_file));
  if (!is_editor_role(role)) return r;
  r.route("POST", "/api/media/{id}/file", with_state(state, api_replace_media_file));
  r.route("POST", "/api/nodes", with_state(state, api_create_node));
  r.route("PUT", "/api/nodes", with_state(state, api_upsert_nodes));
  r.route("POST", "/api/nodes/batch", with_state(state, api_create_nodes_batch));
  r.route("PATCH", "/api/nodes/batch-positions", with_state(state, api_move_nodes_batch));
  r.route("PATCH", "/api/nodes/{id}", with_state(state, api_patch_node));
  r.route("DELETE", "/api/nodes/{id}", with_state(state, api_delete_node));
  r.route("POST", "/api/nodes/{id}/links", with_state(state, api_add_node_link));
  r.route("PATCH", "/api/links/{id}", with_state(state, api_patch_link));
  r.route("DELETE", "/api/links/{id}", with_state(state, api_delete_link));
  r.route("POST", "/api/edges", with_state(state, api_create_edge));
  r.route("PUT", "/api/edges", with_state(state, api_upsert_edges));
  r.route("POST", "/api/edges/batch", with_state(state, api_create_edges_batch));
  r.route("PATCH", "/api/edges/{id}", with_state(state, api_patch_edge));
  r.route("DELETE", "/api/edges/{id}", with_state(state, api_delete_edge));
  r.route("POST", "/api/regions", with_state(state, api_create_region));
  r.route("PATCH", "/api/regions/{id}", with_state(state, api_patch_region));
  r.route("DELETE", "/api/regions/{id}", with_state(state, api_delete_region));
  r.route("POST", "/api/nodes/restore", with_state(state, api_restore_node));
  r.route("POST", "/api/edges/restore", with_state(state, api_restore_edge));
  r.route("POST", "/api/regions/restore", with_state(state, api_restore_region));
  r.route("POST", "/api/nodes/{id}/media", with_state(state, api_add_node_media));
  r.route("POST", "/api/nodes/{id}/media/file", with_state(state, api_upload_node_media_file));
  r.route("PATCH", "/api/media/{id}", with_state(state, api_patch_media));
  r.route("DELETE", "/api/media/{id}", with_state(state, api_delete_media));
  return r;
}

}  // namespace tes::session
