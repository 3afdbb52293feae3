/*
 * Keeps the API's routes in one constant table and builds a router from the rows a given caller
 * may reach. Each row has a mask of callers and one of two handler kinds: a state handler, which
 * is wrapped together with the state, or a maker, which is called while the router is built.
 * Access is decided at that point and not per request: a row closed to the caller is never
 * registered.
 */
#include "http_api/api_routes.hpp"

#include <array>
#include <cstdint>
#include <string_view>

#include "http_api/api_state.hpp"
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
#include "http_api/router.hpp"
#include "http_api/semantic_search_route.hpp"
#include "http_api/settings_routes.hpp"
#include "http_api/tab_routes.hpp"
#include "http_api/trace_route.hpp"

namespace tes::http_api {

namespace {

// Each row sets exactly one of handler and make. The router builder looks at make first and falls
// back to handler, so a row with neither would wrap a null handler.
struct ApiRoute {
  std::string_view method;
  std::string_view path;
  std::uint8_t access;                              // RouteAccess flags
  StateHandler handler = nullptr;                   // run with its own copy of the state, or
  RouteHandler (*make)(const ApiState&) = nullptr;  // a handler built once for the router
};

// 1 | 2 | 4 = 7, so the row matches whichever single flag the caller has.
constexpr std::uint8_t kEveryone = kLocal | kSessionBoth;
// 1 | 2 = 3. A viewer is 4, and 3 & 4 = 0, so these rows are left out of a viewer's router.
constexpr std::uint8_t kEditors = kLocal | kSessionEditor;

// Ping needs nothing from the state; the parameter is there only to fit the type of make.
RouteHandler make_ping(const ApiState&) { return api_ping; }
// api_events also takes a keep-alive interval, so it does not fit make directly; this call leaves
// the interval at its default.
RouteHandler make_events(const ApiState& state) { return api_events(state); }

// Access belongs to the pair of method and path: for "/api/nodes/{id}", GET is local only, PATCH
// is for editors and the local API, and PUT is for session editors only. A viewer reaches just
// four rows, all GET: ping, events, graph and the media file. PATCH "/api/nodes/batch-positions"
// also fits the pattern "/api/nodes/{id}" and is listed ahead of it; keep that order when moving
// rows, as they are registered from top to bottom.
constexpr auto kRoutes = std::to_array<ApiRoute>({
    {"GET", "/api/ping", kEveryone, nullptr, make_ping},
    {"GET", "/api/events", kEveryone, nullptr, make_events},
    {"GET", "/api/tabs", kLocal, api_list_tabs},
    {"POST", "/api/tabs", kLocal, api_create_tab},
    {"POST", "/api/tabs/{id}/activate", kLocal, api_activate_tab},
    {"DELETE", "/api/tabs/{id}", kLocal, api_close_tab},
    {"GET", "/api/stats", kLocal, api_stats},
    {"GET", "/api/graph", kEveryone, api_get_graph},
    {"POST", "/api/import", kLocal, api_import_graph},
    {"GET", "/api/settings", kLocal, api_get_settings},
    {"GET", "/api/settings/app", kLocal, api_get_app_settings},
    {"PUT", "/api/settings/app", kLocal, api_put_app_setting},
    {"GET", "/api/nodes", kLocal, api_list_nodes},
    {"POST", "/api/nodes", kEditors, api_create_node},
    {"PUT", "/api/nodes", kEditors, api_upsert_nodes},
    {"POST", "/api/nodes/batch", kEditors, api_create_nodes_batch},
    {"PATCH", "/api/nodes/batch-positions", kEditors, api_move_nodes_batch},
    {"GET", "/api/nodes/{id}", kLocal, api_get_node},
    {"PATCH", "/api/nodes/{id}", kEditors, api_patch_node},
    {"DELETE", "/api/nodes/{id}", kEditors, api_delete_node},
    {"GET", "/api/nodes/{id}/edges", kLocal, api_node_edges},
    {"GET", "/api/nodes/{id}/neighbors", kLocal, api_node_neighbors},
    {"GET", "/api/nodes/{id}/links", kLocal, api_list_node_links},
    {"POST", "/api/nodes/{id}/links", kEditors, api_add_node_link},
    {"GET", "/api/nodes/{id}/media", kLocal, api_list_node_media},
    {"POST", "/api/nodes/{id}/media", kEditors, api_add_node_media},
    {"DELETE", "/api/links/{id}", kEditors, api_delete_link},
    {"PATCH", "/api/links/{id}", kEditors, api_patch_link},
    {"DELETE", "/api/media/{id}", kEditors, api_delete_media},
    {"PATCH", "/api/media/{id}", kEditors, api_patch_media},
    {"GET", "/api/edges", kLocal, api_list_edges},
    {"POST", "/api/edges", kEditors, api_create_edge},
    {"PUT", "/api/edges", kEditors, api_upsert_edges},
    {"POST", "/api/edges/batch", kEditors, api_create_edges_batch},
    {"GET", "/api/edges/{id}", kLocal, api_get_edge},
    {"PATCH", "/api/edges/{id}", kEditors, api_patch_edge},
    {"DELETE", "/api/edges/{id}", kEditors, api_delete_edge},
    {"GET", "/api/trace", kLocal, api_trace},
    {"POST", "/api/search/semantic", kLocal, api_semantic_search},
    {"GET", "/api/regions", kLocal, api_list_regions},
    {"POST", "/api/regions", kEditors, api_create_region},
    {"GET", "/api/regions/{id}", kLocal, api_get_region},
    {"PATCH", "/api/regions/{id}", kEditors, api_patch_region},
    {"DELETE", "/api/regions/{id}", kEditors, api_delete_region},
    // The hosted session's own rows.
    {"GET", "/api/media/{id}/file", kSessionBoth, api_get_media_file},
    {"POST", "/api/media/{id}/file", kSessionEditor, api_replace_media_file},
    {"POST", "/api/nodes/restore", kSessionEditor, api_restore_node},
    {"POST", "/api/edges/restore", kSessionEditor, api_restore_edge},
    {"POST", "/api/regions/restore", kSessionEditor, api_restore_region},
    {"POST", "/api/nodes/{id}/media/file", kSessionEditor, api_upload_node_media_file},
    // A guest's whole updates, where an absent or null field clears it.
    {"PUT", "/api/nodes/{id}", kSessionEditor, api_put_node},
    {"PUT", "/api/nodes/{id}/size", kSessionEditor, api_put_node_size},
    {"PUT", "/api/edges/{id}", kSessionEditor, api_put_edge},
    {"PUT", "/api/regions/{id}", kSessionEditor, api_put_region},
});

}  // namespace

Router api_router(const ApiState& state, RouteAccess caller) {
  Router r;
  for (const ApiRoute& row : kRoutes) {
    // One shared bit is enough, so caller must be a single flag. With kSessionBoth (6) an editor
    // row would pass, since 3 & 6 = 2, and viewers would get editor routes.
    if ((row.access & caller) == 0) continue;
    r.route(row.method, row.path, row.make ? row.make(state) : with_state(state, row.handler));
  }
  return r;
}

}  // namespace tes::http_api
