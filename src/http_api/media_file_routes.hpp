#pragma once
// The hosted-session server's media files: download of a file item's file, upload of a new
// file item for a node, and replacement of an item's file. Uploaded bytes go to the session
// media store before the database job runs, without the AppState lock.
#include <string_view>

#include "http_api/api_state.hpp"
#include "http_api/router.hpp"

namespace tes::http_api {

inline constexpr std::string_view kNotFileItem = "Not a file-type media item";
inline constexpr std::string_view kNotFileName =
    "A media id that names a file must not be \".\", \"..\" or hold /, \\ or :";

// Whether the id can serve as a plain file name of the media folder.
bool is_plain_media_file_name(std::string_view id);

// GET /api/media/{id}/file: 200 with the file's bytes and the content type of its extension;
// 404 "Media '{id}' not found"; 500 for an item that is not a file item or a file that
// cannot be opened. The file is streamed after the lock is let go.
void api_get_media_file(RouteRequest request, ApiState state, net::Reply reply);
// POST /api/nodes/{id}/media/file?label=&mediaType=&ext=&showOnCard=: stores the body and
// answers 201 with the new file item, placed after the node's others.
void api_upload_node_media_file(RouteRequest request, ApiState state, net::Reply reply);
// POST /api/media/{id}/file?ext=: stores the body for that item and points the item at it;
// 200 with the item; 404 before anything is stored; 400 for an id that cannot name a file.
void api_replace_media_file(RouteRequest request, ApiState state, net::Reply reply);

}  // namespace tes::http_api
