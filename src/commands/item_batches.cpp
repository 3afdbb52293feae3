#include "commands/item_batches.hpp"

#include <string>
#include <vector>

#include "app/app_state.hpp"
#include "commands/command_frame.hpp"
#include "commands/edge_rows.hpp"
#include "commands/node_rows.hpp"
#include "db/sqlite.hpp"
#include "records/edge.hpp"
#include "records/inputs/item_inputs.hpp"
#include "records/node.hpp"
#include "util/result.hpp"
#include "util/scope_exit.hpp"

namespace tes {

namespace {

// One prepared DELETE run once per id.
Status delete_each(db::Connection& conn, const std::string& sql, const std::vector<std::string>& ids) {
  if (ids.empty()) return {};
  db::Statement& remove = *TRY(conn.prepare_cached(sql));
  ScopeExit done([&] { remove.reset(); });
  for (const std::string& id : ids) {
    remove.reset();
    remove.bind(1, id);
    TRY(remove.run());
  }
  return {};
}

}  // namespace

Status delete_item_rows(db::Connection& conn, const ItemIds& items) {
  TRY(delete_each(conn, "DELETE FROM edges WHERE id = ?1", items.edge_ids));
  // The nodes' edges go before the nodes, by the end indexes: the foreign keys' cascade would delete
  // the same edges, at about twice the time for many nodes.
  TRY(delete_each(conn, "DELETE FROM edges WHERE source_id = ?1", items.node_ids));
  TRY(delete_each(conn, "DELETE FROM edges WHERE target_id = ?1", items.node_ids));
  return delete_each(conn, "DELETE FROM nodes WHERE id = ?1", items.node_ids);
}

Status restore_item_rows(db::Connection& conn, const ItemRecords& items) {
  for (const TesNode& node : items.nodes) TRY(write_node_rows(conn, node));
  for (const TesEdge& edge : items.edges) TRY(replace_edge_rows(conn, edge));
  return {};
}

Status delete_items(SharedAppState& state, const ItemIds& items) {
  return on_active_graph(state, [&](db::Connection& conn) -> Status {
    return conn.transaction([&]() { return delete_item_rows(conn, items); });
  });
}

Status restore_items(SharedAppState& state, const ItemRecords& items) {
  return on_active_graph(state, [&](db::Connection& conn) -> Status {
    return conn.transaction([&]() { return restore_item_rows(conn, items); });
  });
}

}  // namespace tes
