#pragma once
// Edge commands on the active tab's graph. Each locks AppState, works on the active tab's
// connection and builds its answer under the lock; none emits an event.
#include <optional>
#include <string>
#include <vector>

#include "app/app_state.hpp"
#include "db/sqlite.hpp"
#include "records/edge.hpp"
#include "records/inputs/edge_inputs.hpp"
#include "util/result.hpp"

namespace tes {

// Every edge, oldest first.
Result<std::vector<TesEdge>> get_all_edges(SharedAppState& state);

// A new edge with a new id and its values (a later value of a definition wins); when neither
// handle is given, the handles are chosen from the two nodes' positions. One transaction.
Result<TesEdge> create_edge(SharedAppState& state, CreateEdgeInput input);

// Sets label and colour (absent clears them) and replaces all of the edge's parameter values
// with the given ones; two values of one definition fail and change nothing. One transaction.
Result<TesEdge> update_edge(SharedAppState& state, const UpdateEdgeInput& input);

// Moves the edge's ends; absent handles are stored as none, never chosen.
Result<TesEdge> reconnect_edge(SharedAppState& state, const std::string& id, const std::string& source_id,
                               const std::string& target_id, const std::optional<std::string>& source_handle,
                               const std::optional<std::string>& target_handle);

// Stores the bend points; absent clears them, an empty list is kept as a list.
Result<TesEdge> update_edge_waypoints(SharedAppState& state, const UpdateEdgeWaypointsInput& input);

// Deletes the edge and its values; an unknown id is no error.
Status delete_edge(SharedAppState& state, const std::string& id);

// Writes a deleted (or still stored) edge back whole, under its own id.
Result<TesEdge> restore_edge(SharedAppState& state, const TesEdge& edge);

// update_edge on a held connection.
Result<TesEdge> update_edge_row(db::Connection& conn, const UpdateEdgeInput& input);

}  // namespace tes
