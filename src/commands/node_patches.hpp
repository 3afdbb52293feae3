#pragma once
// Field-by-field changes of a stored node as scripts send them: a patch by id, and an upsert
// by external id. A field that the body does not give keeps the stored value, so neither
// can clear one. Callers hold the connection for the call.
#include <optional>
#include <string_view>

#include "db/sqlite.hpp"
#include "records/inputs/node_inputs.hpp"
#include "records/node.hpp"
#include "util/result.hpp"

namespace tes {

// What an upsert did: the node as loaded back, and whether it was inserted.
struct UpsertedNode {
  TesNode node;
  bool inserted = false;
};

// Writes every given field over the stored node, then upserts the given parameter values
// (values of other definitions stay), in one transaction; answers the node loaded back.
// None, with nothing written, when the node cannot be loaded.
Result<std::optional<TesNode>> patch_node(db::Connection& conn, std::string_view id, const PatchNodeBody& body);

// Updates the node that carries the external id with the given fields, or inserts a node with
// that external id from them (an empty title, position 0, kind "standard" where not given),
// each with the given parameter values, in one transaction. The pin, expand pin and stacking
// order are never written; the markdown and thumbnail flags only by an update.
Result<UpsertedNode> upsert_node_by_external_id(db::Connection& conn, const PatchNodeBody& body,
                                                std::string_view external_id);

}  // namespace tes
