/*
 * Runs the link and media commands against the active tab's graph. Adding goes through the insert
 * functions of link_media_rows, which settle the id or sort order, while changes and deletions are
 * single SQL statements keyed by id. Of the changes, only update_node_media reads the item back;
 * the others answer just a status.
 */
#include "commands/node_attachments.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/app_state.hpp"
#include "commands/command_frame.hpp"
#include "commands/link_media_rows.hpp"
#include "db/sqlite.hpp"
#include "records/inputs/link_media_inputs.hpp"
#include "records/node.hpp"
#include "util/random.hpp"
#include "util/result.hpp"

namespace tes {

Result<NodeLink> add_node_link(SharedAppState& state, const AddLinkInput& input) {
  return on_active_graph(
      state, [&](db::Connection& conn) { return insert_node_link(conn, input.node_id, input.url, input.label); });
}

Status delete_node_link(SharedAppState& state, const std::string& id) {
  return execute_on_active_graph(state, "DELETE FROM node_links WHERE id = ?1", id);
}

Result<NodeMedia> add_node_media(SharedAppState& state, const AddMediaInput& input) {
  return on_active_graph(state, [&](db::Connection& conn) {
    // The 0 only fills the sort order's place; insert_node_media replaces it with the next free
    // one.
    return insert_node_media(conn, {new_uuid_v4(), input.node_id, input.label, input.src, input.src_type,
                                    input.media_type, 0, input.show_on_card});
  });
}

Result<NodeMedia> update_node_media(SharedAppState& state, const std::string& id,
                                    const std::optional<std::string>& label, const std::string& src,
                                    const std::string& src_type) {
  return on_active_graph(state, [&](db::Connection& conn) -> Result<NodeMedia> {
    // An absent label is written as an empty string, replacing the old label.
    TRY(conn.execute("UPDATE node_media SET label = ?2, src = ?3, src_type = ?4 WHERE id = ?1", id, label.value_or(""),
                     src, src_type));
    // With an unknown id the UPDATE changes no row and raises no error; this read then fails for
    // want of a row.
    return query_node_media_row(conn, id);
  });
}

// Sets this item alone; its siblings are not renumbered.
Status update_node_media_sort_order(SharedAppState& state, const std::string& id, std::int64_t sort_order) {
  return execute_on_active_graph(state, "UPDATE node_media SET sort_order = ?2 WHERE id = ?1", id, sort_order);
}

Status update_node_media_show_on_card(SharedAppState& state, const std::string& id, bool show_on_card) {
  return execute_on_active_graph(state, "UPDATE node_media SET show_on_card = ?2 WHERE id = ?1", id, show_on_card);
}

// Deleting order 1 from 0, 1, 2 leaves 0 and 2, and the next item added gets 3.
Status delete_node_media(SharedAppState& state, const std::string& id) {
  return execute_on_active_graph(state, "DELETE FROM node_media WHERE id = ?1", id);
}

}  // namespace tes
