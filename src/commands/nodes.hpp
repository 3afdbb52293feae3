#pragma once
// Node record commands: list, create, edit, delete and restore whole nodes in the active
// tab's graph.
#include <string>
#include <vector>

#include "app/app_state.hpp"
#include "records/inputs/node_inputs.hpp"
#include "records/node.hpp"
#include "util/result.hpp"

namespace tes {

// Every node, newest date added first, with links, media and parameter values.
Result<std::vector<TesNode>> get_all_nodes(SharedAppState& state);
// A new node (fresh id, date added now) with its parameter values, in one transaction.
Result<TesNode> create_node(SharedAppState& state, const CreateNodeInput& input);
// Rewrites the node's editable fields (absent ones cleared) and upserts its parameter
// values, in one transaction.
Result<TesNode> update_node(SharedAppState& state, const UpdateNodeInput& input);
// Deletes the node; its links, media, values, embedding and touching edges go by cascade.
Status delete_node(SharedAppState& state, const std::string& id);
// Writes a whole record back (the undo of a deletion); see write_full_node.
Result<TesNode> restore_node(SharedAppState& state, const TesNode& node);

}  // namespace tes
