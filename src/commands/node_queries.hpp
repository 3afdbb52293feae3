#pragma once
// Reads of the node list that scripts filter, of the edges that touch one node and of the
// nodes next to one node along the edges. Callers hold the connection for the call.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.hpp"
#include "records/edge.hpp"
#include "records/node.hpp"
#include "util/result.hpp"

namespace tes {

// The id of a node that carries the external id (the first row; the lookup has no order);
// none when no node has it or the row's id is NULL. The statement is kept in the
// connection's cache.
Result<std::optional<std::string>> find_node_id_by_external_id(db::Connection& conn, std::string_view external_id);

// The node list of GET /api/nodes as a JSON array appended to `out`, newest date added
// first, each node written as it is read. An external id, when given (the empty text
// included), answers the one node that carries it, or none; the tag and search filters are
// then not applied. Otherwise the tag keeps the nodes that carry it exactly, then the search
// keeps those whose lower-cased title or description contains the lower-cased search text.
// `written`, when set, is called with `out` after each node (it may take the text away).
// After a failure `out` holds part of a list.
Status append_found_nodes(db::Connection& conn, const std::optional<std::string>& external_id,
                          const std::optional<std::string>& tag, const std::optional<std::string>& search,
                          std::string& out, const std::function<void(std::string&)>& written = {});

// Whether the node's lower-cased title, or else its lower-cased description, contains the
// already lower-cased search text.
bool node_matches_search(std::string_view lowered_search, const TesNode& node);

// The edges whose source or target is the node, in list order (a self-edge once).
std::vector<TesEdge> keep_edges_of_node(std::vector<TesEdge> edges, std::string_view node_id);
// Every edge that touches the node, oldest first; an unknown id has none.
Result<std::vector<TesEdge>> load_node_edges(db::Connection& conn, std::string_view node_id);

// The whole nodes at the far ends of the node's edges: "out" the targets of its outgoing
// edges, "in" the sources of its incoming ones, any other text both; each node once, in the
// database's order.
Result<std::vector<TesNode>> load_neighbor_nodes(db::Connection& conn, std::string_view node_id,
                                                 std::string_view direction);

}  // namespace tes
