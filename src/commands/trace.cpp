/*
 * Traces a graph from a seed node in two layers. trace_from_seed works on a connection the caller
 * already holds: it checks the seed, loads the edges and passes them to trace_graph. The command
 * `trace` adds the direction check, the lock and the diagnostic line, and turns an empty result
 * into an error text.
 */
#include "commands/trace.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/app_state.hpp"
#include "app/tabs.hpp"
#include "commands/edge_rows.hpp"
#include "commands/nodes.hpp"
#include "commands/trace_walk.hpp"
#include "db/sqlite.hpp"
#include "records/edge.hpp"
#include "records/trace_result.hpp"
#include "util/result.hpp"

namespace tes {

std::string trace_seed_missing(std::string_view seed_id) { return node_not_found_text(seed_id); }

Result<std::optional<TraceResult>> trace_from_seed(db::Connection& conn, std::string_view seed_id,
                                                   TraceDirection direction) {
  db::Statement* seed = TRY(conn.prepare_cached("SELECT 1 FROM nodes WHERE id = ?1"));
  seed->bind(1, seed_id);
  const bool found = TRY(seed->step());
  seed->reset();
  // An empty optional means an unknown seed, which lets callers tell it from a database error.
  if (!found) return std::nullopt;
  const std::vector<TesEdge> loaded = TRY(load_all_edges(conn));
  return trace_graph(seed_id, trace_edges(loaded), direction);
}

Result<TraceResult> trace(SharedAppState& state, std::string_view seed_id, std::string_view direction) {
  // Parsed before locking, so a bad direction fails without touching the state.
  const std::optional<TraceDirection> parsed = trace_direction_from_text(direction);
  if (!parsed) return fail(kTraceDirectionError);
  auto guard = TRY(state.lock_sound());
  db::Connection* conn = TRY(active_connection(*guard));
  std::optional<TraceResult> result = TRY(trace_from_seed(*conn, seed_id, *parsed));
  if (!result) return fail(trace_seed_missing(seed_id));
  write_trace_diagnostic(seed_id, direction, *result);
  return std::move(*result);
}

}  // namespace tes
