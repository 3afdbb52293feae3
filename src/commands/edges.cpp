/*
 * Runs each edge command as a callback on the connection that on_active_graph supplies. Creating,
 * deleting and restoring go to the shared row functions, while the updates of an edge's own
 * columns are written out here. Those updates end by loading the edge, and that is where an
 * unknown id turns into an error, since an UPDATE that matches no row succeeds.
 */
#include "commands/edges.hpp"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/app_state.hpp"
#include "commands/command_frame.hpp"
#include "commands/edge_changes.hpp"
#include "commands/edge_rows.hpp"
#include "db/sqlite.hpp"
#include "records/edge.hpp"
#include "records/inputs/edge_inputs.hpp"
#include "util/result.hpp"

namespace tes {

Result<std::vector<TesEdge>> get_all_edges(SharedAppState& state) {
  return on_active_graph(state, [](db::Connection& conn) { return load_all_edges(conn); });
}

Result<TesEdge> create_edge(SharedAppState& state, CreateEdgeInput input) {
  return on_active_graph(state, [&](db::Connection& conn) { return add_edge(conn, std::move(input)); });
}

Result<TesEdge> update_edge_row(db::Connection& conn, const UpdateEdgeInput& input) {
  TRY(conn.transaction([&]() -> Status {
    TRY(conn.execute("UPDATE edges SET label=?1, color=?2 WHERE id=?3", input.label, input.color, input.id));
    // The old values go first, or the plain insert below would fail on each definition that
    // already has one. When it does fail, the rollback brings back these values and the old label
    // and colour.
    TRY(conn.execute("DELETE FROM edge_param_values WHERE edge_id=?1", input.id));
    // A plain insert: two values of one definition fail on the table's unique pair.
    TRY(insert_edge_param_values(conn, input.id, input.param_values, false));
    return {};
  }));
  return load_edge(conn, input.id);
}

Result<TesEdge> update_edge(SharedAppState& state, const UpdateEdgeInput& input) {
  return on_active_graph(state, [&](db::Connection& conn) { return update_edge_row(conn, input); });
}

Result<TesEdge> reconnect_edge(SharedAppState& state, const std::string& id, const std::string& source_id,
                               const std::string& target_id, const std::optional<std::string>& source_handle,
                               const std::optional<std::string>& target_handle) {
  return on_active_graph(state, [&](db::Connection& conn) -> Result<TesEdge> {
    // One statement is atomic by itself, so no transaction is opened. The waypoints are not
    // touched: bend points set for the old ends stay.
    TRY(conn.execute("UPDATE edges SET source_id=?1, target_id=?2, source_handle=?3, target_handle=?4 WHERE id=?5",
                     source_id, target_id, source_handle, target_handle, id));
    return load_edge(conn, id);
  });
}

Result<TesEdge> update_edge_waypoints(SharedAppState& state, const UpdateEdgeWaypointsInput& input) {
  return on_active_graph(state, [&](db::Connection& conn) -> Result<TesEdge> {
    std::optional<std::string> text;
    // Without a list, text stays unset and the column becomes NULL; an empty list is still turned
    // into text, which keeps the two cases apart.
    if (input.waypoints) text = serialize_waypoint_list_text(*input.waypoints);
    TRY(conn.execute("UPDATE edges SET waypoints=?1 WHERE id=?2", text, input.id));
    return load_edge(conn, input.id);
  });
}

Status delete_edge(SharedAppState& state, const std::string& id) {
  return on_active_graph(state, [&](db::Connection& conn) { return delete_edge_row(conn, id); });
}

Result<TesEdge> restore_edge(SharedAppState& state, const TesEdge& edge) {
  return on_active_graph(state, [&](db::Connection& conn) { return insert_or_replace_edge(conn, edge); });
}

}  // namespace tes
