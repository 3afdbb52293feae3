#pragma once
// Nodes and their links, media items and parameter values in the project database: loading
// one node or all of them, writing a whole node back, upserting parameter values, and the
// texts of the two JSON-valued columns. Callers hold the connection for the call (the
// AppState lock); nothing here locks or keeps state.
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.hpp"
#include "json/value.hpp"
#include "records/inputs/node_inputs.hpp"
#include "records/node.hpp"
#include "util/result.hpp"

namespace tes {

// The rows are read and written through the column tables of records/node.hpp
// (kNodeColumns and the three sub-tables' ones) with db/column_rows.hpp: strictly (a BLOB, a
// number in a text column, a real in an integer column, NULL in a required field or text
// that is not UTF-8 fail the row).

// The node with its links, media (ascending sort order) and parameter values; a missing
// node fails with "Query returned no rows", an unreadable node row with its column error.
// Unreadable sub-rows are left out.
Result<TesNode> load_node(db::Connection& conn, std::string_view id);
// The node's parameter values as load_node reads them (same statement, same order).
Result<std::vector<NodeParamValue>> load_node_param_values(db::Connection& conn, std::string_view id);

// Every readable node, newest date added first, each with its sub-records. Runs four
// statements whatever the graph's size (no list of ids is bound, so any number of nodes loads).
Result<std::vector<TesNode>> load_all_nodes(db::Connection& conn);
// The same nodes in the same order, each handed to `take` as it is read in one record used
// again for every row (`take` may move from it); the first failing statement ends it.
Status each_node(db::Connection& conn, const std::function<void(TesNode&)>& take);

// Writes the whole record (the undo of a deletion) in one transaction and answers it as
// loaded back. Rows are written in place by id, so a node that is still stored keeps its edges
// and embedding; nothing else is ever deleted: an `externalId` held by another node fails
// with "UNIQUE constraint failed: nodes.external_id" and writes nothing.
Result<TesNode> write_full_node(db::Connection& conn, const TesNode& node);
// The writes of write_full_node inside the caller's transaction, without the reload.
Status write_node_rows(db::Connection& conn, const TesNode& node);

// Per entry: updates the node's value for that definition, or inserts one with a new id.
// Runs inside the caller's transaction; the first failing statement ends it.
Status upsert_node_param_values(db::Connection& conn, std::string_view node_id,
                                std::span<const NodeParamValueInput> values);

// The `tags` column text: a compact JSON array of strings ("[]" when empty).
std::string tags_to_json_text(const std::vector<std::string>& tags);
// The tags of a column text; NULL and text that is not an array of strings give none.
std::vector<std::string> tags_from_json_text(const std::optional<std::string>& text);
// The `data_source` column: NULL and text that is not JSON read as absent.
std::optional<json::Value> parse_json_column(const std::optional<std::string>& text);
// A present value as its compact JSON text; absent stays absent (NULL).
std::optional<std::string> optional_to_text(const std::optional<json::Value>& value);

}  // namespace tes
