/*
 * Deletes or restores sets of nodes and edges in one transaction on the active tab's database. A
 * large restore can arrive in pieces: stage_restore_items collects them in the tab under a batch
 * name, and restore_items with that name joins them with its own records and writes them all. Both
 * take the state lock separately, so the active tab may change between calls, which restore_items
 * checks for.
 */
#include "commands/item_batches.hpp"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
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
  // The cached statement outlives this call, so it is reset on each way out, including a failed
  // run.
  ScopeExit done([&] { remove.reset(); });
  for (const std::string& id : ids) {
    remove.reset();
    remove.bind(1, id);
    TRY(remove.run());
  }
  return {};
}

// The pointer leads into `state.tabs`, so it is good only while the caller holds the lock and the
// tab stays in the map.
Result<OpenTab*> active_tab(AppState& state) {
  auto found = state.tabs.find(state.active_tab_id);
  if (found == state.tabs.end()) return fail("No active tab");
  return &found->second;
}

// Moves the records of `more` to the end of `items`.
void append(ItemRecords& items, ItemRecords&& more) {
  std::ranges::move(more.nodes, std::back_inserter(items.nodes));
  std::ranges::move(more.edges, std::back_inserter(items.edges));
}

}  // namespace

Status delete_item_rows(db::Connection& conn, const ItemIds& items) {
  TRY(delete_each(conn, "DELETE FROM edges WHERE id = ?1", items.edge_ids));
  // The nodes' edges go before the nodes, by the end indexes: the foreign keys' cascade would delete
  // the same edges, at about twice the time for many nodes.
  TRY(delete_each(conn, "DELETE FROM edges WHERE source_id = ?1", items.node_ids));
  // An edge from a node to itself already went with the source pass.
  TRY(delete_each(conn, "DELETE FROM edges WHERE target_id = ?1", items.node_ids));
  return delete_each(conn, "DELETE FROM nodes WHERE id = ?1", items.node_ids);
}

Status restore_item_rows(db::Connection& conn, const ItemRecords& items) {
  // Nodes come first because the edges' foreign keys refer to them.
  for (const TesNode& node : items.nodes) TRY(write_node_rows(conn, node));
  for (const TesEdge& edge : items.edges) TRY(replace_edge_rows(conn, edge));
  return {};
}

Status delete_items(SharedAppState& state, const ItemIds& items) {
  return on_active_graph(state, [&](db::Connection& conn) -> Status {
    return conn.transaction([&]() { return delete_item_rows(conn, items); });
  });
}

Status restore_items(SharedAppState& state, ItemRecords items, const std::optional<std::string>& batch) {
  auto guard = TRY(state.lock_sound());
  OpenTab* tab = TRY(active_tab(*guard));
  if (batch) {
    // Pieces of this batch on another tab mean the active tab changed after staging. They are
    // dropped and the call fails before anything is written.
    for (auto& [id, other] : guard->tabs)
      if (&other != tab && other.staged_restore && other.staged_restore->batch == *batch) {
        other.staged_restore.reset();
        return fail("The active tab changed during the restore");
      }
    // Staging is emptied before the write, so after a failed transaction the pieces must be staged
    // again. A call without `batch` leaves staged pieces alone.
    std::optional<OpenTab::StagedRestore> staged = std::exchange(tab->staged_restore, std::nullopt);
    if (staged && staged->batch == *batch) {
      // Keeps arrival order: with A and B staged and C passed here, the rows are written as A, B,
      // C.
      append(staged->items, std::move(items));
      items = std::move(staged->items);
    }
  }
  return tab->connection.transaction([&]() { return restore_item_rows(tab->connection, items); });
}

Status stage_restore_items(SharedAppState& state, const std::string& batch, ItemRecords items) {
  auto guard = TRY(state.lock_sound());
  OpenTab* tab = TRY(active_tab(*guard));
  auto& staged = tab->staged_restore;
  // The first piece or a new batch name starts an empty collection; the same name adds to the
  // existing one.
  if (!staged || staged->batch != batch) staged = OpenTab::StagedRestore{batch, {}};
  append(staged->items, std::move(items));
  return {};
}

}  // namespace tes
