#pragma once
// The impact trace of the active tab's graph from one seed node: the command `trace`, and
// the body it shares with the local API's trace route.
#include <optional>
#include <string>
#include <string_view>

#include "app/app_state.hpp"
#include "db/sqlite.hpp"
#include "records/trace_result.hpp"
#include "util/result.hpp"

namespace tes {

inline constexpr const char* kTraceDirectionError = "direction must be 'downstream' or 'upstream'";

// "Node '{seed}' not found".
std::string trace_seed_missing(std::string_view seed_id);

// Under the caller's lock: checks that a node has the seed id, loads every edge and walks
// them. No result when no node has that id.
Result<std::optional<TraceResult>> trace_from_seed(db::Connection& conn, std::string_view seed_id,
                                                   TraceDirection direction);

// Command trace: checks the direction and the seed, walks the active tab's edges, and writes
// the TESSARIN_DEBUG line "[trace] …".
Result<TraceResult> trace(SharedAppState& state, std::string_view seed_id, std::string_view direction);

}  // namespace tes
