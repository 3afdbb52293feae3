#pragma once
// The JSON routes of a node's media items: list and add under the node's path, change and
// remove under the item's own. On the hosted-session server an item is never made to point at
// a host file through them: file items travel through the media-file routes there.
#include <string_view>

#include "http_api/api_state.hpp"
#include "http_api/router.hpp"

namespace tes::http_api {

inline constexpr std::string_view kUploadViaFileRoute =
    "In a shared session, upload local files via POST /api/nodes/{id}/media/file.";
inline constexpr std::string_view kReplaceViaFileRoute =
    "In a shared session, replace a file via POST /api/media/{id}/file.";

std::string media_not_found(std::string_view id);

// GET /api/nodes/{id}/media: 200 with the node's items by sort order; [] for no node.
void api_list_node_media(RouteRequest request, ApiState state, net::Reply reply);
// POST /api/nodes/{id}/media: 201 with the new item, placed after the node's others; the
// body's `nodeId` is not used. On the session server a `srcType` "file" is refused with 403.
void api_add_node_media(RouteRequest request, ApiState state, net::Reply reply);
// PATCH /api/media/{id}: 200 with the item as stored; 404 "Media '{id}' not found". On the
// session server 403 for `srcType` "file", and for a new `src` on a file item without a
// `srcType`.
void api_patch_media(RouteRequest request, ApiState state, net::Reply reply);
// DELETE /api/media/{id}: 204, whether or not the item existed; its file stays.
void api_delete_media(RouteRequest request, ApiState state, net::Reply reply);

}  // namespace tes::http_api
