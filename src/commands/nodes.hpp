#pragma once
// Node record commands: list, create, edit, delete and restore whole nodes in the active
// tab's graph.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_state.hpp"
#include "db/sqlite.hpp"
#include "records/inputs/node_inputs.hpp"
#include "records/node.hpp"
#include "util/result.hpp"

namespace tes {

// "Node '{id}' not found".
std::string node_not_found_text(std::string_view id);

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

// The steps of these commands on a held connection, shared with the HTTP routes.

// Writes a new node (fresh id, date added now) and its parameter values inside the caller's
// transaction; answers the row as it now reads back, without its parameter values.
Result<TesNode> insert_node(db::Connection& conn, const CreateNodeInput& input);
// update_node on a held connection.
Result<TesNode> update_node_row(db::Connection& conn, const UpdateNodeInput& input);
// Every input as a new node, in one transaction (all are stored or none), answered in input
// order as load_node would read them back. Only parameter values are read back, for the
// nodes given some: the rest of a row is known from what was written.
Result<std::vector<TesNode>> create_nodes(db::Connection& conn, std::span<const CreateNodeInput> inputs);
// Deletes the node row, whether or not it exists; what belongs to it goes by cascade.
Status delete_node_row(db::Connection& conn, std::string_view id);

}  // namespace tes
