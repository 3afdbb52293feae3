#pragma once
// Deleting and restoring many nodes and edges as one change: one call, one transaction.
#include <optional>
#include <string>

#include "app/app_state.hpp"
#include "db/sqlite.hpp"
#include "records/inputs/item_inputs.hpp"
#include "util/result.hpp"

namespace tes {

// Deletes the listed edges, then the listed nodes (their links, media, values, embeddings and
// touching edges go by cascade), in one transaction: all go or none. Unknown ids are no error.
Status delete_items(SharedAppState& state, const ItemIds& items);
// Writes every node record back, then every edge record (as restore_node and restore_edge
// do, one by one), in one transaction: all are stored or none. With `batch`, the pieces staged
// for it on the active tab go first, in the same transaction (what was staged for another
// batch there is dropped); it fails, writing nothing, when another tab holds the batch's pieces.
Status restore_items(SharedAppState& state, ItemRecords items, const std::optional<std::string>& batch = {});
// Keeps a piece of a restore too large to hand over at once on the active tab, for the
// restore_items call that names the same batch; a piece of another batch drops what was kept.
Status stage_restore_items(SharedAppState& state, const std::string& batch, ItemRecords items);

// The steps of these commands inside the caller's transaction.
Status delete_item_rows(db::Connection& conn, const ItemIds& items);
Status restore_item_rows(db::Connection& conn, const ItemRecords& items);

}  // namespace tes
