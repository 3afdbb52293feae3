#pragma once
// Node display and position commands: moving nodes, size, stacking order and display flags.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/app_state.hpp"
#include "db/sqlite.hpp"
#include "records/inputs/node_inputs.hpp"
#include "records/node.hpp"
#include "util/result.hpp"

namespace tes {

// Moves every listed node in one transaction: all positions are stored or none.
Status update_node_positions(SharedAppState& state, const std::vector<NodePosition>& positions);
// Moves the listed nodes and sets the listed stacking orders, in one transaction: all are
// stored or none. An id that names no node changes nothing.
Status move_and_raise_nodes(SharedAppState& state, const NodeMovesInput& moves);
// Stores both dimensions (an absent one as NULL) and answers the reloaded node.
Result<TesNode> set_node_size(SharedAppState& state, const std::string& id, std::optional<double> width,
                              std::optional<double> height);
Result<TesNode> set_node_z_order(SharedAppState& state, const std::string& id, std::int64_t z_order);
Status set_node_pinned(SharedAppState& state, const std::string& id, bool pinned);
Status set_node_expand_pinned(SharedAppState& state, const std::string& id, bool expand_pinned);
Status set_node_show_thumbnail(SharedAppState& state, const std::string& id, bool show_thumbnail);
Status set_node_render_markdown(SharedAppState& state, const std::string& id, bool render_markdown);

// set_node_size on a held connection.
Result<TesNode> set_node_size_row(db::Connection& conn, const NodeSizeInput& input);
// Moves every listed node inside the caller's transaction; an id that names no node
// changes nothing. Shared with the HTTP route.
Status move_nodes(db::Connection& conn, std::span<const NodePosition> positions);

}  // namespace tes
