#pragma once
// Keeps the hosted-session server's node restores from pointing file items at host files:
// an editor could otherwise name any file of the host, which every guest could then download.
// A restored file item may name a file of the session's own media folder, or the file its item
// named when this session deleted its node.
#include <filesystem>
#include <string_view>

#include "db/sqlite.hpp"
#include "http_api/api_state.hpp"
#include "records/node.hpp"
#include "util/result.hpp"

namespace tes::http_api {

// Deletes the node, first noting the `src` of each of its file items in the session state.
Status delete_node_noting_files(db::Connection& conn, std::string_view id, SessionServerState& session);

// Whether every file item (`srcType` exactly "file") of the node names a plain file of the
// session's media folder or the file noted for that item.
bool file_items_stay_in_session(const TesNode& node, const std::filesystem::path& projects_dir,
                                SessionServerState& session);

}  // namespace tes::http_api
