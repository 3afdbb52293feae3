#pragma once
// The edge work of the HTTP routes on a connection the caller holds (the AppState lock):
// listing with filters, creating one edge or a list, upserting by external id and changing
// the given fields. Every write of several rows runs in one transaction; nothing here locks
// or emits.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.hpp"
#include "records/edge.hpp"
#include "records/inputs/edge_inputs.hpp"
#include "util/result.hpp"

namespace tes {

// The edges, oldest first, whose source, target and external id equal each filter that is
// given (byte for byte; an empty filter text is compared too).
Result<std::vector<TesEdge>> load_edges_matching(db::Connection& conn, const std::optional<std::string>& source_id,
                                                 const std::optional<std::string>& target_id,
                                                 const std::optional<std::string>& external_id);

// A new edge with its values, the handles chosen from the nodes when neither is given; one
// transaction. Answers the edge as stored.
Result<TesEdge> add_edge(db::Connection& conn, CreateEdgeInput input);

// Every input as a new edge, handles chosen for each before the transaction; one transaction
// for all. Answers the edges as stored, in input order.
Result<std::vector<TesEdge>> add_edges(db::Connection& conn, std::vector<CreateEdgeInput> inputs);

struct UpsertedEdge {
  TesEdge edge;
  bool inserted = false;
};

// The edge holding the input's non-empty `externalId` takes the input's ends, handles and
// colour and exactly its values, keeping its label, waypoints and place in the list; without
// one, a new edge with that external id. Handles are chosen as for add_edge. One transaction.
Result<UpsertedEdge> upsert_edge(db::Connection& conn, CreateEdgeInput input);

// Sets the given fields in one transaction: a new source or target takes its handle from the
// body (none when not given), a handle without its end changes nothing, and given values
// replace all of the edge's values. None when no edge has the id, before anything is written.
Result<std::optional<TesEdge>> patch_edge(db::Connection& conn, std::string_view id, const PatchEdgeBody& body);

}  // namespace tes
