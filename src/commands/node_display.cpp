/*
 * Changes how nodes are placed and shown: position, size, stacking order and display flags. Moves
 * of many nodes run as one transaction with a prepared statement reused for each row. Size and
 * stacking changes on a single node return the reloaded node, while the flag setters return only a
 * status. Most commands take the shared state and find the active graph; move_nodes and
 * set_node_size_row work on a connection the caller already holds.
 */
#include "commands/node_display.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_state.hpp"
#include "commands/command_frame.hpp"
#include "commands/node_rows.hpp"
#include "db/column_rows.hpp"
#include "db/sqlite.hpp"
#include "records/columns.hpp"
#include "records/inputs/node_inputs.hpp"
#include "records/node.hpp"
#include "util/result.hpp"
#include "util/scope_exit.hpp"

namespace tes {

namespace {

// One UPDATE of one node, then the node as reloaded (no transaction around the two).
template <class... A>
Result<TesNode> update_and_reload(SharedAppState& state, const std::string& id, std::string_view sql,
                                  const A&... params) {
  // `id` is bound as ?1, so the SQL must name the node by ?1 and number its own values from ?2.
  return on_active_graph(state, [&](db::Connection& conn) -> Result<TesNode> {
    TRY(conn.execute(sql, id, params...));
    return load_node(conn, id);
  });
}

}  // namespace

// Opens no transaction of its own: the caller supplies one if the moves must all hold or all fail.
Status move_nodes(db::Connection& conn, std::span<const NodePosition> positions) {
  constexpr records::ColumnMask kPlace = kNodeColumns.mask(&TesNode::x, &TesNode::y);
  constexpr records::ColumnMask kId = kNodeColumns.mask(&TesNode::id);
  // The same two masks build the SQL and bind the values below, so placeholders and fields stay
  // matched. Changing a mask changes both.
  static const std::string sql = db::update(kNodeColumns, "UPDATE nodes", kPlace, kId);
  db::Statement move = TRY(conn.prepare(sql));
  // One record serves all positions. Its other fields keep their defaults and never reach the
  // database, as the masks cover just x, y and id.
  TesNode row;
  for (const NodePosition& p : positions) {
    row.id = p.id;
    row.x = p.x;
    row.y = p.y;
    // SQLite refuses new bindings on a statement that has been stepped and not reset.
    move.reset();
    db::bind_update(kNodeColumns, move, row, kPlace, kId);
    TRY(move.run());
  }
  return {};
}

Status update_node_positions(SharedAppState& state, const std::vector<NodePosition>& positions) {
  return on_active_graph(state, [&](db::Connection& conn) -> Status {
    return conn.transaction([&]() { return move_nodes(conn, positions); });
  });
}

Status move_and_raise_nodes(SharedAppState& state, const NodeMovesInput& moves) {
  return on_active_graph(state, [&](db::Connection& conn) -> Status {
    return conn.transaction([&]() -> Status {
      // Positions and stacking orders share the transaction, so a failure while raising also
      // undoes the moves.
      TRY(move_nodes(conn, moves.positions));
      if (moves.z_orders.empty()) return {};
      db::Statement& raise = *TRY(conn.prepare_cached("UPDATE nodes SET z_order = ?2 WHERE id = ?1"));
      // This statement comes from the connection's cache and outlives the call, so it must not be
      // left mid-run; the one in move_nodes is local and ends with its scope.
      ScopeExit done([&] { raise.reset(); });
      for (const NodeZOrder& z : moves.z_orders) {
        raise.reset();
        raise.bind(1, z.id).bind(2, z.z_order);
        TRY(raise.run());
      }
      return {};
    });
  });
}

// Both columns are written each time: an absent width or height does not keep the stored value.
Result<TesNode> set_node_size(SharedAppState& state, const std::string& id, std::optional<double> width,
                              std::optional<double> height) {
  return update_and_reload(state, id, "UPDATE nodes SET width = ?2, height = ?3 WHERE id = ?1", width, height);
}

// The same change as set_node_size, for a caller that already has the connection; going through
// the shared state is left to that caller.
Result<TesNode> set_node_size_row(db::Connection& conn, const NodeSizeInput& input) {
  TRY(conn.execute("UPDATE nodes SET width = ?2, height = ?3 WHERE id = ?1", input.id, input.width, input.height));
  return load_node(conn, input.id);
}

// Writes the given number as it is, without shifting other nodes, so two nodes may share a
// stacking order.
Result<TesNode> set_node_z_order(SharedAppState& state, const std::string& id, std::int64_t z_order) {
  return update_and_reload(state, id, "UPDATE nodes SET z_order = ?2 WHERE id = ?1", z_order);
}

// As with the other flag setters below, an unknown id matches no row and changes nothing.
Status set_node_pinned(SharedAppState& state, const std::string& id, bool pinned) {
  return execute_on_active_graph(state, "UPDATE nodes SET is_pinned = ?2 WHERE id = ?1", id, pinned);
}

Status set_node_expand_pinned(SharedAppState& state, const std::string& id, bool expand_pinned) {
  return execute_on_active_graph(state, "UPDATE nodes SET is_expand_pinned = ?2 WHERE id = ?1", id, expand_pinned);
}

Status set_node_show_thumbnail(SharedAppState& state, const std::string& id, bool show_thumbnail) {
  return execute_on_active_graph(state, "UPDATE nodes SET show_thumbnail = ?2 WHERE id = ?1", id, show_thumbnail);
}

Status set_node_render_markdown(SharedAppState& state, const std::string& id, bool render_markdown) {
  return execute_on_active_graph(state, "UPDATE nodes SET render_markdown = ?2 WHERE id = ?1", id, render_markdown);
}

}  // namespace tes
