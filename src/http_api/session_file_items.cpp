/*
 * Links node deletion and restore through a map in the session state, from media id to the source
 * that item had when deleted; both sides take the session mutex to use it.
 */
#include "http_api/session_file_items.hpp"

#include <filesystem>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include "commands/link_media_rows.hpp"
#include "commands/nodes.hpp"
#include "db/sqlite.hpp"
#include "http_api/api_state.hpp"
#include "http_api/session_media_store.hpp"
#include "records/node.hpp"
#include "util/result.hpp"

namespace tes::http_api {

Status delete_node_noting_files(db::Connection& conn, std::string_view id, SessionServerState& session) {
  std::vector<NodeMedia> media = TRY(list_node_media(conn, id));
  TRY(delete_node_row(conn, id));
  // Reached only after the delete succeeded, so a failed one notes nothing.
  std::lock_guard lock(session.mutex);
  for (NodeMedia& m : media)
    if (m.src_type == "file") session.removed_file_sources[m.id] = std::move(m.src);
  return {};
}

bool file_items_stay_in_session(const TesNode& node, const std::filesystem::path& projects_dir,
                                SessionServerState& session) {
  std::lock_guard lock(session.mutex);
  for (const NodeMedia& m : node.media) {
    if (m.src_type != "file" || is_session_media_file(m.src, projects_dir)) continue;
    auto noted = session.removed_file_sources.find(m.id);
    // Both id and source must match: a path noted for one item does not admit it under another id.
    // One mismatch refuses the whole node.
    if (noted == session.removed_file_sources.end() || noted->second != m.src) return false;
  }
  return true;
}

}  // namespace tes::http_api
